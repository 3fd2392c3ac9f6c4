// gdx__TestContinuityAtJoint - whether the two sides of a surface joint agree at one
// level.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gdx.h"
#include "gdx_private.h"
#include "mth.h"

namespace {
// The angle of two vectors, or -1 when either is shorter than min_length.
double Angle(const double *a, const double *b, double min_length)
{
    // A vector below the minimum length has no dependable direction, so it is caught before
    // mth_Normalize sees it. The -1 cannot be mistaken for a result, because acos returns 0 to pi.
    if (mth_Length(3, a) < min_length || mth_Length(3, b) < min_length)
        return -1.0;
    double ua[3], ub[3];
    mth_Normalize(3, a, ua);
    mth_Normalize(3, b, ub);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
    // clamp makes that an angle of 0.
    return std::acos(std::clamp(mth_Dot(3, ua, ub), -1.0, 1.0));
}
} // namespace

int gdx__TestContinuityAtJoint(int flags, const gdx_ContTolerances *tol, int level, gdx_SurfDerivs a,
                               gdx_SurfDerivs b)
{
    if (level == 0)
        return mth_Distance(3, a[0], b[0]) <= tol->G0 ? 1 : 0;
    const int geometric = (flags & GDX_CONT_GEOMETRIC) != 0;
    if (geometric && level == 1) {
        const double min_length = gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL);
        const double au = Angle(a[gdx_SurfIndex(1, 0)], b[gdx_SurfIndex(1, 0)], min_length);
        const double av = Angle(a[gdx_SurfIndex(0, 1)], b[gdx_SurfIndex(0, 1)], min_length);
        if (au < 0.0 || av < 0.0)
            return 0;
        return au >= tol->G1 || av >= tol->G1 ? 0 : 1;
    }
    if (geometric && level == 2) {
        gdx_SurfCurvature ca, cb;
        gdx__SurfaceCurvatures(0, nullptr, a, &ca);
        gdx__SurfaceCurvatures(0, nullptr, b, &cb);
        // Without this test two values of DBL_MAX would differ by 0 and pass as equal.
        if (ca.K == DBL_MAX || ca.H == DBL_MAX || cb.K == DBL_MAX || cb.H == DBL_MAX)
            return 0;
        return std::fabs(ca.K - cb.K) < tol->G2 && std::fabs(ca.H - cb.H) < tol->G2 ? 1 : 0;
    }
    // Compares every partial derivative of total order level: for level 2 the index pairs are
    // (2,0), (1,1) and (0,2). Geometric calls come here too from level 3 up.
    for (int j = 0; j <= level; ++j) {
        const int index = gdx_SurfIndex(level - j, j);
        if (!mth_IsEqualRel(3, a[index], b[index], tol->Cn))
            return 0;
    }
    return 1;
}
