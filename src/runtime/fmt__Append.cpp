// fmt__Append - append one of the formatter's catalog texts, expanded, to a directive.
#include <cstdarg>
#include <cstdlib>

#include "fmt_private.h"
#include "zox.h"

// Splits code into module and number, expands the matching catalog text into a temporary heap
// piece and appends that to the directive.
int fmt__Append(fmt_Directive *directive, int32_t code, ...)
{
    const int number = code & 0xFFFF;
    // Another module's code, or a number outside 1 to count, appends nothing and still returns 0.
    if ((code >> 16) != FMT_MODULE_ID || number < 1 || number > fmt_Catalog.count)
        return 0;
    const char *text = fmt_Catalog.texts[fmt_Catalog.names[number - 1].text_index];
    va_list args;
    va_start(args, code);
    char *piece = fmt__ExpandText(0, text, &args);
    va_end(args);
    if (!piece)
        return ZOX_EXC_MEMORY;
    const int status = fmt__AppendText(directive, piece);
    std::free(piece);
    return status;
}
