// fmt__AppendText - append a piece to a directive's text.
#include <cstdlib>
#include <cstring>

#include "fmt_private.h"
#include "zox.h"

int fmt__AppendText(fmt_Directive *directive, const char *piece)
{
    if (!piece)
        return 0;
    const size_t old_length = directive->text ? std::strlen(directive->text) : 0;
    const size_t length = std::strlen(piece);
    char *grown = static_cast<char *>(std::realloc(directive->text, old_length + length + 1));
    if (!grown) {
        fmt__NoMemory();
        return ZOX_EXC_MEMORY;
    }
    std::memcpy(grown + old_length, piece, length + 1);
    directive->text = grown;
    return 0;
}
