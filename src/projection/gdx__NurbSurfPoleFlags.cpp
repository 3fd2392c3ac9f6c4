// gdx__NurbSurfPoleFlags - which sides of a NURB surface's parameter rectangle collapse to a point.
#include <cmath>

#include "bsp.h"
#include "gdx_private.h"
#include "gpj.h"
#include "mda.h"

namespace {

// Control point k of a side (a row or a column), divided by its weight when rational.
void SidePoint(const gdx_nurb_surf *s, bool row, int fixed, int k, double out[3])
{
    // A row holds v fixed and steps through u; a column holds u fixed and takes one point from
    // each row.
    const double *p = row ? &s->ctrl_pts[fixed][4 * k] : &s->ctrl_pts[k][4 * fixed];
    const double w = s->rational ? p[3] : 1.0;
    // A zero weight leaves the coordinates undivided, which avoids a division by zero.
    for (int c = 0; c < 3; ++c)
        out[c] = w != 0.0 ? p[c] / w : p[c];
}

// A side collapses when every one of its points lies within tol of its first point.
int Collapsed(const gdx_nurb_surf *s, bool row, int fixed, double tol)
{
    const int n = row ? s->num_of_u_ctrl_pts : s->num_of_v_ctrl_pts;
    double first[3], q[3];
    SidePoint(s, row, fixed, 0, first);
    for (int k = 1; k < n; ++k) {
        SidePoint(s, row, fixed, k, q);
        const double d = std::sqrt((q[0] - first[0]) * (q[0] - first[0]) + (q[1] - first[1]) * (q[1] - first[1]) +
                                   (q[2] - first[2]) * (q[2] - first[2]));
        if (d > tol)
            return 0;
    }
    // A side with a single control point also gets here and counts as collapsed.
    return 1;
}

} // namespace

// Returns 1 if at least one side collapses. A record that cannot be examined returns 0 without
// writing the flags, so callers such as gdx__ParmAtPoleFromDir set them to zero beforehand.
int gdx__NurbSurfPoleFlags(int /*flags*/, const gdx_nurb_surf *rec, int out[4])
{
    if (rec == nullptr || rec->u_knots == nullptr || rec->v_knots == nullptr || rec->ctrl_pts == nullptr)
        return 0;
    const gdx_nurb_surf *s = rec;
    gdx_nurb_surf *copy = nullptr;
    // The outer control points lie on the surface's edges only if the end knots are repeated: a
    // cubic direction needs its first four knots equal, and its last four too.
    const bool clamped = rec->u_knots[rec->u_degree] == rec->u_knots[0] &&
                         rec->u_knots[rec->num_of_u_knots - 1] == rec->u_knots[rec->num_of_u_ctrl_pts] &&
                         rec->v_knots[rec->v_degree] == rec->v_knots[0] &&
                         rec->v_knots[rec->num_of_v_knots - 1] == rec->v_knots[rec->num_of_v_ctrl_pts];
    // Clamping changes knots and control points, so it is done on a copy and the caller's record
    // stays as it was.
    if (!clamped) {
        const int model = mda_PtrModel(rec->header.self);
        if (mda_CopyEntityMem(0, model, rec, &copy) != 0)
            return 0;
        if (gdx__ClampNurbSurfKnots(0, model, copy) != 0) {
            mda_FreeMem(0, copy);
            return 0;
        }
        s = copy;
    }
    // The tolerance is read at call time; gdx__ParmAtPoleFromDir raises it tenfold around its
    // call.
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    // The outer row is the edge of the surface only where the bound equals the clamped knot; if
    // the bounds are trimmed inside the knots, the side counts as not collapsed.
    out[GDX_POLE_V_MIN] = s->v_knots[s->v_degree] == s->v_bounds[0] ? Collapsed(s, true, 0, tol) : 0;
    // With 8 knots and order 4 this reads index 4, the first of the four equal end knots.
    out[GDX_POLE_V_MAX] = s->v_knots[s->num_of_v_knots - s->v_order] == s->v_bounds[1]
                              ? Collapsed(s, true, s->num_of_v_ctrl_pts - 1, tol)
                              : 0;
    out[GDX_POLE_U_MIN] = s->u_knots[s->u_degree] == s->u_bounds[0] ? Collapsed(s, false, 0, tol) : 0;
    out[GDX_POLE_U_MAX] = s->u_knots[s->num_of_u_knots - s->u_order] == s->u_bounds[1]
                              ? Collapsed(s, false, s->num_of_u_ctrl_pts - 1, tol)
                              : 0;
    if (copy != nullptr)
        mda_FreeMem(0, copy);
    return (out[0] | out[1] | out[2] | out[3]) != 0 ? 1 : 0;
}
