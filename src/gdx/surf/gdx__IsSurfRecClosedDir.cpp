// gdx__IsSurfRecClosedDir - the sampled closed test of a surface record in one
// direction: the points at the two ends of the middle iso line.
#include "gdx_eval_private.h"
#include "mth.h"

int gdx__IsSurfRecClosedDir(int flags, const void *record, int direction, int *closed)
{
    (void)flags;
    double a[3], b[3];
    const bool in_u = direction == 1;
    if (int status = gdx__EvalSurfPointByType(GDX_NORMALISED, record, in_u ? 0.0 : 0.5, in_u ? 0.5 : 0.0, a))
        return status;
    if (int status = gdx__EvalSurfPointByType(GDX_NORMALISED, record, in_u ? 1.0 : 0.5, in_u ? 0.5 : 1.0, b))
        return status;
    *closed = mth_IsCoincident(0, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), 3, a, b);
    return 0;
}
