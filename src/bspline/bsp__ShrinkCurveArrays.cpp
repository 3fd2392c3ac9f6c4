// bsp__ShrinkCurveArrays - fits a curve's blocks to its counts after a removal.
#include "bsp_private.h"

int bsp__ShrinkCurveArrays(gdx_nurb_curve *rec)
{
    double *knots = nullptr, *pts = nullptr;
    if (int rc = mda_ReallocMem(0, rec, rec->knots, static_cast<int32_t>(sizeof(double) * rec->num_of_knots), &knots))
        return rc;
    rec->knots = knots;
    if (int rc = mda_ReallocMem(0, rec, rec->ctrl_pts, static_cast<int32_t>(sizeof(double) * 4 * rec->num_of_ctrl_pts),
                                &pts))
        return rc;
    rec->ctrl_pts = pts;
    return 0;
}
