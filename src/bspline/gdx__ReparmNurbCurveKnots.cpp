// gdx__ReparmNurbCurveKnots - the affine reparametrisation of a NURB curve's knots.
#include <cmath>

#include "bsp_private.h"

// Passes the knots and bounds on for remapping only after the record and the new range are
// accepted, so a refused call remaps nothing.
int gdx__ReparmNurbCurveKnots(int, gdx_nurb_curve *rec, double start, double end)
{
    // Must come first, because the knot check reads its arguments through rec.
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckKnotVector(rec->degree, rec->order, rec->num_of_knots, rec->num_of_ctrl_pts, rec->knots,
                                      rec->ctrl_pts))
        return rc;
    if (!std::isfinite(start) || !std::isfinite(end) || !(start < end))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    bsp__ReparmKnots(rec->knots, rec->num_of_knots, rec->degree, rec->num_of_ctrl_pts, rec->bounds, start, end);
    return 0;
}
