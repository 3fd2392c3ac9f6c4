// gdx__ConvertArcToNurbCurve - a circular arc as a rational quadratic NURB curve, one span
// per quarter turn begun.
#include <cmath>

#include "gcv_private.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kSnap = 1e-13;

// The point and tangent direction of the arc at angle a, sines and cosines near 0 snapped.
void arc_point(const gdx_arc *rec, double a, double p[2], double d[2])
{
    double c = std::cos(a);
    double s = std::sin(a);
    // The computed cosine of pi / 2 is about 6e-17, not 0. Setting it to 0 and the sine to exactly
    // 1 or -1 puts quarter points exactly level with the center and makes their tangents exactly
    // parallel to an axis.
    if (std::fabs(c) <= kSnap) {
        c = 0.0;
        s = s >= 0.0 ? 1.0 : -1.0;
    } else if (std::fabs(s) <= kSnap) {
        s = 0.0;
        c = c >= 0.0 ? 1.0 : -1.0;
    }
    const double r = rec->radius;
    p[0] = rec->center[0] + r * c;
    p[1] = rec->center[1] + r * s;
    d[0] = -r * s;
    d[1] = r * c;
}
} // namespace

// Cuts the sweep into n equal spans, puts the even control points on the arc and the odd ones
// where the end tangents of a span meet, then applies the optional matrix to the finished control
// points.
int gdx__ConvertArcToNurbCurve(int flags, int model, const gdx_arc *rec, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double sweep = rec->end_angle - rec->start_angle;
    const int n = gcv__QuarterSpans(sweep);
    // Holds n + 1 angles, so the code relies on gcv__QuarterSpans returning at most 4.
    double angles[5];
    angles[0] = rec->start_angle;
    for (int i = 1; i < n; ++i)
        angles[i] = rec->start_angle + i * sweep / n;
    angles[n] = rec->end_angle;
    const bool full = n == 4 && std::fabs(sweep - kTwoPi) <= gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    // Reusing the start angle makes the last control point equal to the first bit for bit; the
    // sine and cosine one full turn later could differ by rounding.
    if (full)
        angles[n] = rec->start_angle;

    gcv__Record<void> result;
    if (const int status = gcv__NewNurbRecord(model, 2, 2 * n + 1, result))
        return status;
    auto *nurb = static_cast<gdx_nurb_curve *>(result.get());
    const double z = rec->z_depth;
    nurb->type = GDX_NURB_CIRCULAR_ARC;
    nurb->rational = 1;
    nurb->planar = 1;
    nurb->closed = full ? 1 : 0;
    nurb->xy_planar = std::fabs(z) <= gdx__Tol(&gdx_TolRecord::COPLANAR_TOL) ? 1 : 0;
    nurb->plane_normal[2] = 1.0;
    nurb->bounds[1] = 1.0;
    gcv__QuadraticKnots(n, nurb->knots);

    double p0[2], d0[2];
    arc_point(rec, angles[0], p0, d0);
    double *cp = nurb->ctrl_pts;
    cp[0] = p0[0];
    cp[1] = p0[1];
    cp[2] = z;
    cp[3] = 1.0;
    double w = 1.0;
    for (int i = 1; i <= n; ++i) {
        double p1[2], d1[2], q[2];
        arc_point(rec, angles[i], p1, d1);
        if (const int status = mth_Intersect2DLines(2, gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL), p0, d0, p1, d1,
                                                    nullptr, nullptr, q))
            return mpm_IssueMessage(0, status, MPM_ERROR);
        // The spans are equal, so the weight of the first serves them all. For a quarter of the
        // unit circle from (1, 0) to (0, 1), q is (1, 1), u is (0, 1), v is (-1, 1) and w is 1 /
        // sqrt(2), about 0.7071.
        if (i == 1) {
            // The cosine of half the span angle.
            double u[2] = {q[0] - p0[0], q[1] - p0[1]};
            double v[2] = {p1[0] - p0[0], p1[1] - p0[1]};
            const double lu = std::hypot(u[0], u[1]);
            const double lv = std::hypot(v[0], v[1]);
            w = lu > 0.0 && lv > 0.0 ? (u[0] * v[0] + u[1] * v[1]) / (lu * lv) : 1.0;
        }
        // Span i writes control points 2i - 1 and 2i; its start point was written by the span
        // before, or ahead of the loop for the first.
        double *mid = cp + 4 * (2 * i - 1);
        mid[0] = w * q[0];
        mid[1] = w * q[1];
        mid[2] = w * z;
        mid[3] = w;
        double *end = mid + 4;
        end[0] = p1[0];
        end[1] = p1[1];
        end[2] = z;
        end[3] = 1.0;
        p0[0] = p1[0];
        p0[1] = p1[1];
        d0[0] = d1[0];
        d0[1] = d1[1];
    }
    if (rec->matrix != nullptr) {
        auto *points = reinterpret_cast<double(*)[4]>(nurb->ctrl_pts);
        gdx__TransformHomogPoints(0, nurb->num_of_ctrl_pts, rec->matrix, 1, points, points);
        auto *normal = reinterpret_cast<double(*)[3]>(nurb->plane_normal);
        gdx__TransformPoints(GDX_XFORM_DIRECTION, 1, rec->matrix, normal, normal);
        const double ztol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
        // The flag was set from z_depth before the transform, and this loop can only clear it. The
        // z tested here is still multiplied by the weight.
        for (int i = 0; i < nurb->num_of_ctrl_pts; ++i)
            if (std::fabs(points[i][2]) > ztol)
                nurb->xy_planar = 0;
    }
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
