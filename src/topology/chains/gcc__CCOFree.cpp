// gcc__CCOFree - frees the cells of a curve chain and leaves it empty.
#include <cstdlib>

#include "topology_private.h"

int gcc__CCOFree(void *, CCO *chain)
{
    if (chain == nullptr)
        return 0;
    std::free(chain->cells);
    chain->cells = nullptr;
    chain->count = 0;
    chain->owner = MDA_NULL_PTR;
    return 0;
}
