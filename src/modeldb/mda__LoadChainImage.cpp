// mda__LoadChainImage - rebuilds a memory chain from its paging-file form (see
// mda__BuildChainImage): new blocks are allocated, chained in order, every link word
// and link variable is pointed at the new blocks, and the row pointers of array blocks
// are shifted to the new address of their array header. The image is checked as it is
// read; a damaged one frees what was built and fails.
#include <cstddef>
#include <cstring>
#include <memory>

#include "mda_private.h"
#include "mpm.h"

int mda__LoadChainImage(db_ptr handle, const char *image, int32_t size, intptr_t base, void **record)
{
    *record = nullptr;
    MBlock *fixed[MDA__FIXED_BLOCKS];
    std::unique_ptr<MBlock *[]> heap;
    MBlock **blocks = fixed;
    int32_t count = 0, capacity = MDA__FIXED_BLOCKS;
    // Every block allocated so far is freed on a failure; until the chain is linked each
    // one stands alone.
    bool linked = false;
    struct Guard {
        MBlock **&blocks;
        int32_t &count;
        bool &linked;
        ~Guard()
        {
            if (linked)
                return;
            for (int32_t i = 0; i < count; ++i)
                mda__FreeBlock(blocks[i]);
        }
    } guard{blocks, count, linked};
    auto bad_block = [&](int32_t number) { return mpm_IssueMessage(0, MDA_DBG_BADBLOCKNUM, MPM_ERROR, number, handle); };

    for (int64_t at = 0; at < size;) {
        if (size - at < MDA_MBLOCK_SIZE)
            return bad_block(count);
        const char *h = image + at;
        const int32_t block_size = mda__GetInt(h + offsetof(MBlock, size));
        uint32_t magic;
        std::memcpy(&magic, h + offsetof(MBlock, magic), sizeof magic);
        const uint8_t kind = static_cast<uint8_t>(h[offsetof(MBlock, kind)]);
        const int32_t least = kind == MDA_ARRAY_BLOCK ? MDA_ARRAY_USER_OFFSET : MDA_MBLOCK_SIZE;
        if (magic != MDA_MBLOCK_MAGIC || (kind != MDA_PLAIN_BLOCK && kind != MDA_ARRAY_BLOCK) ||
            block_size < least || block_size > size - at || (block_size - MDA_MBLOCK_SIZE) % 4 != 0)
            return bad_block(count);
        // The next field names the block that follows directly, or is -1 in the last
        // block (a reused paging-file block may be longer than the chain).
        const intptr_t next = mda__GetWord(h + offsetof(MBlock, next));
        const bool last = next == -1;
        if (!last && next != base + static_cast<intptr_t>(at + block_size))
            return bad_block(count);

        if (count == capacity) {
            const int32_t grown = capacity * 2;
            std::unique_ptr<MBlock *[]> more(new (std::nothrow) MBlock *[static_cast<size_t>(grown)]);
            if (!more)
                return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
            std::memcpy(more.get(), blocks, static_cast<size_t>(count) * sizeof(MBlock *));
            heap = std::move(more);
            blocks = heap.get();
            capacity = grown;
        }
        MBlock *b = nullptr;
        if (const int status = mda__AllocBlock(0, block_size - MDA_MBLOCK_SIZE, &b))
            return status;
        if (b->size != block_size) {
            mda__FreeBlock(b);
            return bad_block(count);
        }
        std::memcpy(static_cast<void *>(b), h, static_cast<size_t>(block_size));
        b->next = nullptr;
        blocks[count++] = b;
        at += block_size;
        if (last)
            break;
        if (at >= size)
            return bad_block(count);
    }
    if (count == 0)
        return bad_block(0);

    // Link words and link variables. The stored values are read before anything is
    // changed: b->link still holds the stored offset and b->work the holding block.
    for (int32_t i = 0; i < count; ++i) {
        MBlock *b = blocks[i];
        const intptr_t offset = reinterpret_cast<intptr_t>(b->link);
        const int32_t j = b->work;
        b->link = nullptr;
        if (j == -1) {
            if (i != count - 1)
                return bad_block(j);
            continue;
        }
        if (i == count - 1 || j < 0 || j >= count || offset < MDA_MBLOCK_SIZE ||
            offset > blocks[j]->size - static_cast<intptr_t>(sizeof(void *)))
            return bad_block(j);
        char *variable = reinterpret_cast<char *>(blocks[j]) + offset;
        const intptr_t index = mda__GetWord(variable);
        if (index != i + 1)
            return mpm_IssueMessage(0, MDA_DBG_BADPTRNUM, MPM_ERROR, static_cast<int>(index), handle);
        b->link = reinterpret_cast<void **>(variable);
    }
    for (int32_t i = 0; i < count; ++i) {
        MBlock *b = blocks[i];
        b->next = i + 1 < count ? blocks[i + 1] : nullptr;
        if (b->link) {
            void *target = mda_BlockUserPtr(blocks[i + 1]);
            std::memcpy(static_cast<void *>(b->link), &target, sizeof target);
        }
        b->work = 0;
        b->flags = i == 0 ? static_cast<uint8_t>(b->flags | MDA_INDEPENDENT)
                          : static_cast<uint8_t>(b->flags & ~MDA_INDEPENDENT);
    }
    // Array blocks: row pointers move with the array header.
    for (int32_t i = 0; i < count; ++i) {
        MBlock *b = blocks[i];
        if (b->kind != MDA_ARRAY_BLOCK)
            continue;
        auto *array = reinterpret_cast<mda_ArrayHeader *>(reinterpret_cast<char *>(b) + MDA_MBLOCK_SIZE);
        const int64_t rows = array->num_row_ptrs;
        if (rows < 0 || MDA_ARRAY_USER_OFFSET + rows * static_cast<int64_t>(sizeof(void *)) > b->size) {
            linked = true; // the chain is whole: free it as one
            mda_FreeMem(0, mda_BlockUserPtr(blocks[0]));
            return bad_block(i);
        }
        const uintptr_t shift = reinterpret_cast<uintptr_t>(array) - reinterpret_cast<uintptr_t>(array->self);
        auto *row = reinterpret_cast<uintptr_t *>(reinterpret_cast<char *>(b) + MDA_ARRAY_USER_OFFSET);
        for (int64_t r = 0; r < rows; ++r)
            row[r] += shift;
        array->self = array;
    }
    linked = true;
    *record = mda_BlockUserPtr(blocks[0]);
    return 0;
}
