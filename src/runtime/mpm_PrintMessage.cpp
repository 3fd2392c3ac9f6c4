// mpm_PrintMessage - issue a message and print it at once, then settle the pending
// list.
#include <cstdlib>

#include "mpm_private.h"

// Ownership of the extra text is settled on every path: it is freed here when nothing gets
// printed, otherwise mpm__BuildText takes it over, and mpm__WrapOutput then frees the finished
// text.
mpm_MsgCode mpm_PrintMessage(int flags, mpm_MsgCode code, mpm_MsgCode severity, ...)
{
    va_list args;
    va_start(args, severity);
    mpm__Options options;
    mpm__ParseOptions(flags, &args, &options);

    if (!mpm_state || mpm__busy) {
        mpm__SetLast(code, severity);
        std::free(options.extra);
        va_end(args);
        return code;
    }

    mpm__SetLast(code, severity);
    int32_t counted = 0;
    if (mpm__CountMessage(code, severity, &counted)) {
        char *text = mpm__BuildText(flags, code, severity, options.extra, options.args);
        mpm__WrapOutput(flags, options.stream ? options.stream : stderr, text);
    } else {
        std::free(options.extra);
        mpm__CallHandler(0, MPM_EXC_MAXERROR, code);
    }
    // Handlers run for a suppressed message too, after the MPM_EXC_MAXERROR one.
    mpm__CallHandlers(code, severity);

    if (!(flags & MPM_KEEP_PENDING)) {
        // MPM_DISCARD_AFTER has an effect only without MPM_KEEP_PENDING, which wins when both are
        // set.
        if (flags & MPM_DISCARD_AFTER)
            mpm_DiscardPending(flags);
        else
            mpm_FlushPending(flags);
    }
    va_end(args);
    return code;
}
