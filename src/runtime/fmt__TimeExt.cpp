// fmt__TimeExt - the clock extensions: %<CurDate>, %<CurTime>, %<ElapsedClock> and
// %<ElapsedCPU>, with the texts they make from a given time.
#include <climits>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "fmt_private.h"
#include "plt.h"
#include "zox.h"

namespace {
// The C library's text of a calendar time, "Www Mmm dd hh:mm:ss yyyy\n", or null.
const char *calendar_text(std::time_t when)
{
    const char *text = std::ctime(&when);
    return text && std::strlen(text) >= 24 ? text : nullptr;
}
} // namespace

// Weekday, month, day (blank-padded) and year, e.g. "Wed, Mar  3, 1999".
int fmt__DateText(fmt_Directive *directive, std::time_t when)
{
    const char *text = calendar_text(when);
    if (!text)
        return 0;
    return fmt__Append(directive, FMT_CURDATE, text, text + 4, text + 8, text + 20);
}

// The time of day, hh:mm:ss.
int fmt__TimeText(fmt_Directive *directive, std::time_t when)
{
    const char *text = calendar_text(when);
    if (!text)
        return 0;
    return fmt__Append(directive, FMT_CURTIME, text + 11);
}

// Hours, minutes and whole seconds, two digits each (hours may take more). A negative
// span (a clock set back) counts as 0.
int fmt__ElapsedText(fmt_Directive *directive, double seconds)
{
    long long rest = 0;
    if (seconds > 0)
        rest = seconds < static_cast<double>(LLONG_MAX / 2) ? static_cast<long long>(seconds) : LLONG_MAX / 2;
    long long hours = rest / 3600;
    rest -= hours * 3600;
    const long long minutes = rest / 60;
    rest -= minutes * 60;
    if (hours > INT_MAX)
        hours = INT_MAX;
    return fmt__Append(directive, FMT_ELAPSEDTIME, static_cast<int>(hours), static_cast<int>(minutes),
                       static_cast<int>(rest));
}

int fmt__CurDate(int /*flags*/, fmt_Directive *directive, va_list * /*args*/)
{
    return fmt__DateText(directive, plt_CalendarTime());
}

int fmt__CurTime(int /*flags*/, fmt_Directive *directive, va_list * /*args*/)
{
    return fmt__TimeText(directive, plt_CalendarTime());
}

// Calendar seconds since the library started.
int fmt__ElapsedClock(int /*flags*/, fmt_Directive *directive, va_list * /*args*/)
{
    return fmt__ElapsedText(directive, std::difftime(plt_CalendarTime(), zox_StartTime));
}

// Processor seconds since the library started.
int fmt__ElapsedCPU(int /*flags*/, fmt_Directive *directive, va_list * /*args*/)
{
    return fmt__ElapsedText(directive, plt_ProcessSeconds(zox_StartCPU));
}
