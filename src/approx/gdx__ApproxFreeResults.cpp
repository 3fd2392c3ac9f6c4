// gdx__ApproxFreeResults - releases the results of a linear approximation request.
#include <cstdlib>

#include "gdx_approx_private.h"

// Releases each result in the form the flags say it has, a stored entity or a record tree, and
// then the array; flags must match those of the request.
void gdx__ApproxFreeResults(int flags, int count, void **results)
{
    if (!results)
        return;
    const bool stored = (flags & (GDX_LINAPPROX_STORE | GDX_LINAPPROX_MEMBERS)) != 0;
    for (int i = 0; i < count; ++i) {
        if (stored)
            gdx_DeleteEntityTree(0, gdx_LinearApproxHandle(results[i]));
        else
            gdx__FreeEntityRecordTree(0, results[i]);
    }
    std::free(results);
}
