// fmt_Format - expand a format of the library's extended kind into a new text.
#include <cstdlib>
#include <cstring>

#include "fmt_private.h"

// The result is a heap text for the caller to free. When memory runs out during the
// expansion, the result is a copy of the format as written (null if even that fails).
char *fmt_Format(int flags, const char *format, va_list *args)
{
    if (!format)
        format = "";
    char *result = fmt__Expand(flags, format, args);
    if (!result) {
        const size_t size = std::strlen(format) + 1;
        result = static_cast<char *>(std::malloc(size));
        if (result)
            std::memcpy(result, format, size);
    }
    return result;
}
