// gdx__SurfaceCurvatures - Gaussian, mean and principal curvatures from the partials of
// a surface.
#include <cfloat>
#include <cmath>

#include "gdx.h"
#include "gdx_private.h"
#include "mth.h"

int gdx__SurfaceCurvatures(int /*flags*/, const double * /*direction*/, gdx_SurfDerivs d, gdx_SurfCurvature *out)
{
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double *Su = d[gdx_SurfIndex(1, 0)], *Sv = d[gdx_SurfIndex(0, 1)];
    const double *Suu = d[gdx_SurfIndex(2, 0)], *Suv = d[gdx_SurfIndex(1, 1)], *Svv = d[gdx_SurfIndex(0, 2)];
    double N[3];
    mth_Cross(Su, Sv, N);
    mth_Normalize(3, N, N);
    const double E = mth_Dot(3, Su, Su), F = mth_Dot(3, Su, Sv), G = mth_Dot(3, Sv, Sv);
    const double L = mth_Dot(3, N, Suu), M = mth_Dot(3, N, Suv), P = mth_Dot(3, N, Svv);
    const double D = E * G - F * F;
    // Both curvatures divide by D: one test for both, so that a nearly singular first
    // fundamental form gives no huge mean curvature.
    double K = DBL_MAX, H = DBL_MAX;
    if (std::fabs(D) > zero) {
        K = (L * P - M * M) / D;
        if (std::fabs(K) <= zero)
            K = 0.0;
        H = (G * L + E * P - 2.0 * F * M) / (2.0 * D);
        if (std::fabs(H) <= zero)
            H = 0.0;
    }
    out->K = K;
    out->H = H;
    if (K < DBL_MAX && H < DBL_MAX) {
        const double root = std::sqrt(std::fabs(H * H - K));
        out->k1 = H - root;
        out->k2 = H + root;
    } else {
        out->k1 = out->k2 = DBL_MAX;
    }
    return 0;
}
