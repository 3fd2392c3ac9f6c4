// mth_FitPlane - least-squares plane of a point set and the planarity decision.
#include <cmath>

#include "mth.h"

namespace {

// Collinearity of points in the plane z = 0, judged on x and y. For each interior
// point, the nearest distinct neighbours on either side span the two edges.
bool mth__IsCollinearXY(const double *pts, int n, double tol)
{
    for (int i = 1; i <= n - 2; ++i) {
        const double *pi = pts + 3 * i;
        int j = i + 1;
        int k = i - 1;
        double w1[2] = {pts[3 * j] - pi[0], pts[3 * j + 1] - pi[1]};
        double w2[2] = {pts[3 * k] - pi[0], pts[3 * k + 1] - pi[1]};
        // Step over neighbours that coincide with point i, never past either end.
        while (mth_Length(2, w1) < MTH_ZERO_TOL && j + 1 < n) {
            ++j;
            w1[0] = pts[3 * j] - pi[0];
            w1[1] = pts[3 * j + 1] - pi[1];
        }
        while (mth_Length(2, w2) < MTH_ZERO_TOL && k - 1 >= 0) {
            --k;
            w2[0] = pts[3 * k] - pi[0];
            w2[1] = pts[3 * k + 1] - pi[1];
        }
        if (std::fabs(w1[0] * w2[1] - w1[1] * w2[0]) > tol)
            return false;
    }
    return true;
}

double mth__Det3(const double m[9])
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

void mth__SnapNormal(double normal[3])
{
    for (int c = 0; c < 3; ++c) {
        if (std::fabs(std::fabs(normal[c]) - 1.0) <= MTH_ZERO_TOL) {
            for (int o = 0; o < 3; ++o)
                if (o != c)
                    normal[o] = 0.0;
            return;
        }
    }
    for (int c = 0; c < 3; ++c)
        if (std::fabs(normal[c]) <= MTH_ZERO_TOL)
            normal[c] = 0.0;
}

} // namespace

int mth_FitPlane(int flags, const double *pts, int n, double tol, double normal[3], double *d)
{
    if (n < 1 || pts == nullptr)
        return -1;

    // All z within tol of the first point's z?
    const double z0 = pts[2];
    bool allz = true;
    for (int i = 1; i < n && allz; ++i)
        if (std::fabs(pts[3 * i + 2] - z0) > tol)
            allz = false;

    if (allz && std::fabs(z0) <= tol) {
        normal[0] = 0.0;
        normal[1] = 0.0;
        normal[2] = 1.0;
        *d = 0.0;
        if (n < 3)
            return -2;
        return mth__IsCollinearXY(pts, n, tol) ? -2 : 2;
    }
    if (n < 3)
        return -1;

    double S[3] = {0.0, 0.0, 0.0};
    double Q[3] = {0.0, 0.0, 0.0};
    double C[3] = {0.0, 0.0, 0.0}; // C[c] = sum p_c p_(c+1)
    for (int i = 0; i < n; ++i) {
        const double *p = pts + 3 * i;
        for (int c = 0; c < 3; ++c) {
            S[c] += p[c];
            Q[c] += p[c] * p[c];
            C[c] += p[c] * p[(c + 1) % 3];
        }
    }
    const double N = n;

    int best = 0;
    double bestDet = 0.0;
    for (int c = 0; c < 3; ++c) {
        const int m = (c + 1) % 3;
        const double det = Q[c] * (Q[m] * N - S[m] * S[m]) + C[c] * (S[m] * S[c] - C[c] * N) +
                           S[c] * (S[m] * C[c] - Q[m] * S[c]);
        if (std::fabs(det) > std::fabs(bestDet)) {
            best = c;
            bestDet = det;
        }
    }
    if (!(std::fabs(bestDet) > MTH_ZERO_TOL))
        return -1;

    if (allz) {
        normal[0] = 0.0;
        normal[1] = 0.0;
        normal[2] = 1.0;
        *d = z0;
        return 1;
    }

    // r = a p_c + b p_m + e by Cramer's rule on the normal equations.
    const int c = best;
    const int m = (c + 1) % 3;
    const int r = (c + 2) % 3;
    const double M[9] = {Q[c], C[c], S[c], C[c], Q[m], S[m], S[c], S[m], N};
    const double rhs[3] = {C[r], C[m], S[r]}; // sum p_c p_r, sum p_m p_r, sum p_r
    double coef[3];
    for (int col = 0; col < 3; ++col) {
        double Mc[9];
        for (int k = 0; k < 9; ++k)
            Mc[k] = M[k];
        for (int row = 0; row < 3; ++row)
            Mc[3 * row + col] = rhs[row];
        coef[col] = mth__Det3(Mc) / bestDet;
    }
    const double L = std::sqrt(coef[0] * coef[0] + coef[1] * coef[1] + 1.0);
    double fitN[3];
    fitN[c] = coef[0] / L;
    fitN[m] = coef[1] / L;
    fitN[r] = -1.0 / L;
    const double fitD = -coef[2] / L;

    int result = 1;
    if (n != 3) {
        for (int i = 0; i < n; ++i) {
            if (!(std::fabs(mth_Dot(3, fitN, pts + 3 * i) - fitD) <= tol)) {
                result = 0;
                break;
            }
        }
    }
    if (result == 1 || (flags & 0x1)) {
        normal[0] = fitN[0];
        normal[1] = fitN[1];
        normal[2] = fitN[2];
        *d = fitD;
        mth__SnapNormal(normal);
    }
    return result;
}
