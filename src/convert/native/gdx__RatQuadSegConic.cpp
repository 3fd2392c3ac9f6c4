// gdx__RatQuadSegConic - the conic of one rational quadratic Bezier segment: parabola,
// ellipse (or circle) or hyperbola by its shape factor, with centre, axes, semi-axes and
// the parameters of its ends.
#include <cmath>

#include "gcv_native_private.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

void unit(double v[3])
{
    const double l = mth_Length(3, v);
    if (l > 0.0)
        mth_Scale(3, v, 1.0 / l, v);
}

// acos of c clamped to [-1, 1], c within zero of 0 counted as 0.
double clamped_acos(double c, double zero)
{
    c = std::clamp(c, -1.0, 1.0);
    if (std::fabs(c) <= zero)
        c = 0.0;
    return std::acos(c);
}
} // namespace

int gdx__RatQuadSegConic(const double pts[3][3], double m, double centre[3], double axis1[3], double axis2[3],
                         double *a, double *b, double *start, double *end)
{
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double *P0 = pts[0];
    const double *P1 = pts[1];
    const double *P2 = pts[2];
    double A[3], B[3], N[3];
    mth_Sub(3, P0, P1, A);
    mth_Sub(3, P2, P1, B);
    mth_Cross(A, B, N);
    const double t = mth_Dot(3, A, A);
    const double u = mth_Dot(3, B, B);
    const double v = mth_Dot(3, A, B);
    double AB[3];
    mth_Add(3, A, B, AB);

    if (m == 0.25) {
        // Parabola: vertex, axis towards its inside, and the parameters of x = a s^2,
        // y = 2 a s.
        const double wq = mth_Dot(3, AB, AB);
        const double W = (v + u) / wq;
        const double Y = (t + v) / wq;
        double V[3], r[3];
        for (int k = 0; k < 3; ++k) {
            V[k] = P1[k] + Y * Y * B[k] + W * W * A[k];
            r[k] = P1[k] + (t * B[k] + u * A[k]) / wq - V[k];
        }
        *a = mth_Length(3, r);
        mth_Scale(3, r, 1.0 / *a, axis1);
        mth_Cross(N, axis1, axis2);
        unit(axis2);
        double d[3];
        mth_Sub(3, P0, V, d);
        *start = mth_Dot(3, d, axis2) / (2.0 * *a);
        mth_Sub(3, P2, V, d);
        *end = mth_Dot(3, d, axis2) / (2.0 * *a);
        *b = 1.0;
        std::memcpy(centre, V, sizeof V);
        return 0;
    }

    const double k = 2.0 * m / (4.0 * m - 1.0);
    for (int i = 0; i < 3; ++i)
        centre[i] = P1[i] + k * AB[i];
    double AmB[3];
    mth_Sub(3, A, B, AmB);
    const double C = mth_Dot(3, N, N);
    const double D = -2.0 * (v + m * mth_Dot(3, AmB, AmB));
    double disc = D * D - 4.0 * (4.0 * m - 1.0) * C;
    if (disc < 0.0)
        disc = 0.0;
    const double root = std::sqrt(disc);
    const double l1 = (root - D) / (2.0 * C);
    const double l2 = -(root + D) / (2.0 * C);
    const double lmin = std::min(l1, l2);
    const double lmax = std::max(l1, l2);
    const bool ellipse = m > 0.25;
    *a = std::sqrt(k / lmin);
    *b = ellipse ? std::sqrt(k / lmax) : std::sqrt(-k / lmax);

    // The roots of a circle are a double root, found only to about the square root of the
    // rounding error: a circle is told by a relative difference of the semi-axes, and its
    // radius is taken from P0.
    const double circle_tol = std::max(zero, gdx__Tol(&gdx_TolRecord::ANGLE_TOL) * *a);
    if (ellipse && std::fabs(*a - *b) <= circle_tol) {
        // Circle: the first axis through P0.
        double d[3];
        mth_Sub(3, P0, centre, d);
        *a = *b = mth_Length(3, d);
        std::memcpy(axis1, d, sizeof d);
        unit(axis1);
        mth_Cross(d, N, axis2);
        unit(axis2);
        *start = 0.0;
        mth_Sub(3, P2, centre, d);
        *end = clamped_acos(mth_Dot(3, d, axis1) / *a, zero);
        return 0;
    }

    // The first axis along I A + J B (or against it).
    const double p = 2.0 * m - u * lmin;
    const double q = 2.0 * m - t * lmin;
    const double g = v * lmin - 2.0 * m + 1.0;
    double I = g, J = q;
    if (std::fabs(p) > std::fabs(q)) {
        I = p;
        J = g;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (int i = 0; i < 3; ++i)
            axis1[i] = I * A[i] + J * B[i];
        unit(axis1);
        if (ellipse)
            mth_Cross(axis1, N, axis2);
        else
            mth_Cross(N, axis1, axis2);
        unit(axis2);
        if (ellipse || mth_Dot(3, axis2, B) > 0.0)
            break;
        I = -I;
        J = -J;
    }

    if (!ellipse) {
        double d[3];
        mth_Sub(3, P0, centre, d);
        *start = std::asinh(mth_Dot(3, d, axis2) / *b);
        mth_Sub(3, P2, centre, d);
        *end = std::asinh(mth_Dot(3, d, axis2) / *b);
        return 0;
    }

    auto angle_of = [&](const double *Q) {
        double d[3];
        mth_Sub(3, Q, centre, d);
        double angle = clamped_acos(mth_Dot(3, d, axis1) / *a, zero);
        if (mth_Dot(3, d, axis2) < 0.0)
            angle = kTwoPi - angle;
        return angle;
    };
    *start = angle_of(P0);
    *end = angle_of(P2);
    if (*end < *start) {
        mth_Scale(3, axis1, -1.0, axis1);
        mth_Scale(3, axis2, -1.0, axis2);
        *end += kPi;
        *start -= kPi;
        if (*end > kTwoPi) {
            *start -= kTwoPi;
            *end -= kTwoPi;
        }
    }
    return 0;
}
