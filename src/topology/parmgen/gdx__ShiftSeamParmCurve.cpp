// gdx__ShiftSeamParmCurve - moves a straight parameter curve on a seam side of a closed
// surface's parameter rectangle to the side where its direction fits the loop.
#include "gdx.h"
#include "mth.h"
#include "topology_private.h"

#include <cmath>

int gdx__ShiftSeamParmCurve(int, db_ptr parm_curve, db_ptr surface, int loop_sense, int *moved)
{
    if (moved == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR, parm_curve);
    *moved = 0;
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return status;
    if (!u_closed && !v_closed)
        return 0;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    double ends[2][3];
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, parm_curve, 0.0, 0, &ends[0]))
        return status;
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, parm_curve, 1.0, 0, &ends[1]))
        return status;
    const double pspt = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const double seg[6] = {ends[0][0], ends[0][1], ends[0][2], ends[1][0], ends[1][1], ends[1][2]};
    const double box[4] = {range[0], range[1], range[2], range[3]};
    int side = 0, dir = 0, partial = 0;
    if (int status = mth_SegOnBoxSide(0, seg, box, pspt, &side, &dir, &partial))
        return status;
    if (side == 0)
        return 0;
    int linear = 0;
    if (int status = gdx_IsCurveLinear(0, parm_curve, 10.0 * pspt, &linear))
        return status;
    if (!linear)
        return 0;

    // The direction (1 increasing, 2 decreasing) in which a curve on that side runs in a
    // loop of the other orientation: such a curve belongs on the opposite side.
    constexpr int kIncreasing = 1, kDecreasing = 2;
    const bool forward = loop_sense != 0;
    double du = 0.0, dv = 0.0;
    if (u_closed && side == 1 && dir == (forward ? kIncreasing : kDecreasing))
        du = range[1] - range[0];
    else if (u_closed && side == 3 && dir == (forward ? kDecreasing : kIncreasing))
        du = range[0] - range[1];
    else if (v_closed && side == 4 && dir == (forward ? kDecreasing : kIncreasing))
        dv = range[3] - range[2];
    else if (v_closed && side == 2 && dir == (forward ? kIncreasing : kDecreasing))
        dv = range[2] - range[3];
    if (!(std::fabs(du) > pspt) && !(std::fabs(dv) > pspt))
        return 0;
    mth_Matrix34 shift = gdx_IdentityTransform;
    shift.m[3] = du;
    shift.m[7] = dv;
    if (int status = gdx_TransformCurve(0, parm_curve, &shift))
        return status;
    *moved = 1;
    return 0;
}
