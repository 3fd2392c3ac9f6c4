// gdx__ParmValueAtPoleNurbSurf - the parameter along a collapsed side of a NURB surface record for a direction.
#include <algorithm>
#include <vector>

#include "bsp.h"
#include "gdx_private.h"
#include "gpj.h"
#include "mda.h"
#include "mth.h"

// Turns the search for the parameter into a point projection: it builds a temporary curve on the
// side's own knots whose value is zero where the cross tangent is parallel to the direction, and
// projects the origin onto it. The row of control points next to the pole supplies both that curve
// and the start value. An unclamped surface is clamped in a copy first, so the caller's record is
// not changed. The copy and the curve are temporary and are released before the result is
// returned. The flags argument is ignored.
int gdx__ParmValueAtPoleNurbSurf(int /*flags*/, const gdx_nurb_surf *rec, int side, const double direction[3],
                                 double *parameter)
{
    // Two control points each way are the least that give the side's row a neighbour row to take
    // directions from.
    if (rec == nullptr || side < 0 || side > 3 || rec->num_of_u_ctrl_pts < 2 || rec->num_of_v_ctrl_pts < 2)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const gdx_nurb_surf *s = rec;
    gdx_nurb_surf *copy = nullptr;
    // Only with clamped knots is the outermost row of control points the side itself, which the
    // reading of P and of the neighbour row below relies on.
    const bool clamped = rec->u_knots[rec->u_degree] == rec->u_knots[0] &&
                         rec->u_knots[rec->num_of_u_knots - 1] == rec->u_knots[rec->num_of_u_ctrl_pts] &&
                         rec->v_knots[rec->v_degree] == rec->v_knots[0] &&
                         rec->v_knots[rec->num_of_v_knots - 1] == rec->v_knots[rec->num_of_v_ctrl_pts];
    if (!clamped) {
        const int model = mda_PtrModel(rec->header.self);
        if (int status = mda_CopyEntityMem(0, model, rec, &copy))
            return status;
        if (int status = gdx__ClampNurbSurfKnots(0, model, copy)) {
            if (mda_FreeMem(0, copy) != 0)
                mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gdx__ParmValueAtPoleNurbSurf", 272);
            return status;
        }
        s = copy;
    }
    // Sides 0 and 2 are rows running along u; 3 and 1 columns running along v.
    const bool row = side == GDX_POLE_V_MIN || side == GDX_POLE_V_MAX;
    const int nu = s->num_of_u_ctrl_pts, nv = s->num_of_v_ctrl_pts;
    const int fixed = side == GDX_POLE_V_MIN ? 0 : side == GDX_POLE_V_MAX ? nv - 1 : side == GDX_POLE_U_MIN ? 0 : nu - 1;
    const int next = side == GDX_POLE_V_MIN ? 1 : side == GDX_POLE_V_MAX ? nv - 2 : side == GDX_POLE_U_MIN ? 1 : nu - 2;
    auto at = [&](int line, int k) { return row ? &s->ctrl_pts[line][4 * k] : &s->ctrl_pts[k][4 * line]; };
    // The side is collapsed, so its first control point stands for the whole row.
    const double *p0 = at(fixed, 0);
    const double w0 = s->rational ? p0[3] : 1.0;
    // Rational control points are stored multiplied by their weight, hence the division.
    const double P[3] = {p0[0] / w0, p0[1] / w0, p0[2] / w0};

    // The curve of w_i (direction x (P - Q_i)) along the side: its zero is the parameter
    // at which the surface leaves the pole along the direction.
    const int n = row ? nu : nv;
    const int degree = row ? s->u_degree : s->v_degree;
    const int num_knots = row ? s->num_of_u_knots : s->num_of_v_knots;
    const double *knots = row ? s->u_knots : s->v_knots;
    std::vector<double> kv(knots, knots + num_knots), cp(4 * static_cast<std::size_t>(n));
    // d runs from the neighbour row to the pole. On a high side that is the way the parameter
    // grows, on a low side the opposite, so there the cosine changes sign.
    const bool negate = side == GDX_POLE_V_MIN || side == GDX_POLE_U_MIN;
    double best = -2.0;
    int best_i = 0;
    for (int i = 0; i < n; ++i) {
        const double *q = at(next, i);
        const double w = s->rational ? q[3] : 1.0;
        const double d[3] = {P[0] - q[0] / w, P[1] - q[1] / w, P[2] - q[2] / w};
        double c[3];
        mth_Cross(direction, d, c);
        for (int k = 0; k < 3; ++k)
            cp[4 * i + k] = w * c[k];
        // The weight is already multiplied into the vector, so the curve itself is polynomial with
        // unit weights.
        cp[4 * i + 3] = 1.0;
        double cosine = mth_CosAngle(direction, d, 3);
        if (negate)
            cosine = -cosine;
        if (cosine > best) {
            best = cosine;
            best_i = i;
        }
    }
    // The start is the mean of the degree knots that follow best_i, the place where that control
    // point has most influence. For degree 2 and knots 0 0 0 1 1 1, best_i = 1 gives (0 + 1) / 2 =
    // 0.5.
    double start = 0.0;
    for (int k = best_i + 1; k <= best_i + degree; ++k)
        start += kv[k];
    start = degree > 0 ? start / degree : kv[best_i];

    // The temporary curve is an unstored record of the model, so that it is evaluated
    // like any other.
    const int model = mda_PtrModel(rec->header.self);
    void *raw = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_CURVE), &raw)) {
        if (copy != nullptr && mda_FreeMem(0, copy) != 0)
            mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gdx__ParmValueAtPoleNurbSurf", 272);
        return status;
    }
    auto *curve = static_cast<gdx_nurb_curve *>(raw);
    // A failure from here on does not return at once: status skips the later steps and the common
    // release at the end still runs.
    int status = mda_AllocMem(0, curve, static_cast<int32_t>(sizeof(double) * kv.size()), &curve->knots);
    if (status == 0)
        status = mda_AllocMem(0, curve, static_cast<int32_t>(sizeof(double) * cp.size()), &curve->ctrl_pts);
    if (status == 0) {
        std::copy(kv.begin(), kv.end(), curve->knots);
        std::copy(cp.begin(), cp.end(), curve->ctrl_pts);
        curve->degree = degree;
        curve->order = degree + 1;
        curve->num_of_knots = num_knots;
        curve->num_of_ctrl_pts = n;
        curve->closed = row ? s->u_closed : s->v_closed;
        curve->periodic = row ? s->u_periodic : s->v_periodic;
        // The valid range starts at knot number degree and ends at its mirror from the back: 0 and
        // 1 for degree 2 and knots 0 0 0 1 1 1.
        curve->bounds[0] = kv[degree];
        curve->bounds[1] = kv[num_knots - 1 - degree];
    }
    const double origin[3] = {0.0, 0.0, 0.0};
    double t = start, foot[3];
    if (status == 0) {
        // Its status is not examined: the best iterate is the answer.
        gdx__ProjectPointNurbCurve(0, curve, origin, start, 8, 2.0 * gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL),
                                   2e-05, &t, foot);
        *parameter = t;
    }
    const bool freed = mda_FreeMem(0, curve) == 0 && (copy == nullptr || mda_FreeMem(0, copy) == 0);
    // A failed release takes precedence over the status of the computation.
    if (!freed)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gdx__ParmValueAtPoleNurbSurf", 272);
    return status;
}
