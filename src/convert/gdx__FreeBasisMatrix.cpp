// gdx__FreeBasisMatrix - frees a change-of-basis matrix.
#include <cstdlib>

#include "gcv.h"

int gdx__FreeBasisMatrix(int /*flags*/, double **rows)
{
    if (rows != nullptr) {
        std::free(rows[0]);
        std::free(rows);
    }
    return 0;
}
