// mda__AllocBlock - take one zeroed block from the heap.
#include <cstdint>
#include <cstring>

#include "mda_mem_private.h"
#include "mpm.h"

// Checks and rounds the size before touching the heap, and hands the block out only once its
// header is stamped, so *block stays null on failure.
int mda__AllocBlock(int /*flags*/, int32_t size, MBlock **block)
{
    *block = nullptr;
    if (size < 0)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    // The sum is 64-bit so a size near INT32_MAX cannot overflow before the check; 5 becomes 8
    // plus the header.
    const int64_t total = ((static_cast<int64_t>(size) + 3) & ~int64_t{3}) + MDA_MBLOCK_SIZE;
    if (total > INT32_MAX)
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    void *memory = mda__HeapAlloc(static_cast<std::size_t>(total));
    if (memory == nullptr)
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    std::memset(memory, 0, static_cast<std::size_t>(total));
    MBlock *b = static_cast<MBlock *>(memory);
    b->size = static_cast<int32_t>(total);
    b->magic = MDA_MBLOCK_MAGIC;
    *block = b;
    return 0;
}
