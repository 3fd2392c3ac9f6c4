// gdx__ParmCurvePointOnSurf - the point of a parameter-space curve on its surface: the
// curve's (u, v) at t, kept inside the surface's range, and the surface point there.
#include <cmath>

#include "gdx_eval_private.h"
#include "mda_lock.h"

namespace {
// (x - lo) / (hi - lo), exactly 0 and 1 near the ends; 0 for a range of zero length.
double normalised(double x, double lo, double hi)
{
    const double len = hi - lo;
    if (len == 0.0)
        return 0.0;
    const double s = (x - lo) / len;
    if (s <= GDX_NORM_LOW)
        return 0.0;
    if (s >= GDX_NORM_HIGH)
        return 1.0;
    return s;
}
} // namespace

int gdx__ParmCurvePointOnSurf(int flags, db_ptr surface, const gdx_SurfRange *range, db_ptr parm_curve, double t,
                              double uv[2], double point[3])
{
    if (range == nullptr || uv == nullptr || point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double *r = *range;
    if ((flags & GDX_NORMALISED) && !(std::isfinite(r[1] - r[0]) && std::isfinite(r[3] - r[2]))) {
        // A normalised position in an unbounded direction does not exist.
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, surface, &record))
            return status;
        int code = 0;
        if (const int status = lock.Release(gdx__UnboundedSurfCode(record, &code)))
            return status;
        return mpm_IssueMessage(0, code != 0 ? code : GDX_BADDATA, MPM_ERROR);
    }
    double c[1][3];
    if (int status = gdx_EvalCurveDerivs(flags, parm_curve, t, 0, c))
        return status;
    double u = c[0][0];
    double v = c[0][1];
    if (u < r[0])
        u = r[0];
    else if (u > r[1])
        u = r[1];
    if (v < r[2])
        v = r[2];
    else if (v > r[3])
        v = r[3];
    if (int status = gdx_EvalSurfPoint(0, surface, u, v, point))
        return status;
    if (flags & GDX_NORMALISED) {
        uv[0] = normalised(u, r[0], r[1]);
        uv[1] = normalised(v, r[2], r[3]);
    } else {
        uv[0] = u;
        uv[1] = v;
    }
    return 0;
}
