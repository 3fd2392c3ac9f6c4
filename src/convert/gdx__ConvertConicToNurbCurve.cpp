// gdx__ConvertConicToNurbCurve - a parabola, ellipse or hyperbola as a quadratic NURB
// curve: middle control points at the tangent intersections, one shared weight from the
// conic's middle point.
#include <cmath>

#include "gcv_private.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;

// The tangent intersection of a span; false when the tangents stay parallel at every
// tolerance of the ladder (PARALLEL_LINES_TOL, then tenfold smaller while above ZERO_TOL).
bool middle_point(const double p0[3], const double d0[3], const double p1[3], const double d1[3], double q[2])
{
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    double tol = gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL);
    if (mth_Intersect2DLines(2, tol, p0, d0, p1, d1, nullptr, nullptr, q) == 0)
        return true;
    // Nearly parallel tangents may still meet at a usable point, so the test is relaxed step by
    // step before the caller falls back to the chord.
    for (tol *= 0.1; tol > zero; tol *= 0.1)
        if (mth_Intersect2DLines(2, tol, p0, d0, p1, d1, nullptr, nullptr, q) == 0)
            return true;
    return false;
}

// The weight that puts the conic's point m (at the span's middle parameter) on the
// rational quadratic p0, q, p2: from where the line q -> m meets the chord p0 -> p2.
double span_weight(const double p0[3], const double q[2], const double p2[3], const double m[3])
{
    // The line from q reaches m at parameter 1 and the chord at tq, so h = 1 - 1 / tq is the share
    // of q in m. The chord position tc gives the curve parameter u, and b is the middle Bernstein
    // value there; solving w * b / (1 - b + w * b) = h gives the weight. For a unit quarter circle
    // tc = 0.5, u = 0.5, b = 0.5, tq = 1.7071 and h = 0.4142, so the result is 0.7071.
    const double dq[2] = {m[0] - q[0], m[1] - q[1]};
    const double dc[2] = {p2[0] - p0[0], p2[1] - p0[1]};
    double tq = 0.0;
    double tc = 0.0;
    if (mth_Intersect2DLines(1, gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL), q, dq, p0, dc, &tq, &tc, nullptr) != 0)
        return 1.0;
    const double s = std::sqrt(tc / (1.0 - tc));
    const double u = s / (1.0 + s);
    const double b = 2.0 * u * (1.0 - u);
    const double h = (tq - 1.0) / tq;
    return (1.0 - b) * h / ((1.0 - h) * b);
}
} // namespace

// Works in the conic's own unrotated frame first: the control points come from evaluating coeffs
// at the span ends. The angle is applied next and the matrix last, an order that matters because
// the two do not commute in general.
int gdx__ConvertConicToNurbCurve(int flags, int model, const gdx_conic *rec, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int form = rec->crvtyp;
    if (form != GDX_CONIC_PARABOLA && form != GDX_CONIC_ELLIPSE && form != GDX_CONIC_HYPERBOLA)
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    const double sweep = rec->t1 - rec->t0;
    // Only an ellipse is split. A parabola or hyperbola piece is a single span whatever its range,
    // giving 3 control points, while an ellipse with n = 4 has 9.
    const int n = form == GDX_CONIC_ELLIPSE ? gcv__QuarterSpans(sweep) : 1;
    const bool closed =
        form == GDX_CONIC_ELLIPSE && n == 4 && std::fabs(sweep - kTwoPi) <= gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    // A parabola is exactly a polynomial quadratic, so its weights stay 1.
    const bool rational = form != GDX_CONIC_PARABOLA;
    double a[5];
    a[0] = rec->t0;
    for (int i = 1; i < n; ++i)
        a[i] = rec->t0 + i * sweep / n;
    // A closed ellipse evaluates its end at t0 again, so the first and last control points match
    // exactly.
    a[n] = closed ? rec->t0 : rec->t1;

    gcv__Record<void> result;
    if (const int status = gcv__NewNurbRecord(model, 2, 2 * n + 1, result))
        return status;
    auto *nurb = static_cast<gdx_nurb_curve *>(result.get());
    const double z = rec->coeffs[4];
    nurb->type = static_cast<char>(gdx_ConicNurbForm(form));
    nurb->rational = rational ? 1 : 0;
    nurb->planar = 1;
    nurb->closed = closed ? 1 : 0;
    nurb->xy_planar = std::fabs(z) <= gdx__Tol(&gdx_TolRecord::COPLANAR_TOL) ? 1 : 0;
    nurb->plane_normal[2] = 1.0;
    nurb->bounds[1] = 1.0;
    gcv__QuadraticKnots(n, nurb->knots);

    double p0[3], d0[3];
    gdx__EvalConicFormTan(rec->coeffs, 2, a[0], p0, d0, form);
    double *cp = nurb->ctrl_pts;
    cp[0] = p0[0];
    cp[1] = p0[1];
    cp[2] = z;
    cp[3] = 1.0;
    double w = 1.0;
    bool unit_weights = !rational;
    for (int i = 1; i <= n; ++i) {
        double p1[3], d1[3], q[2];
        gdx__EvalConicFormTan(rec->coeffs, 2, a[i], p1, d1, form);
        // Without a tangent intersection the middle point becomes the chord's midpoint, which
        // draws the span as a straight line. unit_weights stays set for the spans that follow.
        if (!middle_point(p0, d0, p1, d1, q)) {
            q[0] = 0.5 * (p0[0] + p1[0]);
            q[1] = 0.5 * (p0[1] + p1[1]);
            unit_weights = true;
            w = 1.0;
        } else if (i == 1 && rational) {
            double m[3];
            // The weight is found once, from the conic's point at the middle of the first span,
            // and reused because the spans have equal parameter lengths.
            gdx__EvalConicForm(rec->coeffs, 2, 0.5 * (a[0] + a[1]), m, form);
            w = span_weight(p0, q, p1, m);
        }
        const double wi = unit_weights ? 1.0 : w;
        double *mid = cp + 4 * (2 * i - 1);
        mid[0] = wi * q[0];
        mid[1] = wi * q[1];
        mid[2] = wi * z;
        mid[3] = wi;
        double *end = mid + 4;
        end[0] = p1[0];
        end[1] = p1[1];
        end[2] = z;
        end[3] = 1.0;
        for (int c = 0; c < 3; ++c) {
            p0[c] = p1[c];
            d0[c] = d1[c];
        }
    }
    // A rotation about the origin is linear, so it can act directly on x and y already multiplied
    // by the weight; z, the weight and the normal along z need no change.
    if (std::fabs(rec->angle) > gdx__Tol(&gdx_TolRecord::ANGLE_TOL))
        for (int i = 0; i < nurb->num_of_ctrl_pts; ++i)
            mth_Rotate2D(rec->angle, cp + 4 * i, cp + 4 * i);
    if (rec->matrix != nullptr) {
        auto *points = reinterpret_cast<double(*)[4]>(nurb->ctrl_pts);
        gdx__TransformHomogPoints(0, nurb->num_of_ctrl_pts, rec->matrix, nurb->rational, points, points);
        auto *normal = reinterpret_cast<double(*)[3]>(nurb->plane_normal);
        gdx__TransformPoints(GDX_XFORM_DIRECTION, 1, rec->matrix, normal, normal);
        // Unlike the tolerance test on z above, this one is exact: a single nonzero z after the
        // transform clears the flag.
        for (int i = 0; i < nurb->num_of_ctrl_pts; ++i)
            if (points[i][2] != 0.0)
                nurb->xy_planar = 0;
    }
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
