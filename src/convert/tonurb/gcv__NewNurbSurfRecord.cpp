// gcv__NewNurbSurfRecord - a new NURB surface record of given directions, its knots
// copied and its net allocated.
#include "gcv_private.h"

int gcv__NewNurbSurfRecord(int model, int form, bool rational, const gcv__SurfDir &u, const gcv__SurfDir &v,
                           gcv__Record<void> &record)
{
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), &raw))
        return status;
    // The holder takes the record before the next step that can fail, so the early returns below
    // need no clean-up of their own and the caller's holder stays responsible for it.
    record.reset(raw);
    auto *rec = static_cast<gdx_nurb_surf *>(raw);
    rec->type = static_cast<char>(form);
    rec->rational = static_cast<char>(rational ? 1 : 0);
    const gcv__SurfDir *dirs[2] = {&u, &v};
    int *degree[2] = {&rec->u_degree, &rec->v_degree};
    int *num_knots[2] = {&rec->num_of_u_knots, &rec->num_of_v_knots};
    int *num_pts[2] = {&rec->num_of_u_ctrl_pts, &rec->num_of_v_ctrl_pts};
    char *closed[2] = {&rec->u_closed, &rec->v_closed};
    double **knots[2] = {&rec->u_knots, &rec->v_knots};
    double *bounds[2] = {rec->u_bounds, rec->v_bounds};
    // Both directions run through the same steps, index 0 writing the u fields and index 1 the v
    // fields. The knot count follows from the other two numbers: 9 points of degree 2 give 12
    // knots, 2 points of degree 1 give 4.
    for (int d = 0; d < 2; ++d) {
        const gcv__SurfDir &dir = *dirs[d];
        *degree[d] = dir.degree;
        *num_pts[d] = dir.num_pts;
        *num_knots[d] = dir.num_pts + dir.degree + 1;
        *closed[d] = static_cast<char>(dir.closed ? 1 : 0);
        if (const int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * *num_knots[d]), knots[d]))
            return status;
        std::copy(dir.knots, dir.knots + *num_knots[d], *knots[d]);
        // The valid range runs from knot number degree to knot number num_pts. For the 12 circle
        // knots these are knots[2] = 0 and knots[9] = 1.
        bounds[d][0] = dir.knots[dir.degree];
        bounds[d][1] = dir.knots[dir.num_pts];
    }
    rec->u_periodic = rec->v_periodic = 0;
    rec->u_order = rec->u_degree + 1;
    rec->v_order = rec->v_degree + 1;
    rec->u_coords = 4 * rec->num_of_u_ctrl_pts;
    // The net is indexed by v row first, then by u coordinate, with four doubles per point even
    // when the surface is not rational: 9 u points make rows of 36 doubles. The points are left
    // for the caller to fill in.
    return mda_AllocArray(0, rec, sizeof(double), &rec->ctrl_pts, 2, rec->num_of_v_ctrl_pts, rec->u_coords);
}
