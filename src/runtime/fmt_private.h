// fmt_private.h - internals of the library formatter.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <ctime>

#include "fmt.h"
#include "mpm_state.h"

// Expands an extended format (without its marker) with the arguments, which are
// consumed in ascending position order. Returns a new heap text, or null when memory
// ran out (the memory handler has then been called). Without an argument list the
// result is a copy of the format.
char *fmt__Expand(int flags, const char *format, va_list *args);

// Expands a marked text: blank-marked as a plain printf format (bounded; a text with a
// "%n" conversion goes to the library's formatter, which refuses it), "+"-marked, or
// any text with MPM_EXPAND_PLAIN, by the library's formatter. A format that the C
// library rejects yields the text as written. Returns a new heap text without the
// marker, or null when memory ran out (the memory handler has then been called).
char *fmt__ExpandText(int flags, const char *text, va_list *args);

// Appends piece to the directive's heap text. 0, or ZOX_EXC_MEMORY (the memory handler
// has then been called; the text stays as it was).
int fmt__AppendText(fmt_Directive *directive, const char *piece);

// fmt__Append, which extensions of other modules use too, is declared in fmt.h.

// Calls the memory-exception handler of the message system (key 2, code 0).
void fmt__NoMemory();
// A heap copy of text, or null when memory ran out (the memory handler has then been
// called).
char *fmt__CopyText(const char *text);

// The extensions of the runtime's values (those of the model database's values are
// declared in mda_private.h).
int fmt__CurDate(int flags, fmt_Directive *directive, va_list *args);
int fmt__CurTime(int flags, fmt_Directive *directive, va_list *args);
int fmt__ElapsedClock(int flags, fmt_Directive *directive, va_list *args);
int fmt__ElapsedCPU(int flags, fmt_Directive *directive, va_list *args);
int fmt__ErrorSummary(int flags, fmt_Directive *directive, va_list *args);

// The date, time of day and elapsed-time texts for a given time, used by the clock
// extensions (and by tests with fixed times).
int fmt__DateText(fmt_Directive *directive, std::time_t when);
int fmt__TimeText(fmt_Directive *directive, std::time_t when);
int fmt__ElapsedText(fmt_Directive *directive, double seconds);
