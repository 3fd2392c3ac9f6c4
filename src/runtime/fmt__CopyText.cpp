// fmt__CopyText - a heap copy of a text for the formatter.
#include <cstdlib>
#include <cstring>

#include "fmt_private.h"

char *fmt__CopyText(const char *text)
{
    const size_t size = std::strlen(text) + 1;
    char *copy = static_cast<char *>(std::malloc(size));
    if (!copy) {
        fmt__NoMemory();
        return nullptr;
    }
    std::memcpy(copy, text, size);
    return copy;
}
