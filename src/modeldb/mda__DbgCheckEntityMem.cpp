// mda__DbgCheckEntityMem - consistency check of an entity's memory chain: every block
// header intact, every link word naming a variable of the chain that holds the next
// block's user pointer.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "mda_dbg_private.h"
#include "mda_mem.h"

int mda__DbgCheckEntityMem(int /*flags*/, void *record)
{
    if (!record)
        return 0;
    const db_ptr handle = static_cast<const mda_EntityHeader *>(record)->self;
    MBlock *first = mda__BlockOf(record);
    if (!first)
        first = reinterpret_cast<MBlock *>(static_cast<char *>(record) - MDA_MBLOCK_SIZE);

    int result = 0;
    auto finding = [&](int code) {
        if (result == 0)
            result = code;
    };
    auto sound = [](const MBlock *b) {
        return b->magic == MDA_MBLOCK_MAGIC && (b->kind == MDA_PLAIN_BLOCK || b->kind == MDA_ARRAY_BLOCK) &&
               b->size >= (b->kind == MDA_ARRAY_BLOCK ? MDA_ARRAY_USER_OFFSET : MDA_MBLOCK_SIZE);
    };

    // The blocks up to the first damaged header: nothing behind it can be trusted.
    std::vector<MBlock *> blocks;
    std::unordered_set<const MBlock *> seen;
    for (MBlock *b = first; b; b = b->next) {
        if (!sound(b)) {
            finding(mda__DbgReport(MDA_BAD_MBLOCK, MPM_ERROR, static_cast<void *>(b)));
            break;
        }
        if (!seen.insert(b).second) { // a chain that runs in a circle
            finding(mda__DbgReport(MDA_DBG_BADMEMREF, MPM_ERROR, handle));
            break;
        }
        blocks.push_back(b);
    }
    auto in_chain = [&](const void *variable) {
        const auto *v = static_cast<const char *>(variable);
        for (const MBlock *b : blocks) {
            const auto *start = reinterpret_cast<const char *>(b);
            if (v >= start + MDA_MBLOCK_SIZE && v + sizeof(void *) <= start + b->size)
                return true;
        }
        return false;
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        const MBlock *b = blocks[i];
        const MBlock *next = b->next;
        if (!next) {
            if (b->link) // names a variable for a block that is not there
                finding(mda__DbgReport(MDA_DBG_BADMEMREF, MPM_ERROR, handle));
            continue;
        }
        if (i + 1 >= blocks.size())
            continue; // the next header is damaged: reported above
        bool good = b->link && in_chain(b->link);
        if (good) {
            void *value = nullptr;
            std::memcpy(&value, b->link, sizeof value);
            good = value == mda_BlockUserPtr(blocks[i + 1]);
        }
        if (!good)
            finding(mda__DbgReport(MDA_DBG_BADMEMREF, MPM_ERROR, handle));
    }
    return result;
}
