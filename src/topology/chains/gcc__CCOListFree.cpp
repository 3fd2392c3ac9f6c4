// gcc__CCOListFree - frees every chain of a curve-chain list and leaves the list empty.
#include <cstdlib>

#include "topology_private.h"

int gcc__CCOListFree(int, CCO_LIST *list)
{
    if (list == nullptr)
        return 0;
    for (int i = 0; i < list->count; ++i)
        gcc__CCOFree(nullptr, &list->ccos[i]);
    std::free(list->ccos);
    *list = CCO_LIST{};
    return 0;
}
