// gdx__ProjectPointArc - point projection onto a circular arc in closed form.
#include <cmath>
#include <numbers>

#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gpj.h"
#include "gpj_private.h"
#include "mda_lock.h"
#include "mth.h"

// Turns P into the arc's own frame, reads its polar angle from the start angle and keeps that
// angle as the parameter when the sweep covers it; otherwise the nearer end wins. The record is
// only read under the lock, and each exit after locking goes through Release. The outputs are
// written last, so a failed step leaves them untouched.
int gdx__ProjectPointArc(int flags, db_ptr arc, const double P[3], double out_point[3], double *out_t)
{
    gdx_CurveRange range;
    if (int status = gdx_GetCurveRange(0, arc, range))
        return status;
    mda_LockGuard lock;
    void *record = nullptr;
    if (int status = lock.Lock(0, arc, &record))
        return status;
    const auto *rec = static_cast<const gdx_arc *>(record);
    double local[3];
    if (int status = gdx__InversePlacement(rec->matrix, P, local))
        return lock.Release(status, 0, "gdx__ProjectPointArc", __LINE__);
    double xy[2] = {local[0] - rec->center[0], local[1] - rec->center[1]};
    // Measuring from the start angle spares a wrap test: with start 6.0 and end 7.0, a point at
    // angle 0.2 turns to about 0.48 and becomes 6.48 below, inside the sweep.
    mth_Rotate2D(-rec->start_angle, xy, xy);
    double t = mth_PolarAngle(xy[1], xy[0]);
    // A full turn means the start itself; left alone, it would land one turn past it and fail the
    // range test.
    if (t >= 2.0 * std::numbers::pi)
        t = 0.0;
    t += rec->start_angle;
    double D[1][3];
    if (rec->start_angle <= t && t <= rec->end_angle) {
        if (int status = gdx__EvalArc(0, rec, t, 0, D))
            return lock.Release(status, 0, "gdx__ProjectPointArc", __LINE__);
    } else {
        double E0[1][3], E1[1][3];
        if (int status = gdx__EvalArc(0, rec, rec->start_angle, 0, E0))
            return lock.Release(status, 0, "gdx__ProjectPointArc", __LINE__);
        if (int status = gdx__EvalArc(0, rec, rec->end_angle, 0, E1))
            return lock.Release(status, 0, "gdx__ProjectPointArc", __LINE__);
        double d0 = 0.0, d1 = 0.0;
        for (int c = 0; c < 3; ++c) {
            d0 += (E0[0][c] - P[c]) * (E0[0][c] - P[c]);
            d1 += (E1[0][c] - P[c]) * (E1[0][c] - P[c]);
        }
        const bool start_wins = d0 < d1; // the end point wins a tie
        t = start_wins ? rec->start_angle : rec->end_angle;
        for (int c = 0; c < 3; ++c)
            D[0][c] = start_wins ? E0[0][c] : E1[0][c];
    }
    for (int c = 0; c < 3; ++c)
        out_point[c] = D[0][c];
    *out_t = (flags & GDX_PROJ_NORMALISED) ? gdx__ProjNorm(t, range[0], range[1]) : t;
    return lock.Release(0, 0, "gdx__ProjectPointArc", __LINE__);
}
