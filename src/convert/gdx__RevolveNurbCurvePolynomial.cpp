// gdx__RevolveNurbCurvePolynomial - a polynomial approximation across the sweep of the NURB
// surface of revolution of a NURB curve.
#include <cmath>
#include <cstdlib>

#include "gcv_private.h"

namespace {

// The work area of the shared least-squares set-up, freed with the surface's scratch.
struct FitWork {
    // Starts null, so freeing is harmless when a return comes before the first fit.
    void *area = nullptr;
    ~FitWork() { std::free(area); }
};

} // namespace

// Samples the circle of each control point, fits a polynomial curve to the samples and writes the
// fitted points across the net. All circles share one knot vector and one set of sample
// parameters, sized for the largest radius, so the fitted curves form a regular net. The sweep
// starts at the curve itself.
int gdx__RevolveNurbCurvePolynomial(int flags, int model, const double point[3], const double direction[3],
                                    const gdx_nurb_curve *curve, double sweep, int degree, double tol, void *out)
{
    if (curve == nullptr || point == nullptr || direction == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    constexpr double kTwoPi = 6.283185307179586;
    if (degree < 2 || degree > 4 || !(sweep > 0.0 && sweep <= kTwoPi) || mth_Length(3, direction) <= 0.0)
        return GDX_BADDATA;
    const int nc = curve->num_of_ctrl_pts;
    // The largest radius decides the size for every circle.
    double far2 = 0.0;
    for (int i = 0; i < nc; ++i) {
        double x[3], foot[3], s = 0.0;
        gdx__GetNurbCtrlPoint(curve, i, x);
        mth_ProjectPntLine(0x2, point, direction, x, foot, &s);
        far2 = std::max(far2, mth_DistanceSq(3, x, foot));
    }
    const double radius = std::sqrt(far2);
    // A curve whose control points all lie on the axis sweeps out no surface, and the division by
    // radius below needs a value above zero.
    if (radius <= gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL))
        return GDX_BADDATA;
    int n = 0, k = 0;
    // The tolerance is passed relative to the radius: 0.01 on a radius of 50 becomes 0.0002.
    // Smaller circles then deviate less in proportion. The call yields n samples and k control
    // points.
    if (const int status = gdx__ArcApproxCounts(0, degree, sweep, tol / radius, &n, &k))
        return status;
    const int p = degree;
    // Both ends are repeated p + 1 times with even steps between: degree 3 with 6 points gives 0 0
    // 0 0 1/3 2/3 1 1 1 1.
    std::vector<double> knots(static_cast<std::size_t>(k + p + 1));
    for (int i = 0; i <= p; ++i) {
        knots[static_cast<std::size_t>(i)] = 0.0;
        knots[static_cast<std::size_t>(k + i)] = 1.0;
    }
    for (int i = 1; i <= k - p - 1; ++i)
        knots[static_cast<std::size_t>(p + i)] = static_cast<double>(i) / (k - p);
    // The comparison is exact, so a sweep even slightly short of the constant is treated as open.
    const bool full = sweep == kTwoPi;
    const bool along_v = (flags & GDX_CONV_REV_GEN_ALONG_V) != 0;
    const gcv__SweepAcross across{p, k, knots.data(), along_v, full, GDX_NSURF_GENERAL, curve->rational != 0};
    gcv__Record<void> record;
    if (const int status = gcv__NewSweepSurfRecord(model, curve, across, record))
        return status;
    auto *rec = static_cast<gdx_nurb_surf *>(record.get());
    if (const int status = mda_SetOrigPtr(1, rec, curve->header.origin))
        return status;
    // Sample parameters and the rotations to the sample angles.
    std::vector<double> params(static_cast<std::size_t>(n)), rot(static_cast<std::size_t>(9 * n));
    for (int j = 0; j < n; ++j) {
        // The last parameter and angle are set directly, so rounding in the division cannot leave
        // them short of the end.
        params[static_cast<std::size_t>(j)] = j == n - 1 ? 1.0 : static_cast<double>(j) / (n - 1);
        const double phi = j == n - 1 ? sweep : j * sweep / (n - 1);
        if (const int status = mth_AxisRotation3(direction, phi, &rot[static_cast<std::size_t>(9 * j)]))
            return status;
    }
    static constexpr double kOrigin[3] = {0.0, 0.0, 0.0};
    double F[3], s = 0.0;
    // F is a point on the axis. Rotating offsets from it and adding it back turns points about the
    // real axis, though the matrices only turn about the origin.
    mth_ProjectPntLine(0x2, point, direction, kOrigin, F, &s);
    std::vector<double> samples(static_cast<std::size_t>(3 * n)), fitted(static_cast<std::size_t>(4 * k));
    FitWork work;
    for (int i = 0; i < nc; ++i) {
        double x[3], r[3];
        const double w = curve->ctrl_pts[4 * i + 3];
        for (int c = 0; c < 3; ++c)
            x[c] = curve->rational ? curve->ctrl_pts[4 * i + c] / w : curve->ctrl_pts[4 * i + c];
        mth_Sub(3, x, F, r);
        for (int j = 0; j < n; ++j) {
            double *y = &samples[static_cast<std::size_t>(3 * j)];
            // The first sample, and on a full turn the last, is the point itself rather than a
            // rotated copy, so both ends of a closed circle are given identical data.
            if (j == 0 || (full && j == n - 1)) {
                std::copy(x, x + 3, y);
                continue;
            }
            const double *R = &rot[static_cast<std::size_t>(9 * j)];
            for (int c = 0; c < 3; ++c)
                y[c] = F[c] + R[3 * c] * r[0] + R[3 * c + 1] * r[1] + R[3 * c + 2] * r[2];
        }
        // Every circle has the same parameters and knots: the system is set up once.
        if (const int status =
                gdx__FitNurbCurveFixedKnots(i == 0 ? GDX_FIT_SETUP : 0, samples.data(), n, params.data(),
                                            knots.data(), k, p + 1, &work.area, fitted.data()))
            return status;
        // Rotation leaves the weight alone, so one factor serves the whole circle. All four
        // coordinates are scaled because the net stores weighted points: a fitted (1, 0, 0, 1)
        // with weight 2 is stored as (2, 0, 0, 2).
        const double scale = curve->rational && w != 1.0 ? w : 1.0;
        for (int j = 0; j < k; ++j) {
            double *dst = gcv__SweepPoint(rec, along_v, i, j);
            for (int c = 0; c < 4; ++c)
                dst[c] = fitted[static_cast<std::size_t>(4 * j + c)] * scale;
        }
    }
    return gcv__StoreOrHandBack(flags, record, out);
}
