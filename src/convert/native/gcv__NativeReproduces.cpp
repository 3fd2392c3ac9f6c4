// gcv__NativeReproduces - whether a polyline, arc or conic made from a NURB curve runs
// along the NURB curve within a tolerance, judged at dense samples of the NURB curve.
#include <cmath>

#include "gcv_native_private.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
// More samples per span make the test stricter and slower.
constexpr int kPerSpan = 24;

// A native curve measured against sample points: the parameter found for a point and
// the native point there.
struct Native {
    // Borrowed, and read as an arc or a conic according to type, so the two must agree.
    const void *rec;
    int type;
    double t0, t1;   // the parameter range, t0 the start
    bool periodic;   // angles: parameters are followed through the turns

    // p in the curve's own plane: the placement undone, then the conic's turn.
    void local(const double q[3], double p[3]) const
    {
        // The matrix holds three rows of four with the shift in entries 3, 7 and 11. Subtracting
        // the shift and multiplying by the transpose undoes the placement, provided the rotation
        // part is orthonormal. The conic's turn lies within that plane, so it is undone
        // afterwards.
        const mth_Matrix34 *m = type == GDX_ARC ? static_cast<const gdx_arc *>(rec)->matrix
                                                : static_cast<const gdx_conic *>(rec)->matrix;
        std::memcpy(p, q, 3 * sizeof(double));
        if (m != nullptr) {
            const double d[3] = {q[0] - m->m[3], q[1] - m->m[7], q[2] - m->m[11]};
            for (int c = 0; c < 3; ++c)
                p[c] = m->m[c] * d[0] + m->m[4 + c] * d[1] + m->m[8 + c] * d[2];
        }
        if (type == GDX_CONIC) {
            const double angle = static_cast<const gdx_conic *>(rec)->angle;
            if (std::fabs(angle) > gdx__Tol(&gdx_TolRecord::ANGLE_TOL))
                mth_Rotate2D(-angle, p, p);
        }
    }
    // The native parameter of q (before unwrapping).
    double parameter(const double q[3]) const
    {
        double p[3];
        local(q, p);
        if (type == GDX_ARC) {
            const auto *arc = static_cast<const gdx_arc *>(rec);
            // The angle comes back between -π and π; the caller moves it to the right turn.
            return std::atan2(p[1] - arc->center[1], p[0] - arc->center[0]);
        }
        const auto *conic = static_cast<const gdx_conic *>(rec);
        const double *c = conic->coeffs;
        switch (conic->crvtyp) {
        case GDX_CONIC_PARABOLA:
            // On a parabola y is linear in the parameter, so y alone settles it.
            return (p[1] - c[1]) / c[2];
        case GDX_CONIC_ELLIPSE:
            // Dividing by the two half-axes turns the ellipse into a unit circle. With half-axes 4
            // and 2 about the origin, (2.83, 1.41) becomes (0.707, 0.707), which is π/4.
            return std::atan2((p[1] - c[3]) / c[1], (p[0] - c[2]) / c[0]);
        default:
            // Here too y alone is used, as c[3] + c[1] * tan(t).
            return std::atan((p[1] - c[3]) / c[1]);
        }
    }
    int point(double t, double out[3]) const
    {
        double d[1][3];
        const double lo = std::min(t0, t1), hi = std::max(t0, t1);
        // Parameters past an end are held at that end, so a sample that overshoots the curve shows
        // up as a distance. The smaller limit is sorted out first because t0 may exceed t1.
        t = std::clamp(t, lo, hi);
        const int status = type == GDX_ARC ? gdx__EvalArc(0, static_cast<const gdx_arc *>(rec), t, 0, d)
                                           : gdx__EvalConic(0, static_cast<const gdx_conic *>(rec), t, 0, d);
        std::memcpy(out, d[0], sizeof d[0]);
        return status;
    }
};

// The distance from q to the polyline.
double polyline_distance(const gdx_polyline *rec, const double q[3])
{
    const auto *P = rec->points;
    if (rec->num_of_pnts == 1)
        return mth_Distance(3, P[0], q);
    double best = HUGE_VAL;
    for (int i = 0; i + 1 < rec->num_of_pnts; ++i) {
        double d[3], e[3];
        mth_Sub(3, P[i + 1], P[i], d);
        mth_Sub(3, q, P[i], e);
        const double dd = mth_Dot(3, d, d);
        // Clamping keeps the nearest point on the segment: from (0, 0) to (10, 0), the point (12,
        // 0) gives 1.2, held at 1, and a distance of 2. A segment of no length is measured from
        // its start.
        const double s = dd > 0.0 ? std::clamp(mth_Dot(3, e, d) / dd, 0.0, 1.0) : 0.0;
        double f[3];
        for (int c = 0; c < 3; ++c)
            f[c] = P[i][c] + s * d[c];
        best = std::min(best, mth_Distance(3, f, q));
    }
    return best;
}
} // namespace

// Samples the NURB curve once, then measures those points against the native curve, with a
// separate path for polylines. A poor fit is not an error: it returns 0 with fits left false, and
// fits turns true only after the last test. The native curve must run in the same direction, since
// start is compared with start and end with end.
int gcv__NativeReproduces(const gdx_nurb_curve *nurb, const void *native, double tol, bool *fits)
{
    *fits = false;
    if (nurb == nullptr || native == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The sample parameters: kPerSpan per knot span inside the bounds.
    std::vector<double> breaks{nurb->bounds[0]};
    // Only knots above the last break and below the upper bound are kept, which drops repeats.
    // Knots 0 0 0 1 2 2 2 with bounds 0 to 2 give breaks 0, 1, 2 and 2 * 24 + 1 = 49 samples.
    for (int i = 0; i < nurb->num_of_knots; ++i)
        if (nurb->knots[i] > breaks.back() && nurb->knots[i] < nurb->bounds[1])
            breaks.push_back(nurb->knots[i]);
    breaks.push_back(nurb->bounds[1]);
    std::vector<double> params;
    for (std::size_t s = 0; s + 1 < breaks.size(); ++s)
        for (int k = 0; k < kPerSpan; ++k)
            params.push_back(breaks[s] + (breaks[s + 1] - breaks[s]) * k / kPerSpan);
    // Each span leaves out its own end, which the next span supplies as its start, so the final
    // end is added here.
    params.push_back(nurb->bounds[1]);

    const int type = gdx_RecordType(native);
    const bool flat = nurb->xy_planar != 0;
    std::vector<double> points(3 * params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        double d[1][3];
        if (const int status = gdx__EvalNurbCurve(0, nurb, params[i], 0, d))
            return status;
        std::memcpy(&points[3 * i], d[0], sizeof d[0]);
        // For a curve flagged as lying in the xy plane, the height is dropped before comparing
        // with a polyline.
        if (flat && type == GDX_POLYLINE)
            points[3 * i + 2] = 0.0;
    }
    const double *first = points.data();
    const double *last = points.data() + 3 * (params.size() - 1);

    if (type == GDX_POLYLINE) {
        const auto *poly = static_cast<const gdx_polyline *>(native);
        // The ends are compared first because a polyline could pass near every sample and still
        // start or stop elsewhere.
        if (poly->num_of_pnts < 1 || mth_Distance(3, first, poly->points[0]) > tol ||
            mth_Distance(3, last, poly->points[poly->num_of_pnts - 1]) > tol)
            return 0;
        for (std::size_t i = 0; i < params.size(); ++i)
            if (polyline_distance(poly, &points[3 * i]) > tol)
                return 0;
        *fits = true;
        return 0;
    }
    if (type != GDX_ARC && type != GDX_CONIC)
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);

    // Arcs keep the true given here; conics replace it below, as only ellipses are followed by
    // angle.
    Native curve{native, type, 0.0, 0.0, true};
    if (type == GDX_ARC) {
        curve.t0 = static_cast<const gdx_arc *>(native)->start_angle;
        curve.t1 = static_cast<const gdx_arc *>(native)->end_angle;
    } else {
        const auto *conic = static_cast<const gdx_conic *>(native);
        curve.t0 = conic->t0;
        curve.t1 = conic->t1;
        curve.periodic = conic->crvtyp == GDX_CONIC_ELLIPSE;
    }
    double p[3];
    if (const int status = curve.point(curve.t0, p))
        return status;
    if (mth_Distance(3, p, first) > tol)
        return 0;
    if (const int status = curve.point(curve.t1, p))
        return status;
    if (mth_Distance(3, p, last) > tol)
        return 0;
    // Starting from t0 puts the first angle in the same turn as the native range, even when that
    // lies outside -π to π.
    double previous = curve.t0;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const double *q = &points[3 * i];
        double t = curve.parameter(q);
        // Adds the whole turns that bring t nearest to the previous sample. After 3.1, a raw -3.1
        // gives round(0.987) = 1 and becomes 3.183. This relies on neighbouring samples being less
        // than half a turn apart.
        if (curve.periodic)
            t += kTwoPi * std::round((previous - t) / kTwoPi);
        // Kept unclamped, so after the loop it tells how far round the NURB curve went. A curve
        // that goes out and back along a full circle ends near t0, a whole turn from t1, and is
        // turned down although its ends match.
        previous = t;
        if (const int status = curve.point(t, p))
            return status;
        if (mth_Distance(3, p, q) > tol)
            return 0;
    }
    // A circle or ellipse goes round as far as the NURB curve does.
    if (curve.periodic && std::fabs(previous - curve.t1) > kTwoPi / 4)
        return 0;
    *fits = true;
    return 0;
}
