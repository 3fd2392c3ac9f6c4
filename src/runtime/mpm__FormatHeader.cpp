// mpm__FormatHeader - the header line of a printed message: the severity's text
// around the message's full name, then the closing stars.
#include <cstdlib>

#include "mpm_private.h"

namespace {
// The severity's text expanded with the name as its one argument.
int format_severity(char **text, ...)
{
    va_list args;
    va_start(args, text);
    const int status = mpm__FormatArgs(0, text, &args);
    va_end(args);
    return status;
}

// A piece of the printed form: the MPM text of the code, without its marker.
int append_piece(char **text, mpm_MsgCode piece)
{
    char *copy = nullptr;
    if (mpm__GetText(0, piece, &copy) != 0 || !copy)
        return mpm__AppendMessage(text, mpm_Catalog.texts[piece - MPM_INFO] + 1);
    const int status = mpm__AppendMessage(text, copy[0] ? copy + 1 : copy);
    std::free(copy);
    return status;
}
} // namespace

int mpm__FormatHeader(int /*flags*/, mpm_MsgCode code, mpm_MsgCode severity, char **text)
{
    // Only the five severities have a header text that takes the name; anything else
    // gives the INVALID MESSAGE line.
    char *head = nullptr;
    if (severity >= MPM_INFO && severity <= MPM_FATAL && mpm__GetText(0, severity, &head) == 0 && head) {
        format_severity(&head, mpm_MessageName(code));
        mpm__AppendMessage(text, head);
        std::free(head);
    } else {
        append_piece(text, MPM__INVALIDMESSAGE);
    }
    return append_piece(text, MPM__STARS);
}
