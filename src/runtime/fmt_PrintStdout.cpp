// fmt_PrintStdout - expand a format of the library's extended kind to standard output.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "fmt_private.h"

int fmt_PrintStdout(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = fmt_Format(0, format, &args);
    va_end(args);
    if (text)
        std::fputs(text, stdout);
    std::free(text);
    return 0;
}
