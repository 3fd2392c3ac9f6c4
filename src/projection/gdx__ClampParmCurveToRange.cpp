// gdx__ClampParmCurveToRange - a parameter curve cut by a knot where it leaves its range, the outlying control points pulled onto the sides.
#include <algorithm>

#include "bsp.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// A side of the range in gdx_PoleRecord order: the coordinate across it, its bound, the
// sense in which a point lies beyond it, and its boundary line.
struct Side {
    int across;
    double bound;
    bool beyond_high;
    double p[2], dir[2];
    bool Outside(const double uv[2]) const { return beyond_high ? uv[across] > bound : uv[across] < bound; }
};

Side MakeSide(int side, const gdx_SurfRange r)
{
    const double du = r[1] - r[0], dv = r[3] - r[2];
    switch (side) {
    case 0: return {1, r[2], false, {r[0], r[2]}, {du, 0.0}};
    case 1: return {0, r[1], true, {r[1], r[2]}, {0.0, dv}};
    case 2: return {1, r[3], true, {r[0], r[3]}, {du, 0.0}};
    default: return {0, r[0], false, {r[0], r[2]}, {0.0, dv}};
    }
}

void CtrlUV(const gdx_nurb_curve *rec, int i, double uv[2])
{
    const double *h = rec->ctrl_pts + 4 * static_cast<std::size_t>(i);
    const double w = rec->rational ? h[3] : 1.0;
    uv[0] = h[0] / w;
    uv[1] = h[1] / w;
}

// Sets the coordinate across the side of control point i onto the bound.
void PullOnto(gdx_nurb_curve *rec, int i, const Side &s)
{
    double *h = rec->ctrl_pts + 4 * static_cast<std::size_t>(i);
    h[s.across] = s.bound * (rec->rational ? h[3] : 1.0);
}

// The curve parameter where the control leg ending at control point leg crosses the side;
// a leg parallel to the side gives the substitute point at the fraction f of it, or, with
// f < 0, false with *parallel set.
bool LegParm(const gdx_nurb_curve *rec, const Side &s, int leg, double f, bool *parallel, double *t)
{
    double a[2], b[2], d[2], pt[3] = {0.0, 0.0, 0.0};
    CtrlUV(rec, leg - 1, a);
    CtrlUV(rec, leg, b);
    d[0] = b[0] - a[0], d[1] = b[1] - a[1];
    *parallel = false;
    if (mth_Intersect2DLines(0x2, gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL), a, d, s.p, s.dir, nullptr, nullptr,
                             pt) != 0) {
        *parallel = true;
        if (f < 0.0)
            return false;
        pt[0] = a[0] + f * d[0];
        pt[1] = a[1] + f * d[1];
    }
    return gdx__ParmFromCtrlLeg(rec, pt, leg, t) == 0;
}

} // namespace

int gdx__ClampParmCurveToRange(gdx_nurb_curve *curve, const gdx_SurfRange range)
{
    for (int side = 0; side < 4; ++side) {
        const Side s = MakeSide(side, range);
        int i = 1;
        while (i <= curve->num_of_ctrl_pts - 2) {
            const int N = curve->num_of_ctrl_pts;
            double uv[2];
            CtrlUV(curve, i, uv);
            if (!s.Outside(uv)) {
                ++i;
                continue;
            }
            int r = i;
            for (double next[2]; r + 1 <= N - 2; ++r) {
                CtrlUV(curve, r + 1, next);
                if (!s.Outside(next))
                    break;
            }
            const int L = r - i + 1;
            bool parallel = false;
            double ta = 0.0, tb = 0.0;
            const bool entry = LegParm(curve, s, i, L > 1 ? 0.1 : -1.0, &parallel, &ta);
            if (parallel && L == 1) {
                PullOnto(curve, i, s);
                ++i;
                continue;
            }
            const bool exit = entry && LegParm(curve, s, r + 1, L > 1 ? 0.9 : -1.0, &parallel, &tb);
            if (parallel && L == 1) {
                PullOnto(curve, i, s);
                ++i;
                continue;
            }
            if (!entry || !exit) {
                ++i;
                continue;
            }
            // The curve is probed between the two crossings, widened by 0.7 of their
            // distance on each side and cut to the knot domain.
            const double mid = 0.5 * (ta + tb), lo = std::min(ta, tb), hi = std::max(ta, tb), delta = hi - lo;
            const double first = curve->knots[curve->degree];
            const double last = curve->knots[curve->num_of_knots - curve->degree - 1];
            const double a = std::max(lo - 0.7 * delta, first), b = std::min(hi + 0.7 * delta, last);
            bool leaves = false;
            for (int j = 1; j <= 21 && !leaves; ++j) {
                double D[2][3];
                if (gdx__EvalNurbCurve(0, curve, ((22 - j) * b + j * a) / 22.0, 0, D) == 0)
                    leaves = s.Outside(D[0]);
            }
            if (!leaves) {
                ++i;
                continue;
            }
            if (const int status = gdx__InsertNurbCurveKnot(0, curve, mid, 1, nullptr))
                return status;
            const int end = std::min(i + L, curve->num_of_ctrl_pts - 2);
            for (int k = i; k <= end; ++k) {
                CtrlUV(curve, k, uv);
                if (s.Outside(uv))
                    PullOnto(curve, k, s);
            }
            i = end + 1;
        }
    }
    return 0;
}
