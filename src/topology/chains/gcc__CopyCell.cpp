// gcc__CopyCell - copies one cell of a curve chain.
#include "topology_private.h"

int gcc__CopyCell(int, const CCO_CELL *from, CCO_CELL *to)
{
    *to = *from;
    return 0;
}
