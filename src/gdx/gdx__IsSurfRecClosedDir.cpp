// gdx__IsSurfRecClosedDir - the sampled closed test of a surface record in one
// direction: the points at the two ends of the middle iso line.
#include <cmath>

#include "gdx_eval_private.h"

int gdx__IsSurfRecClosedDir(int flags, const void *record, int direction, int *closed)
{
    (void)flags;
    double a[3], b[3];
    const bool in_u = direction == 1;
    if (int status = gdx__EvalSurfPointByType(GDX_NORMALISED, record, in_u ? 0.0 : 0.5, in_u ? 0.5 : 0.0, a))
        return status;
    if (int status = gdx__EvalSurfPointByType(GDX_NORMALISED, record, in_u ? 1.0 : 0.5, in_u ? 0.5 : 1.0, b))
        return status;
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    *closed = std::sqrt(dx * dx + dy * dy + dz * dz) <= gdx__ModelSpaceTol();
    return 0;
}
