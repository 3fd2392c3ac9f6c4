// fmt__Expand - expansion of the library's extended format.
#include <cstdlib>
#include <cstring>

#include "fmt_private.h"

char *fmt__Expand(int /*flags*/, const char *format, va_list * /*args*/)
{
    const size_t size = std::strlen(format) + 1;
    char *copy = static_cast<char *>(std::malloc(size));
    if (copy)
        std::memcpy(copy, format, size);
    return copy;
}
