// mda__ReallocArrayBlock - a new shape for an array block, the common elements kept.
#include <algorithm>
#include <cstring>
#include <functional>

#include "mda_mem_private.h"
#include "mpm.h"

namespace {

// Where an address inside the old element data goes in the new array: the element keeps
// its indices; null when the new extents leave the element out.
char *map_into(const mda_ArrayHeader *old_h, char *old_data, const int32_t *dims, char *new_data, const char *address)
{
    const int n = old_h->ndims;
    const int64_t offset = address - old_data;
    int64_t element = offset / old_h->elem_size;
    const int64_t byte = offset % old_h->elem_size;
    int64_t index[4] = {0, 0, 0, 0};
    for (int k = n - 1; k >= 0; --k) {
        index[k] = element % old_h->dims[k];
        element /= old_h->dims[k];
    }
    int64_t linear = 0;
    for (int k = 0; k < n; ++k) {
        if (index[k] >= dims[k])
            return nullptr;
        linear = linear * dims[k] + index[k];
    }
    return new_data + linear * old_h->elem_size + byte;
}

} // namespace

int mda__ReallocArrayBlock(int flags, void *owner, void *array, int32_t elem_size, int ndims,
                           const int32_t *extents, void **new_array)
{
    MBlock *old_block = nullptr;
    if (int rc = mda__CheckBlock(array, &old_block))
        return rc;
    if (old_block->kind != MDA_ARRAY_BLOCK)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    mda_ArrayHeader *old_h = mda__ArrayHeaderOf(array);
    if (ndims != old_h->ndims || elem_size != old_h->elem_size)
        return mpm_IssueMessage(0, MDA_ARRAY_MISMATCH, MPM_ERROR);

    MBlock *owner_block = nullptr;
    MBlock *pred = nullptr;
    if (owner != nullptr) {
        if (int rc = mda__CheckBlock(owner, &owner_block))
            return rc;
        if (owner_block == old_block)
            owner_block = nullptr; // the array heads the chain
        else if ((pred = mda__FindPred(owner_block, old_block)) == nullptr)
            return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    }
    if (owner_block == nullptr && (old_block->flags & MDA_INDEPENDENT) == 0)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    MBlock *head = owner_block != nullptr ? owner_block : old_block;

    // A variable of the chain inside the old block must have a place in the new one: in
    // the header or the tables it has none, in the data only when its element is kept.
    char *old_area = reinterpret_cast<char *>(old_h);
    char *old_data = mda__ArrayData(old_h);
    char *old_end = reinterpret_cast<char *>(old_block) + old_block->size;
    std::less<const char *> before;
    for (int k = 0; k < ndims; ++k) {
        if (extents[k] < 0)
            return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
        if (extents[k] == 0)
            return mpm_IssueMessage(0, MDA_ZERO_DIM, MPM_ERROR);
    }
    for (const MBlock *b = head; b != nullptr; b = b->next) {
        const char *l = reinterpret_cast<const char *>(b->link);
        if (l == nullptr || before(l, old_area) || !before(l, old_end))
            continue;
        if (before(l, old_data) || (flags & 1) != 0 || map_into(old_h, old_data, extents, old_data, l) == nullptr)
            return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    }

    void *user = nullptr;
    if (int rc = mda__AllocArrayBlock(flags, nullptr, elem_size, ndims, extents, &user))
        return rc; // the old array is untouched
    MBlock *new_block = mda__BlockOf(user);
    mda_ArrayHeader *new_h = mda__ArrayHeaderOf(user);
    char *new_data = mda__ArrayData(new_h);

    if ((flags & 1) == 0) {
        // Copy the common index ranges, one innermost run at a time.
        int32_t common[4] = {0, 0, 0, 0};
        for (int k = 0; k < ndims; ++k)
            common[k] = std::min(old_h->dims[k], extents[k]);
        const std::size_t run = static_cast<std::size_t>(common[ndims - 1]) * static_cast<std::size_t>(elem_size);
        int32_t index[3] = {0, 0, 0}; // the outer indices
        for (;;) {
            int64_t old_lin = 0, new_lin = 0;
            for (int k = 0; k < ndims - 1; ++k) {
                old_lin = old_lin * old_h->dims[k] + index[k];
                new_lin = new_lin * extents[k] + index[k];
            }
            std::memcpy(new_data + new_lin * extents[ndims - 1] * elem_size,
                        old_data + old_lin * old_h->dims[ndims - 1] * elem_size, run);
            int k = ndims - 2;
            while (k >= 0 && ++index[k] == common[k])
                index[k--] = 0;
            if (k < 0)
                break;
        }
    }

    if (owner_block != nullptr) {
        // Out of its place, and in again directly behind the owner.
        if (pred->link != nullptr && *pred->link == array && reinterpret_cast<void *>(pred->link) != new_array &&
            (before(reinterpret_cast<char *>(pred->link), old_area) || !before(reinterpret_cast<char *>(pred->link), old_end)))
            *pred->link = nullptr; // the old array's variable must not keep a freed address
        pred->next = old_block->next;
        pred->link = old_block->link;
        mda__ChainBehind(owner_block, new_block, new_array);
    } else {
        new_block->next = old_block->next;
        new_block->link = old_block->link;
        new_block->flags = old_block->flags;
        head = new_block;
    }
    for (MBlock *b = head; b != nullptr; b = b->next) {
        char *l = reinterpret_cast<char *>(b->link);
        if (l != nullptr && !before(l, old_data) && before(l, old_end))
            b->link = reinterpret_cast<void **>(map_into(old_h, old_data, extents, new_data, l));
    }
    mda__FreeBlock(old_block);
    *new_array = user;
    return 0;
}
