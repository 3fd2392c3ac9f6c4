// fmt__ExpandText - expand a marked text by the printf rules or the library's own.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fmt_private.h"

namespace {

// True when a printf format holds an "%n" conversion (with any flags, width, precision
// or length modifier). Such a text is never handed to the C library.
bool has_store_conversion(const char *format)
{
    for (const char *p = std::strchr(format, '%'); p; p = std::strchr(p, '%')) {
        ++p;
        while (*p && std::strchr("0123456789$#+- '.*", *p))
            ++p;
        while (*p && std::strchr("hlLqjzt", *p))
            ++p;
        if (*p == 'n')
            return true;
        if (*p)
            ++p; // the conversion character, "%%" included
    }
    return false;
}

// A plain printf expansion, bounded: through the line buffer when it fits, otherwise
// into a heap buffer of the exact size.
char *expand_plain(const char *format, va_list *args)
{
    char local[MPM_LINE_BUFFER_SIZE];
    char *buffer = (mpm_state && mpm_state->line) ? mpm_state->line : local;
    va_list again;
    va_copy(again, *args);
    const int n = std::vsnprintf(buffer, MPM_LINE_BUFFER_SIZE, format, *args);
    char *result;
    if (n < 0) {
        result = fmt__CopyText(format); // a format the C library rejects stays as written
    } else {
        result = static_cast<char *>(std::malloc(static_cast<size_t>(n) + 1));
        if (!result)
            fmt__NoMemory();
        else if (n < MPM_LINE_BUFFER_SIZE)
            std::memcpy(result, buffer, static_cast<size_t>(n) + 1);
        else
            std::vsnprintf(result, static_cast<size_t>(n) + 1, format, again);
    }
    va_end(again);
    return result;
}

} // namespace

char *fmt__ExpandText(int flags, const char *text, va_list *args)
{
    if (!text)
        text = " ";
    const char *format = text[0] ? text + 1 : text;
    if (!args)
        return fmt__CopyText(format);
    if (text[0] == '+' || (flags & MPM_EXPAND_PLAIN) || has_store_conversion(format))
        return fmt__Expand(flags, format, args);
    return expand_plain(format, args);
}
