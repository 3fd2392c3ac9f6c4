// mda__AllocArrayBlock - an array block with its row-pointer tables.
#include <cstdint>

#include "mda_mem_private.h"
#include "mpm.h"

int mda__AllocArrayBlock(int flags, void *owner, int32_t elem_size, int ndims, const int32_t *extents,
                         void **array)
{
    *array = nullptr;
    if (ndims > 4 || elem_size <= 0)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    if (ndims < 2)
        return mpm_IssueMessage(0, MDA_ZERO_DIM, MPM_ERROR);
    for (int i = 0; i < ndims; ++i) {
        if (extents[i] < 0)
            return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
        if (extents[i] == 0) // an empty later extent would give row pointers into nothing
            return mpm_IssueMessage(0, MDA_ZERO_DIM, MPM_ERROR);
    }
    // Pointers per level: p_i = d0 * ... * d_i for i = 0 .. n-2.
    int64_t level_count[3] = {0, 0, 0};
    int64_t row_ptrs = 0;
    int64_t p = 1;
    for (int i = 0; i < ndims - 1; ++i) {
        p *= extents[i];
        if (p > INT32_MAX)
            return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
        level_count[i] = p;
        row_ptrs += p;
    }
    const int64_t row_bytes = static_cast<int64_t>(extents[ndims - 1]) * elem_size; // one last-level row
    const int64_t data_bytes = p * row_bytes;
    const int64_t data_offset = (MDA_ARRAY_HEADER_SIZE + row_ptrs * static_cast<int64_t>(sizeof(void *)) + 15) & ~int64_t{15};
    if (row_bytes > INT32_MAX || data_bytes > INT32_MAX || data_offset + data_bytes > INT32_MAX - MDA_MBLOCK_SIZE - 3)
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);

    MBlock *owner_block = nullptr;
    if (owner != nullptr) {
        if (int rc = mda__CheckBlock(owner, &owner_block))
            return rc;
    }
    MBlock *block = nullptr;
    if (int rc = mda__AllocBlock(flags, static_cast<int32_t>(data_offset + data_bytes), &block))
        return rc;
    block->kind = MDA_ARRAY_BLOCK;

    auto *header = reinterpret_cast<mda_ArrayHeader *>(reinterpret_cast<char *>(block) + MDA_MBLOCK_SIZE);
    header->self = header;
    header->ndims = static_cast<uint8_t>(ndims);
    for (int i = 0; i < ndims; ++i)
        header->dims[i] = extents[i];
    header->elem_size = elem_size;
    header->num_row_ptrs = static_cast<int32_t>(row_ptrs);
    header->data_offset = static_cast<int32_t>(data_offset);

    // The tables, level after level: a running target that starts at the first entry of
    // the next level and advances by that level's extent; the last pointer level points
    // into the data, one row of the innermost extent apart.
    void **rows = reinterpret_cast<void **>(reinterpret_cast<char *>(header) + MDA_ARRAY_HEADER_SIZE);
    char *data = reinterpret_cast<char *>(header) + data_offset;
    int64_t entry = 0;
    for (int level = 0; level < ndims - 1; ++level) {
        const int64_t count = level_count[level];
        if (level < ndims - 2) {
            void **target = rows + entry + count;
            for (int64_t k = 0; k < count; ++k)
                rows[entry + k] = target + k * extents[level + 1];
        } else {
            for (int64_t k = 0; k < count; ++k)
                rows[entry + k] = data + k * row_bytes;
        }
        entry += count;
    }

    void *user = rows;
    *array = user;
    if (owner_block != nullptr)
        mda__ChainBehind(owner_block, block, array);
    else
        block->flags = MDA_INDEPENDENT;
    return 0;
}
