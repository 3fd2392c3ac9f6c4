// mth_Vectors - vector primitives on arrays of n doubles.
#include <cmath>

#include "mth.h"

// Provides the sums, products, comparisons and swaps on plain double arrays that the length,
// distance and angle functions build on. Distances go through the squared distance, and
// normalizing and relative comparison go through the length. The loops do nothing for n = 0, so
// the sums are then 0.
double mth_DistanceSq(int n, const double *a, const double *b)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = b[i] - a[i];
        sum += d * d;
    }
    return sum;
}

double mth_Distance(int n, const double *a, const double *b)
{
    return std::sqrt(mth_DistanceSq(n, a, b));
}

double mth_Length(int n, const double *v)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum);
}

double mth_Dot(int n, const double *a, const double *b)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

// The components are computed into locals first, so out may be the same array as a or b.
void mth_Cross(const double a[3], const double b[3], double out[3])
{
    const double x = a[1] * b[2] - b[1] * a[2];
    const double y = b[0] * a[2] - b[2] * a[0];
    const double z = b[1] * a[0] - b[0] * a[1];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void mth_Add(int n, const double *a, const double *b, double *out)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

void mth_Sub(int n, const double *a, const double *b, double *out)
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] - b[i];
}

void mth_SubRev(int n, const double *a, const double *b, double *out)
{
    for (int i = 0; i < n; ++i)
        out[i] = b[i] - a[i];
}

void mth_Scale(int n, const double *a, double s, double *out)
{
    for (int i = 0; i < n; ++i)
        out[i] = s * a[i];
}

// A divisor smaller than MTH_ZERO_TOL in magnitude returns MTH_ZERO_DIVISOR and leaves out as it
// was.
int mth_Div(int n, const double *a, double s, double *out)
{
    // Written so that a divisor that is not a number counts as zero.
    if (!(std::fabs(s) >= MTH_ZERO_TOL))
        return MTH_ZERO_DIVISOR;
    for (int i = 0; i < n; ++i)
        out[i] = a[i] / s;
    return 0;
}

int mth_Normalize(int n, const double *v, double *out)
{
    const double len = mth_Length(n, v);
    // A vector too short to have a usable direction is copied unchanged, so out is filled on this
    // path too.
    if (len <= MTH_ZERO_TOL) {
        for (int i = 0; i < n; ++i)
            out[i] = v[i];
        return MTH_ZERO_VECTOR;
    }
    int large = 0;
    int which = 0;
    for (int i = 0; i < n; ++i) {
        out[i] = v[i] / len;
        if (std::fabs(out[i]) >= MTH_ZERO_TOL) {
            ++large;
            which = i;
        }
    }
    // When a single component reaches MTH_ZERO_TOL, the result is snapped to the exact axis, which
    // removes rounding residue: a lone large component of -0.9999999 becomes -1 and the others 0.
    if (large == 1) {
        const double unit = out[which] >= 0.0 ? 1.0 : -1.0;
        for (int i = 0; i < n; ++i)
            out[i] = 0.0;
        out[which] = unit;
    }
    return 0;
}

// Returns the index of the first component pair that differs by more than MTH_ZERO_TOL, or -1 if
// there is none; 0 therefore means a difference in the first component.
int mth_FirstDiff(int n, const double *a, const double *b)
{
    for (int i = 0; i < n; ++i)
        if (std::fabs(a[i] - b[i]) > MTH_ZERO_TOL)
            return i;
    return -1;
}

int mth_IsCoincident(int /*flags*/, double tol, int n, const double *a, const double *b)
{
    return mth_Distance(n, a, b) <= tol ? 1 : 0;
}

int mth_IsEqualRel(int n, const double *a, const double *b, double rel)
{
    const double la = mth_Length(n, a);
    const double lb = mth_Length(n, b);
    const double m = la > lb ? la : lb;
    // Two vectors this short count as equal, which also keeps the division below from a zero
    // length.
    if (m <= rel || m <= MTH_ZERO_TOL)
        return 1;
    // The distance is measured against the longer vector: lengths 10 and 8 at distance 2 give 0.2,
    // equal for rel = 0.2 but not for 0.1.
    return mth_Distance(n, a, b) / m <= rel ? 1 : 0;
}

double mth_CosAngle(const double *a, const double *b, int n)
{
    const double root = std::sqrt(mth_Dot(n, a, a) * mth_Dot(n, b, b));
    // A zero-length vector has no angle, so the cosine is given as 0, the same as for
    // perpendicular vectors.
    if (!(root > 0.0))
        return 0.0;
    const double c = mth_Dot(n, a, b) / root;
    // Rounding can push the quotient of parallel vectors just past 1 or -1, which acos would not
    // accept.
    if (c > 1.0)
        return 1.0;
    if (c < -1.0)
        return -1.0;
    return c;
}

void mth_SwapArrays(int n, double *a, double *b)
{
    for (int i = 0; i < n; ++i) {
        const double t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

void mth_SwapPtrs(int n, void **a, void **b)
{
    for (int i = 0; i < n; ++i) {
        void *t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}
