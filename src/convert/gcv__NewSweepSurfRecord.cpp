// gcv__NewSweepSurfRecord - a new NURB surface record swept from a NURB curve: the curve
// direction copied from the curve, the direction across given.
#include "gcv_private.h"

int gcv__NewSweepSurfRecord(int model, const gdx_nurb_curve *curve, const gcv__SweepAcross &across,
                            gcv__Record<void> &record)
{
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), &raw))
        return status;
    // The caller's record owns the new memory from here, so a failed allocation below still leaves
    // it to be freed there.
    record.reset(raw);
    auto *rec = static_cast<gdx_nurb_surf *>(raw);
    rec->type = static_cast<char>(across.form);
    rec->rational = static_cast<char>(across.rational ? 1 : 0);
    const int n = curve->num_of_ctrl_pts;
    const int m = across.num_pts;
    // These tables hold the u field at index 0 and the v field at index 1, so one set of
    // assignments serves both orientations.
    int *degree[2] = {&rec->u_degree, &rec->v_degree};
    int *num_knots[2] = {&rec->num_of_u_knots, &rec->num_of_v_knots};
    int *num_pts[2] = {&rec->num_of_u_ctrl_pts, &rec->num_of_v_ctrl_pts};
    char *closed[2] = {&rec->u_closed, &rec->v_closed};
    char *periodic[2] = {&rec->u_periodic, &rec->v_periodic};
    double **knots[2] = {&rec->u_knots, &rec->v_knots};
    double *bounds[2] = {rec->u_bounds, rec->v_bounds};
    // With curve_along_v set, along is 1 and cross is 0, so the curve fills the v fields and the
    // given direction the u fields.
    const int along = across.curve_along_v ? 1 : 0, cross = 1 - along;
    *degree[along] = curve->degree;
    *num_knots[along] = curve->num_of_knots;
    *num_pts[along] = n;
    *closed[along] = curve->closed;
    *periodic[along] = curve->periodic;
    bounds[along][0] = curve->bounds[0];
    bounds[along][1] = curve->bounds[1];
    *degree[cross] = across.degree;
    *num_knots[cross] = m + across.degree + 1;
    *num_pts[cross] = m;
    *closed[cross] = static_cast<char>(across.closed ? 1 : 0);
    *periodic[cross] = 0;
    bounds[cross][0] = 0.0;
    bounds[cross][1] = 1.0;
    rec->u_order = rec->u_degree + 1;
    rec->v_order = rec->v_degree + 1;
    // The length of one net row in doubles, so 9 control points in u give 36.
    rec->u_coords = 4 * rec->num_of_u_ctrl_pts;
    // The counts must be set before this loop, which sizes each knot block from them. Two points
    // at degree 1 across need 4 knots.
    for (int d = 0; d < 2; ++d)
        if (const int status =
                mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * *num_knots[d]), knots[d]))
            return status;
    std::copy(curve->knots, curve->knots + curve->num_of_knots, *knots[along]);
    std::copy(across.knots, across.knots + *num_knots[cross], *knots[cross]);
    // The net has one row per v control point, the layout that gcv__SweepPoint indexes.
    return mda_AllocArray(0, rec, sizeof(double), &rec->ctrl_pts, 2, rec->num_of_v_ctrl_pts, rec->u_coords);
}
