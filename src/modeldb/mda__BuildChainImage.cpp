// mda__BuildChainImage - the form in which an entity's memory chain is kept in the
// paging file: its blocks one after another, each whole with its header, where
// - a header's next field holds the file offset of the next block's header, -1 in the
//   last block;
// - a header's link field holds the offset of the link variable inside the block that
//   contains it, and its work field that block's index in the chain (0 = the first); in
//   the last block link 0 and work -1;
// - every link variable holds the index of the block it points to;
// - array blocks keep their array header (self: its address when written) and their
//   row pointers, which the reader shifts to the new address.
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "mda_private.h"
#include "mpm.h"

namespace {
std::vector<char> scratch; // reused by every write and read: no allocation per entity
}

char *mda__ImageBuffer(size_t size)
{
    if (scratch.size() < size) {
        try {
            scratch.resize(size);
        } catch (...) {
            return nullptr;
        }
    }
    return scratch.data();
}

int mda__BuildChainImage(db_ptr handle, void *record, intptr_t base, char **image, int32_t *size)
{
    *image = nullptr;
    *size = 0;
    // The blocks of the chain, with their offsets in the image.
    struct Rec {
        MBlock *block;
        int64_t offset;
    };
    Rec fixed[MDA__FIXED_BLOCKS];
    std::unique_ptr<Rec[]> heap;
    Rec *recs = fixed;
    int32_t count = 0, capacity = MDA__FIXED_BLOCKS;
    int64_t total = 0;
    MBlock *first = nullptr;
    if (const int status = mda__CheckBlock(record, &first))
        return status;
    for (MBlock *b = first; b; b = b->next) {
        if (b->magic != MDA_MBLOCK_MAGIC || b->size < MDA_MBLOCK_SIZE)
            return mpm_IssueMessage(0, MDA_BAD_MBLOCK, MPM_ERROR, static_cast<void *>(b));
        if (count == capacity) {
            const int32_t grown = capacity * 2;
            std::unique_ptr<Rec[]> more(new (std::nothrow) Rec[static_cast<size_t>(grown)]);
            if (!more)
                return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
            std::memcpy(more.get(), recs, static_cast<size_t>(count) * sizeof(Rec));
            heap = std::move(more);
            recs = heap.get();
            capacity = grown;
        }
        recs[count++] = {b, total};
        total += b->size;
        if (total > INT32_MAX)
            return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
    if (count == 0)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);

    char *out = mda__ImageBuffer(static_cast<size_t>(total));
    if (!out)
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(out + recs[i].offset, recs[i].block, static_cast<size_t>(recs[i].block->size));

    // The block whose user area holds an address (the first block first, then the others
    // from the last backwards), or -1.
    auto holder = [&](const void *variable) -> int32_t {
        const uintptr_t address = reinterpret_cast<uintptr_t>(variable);
        auto inside = [&](int32_t j) {
            const uintptr_t start = reinterpret_cast<uintptr_t>(recs[j].block);
            return address >= start + MDA_MBLOCK_SIZE &&
                   address + sizeof(void *) <= start + static_cast<uintptr_t>(recs[j].block->size);
        };
        if (inside(0))
            return 0;
        for (int32_t j = count - 1; j > 0; --j)
            if (inside(j))
                return j;
        return -1;
    };

    for (int32_t i = 0; i < count; ++i) {
        char *copy = out + recs[i].offset;
        const bool last = i == count - 1;
        const intptr_t next = last ? -1 : base + static_cast<intptr_t>(recs[i + 1].offset);
        mda__PutWord(copy + offsetof(MBlock, next), next);
        if (last) {
            mda__PutWord(copy + offsetof(MBlock, link), 0);
            mda__PutInt(copy + offsetof(MBlock, work), -1);
            continue;
        }
        // The link variable must lie in a block of this chain and hold the next block's
        // user pointer; anything else would be written as a guess.
        void **variable = recs[i].block->link;
        const int32_t j = variable ? holder(variable) : -1;
        if (j < 0 || *variable != mda_BlockUserPtr(recs[i + 1].block))
            return mpm_IssueMessage(0, MDA_DBG_BADMEMREF, MPM_ERROR, handle);
        const intptr_t offset = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(variable) -
                                                      reinterpret_cast<uintptr_t>(recs[j].block));
        mda__PutWord(copy + offsetof(MBlock, link), offset);
        mda__PutInt(copy + offsetof(MBlock, work), j);
        mda__PutWord(out + recs[j].offset + offset, i + 1);
    }
    *image = out;
    *size = static_cast<int32_t>(total);
    return 0;
}
