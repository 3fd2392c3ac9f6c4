// mpm__FormatBody - append a message's text, expanded with its arguments.
#include <cstdlib>

#include "mpm_private.h"

int mpm__FormatBody(int flags, mpm_MsgCode code, char **text, va_list *args)
{
    char *body = nullptr;
    if (mpm__GetText(flags, code, &body) != 0 || !body) {
        if (mpm__SplitCode(code, nullptr))
            return ZOX_EXC_MEMORY; // a valid code whose text could not be copied
        // An invalid code, or a catalog entry without a text to follow.
        return mpm__AppendMessage(text, mpm_Catalog.texts[MPM__INVALIDMESSAGE - MPM_INFO] + 1);
    }
    int status;
    if ((flags & MPM_UNFORMATTED) || !args) {
        status = mpm__AppendMessage(text, body[0] ? body + 1 : body);
    } else {
        mpm__FormatArgs(flags, &body, args);
        status = mpm__AppendMessage(text, body);
    }
    std::free(body);
    return status;
}
