// mpm__CompareInt - order records by their leading int32.
#include <cstring>

#include "otm.h"

int mpm__CompareInt(const void *key, const void *record)
{
    int32_t a, b;
    std::memcpy(&a, key, sizeof a);
    std::memcpy(&b, record, sizeof b);
    return a < b ? -1 : (a > b ? 1 : 0);
}
