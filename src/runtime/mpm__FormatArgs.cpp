// mpm__FormatArgs - expand a marked message text with its arguments.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "fmt_private.h"
#include "mpm_state.h"

// A blank-marked text is expanded by the printf rules (unless MPM_EXPAND_PLAIN), a
// "+"-marked one by the library's formatter. When memory runs out, the text is left as
// written, without its marker.
int mpm__FormatArgs(int flags, char **text, va_list *args)
{
    if (!text || !*text)
        return 0;
    char *source = *text;
    char *result = fmt__ExpandText(flags, source, args);
    if (!result) {
        const char *format = source[0] ? source + 1 : source;
        std::memmove(source, format, std::strlen(format) + 1);
        return 0;
    }
    std::free(source);
    *text = result;
    return 0;
}
