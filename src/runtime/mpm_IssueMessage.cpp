// mpm_IssueMessage - issue a catalog message: count it and queue it on the pending
// list (or print it at once).
#include <cstdlib>

#include "olm.h"
#include "mpm_private.h"

mpm_MsgCode mpm_IssueMessage(int flags, mpm_MsgCode code, mpm_MsgCode severity, ...)
{
    va_list args;
    va_start(args, severity);
    mpm__Options options;
    mpm__ParseOptions(flags, &args, &options);

    if (flags & MPM_PRINT_NOW) {
        // The print does the counting, the handlers and the last code; it keeps the
        // pending list as it is.
        const int print_flags = flags | MPM_KEEP_PENDING | MPM_OPTIONS;
        if (options.has_source)
            mpm_PrintMessage(print_flags, code, severity, MPM_TAG_SOURCE, options.source_file,
                             static_cast<int>(options.source_line), MPM_TAG_TEXT, options.extra,
                             MPM_TAG_STREAM, options.stream, MPM_TAG_ARGS, options.args);
        else
            mpm_PrintMessage(print_flags, code, severity, MPM_TAG_TEXT, options.extra, MPM_TAG_STREAM,
                             options.stream, MPM_TAG_ARGS, options.args);
        va_end(args);
        return code;
    }

    // Without a message state (before mpm_Init, after mpm_Terminate) or while the
    // message system's own containers are failing, nothing can be kept: the code is
    // only returned (and recorded as the last code where there is a state).
    if (!mpm_state || mpm__busy) {
        mpm__SetLast(code, severity);
        std::free(options.extra);
        va_end(args);
        return code;
    }

    mpm__SetLast(code, severity);
    int32_t counted = 0;
    const int pass = (flags & MPM_NO_COUNT) ? 1 : mpm__CountMessage(code, severity, &counted);
    if (!pass) {
        std::free(options.extra);
        mpm__CallHandler(0, MPM_EXC_MAXERROR, code);
    } else {
        char *text = mpm__BuildText(flags, code, severity, options.extra, options.args);
        // A message whose text could not be made at all is dropped (the memory handler
        // has been called).
        if (text) {
            const mpm_PendingMsg message = {severity, code, text, counted};
            void *node = nullptr;
            if (mpm_state->pending) {
                mpm__BusyGuard busy;
                node = olm_Insert(0, mpm_state->pending, OLM_HEAD, &message);
            }
            if (!node)
                std::free(text);
        }
    }
    // A failure of the message system's own containers meanwhile must not take the
    // place of this message as the last one issued.
    mpm__SetLast(code, severity);
    mpm__CallHandlers(code, severity);
    va_end(args);
    return code;
}
