// gdx__ProjectPointRTS - point projection onto a rectangular trimmed surface through its base surface.
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gdx_surf_private.h"
#include "gpj.h"
#include "mda_lock.h"

namespace {

// The trimmed parameter of the base parameter b in one direction, kept on the trimmed
// piece: beyond an open end it stops at the end; on a closed base a point that fell in
// the part of the period outside the trim goes to the nearer trim end.
int ToTrim(double b, int closed, int sense, double t0, double t1, double lo, double hi, double *out, double *length)
{
    const double trim[2] = {t0, t1};
    const gdx_CurveRange base = {lo, hi};
    double t = 0.0, L = 0.0;
    if (int status = gdx__BaseToTrimParm(0, b, closed, sense, trim, base, &t))
        return status;
    if (int status = gdx__BaseToTrimParm(0, t1, closed, sense, trim, base, &L))
        return status;
    if (!closed) {
        if (t < 0.0)
            t = 0.0;
        else if (t > L)
            t = L;
    } else if (t > L) {
        t = t <= (L + (hi - lo)) / 2.0 ? L : 0.0;
    } else if (t < 0.0) {
        t = 0.0;
    }
    *out = t;
    *length = L;
    return 0;
}

} // namespace

int gdx__ProjectPointRTS(int flags, int /*model*/, const gdx_rect_trim_surf *rec, gdx_rect_mesh ** /*cache*/,
                         const double P[3], int /*limit*/, double out_point[3], double *out_u, double *out_v)
{
    const char *const name = "gdx__ProjectPointRTS";
    mda_LockGuard lock;
    void *base_rec = nullptr;
    if (int status = lock.Lock(0, rec->surface, &base_rec))
        return status;
    gdx_RectTrimBase base;
    if (int status = gdx__EvalRectTrimSurfBase(rec, &base))
        return lock.Release(status, 0, name, __LINE__);
    double bu = 0.0, bv = 0.0, foot[3];
    switch (gdx_RecordType(base_rec)) {
    case GDX_PLANE:
    case GDX_CYLINDER:
    case GDX_SPHERE:
    case GDX_TORUS:
        if (int status = gdx__ProjectPointAnalytic(0, base_rec, P, foot, &bu, &bv))
            return lock.Release(status, 0, name, __LINE__);
        break;
    default:
        // Other bases are projected through the piece of the base over the trim
        // rectangle, which is not available here.
        return lock.Release(mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR), 0, name, __LINE__);
    }
    double u = 0.0, v = 0.0, Lu = 0.0, Lv = 0.0;
    if (int status = ToTrim(bu, base.u_closed, rec->u_sense, rec->u0, rec->u1, base.range[0], base.range[1], &u, &Lu))
        return lock.Release(status, 0, name, __LINE__);
    if (int status = ToTrim(bv, base.v_closed, rec->v_sense, rec->v0, rec->v1, base.range[2], base.range[3], &v, &Lv))
        return lock.Release(status, 0, name, __LINE__);
    if (int status = gdx__EvalRectTrimSurfPoint(0, rec, u, v, out_point))
        return lock.Release(status, 0, name, __LINE__);
    if (flags & GDX_PROJ_NORMALISED) {
        u = gdx__ProjNorm(u, 0.0, Lu);
        v = gdx__ProjNorm(v, 0.0, Lv);
    }
    *out_u = u;
    *out_v = v;
    return lock.Release(0, 0, name, __LINE__);
}
