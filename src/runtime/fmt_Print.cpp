// fmt_Print - expand a format of the library's extended kind and write it to a stream.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "fmt_private.h"

// A null stream receives nothing.
int fmt_Print(FILE *stream, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = fmt_Format(0, format, &args);
    va_end(args);
    if (text && stream)
        std::fputs(text, stream);
    std::free(text);
    return 0;
}
