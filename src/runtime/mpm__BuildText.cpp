// mpm__BuildText - the complete text of one message: header, extra text, body.
#include <cstdlib>

#include "mpm_private.h"

char *mpm__BuildText(int flags, mpm_MsgCode code, mpm_MsgCode severity, char *extra, va_list *args)
{
    char *text = nullptr;
    if (!(flags & MPM_NO_HEADER))
        mpm__FormatHeader(flags, code, severity, &text);
    if (extra) {
        mpm__AppendMessage(&text, extra);
        std::free(extra);
    }
    mpm__FormatBody(flags, code, &text, args);
    return text;
}
