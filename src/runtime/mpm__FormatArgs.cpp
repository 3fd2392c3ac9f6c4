// mpm__FormatArgs - expand a marked message text with its arguments.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fmt_private.h"
#include "mpm_state.h"
#include "zox.h"

namespace {

// True when a printf format holds an "%n" conversion (with any flags, width, precision
// or length modifier). Such a text is never handed to the C library: the library's
// own formatter refuses the conversion.
bool mpm__HasStoreConversion(const char *format)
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
            ++p; // the conversion character ("%%" included)
    }
    return false;
}

// A plain printf expansion, bounded: into the line buffer when it fits, otherwise into
// a heap buffer of the exact size. Null when the C library refused the format, or when
// memory ran out (the memory handler has then been called).
char *mpm__ExpandPlain(const char *format, va_list *args)
{
    char local[MPM_LINE_BUFFER_SIZE];
    char *buffer = (mpm_state && mpm_state->line) ? mpm_state->line : local;
    va_list again;
    va_copy(again, *args);
    const int n = std::vsnprintf(buffer, MPM_LINE_BUFFER_SIZE, format, *args);
    char *result = nullptr;
    if (n >= 0) {
        result = static_cast<char *>(std::malloc(static_cast<size_t>(n) + 1));
        if (result) {
            if (n < MPM_LINE_BUFFER_SIZE)
                std::memcpy(result, buffer, static_cast<size_t>(n) + 1);
            else
                std::vsnprintf(result, static_cast<size_t>(n) + 1, format, again);
        } else {
            mpm__CallHandler(0, ZOX_EXC_MEMORY, 0);
        }
    }
    va_end(again);
    return result;
}

} // namespace

// A blank-marked text goes to the C library's formatter (unless MPM_EXPAND_PLAIN), a
// "+"-marked one to the library's own (and so does a plain text with "%n", which is
// refused there). When the expansion fails (no memory, or a format the C library
// rejects), the text is left as written, without its marker.
int mpm__FormatArgs(int flags, char **text, va_list *args)
{
    if (!text || !*text)
        return 0;
    char *source = *text;
    const char *format = source[0] ? source + 1 : source;
    char *result = nullptr;
    bool failed = false;
    if (!args) {
        failed = true; // nothing to read the conversions from
    } else if (source[0] == '+' || (flags & MPM_EXPAND_PLAIN) || mpm__HasStoreConversion(format)) {
        result = fmt__Expand(flags, format, args);
        failed = !result;
    } else {
        result = mpm__ExpandPlain(format, args);
        failed = !result;
    }
    if (failed) {
        std::memmove(source, format, std::strlen(format) + 1);
        return 0;
    }
    std::free(source);
    *text = result;
    return 0;
}
