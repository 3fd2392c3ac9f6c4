// gdx__ProjectPointRTS - point projection onto a rectangular trimmed surface through its base surface.
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gcv.h"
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

// Puts MODEL_SPACE_PNT_TOL back as it was found.
class PointTolRestore {
public:
    PointTolRestore() : saved_(gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL)) {}
    ~PointTolRestore()
    {
        if (gdx_Tolerances != nullptr)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_;
    }
    PointTolRestore(const PointTolRestore &) = delete;
    PointTolRestore &operator=(const PointTolRestore &) = delete;

private:
    double saved_;
};

// The base parameters of the foot of P through the piece of the base over the trim
// rectangle: P projected onto the piece with the caller's grid cache; when the piece
// has parameters of its own, that point projected onto the base with a private grid
// (MODEL_SPACE_PNT_TOL halved meanwhile). A projection that does not converge still
// gives its best point. The piece is deleted before return.
int ProjectThroughPiece(int model, const gdx_rect_trim_surf *rec, gdx_rect_mesh **cache, const double P[3],
                        int limit, double foot[3], double *bu, double *bv)
{
    const char *const name = "gdx__ProjectPointRTS";
    int reparametrized = 1;
    db_ptr piece = MDA_NULL_PTR;
    if (int status = gdx_ConvertRTSToSurface(0, rec->header.self, model,
                                             10.0 * gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), &reparametrized,
                                             &piece))
        return status;
    PointTolRestore restore;
    if (reparametrized && gdx_Tolerances != nullptr)
        gdx_Tolerances->MODEL_SPACE_PNT_TOL *= 0.5;
    double q[3], pu = 0.0, pv = 0.0;
    int status = gdx__ProjectPointSurfaceDb(GDX_PROJ_SEARCH, model, piece, cache, P, 0.0, 0.0, limit, q, &pu, &pv);
    if (status == GDX_NOCONVERGE)
        status = 0;
    if (status == 0 && !reparametrized) {
        for (int k = 0; k < 3; ++k)
            foot[k] = q[k];
        *bu = pu;
        *bv = pv;
    } else if (status == 0) {
        status = gdx__ProjectPointSurfaceDb(GDX_PROJ_SEARCH, model, rec->surface, nullptr, q, 0.0, 0.0, limit, foot,
                                            bu, bv);
        if (status == GDX_NOCONVERGE)
            status = 0;
    }
    if (gdx_DeleteEntityTree(0, piece) != 0 && status == 0)
        status = mda_CleanupError(name, __LINE__);
    return status;
}

} // namespace

int gdx__ProjectPointRTS(int flags, int model, const gdx_rect_trim_surf *rec, gdx_rect_mesh **cache,
                         const double P[3], int limit, double out_point[3], double *out_u, double *out_v)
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
        if (int status = ProjectThroughPiece(model, rec, cache, P, limit, foot, &bu, &bv))
            return lock.Release(status, 0, name, __LINE__);
        break;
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
