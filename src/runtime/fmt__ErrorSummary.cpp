// fmt__ErrorSummary - the %<ErrorSummary> extension: every message issued so far with
// its count, then the totals per severity.
#include <cstdarg>
#include <cstdlib>

#include "fmt_private.h"
#include "otm.h"
#include "zox.h"

namespace {
// The message's own catalog text, unformatted and without its marker.
int message_text(fmt_Directive *directive, mpm_MsgCode code)
{
    char *text = nullptr;
    int status = mpm__GetText(0, code, &text);
    if (status == MPM__INVALIDMESSAGE) // a code outside the catalogs
        status = mpm__GetText(0, MPM__INVALIDMESSAGE, &text);
    if (status != 0 || !text)
        return ZOX_EXC_MEMORY;
    status = fmt__AppendText(directive, text[0] ? text + 1 : text);
    std::free(text);
    return status;
}
} // namespace

int fmt__ErrorSummary(int /*flags*/, fmt_Directive *directive, va_list * /*args*/)
{
    const int32_t *totals = mpm_state ? mpm_state->totals : nullptr;
    if (!totals || (totals[0] == 0 && totals[1] == 0 && totals[2] == 0 && totals[3] == 0 && totals[4] == 0))
        return fmt__Append(directive, FMT_NOERROR);

    int status = 0;
    if (mpm_state->counts) {
        // The pass runs to its end in any case, so that the tree's cycling starts afresh.
        while (void *record = otm_Cycle(0, mpm_state->counts)) {
            const auto *count = static_cast<const mpm_MsgCount *>(record);
            if (status != 0 || count->reported <= 0)
                continue;
            status = fmt__Append(directive, FMT_ERRORTOTAL, static_cast<int>(count->reported));
            if (status == 0 && count->issued < count->reported)
                status = fmt__Append(directive, FMT_ERRORISSUE, static_cast<int>(count->issued));
            if (status == 0)
                status = fmt__Append(directive, FMT_ERRORTERM);
            if (status == 0)
                status = message_text(directive, count->code);
            if (status == 0)
                status = fmt__Append(directive, FMT_ERRORTERM);
        }
    }
    if (status != 0)
        return status;
    return fmt__Append(directive, FMT_ERRORSUMMARY, static_cast<int>(totals[0]), static_cast<int>(totals[1]),
                       static_cast<int>(totals[2]), static_cast<int>(totals[3]), static_cast<int>(totals[4]));
}
