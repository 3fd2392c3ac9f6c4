// gdx__RevolveNurbCurve - the exact rational NURB surface of revolution of a NURB curve.
#include <cmath>

#include "gcv_private.h"

// Turns the control points about an axis moved to the origin and moves the finished net back to
// point. Even rows of the net lie on the circles; each odd row holds the corners between its two
// neighbours, with weights lowered by the cosine of half the arc angle. The sweep from a0 to a1
// must be positive and at most one turn.
int gdx__RevolveNurbCurve(int flags, int model, const double point[3], const double direction[3],
                          const gdx_nurb_curve *curve, double a0, double a1, void *out)
{
    if (curve == nullptr || point == nullptr || direction == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    constexpr double kTwoPi = 6.283185307179586;
    const double theta = a1 - a0;
    // A sweep that does not run forward, or that turns further than once, has no arcs of
    // at most a quarter turn each.
    if (!(theta > 0.0 && theta <= kTwoPi + 0.00001) || mth_Length(3, direction) <= 0.0)
        return GDX_BADDATA;
    // A sweep of 200 degrees, about 3.49 radians, takes 3 arcs and so 7 rows.
    const int E = theta <= 1.5707963267948966 ? 1 : theta <= 3.141592653589793 ? 2 : theta <= 4.71238898038469 ? 3 : 4;
    const double delta = theta / E;
    double alpha[5];
    alpha[0] = a0;
    for (int k = 1; k < E; ++k)
        alpha[k] = a0 + k * delta;
    // A full turn reuses a0 itself, so the last row gets the very same rotation as the first and
    // the seam closes without rounding. The equality with a0 then also serves as the closed flag
    // below.
    alpha[E] = std::fabs(theta - kTwoPi) <= 0.00001 ? a0 : a1;
    // Four arcs give 9 rows, and 9 + 3 = 12 knots, the size of the array.
    double knots[12];
    gcv__QuadraticKnots(E, knots);
    const bool along_v = (flags & GDX_CONV_REV_GEN_ALONG_V) != 0;
    const gcv__SweepAcross across{2, 2 * E + 1, knots, along_v, alpha[E] == a0, GDX_NSURF_REVOLVED, true};
    gcv__Record<void> record;
    if (const int status = gcv__NewSweepSurfRecord(model, curve, across, record))
        return status;
    auto *rec = static_cast<gdx_nurb_surf *>(record.get());
    const int n = curve->num_of_ctrl_pts;
    // Relative points, their radial tangents, turned points and tangents of the last row.
    std::vector<double> p(3 * n), t(3 * n), q_prev(3 * n), u_prev(3 * n);
    static constexpr double kOrigin[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        const double *P = curve->ctrl_pts + 4 * i;
        const double w = P[3];
        // Stored coordinates are multiplied by the weight, so they are divided out before any
        // geometry is done.
        double x[3] = {P[0] / w, P[1] / w, P[2] / w}, foot[3], r[3], s = 0.0;
        mth_Sub(3, x, point, &p[3 * i]);
        mth_ProjectPntLine(0x2, kOrigin, direction, &p[3 * i], foot, &s);
        mth_Sub(3, &p[3 * i], foot, r);
        // The cross product is at right angles to both radius and axis, hence along the tangent.
        // It vanishes for a point on the axis.
        mth_Cross(r, direction, &t[3 * i]);
    }
    const double tol = gdx__Tol(&gdx_TolRecord::PARALLEL_LINES_TOL);
    for (int k = 0; k <= E; ++k) {
        double R[9];
        if (const int status = mth_AxisRotation3(direction, alpha[k], R))
            return status;
        double h = 0.0, c = 1.0;
        if (k >= 1) {
            h = alpha[k] - alpha[k - 1];
            // On the closing arc alpha steps back to a0. With a0 = 0 the difference is 0 - 3π/2,
            // so the true end a1 is used, giving π/2 and c = cos(π/4), about 0.707.
            if (h < 0.0)
                h = a1 - alpha[k - 1];
            c = std::cos(h / 2.0);
        }
        for (int i = 0; i < n; ++i) {
            const double w = curve->ctrl_pts[4 * i + 3];
            double q[3], u[3];
            for (int r = 0; r < 3; ++r) {
                q[r] = R[3 * r] * p[3 * i] + R[3 * r + 1] * p[3 * i + 1] + R[3 * r + 2] * p[3 * i + 2];
                u[r] = R[3 * r] * t[3 * i] + R[3 * r + 1] * t[3 * i + 1] + R[3 * r + 2] * t[3 * i + 2];
            }
            // Points on the axis have no tangent; the zero vector marks them so that the corner
            // step below skips the intersection.
            if (mth_Normalize(3, u, u) != 0)
                u[0] = u[1] = u[2] = 0.0;
            double *row = gcv__SweepPoint(rec, along_v, i, 2 * k);
            for (int r = 0; r < 3; ++r)
                row[r] = w * q[r];
            row[3] = w;
            if (k >= 1) {
                // The corner of the arc: where the tangent lines of its two ends meet.
                double m[3] = {q[0], q[1], q[2]};
                const double *u0 = &u_prev[3 * i];
                const bool zero = mth_Length(3, u0) == 0.0 || mth_Length(3, u) == 0.0;
                if (!zero) {
                    double mid[3];
                    if (mth_LineLineClosest(0x2, tol, &q_prev[3 * i], u0, q, u, nullptr, nullptr, mid) == 0)
                        std::copy(mid, mid + 3, m);
                }
                double *corner = gcv__SweepPoint(rec, along_v, i, 2 * k - 1);
                for (int r = 0; r < 3; ++r)
                    corner[r] = w * c * m[r];
                corner[3] = w * c;
            }
            // The next row needs this row's points and tangents, so they are saved only after the
            // corner has used the old ones.
            std::copy(q, q + 3, &q_prev[3 * i]);
            std::copy(u, u + 3, &u_prev[3 * i]);
        }
    }
    // The net was built relative to point, so this step puts it in place and must follow the last
    // row.
    gdx__TranslateNurbSurf(point, rec);
    if (const int status = mda_SetOrigPtr(1, rec, curve->header.origin))
        return status;
    return gcv__StoreOrHandBack(flags, record, out);
}
