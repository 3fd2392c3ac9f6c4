// gdx__CBSMaxParmLoopGap - the largest gap between consecutive parameter curves of the
// loops of a curve-bounded surface.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mda_lock.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx__CBSMaxParmLoopGap";

// Normalised parameters run from 0 to 1, so 0.0 gives the curve's start and 1.0 its end; order 0
// asks for the point alone, which is why d has one row.
int parm_end(db_ptr curve, double t, double p[3])
{
    double d[1][3];
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, t, 0, d))
        return status;
    p[0] = d[0][0];
    p[1] = d[0][1];
    p[2] = 0.0;
    return 0;
}

// The surface point at a parameter point, the point held inside the range.
int surf_point(db_ptr surface, const gdx_SurfRange r, const double uv[3], double p[3])
{
    return gdx_EvalSurfPoint(0, surface, std::clamp(uv[0], r[0], r[1]), std::clamp(uv[1], r[2], r[3]), p);
}
} // namespace

// A gap counts towards *gap only if its ends meet in model space within model_tol. *status_out
// starts at 1 and turns to 2 when a distance above the result so far is open in model space; the
// walk then goes on with the next curve.
int gdx__CBSMaxParmLoopGap(int, db_ptr cbs, double limit, double model_tol, double *gap, int *status_out)
{
    *gap = 0.0;
    *status_out = 1;
    db_ptr surface = MDA_NULL_PTR;
    std::vector<db_ptr> bounds;
    {
        // Copied out under a short lock: nothing of the record is used once it is released.
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, cbs, &record))
            return status;
        const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
        surface = rec->surf;
        if (rec->comp_edge_curve)
            bounds.assign(rec->comp_edge_curve, rec->comp_edge_curve + rec->num_of_bounds);
        if (int status = lock.Release(0, 0, kSource, __LINE__))
            return status;
    }
    if (bounds.empty())
        return 0;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    for (db_ptr bound : bounds) {
        std::vector<gdx_surf_curve> entries;
        {
            void *record = nullptr;
            mda_LockGuard lock;
            if (int status = lock.Lock(0, bound, &record))
                return status;
            const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
            if (cec->surf_curves)
                entries.assign(cec->surf_curves, cec->surf_curves + cec->num_of_edge_curves);
            if (int status = lock.Release(0, 0, kSource, __LINE__))
                return status;
        }
        if (entries.empty())
            continue;
        // The walk starts at the end of the last curve, so the first distance is the one that
        // closes the loop; a loop of one curve is measured from its own end to its own start.
        db_ptr parm = MDA_NULL_PTR;
        int index = -1;
        if (int status = gdx_ECGetParmCurve(0, surface, entries.back().sense, entries.back().edge_curve, &parm, &index))
            return status;
        // Without the last curve the loop's first gap cannot be measured: the loop is left out.
        if (parm == MDA_NULL_PTR)
            continue;
        double prev[3];
        if (int status = parm_end(parm, 1.0, prev))
            return status;
        for (const gdx_surf_curve &entry : entries) {
            if (int status = gdx_ECGetParmCurve(0, surface, entry.sense, entry.edge_curve, &parm, &index))
                return status;
            // prev stays as it is, so the next distance spans the entry without a parameter curve.
            if (parm == MDA_NULL_PTR)
                continue;
            double start[3];
            if (int status = parm_end(parm, 0.0, start))
                return status;
            double d = std::hypot(start[0] - prev[0], start[1] - prev[1]);
            // A distance no larger than the result so far cannot raise it, so the surface is
            // evaluated only for larger ones.
            if (d > *gap) {
                double a[3], b[3];
                if (int status = surf_point(surface, range, prev, a))
                    return status;
                if (int status = surf_point(surface, range, start, b))
                    return status;
                if (std::hypot(std::hypot(a[0] - b[0], a[1] - b[1]), a[2] - b[2]) >= model_tol) {
                    *status_out = 2; // open in model space too: not a parameter gap
                } else {
                    // The ends meet in model space but lie far apart in parameters, as across a
                    // seam. The distance then shrinks to that of the nearest range border from
                    // either end: with a range of 0 to 1 both ways, ends (0.98, 0.5) and (0.01,
                    // 0.5) give 0.97 at first and 0.01 after. It can fall below *gap, hence the
                    // max.
                    if (d > limit)
                        for (const double *p : {prev, start})
                            d = std::min({d, std::fabs(p[0] - range[0]), std::fabs(p[0] - range[1]),
                                          std::fabs(p[1] - range[2]), std::fabs(p[1] - range[3])});
                    *gap = std::max(*gap, d);
                }
            }
            if (int status = parm_end(parm, 1.0, prev))
                return status;
        }
    }
    return 0;
}
