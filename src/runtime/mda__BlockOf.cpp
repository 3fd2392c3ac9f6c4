// mda__BlockOf - find and check the block header of a user pointer.
#include <cstring>

#include "mda_mem_private.h"
#include "mpm.h"

namespace {
template <class T, class F>
T read_field(const void *record, F offset)
{
    T value;
    std::memcpy(&value, static_cast<const char *>(record) + offset, sizeof value);
    return value;
}
} // namespace

MBlock *mda__BlockOf(const void *user)
{
    if (user == nullptr)
        return nullptr;
    const char *p = static_cast<const char *>(user);
    // The 48 bytes in front of the user pointer belong to the block in both kinds: the
    // block header of a plain block, the array header of an array block.
    const char *plain = p - MDA_MBLOCK_SIZE;
    if (read_field<uint32_t>(plain, offsetof(MBlock, magic)) == MDA_MBLOCK_MAGIC &&
        read_field<uint8_t>(plain, offsetof(MBlock, kind)) == MDA_PLAIN_BLOCK)
        return reinterpret_cast<MBlock *>(const_cast<char *>(plain));
    const char *array = p - MDA_ARRAY_HEADER_SIZE;
    if (read_field<const void *>(array, offsetof(mda_ArrayHeader, self)) != array)
        return nullptr;
    const char *block = p - MDA_ARRAY_USER_OFFSET;
    if (read_field<uint32_t>(block, offsetof(MBlock, magic)) == MDA_MBLOCK_MAGIC &&
        read_field<uint8_t>(block, offsetof(MBlock, kind)) == MDA_ARRAY_BLOCK)
        return reinterpret_cast<MBlock *>(const_cast<char *>(block));
    return nullptr;
}

int mda__CheckBlock(const void *user, MBlock **block)
{
    *block = nullptr;
    if (user == nullptr)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    *block = mda__BlockOf(user);
    if (*block == nullptr)
        return mpm_IssueMessage(0, MDA_BAD_MBLOCK, MPM_ERROR,
                                static_cast<const void *>(static_cast<const char *>(user) - MDA_MBLOCK_SIZE));
    return 0;
}
