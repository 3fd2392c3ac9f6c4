// mpm__CompareName - order records by a NUL-terminated name at their start.
#include "otm.h"

int mpm__CompareName(const void *key, const void *record)
{
    const auto *a = static_cast<const unsigned char *>(key);
    const auto *b = static_cast<const unsigned char *>(record);
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}
