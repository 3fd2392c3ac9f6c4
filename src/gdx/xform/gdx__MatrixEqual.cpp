// gdx__MatrixEqual - two placements equal within the zero tolerance.
#include <cmath>

#include "gdx_xform_private.h"

int gdx__MatrixEqual(int flags, const mth_Matrix34 *a, const mth_Matrix34 *b)
{
    if (!a || !b)
        return !a && !b ? 1 : 0;
    const double tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const bool linear_only = (flags & GDX_XFORM_DIRECTION) != 0;
    for (int k = 0; k < 12; ++k) {
        if (linear_only && k % 4 == 3)
            continue;
        // Written so that a NaN entry never compares equal.
        if (!(std::fabs(a->m[k] - b->m[k]) <= tol))
            return 0;
    }
    return 1;
}
