// gcc__CCOListConcat - one curve chain of all cells of all chains of a list, in list order.
#include "topology_private.h"

int gcc__CCOListConcat(int, const CCO_LIST *list, CCO *out)
{
    *out = CCO{};
    for (int i = 0; i < list->count; ++i)
        if (int status = gcc__CCOCopyCells(GCC_CELLS_APPEND, &list->ccos[i], out)) {
            gcc__CCOFree(nullptr, out);
            return status;
        }
    return 0;
}
