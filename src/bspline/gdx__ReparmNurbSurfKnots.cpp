// gdx__ReparmNurbSurfKnots - the affine reparametrisation of both knot directions of a
// NURB surface.
#include <cmath>

#include "bsp_private.h"

// Checks both directions and both new ranges first, then remaps u and v separately, each with its
// own knots and bounds.
int gdx__ReparmNurbSurfKnots(int, gdx_nurb_surf *rec, double u0, double u1, double v0, double v1)
{
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckKnotVector(rec->u_degree, rec->u_order, rec->num_of_u_knots, rec->num_of_u_ctrl_pts,
                                      rec->u_knots, rec->ctrl_pts))
        return rc;
    if (int rc = bsp__CheckKnotVector(rec->v_degree, rec->v_order, rec->num_of_v_knots, rec->num_of_v_ctrl_pts,
                                      rec->v_knots, rec->ctrl_pts))
        return rc;
    // An infinite end would pass the ordering test below, so finiteness is tested on its own.
    const double ends[4] = {u0, u1, v0, v1};
    for (double x : ends)
        if (!std::isfinite(x))
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (!(u0 < u1) || !(v0 < v1))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // No check is left between the two calls, so a bad v range cannot leave u already remapped.
    bsp__ReparmKnots(rec->u_knots, rec->num_of_u_knots, rec->u_degree, rec->num_of_u_ctrl_pts, rec->u_bounds, u0, u1);
    bsp__ReparmKnots(rec->v_knots, rec->num_of_v_knots, rec->v_degree, rec->num_of_v_ctrl_pts, rec->v_bounds, v0, v1);
    return 0;
}
