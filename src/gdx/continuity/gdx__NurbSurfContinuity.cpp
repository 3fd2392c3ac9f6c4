// gdx__NurbSurfContinuity - the continuity orders of a NURB surface across its distinct
// interior knots and its seams.
#include <vector>

#include "gdx_cont_private.h"
#include "gdx_eval_private.h"

namespace {
// One knot direction of the record.
struct Direction {
    const double *knots;
    int num_knots;
    int order;
    const double *bounds;
    int closed;
    int pole_start, pole_end; // pole bits of the sides at the start and the end of the range
};

// The joints of a direction: its distinct knots inside the range.
std::vector<double> Joints(const Direction &d)
{
    std::vector<double> out;
    const int first = gdx__FindKnotSpan(0, d.knots, d.num_knots, d.order, d.bounds[0]) + 1;
    const int last = gdx__FindKnotSpan(0, d.knots, d.num_knots, d.order, d.bounds[1]);
    for (int i = first; i <= last; ++i)
        if (d.knots[i] != d.knots[i - 1])
            out.push_back(d.knots[i]);
    return out;
}

// The stations along a direction at which the other direction's joints are tested: its
// distinct knots and its bounds inside the range, less the collapsed sides.
std::vector<double> Stations(const Direction &d, int poles)
{
    std::vector<double> out;
    const int first = gdx__FindKnotSpan(0, d.knots, d.num_knots, d.order, d.bounds[0]);
    const int last = gdx__FindKnotSpan(0, d.knots, d.num_knots, d.order, d.bounds[1]) + 1;
    for (int i = first; i <= last && i < d.num_knots; ++i) {
        const double x = d.knots[i];
        const int bound = x == d.bounds[0] || x == d.bounds[1];
        if (i > 0 && x == d.knots[i - 1] && !bound)
            continue;
        if (x < d.bounds[0] || x > d.bounds[1])
            continue;
        if (((poles & d.pole_start) && x == d.bounds[0]) || ((poles & d.pole_end) && x == d.bounds[1]))
            continue;
        if (!out.empty() && out.back() == x)
            continue;
        out.push_back(x);
    }
    return out;
}

int Scan(int flags, const gdx_nurb_surf *rec, const gdx_ContTolerances *tol, int *u_order, int *v_order)
{
    if (rec->u_degree < 0 || rec->v_degree < 0 || rec->u_degree > GDX_MAX_DEG || rec->v_degree > GDX_MAX_DEG ||
        rec->u_knots == nullptr || rec->v_knots == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    int poles = 0;
    if (const int status = gdx__FindSurfacePoles(0, rec, &poles))
        return status;
    const Direction u{rec->u_knots, rec->num_of_u_knots, rec->u_degree + 1, rec->u_bounds, rec->u_closed,
                      GDX_POLE_U0, GDX_POLE_U1};
    const Direction v{rec->v_knots, rec->num_of_v_knots, rec->v_degree + 1, rec->v_bounds, rec->v_closed,
                      GDX_POLE_V0, GDX_POLE_V1};
    const int side = flags & ~(GDX_NORMALISED | GDX_LEFT_U | GDX_LEFT_V);
    gdx_SurfDerivs before = gdx_DerivWorkA, after = gdx_DerivWorkB;

    // One joint at (x_after, x_before) across the stations; dir_u: the joint is a u value.
    const auto pass = [&](int dir_u, const std::vector<double> &joints, const std::vector<double> &stations,
                          const double seam[2], int *order) -> int {
        std::vector<double> after_at = joints, before_at = joints;
        if (seam != nullptr) {
            after_at.push_back(seam[0]);
            before_at.push_back(seam[1]);
        }
        for (std::size_t k = 0; k < after_at.size() && *order >= 0; ++k)
            for (const double s : stations) {
                if (*order < 0)
                    break;
                const int uo = dir_u ? *order : rec->u_degree;
                const int vo = dir_u ? *v_order : *order;
                const double ua = dir_u ? after_at[k] : s, va = dir_u ? s : after_at[k];
                const double ub = dir_u ? before_at[k] : s, vb = dir_u ? s : before_at[k];
                if (const int status = gdx__EvalNurbSurf(side, rec, uo, vo, ua, va, after))
                    return status;
                if (const int status =
                        gdx__EvalNurbSurf(side | (dir_u ? GDX_LEFT_U : GDX_LEFT_V), rec, uo, vo, ub, vb, before))
                    return status;
                gdx__ScanSurfJoint(flags, tol, after, before, order);
            }
        return 0;
    };
    *u_order = rec->u_degree;
    *v_order = rec->v_degree;
    // The seam of a closed direction: its range start is the side after it, its end the
    // side before.
    const double u_seam[2] = {rec->u_bounds[0], rec->u_bounds[1]};
    const double v_seam[2] = {rec->v_bounds[0], rec->v_bounds[1]};
    if (const int status = pass(1, Joints(u), Stations(v, poles), u.closed ? u_seam : nullptr, u_order))
        return status;
    return pass(0, Joints(v), Stations(u, poles), v.closed ? v_seam : nullptr, v_order);
}
} // namespace

int gdx__NurbSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int *u_order, int *v_order)
{
    return gdx__ScanLocked<const gdx_nurb_surf>(surface, "gdx__NurbSurfContinuity", [&](const gdx_nurb_surf *rec) {
        return Scan(flags, rec, tol, u_order, v_order);
    });
}
