// ugn_ByteUtilities - copy, fill and zero byte ranges.
#include <cstring>

#include "ugn.h"

void ugn_MemMove(int size, const void *source, void *destination)
{
    // Either direction of copy is overlap-safe: memmove picks the right one itself.
    std::size_t n = size < 0 ? static_cast<std::size_t>(-static_cast<long long>(size)) : static_cast<std::size_t>(size);
    if (n != 0)
        std::memmove(destination, source, n);
}

void ugn_MemSet(int size, int byte, void *destination)
{
    if (size > 0)
        std::memset(destination, byte & 0xFF, static_cast<std::size_t>(size));
}

void ugn_MemZero(int size, void *destination)
{
    if (size > 0)
        std::memset(destination, 0, static_cast<std::size_t>(size));
}

int ugn_MemSetWords(int count, int32_t value, void *destination)
{
    auto *p = static_cast<unsigned char *>(destination);
    for (int i = 0; i < count; ++i)
        std::memcpy(p + 4 * static_cast<std::size_t>(i), &value, 4);
    return 0;
}
