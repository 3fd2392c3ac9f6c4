// mpm__AppendMessage - append a piece to a heap text.
#include <cstdlib>
#include <cstring>

#include "mpm_private.h"

int mpm__AppendMessage(char **text, const char *piece)
{
    if (!piece)
        return 0;
    const size_t old_length = *text ? std::strlen(*text) : 0;
    const size_t piece_length = std::strlen(piece);
    char *grown = static_cast<char *>(std::realloc(*text, old_length + piece_length + 1));
    if (!grown) {
        // The text built so far stays as it is.
        mpm__CallHandler(0, MPM_EXC_MEMORY, 0);
        return ZOX_EXC_MEMORY;
    }
    std::memcpy(grown + old_length, piece, piece_length + 1);
    *text = grown;
    return 0;
}
