// zolqa_IntPair - the two 32-bit little-endian ints of one 8-byte array element.
#include <cstring>

#include "zolqa_private.h"

// Splits one 8-byte element into two signed ints by its raw bytes, never reading it as a number.
void zolqa_IntPair(const double *element, int32_t *first, int32_t *second)
{
    unsigned char bytes[8];
    std::memcpy(bytes, element, sizeof bytes);
    const auto word = [&bytes](int at) {
        // Each byte is widened to unsigned first, as shifting a byte of 128 or more by 24 would
        // overflow int.
        return static_cast<int32_t>(static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                                    static_cast<uint32_t>(bytes[at + 2]) << 16 |
                                    static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    *first = word(0);
    *second = word(4);
}
