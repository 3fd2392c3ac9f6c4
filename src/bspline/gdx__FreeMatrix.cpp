// gdx__FreeMatrix - frees the data and the row pointers of a row matrix.
#include <cstdlib>

#include "bsp.h"

int gdx__FreeMatrix(gdx_RowMatrix m)
{
    if (m != nullptr) {
        std::free(m[0]);
        std::free(m);
    }
    return 0;
}
