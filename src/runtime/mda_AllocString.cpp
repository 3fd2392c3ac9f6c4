// mda_AllocString - a copy of a string in a new block of the owner's chain.
#include <cstdint>
#include <cstring>

#include "mda_mem_private.h"
#include "mpm.h"

int mda_AllocString(int flags, void *owner, const char *string, char **mem)
{
    *mem = nullptr;
    if (string == nullptr)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    const std::size_t length = std::strlen(string);
    if (length >= static_cast<std::size_t>(INT32_MAX - MDA_MBLOCK_SIZE))
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    if (int rc = mda_AllocMem(flags, owner, static_cast<int32_t>(length + 1), reinterpret_cast<void **>(mem)))
        return rc;
    std::memcpy(*mem, string, length + 1);
    return 0;
}
