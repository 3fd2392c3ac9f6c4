// gdx__TestContinuity - whether the two sides of a curve joint agree at one level.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gdx_cont_private.h"
#include "gdx_private.h"
#include "mth.h"

// Answers 1 or 0 for whether sides a and b of a curve joint agree at one level. Level 0 measures
// the distance between the points; under GDX_CONT_GEOMETRIC level 1 compares tangent directions
// and level 2 curvatures; other cases compare the derivative vectors themselves.
int gdx__TestContinuity(int flags, const gdx_ContTolerances *tol, int level, const double (*a)[3],
                        const double (*b)[3])
{
    if (level == 0)
        return mth_Distance(3, a[0], b[0]) <= std::fabs(tol->G0) ? 1 : 0;
    const int geometric = (flags & GDX_CONT_GEOMETRIC) != 0;
    if (geometric && level == 1) {
        double ta[3], tb[3];
        if (mth_Normalize(3, a[1], ta) != 0 || mth_Normalize(3, b[1], tb) != 0)
            return 0;
        // Rounding can take the dot product of two unit vectors just past 1, where acos gives NaN
        // and parallel tangents would fail.
        const double c = std::clamp(mth_Dot(3, ta, tb), -1.0, 1.0);
        return std::acos(c) <= std::fabs(tol->G1) ? 1 : 0;
    }
    if (geometric && level == 2) {
        const double normal_mag = gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL);
        double ka = 0.0, kb = 0.0;
        gdx__CurvatureFromDerivs(0, a, &ka);
        gdx__CurvatureFromDerivs(0, b, &kb);
        // DBL_MAX marks a side with a vanishing first derivative; without this test two such sides
        // would differ by 0 and pass.
        if (ka == DBL_MAX || kb == DBL_MAX || ka * normal_mag > 1.0 || kb * normal_mag > 1.0)
            return 0;
        return std::fabs(ka - kb) <= std::fabs(tol->G2) ? 1 : 0;
    }
    return mth_IsEqualRel(3, a[level], b[level], std::fabs(tol->Cn));
}
