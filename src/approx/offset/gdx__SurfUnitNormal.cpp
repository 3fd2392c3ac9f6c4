// gdx__SurfUnitNormal - the unit normal unit(Su x Sv) of any surface record.
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

int gdx__SurfUnitNormal(int flags, const void *surface, double u, double v, double normal[3])
{
    // A full table: some evaluators write a square of entries beyond the first order.
    double table[GDX_SURF_STRIDE * GDX_SURF_STRIDE][3];
    if (int status = gdx__EvalSurfDerivsByType(flags, surface, u, v, 1, table))
        return status;
    double n[3];
    mth_Cross(table[1], table[GDX_SURF_STRIDE], n);
    if (mth_Normalize(3, n, normal) != 0)
        return mpm_IssueMessage(0, GDX_DEGEN_PARM, MPM_ERROR);
    return 0;
}
