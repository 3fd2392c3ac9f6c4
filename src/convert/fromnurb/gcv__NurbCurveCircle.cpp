// gcv__NurbCurveCircle - whether a NURB curve record traces a circle: the circle through
// three of its points, checked at dense samples, with the sweep measured along the curve.
#include <cmath>

#include "gcv_private.h"

namespace {

constexpr int kSamples = 64;
constexpr double kPi = 3.141592653589793;

int PointAt(const gdx_nurb_curve *rec, double t, double p[3])
{
    double d[1][3];
    if (const int status = gdx__EvalNurbCurve(0, rec, t, 0, d))
        return status;
    std::copy(d[0], d[0] + 3, p);
    return 0;
}

} // namespace

int gcv__NurbCurveCircle(const gdx_nurb_curve *rec, bool *is_circle, double centre[3], double axis[3],
                         double *radius, double start[3], double *sweep)
{
    *is_circle = false;
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double t0 = rec->bounds[0], t1 = rec->bounds[1];
    double a[3], b[3], c[3];
    if (const int status = PointAt(rec, t0, a))
        return status;
    if (const int status = PointAt(rec, t0 + (t1 - t0) / 3.0, b))
        return status;
    if (const int status = PointAt(rec, t0 + 2.0 * (t1 - t0) / 3.0, c))
        return status;
    // The circumcentre of a, b, c: a + (|v|^2 (w x n) ... ) in the plane of u = b - a, w = c - a.
    double u[3], w[3], n[3];
    mth_Sub(3, b, a, u);
    mth_Sub(3, c, a, w);
    mth_Cross(u, w, n);
    const double nn = mth_Dot(3, n, n);
    if (!(nn > 0.0) || mth_Length(3, u) <= tol || mth_Length(3, w) <= tol)
        return 0;
    double wxn[3], nxu[3], o[3];
    mth_Cross(w, n, wxn);
    mth_Cross(n, u, nxu);
    const double uu = mth_Dot(3, u, u), ww = mth_Dot(3, w, w);
    for (int k = 0; k < 3; ++k)
        o[k] = a[k] + (uu * wxn[k] + ww * nxu[k]) / (2.0 * nn);
    double z[3];
    mth_Normalize(3, n, z);
    const double r = mth_Distance(3, o, a);
    if (!std::isfinite(r) || r <= tol)
        return 0;
    // Every sample on the circle; the turn about z summed from sample to sample.
    double x[3], y[3], prev = 0.0, turn = 0.0;
    mth_Sub(3, a, o, x);
    mth_Normalize(3, x, x);
    mth_Cross(z, x, y);
    for (int i = 1; i <= kSamples; ++i) {
        double p[3], d[3];
        if (const int status = PointAt(rec, t0 + (t1 - t0) * i / kSamples, p))
            return status;
        mth_Sub(3, p, o, d);
        const double h = mth_Dot(3, d, z);
        double radial[3];
        for (int k = 0; k < 3; ++k)
            radial[k] = d[k] - h * z[k];
        if (!(std::fabs(h) <= tol && std::fabs(mth_Length(3, radial) - r) <= tol))
            return 0;
        const double angle = std::atan2(mth_Dot(3, d, y), mth_Dot(3, d, x));
        double step = angle - prev;
        if (step > kPi)
            step -= 2.0 * kPi;
        else if (step < -kPi)
            step += 2.0 * kPi;
        // A curve that turns back on itself is no arc.
        if (step < 0.0)
            return 0;
        turn += step;
        prev = angle;
    }
    if (turn > 2.0 * kPi - 1e-9)
        turn = 2.0 * kPi;
    std::copy(o, o + 3, centre);
    std::copy(z, z + 3, axis);
    std::copy(a, a + 3, start);
    *radius = r;
    *sweep = turn;
    *is_circle = true;
    return 0;
}
