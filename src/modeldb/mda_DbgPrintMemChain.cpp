// mda_DbgPrintMemChain - dump of a memory chain from one block on: every block's
// header, extents and link word, with warnings for damaged headers and link words
// that do not name the next block.
#include <cstring>
#include <unordered_set>
#include <vector>

#include "mda_dbg_private.h"
#include "mda_mem.h"

namespace {
// The header of the block of a user pointer; a pointer that is no block's is taken as
// a plain block's, so that its header is shown (and reported as damaged).
MBlock *header_of(void *mem)
{
    if (MBlock *b = mda__BlockOf(mem))
        return b;
    return reinterpret_cast<MBlock *>(static_cast<char *>(mem) - MDA_MBLOCK_SIZE);
}

bool sound(const MBlock *b)
{
    if (b->magic != MDA_MBLOCK_MAGIC || (b->kind != MDA_PLAIN_BLOCK && b->kind != MDA_ARRAY_BLOCK))
        return false;
    return b->size >= (b->kind == MDA_ARRAY_BLOCK ? MDA_ARRAY_USER_OFFSET : MDA_MBLOCK_SIZE);
}
} // namespace

int mda_DbgPrintMemChain(int /*flags*/, void *mem)
{
    if (!mem)
        return 0;
    FILE *out = mda__DbgOut();

    // The blocks of the chain, up to the first damaged header (or a block seen twice).
    std::vector<MBlock *> blocks;
    std::unordered_set<const MBlock *> seen;
    bool damaged = false;
    for (MBlock *b = header_of(mem); b; b = b->next) {
        if (!seen.insert(b).second) {
            damaged = true;
            break;
        }
        blocks.push_back(b);
        if (!sound(b)) {
            damaged = true;
            break;
        }
    }
    // True when a variable of pointer size lies in the user area of a block of the chain.
    auto in_chain = [&](const void *variable) {
        const auto *v = static_cast<const char *>(variable);
        for (const MBlock *b : blocks) {
            const auto *start = reinterpret_cast<const char *>(b);
            if (sound(b) && v >= start + MDA_MBLOCK_SIZE && v + sizeof(void *) <= start + b->size)
                return true;
        }
        return false;
    };

    bool bad_reference = false;
    long total = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        MBlock *b = blocks[i];
        std::fprintf(out, "Block %ld @ 0x%p,  type %d,  size %ld", static_cast<long>(i), static_cast<void *>(b),
                     static_cast<int>(b->kind), static_cast<long>(b->size));
        if (!sound(b)) {
            std::fputs("  <- Warning: Bad MBlock header:\n\n", out);
            break;
        }
        total += b->size;
        if (b->kind == MDA_ARRAY_BLOCK) {
            const auto *array = reinterpret_cast<const mda_ArrayHeader *>(reinterpret_cast<char *>(b) + MDA_MBLOCK_SIZE);
            std::fputs(",  dims ", out);
            const int ndims = array->ndims <= 4 ? array->ndims : 4;
            for (int k = 0; k < ndims; ++k)
                std::fprintf(out, "[%ld]", static_cast<long>(array->dims[k]));
        }
        std::fputs(":\n", out);
        std::fprintf(out, "   next block at 0x%p\n   referenced at 0x%p", static_cast<void *>(b->next),
                     static_cast<void *>(b->link));
        if (b->link) {
            if (in_chain(b->link)) {
                void *value = nullptr;
                std::memcpy(&value, b->link, sizeof value);
                std::fprintf(out, " (->0x%p)", value);
                if (!b->next || value != mda_BlockUserPtr(b->next)) {
                    std::fputs("  <- Warning: Incorrect reference", out);
                    bad_reference = true;
                }
            } else {
                std::fputs("  <- Warning: Incorrect reference", out);
                bad_reference = true;
            }
        }
        std::fputs("\n\n", out);
    }
    std::fprintf(out, "Total size of MBlocks: %ld\n\n", total);
    if (bad_reference)
        return MDA_DBG_BADMEMREF;
    return damaged ? MDA_BAD_MBLOCK : 0;
}
