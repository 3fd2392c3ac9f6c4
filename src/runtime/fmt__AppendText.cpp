// fmt__AppendText - append a piece to a directive's text.
#include "fmt_private.h"
#include "mpm_private.h"

int fmt__AppendText(fmt_Directive *directive, const char *piece)
{
    return mpm__AppendMessage(&directive->text, piece);
}
