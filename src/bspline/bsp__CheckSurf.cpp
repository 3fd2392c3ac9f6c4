// bsp__CheckSurf - the checks a surface record passes before a routine indexes it.
#include "bsp_private.h"

// Tests run in an order that keeps each read valid: rec before its fields, then u, then v, and the
// first failing code is returned unchanged.
int bsp__CheckSurf(const gdx_nurb_surf *rec)
{
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckKnotVector(rec->u_degree, rec->u_order, rec->num_of_u_knots, rec->num_of_u_ctrl_pts,
                                      rec->u_knots, rec->ctrl_pts))
        return rc;
    if (int rc = bsp__CheckKnotVector(rec->v_degree, rec->v_order, rec->num_of_v_knots, rec->num_of_v_ctrl_pts,
                                      rec->v_knots, rec->ctrl_pts))
        return rc;
    // Each u control point takes four doubles, so 5 of them need u_coords of 20.
    if (static_cast<long>(rec->u_coords) != 4L * rec->num_of_u_ctrl_pts)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}
