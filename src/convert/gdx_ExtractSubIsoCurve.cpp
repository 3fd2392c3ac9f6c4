// gdx_ExtractSubIsoCurve - the stored iso-parameter curve of a surface between two
// parameters of its running direction.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gcr.h"
#include "gcv_private.h"
#include "mda_lock.h"

int gdx_ExtractSubIsoCurve(int flags, db_ptr surface, int model, double value, double start, double end, double tol,
                           int limit, db_ptr *curve)
{
    if (curve == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *curve = MDA_NULL_PTR;
    const bool along_v = (flags & GDX_CONV_ISO_ALONG_V) != 0;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return lock.Release(status);
    const int type = gdx_TypeCode(static_cast<const mda_EntityHeader *>(record)->tf);
    auto point = [&](double s, double p[3]) {
        return along_v ? gdx_EvalSurfPoint(0, surface, value, s, p) : gdx_EvalSurfPoint(0, surface, s, value, p);
    };
    // Straight iso lines: two points, or one where they coincide.
    if (type == GDX_PLANE ||
        (along_v && (type == GDX_RULED_SURF || type == GDX_EXT_SURF || type == GDX_CYLINDER || type == GDX_CONE))) {
        double p[2][3];
        if (int status = point(start, p[0]))
            return lock.Release(status);
        if (int status = point(end, p[1]))
            return lock.Release(status);
        const double d = std::sqrt((p[1][0] - p[0][0]) * (p[1][0] - p[0][0]) + (p[1][1] - p[0][1]) * (p[1][1] - p[0][1]) +
                                   (p[1][2] - p[0][2]) * (p[1][2] - p[0][2]));
        const int n = d > gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL) ? 2 : 1;
        return lock.Release(gcr_Polyline2(0, surface, n, p, model, curve));
    }
    if (type != GDX_NURB_SURF)
        // The trimmed, unbounded and analytic cases wait for their iso-curve workers.
        return lock.Release(mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR));
    db_ptr iso = MDA_NULL_PTR;
    if (int status = gdx_ExtractIsoCurve(flags | GDX_CONV_STORE, surface, model, value, tol, limit,
                                         reinterpret_cast<void **>(&iso)))
        return lock.Release(status);
    const double lo = std::min(start, end), hi = std::max(start, end);
    db_ptr piece = MDA_NULL_PTR;
    int status = gdx_ExtractSubCurve(GDX_CONV_STORE, iso, model, lo, hi, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL),
                                     &piece);
    if (status == 0 && end < start)
        status = gdx_ReverseCurve(0, piece);
    if (status != 0 && piece != MDA_NULL_PTR)
        gdx_DeleteEntityTree(0, piece);
    const bool cleanup_failed = gdx_DeleteEntityTree(0, iso) != 0;
    status = lock.Release(status, 0, "gdx_ExtractSubIsoCurve", 544);
    if (cleanup_failed && status == 0) {
        gdx_DeleteEntityTree(0, piece);
        return mda_CleanupError("gdx_ExtractSubIsoCurve", 544);
    }
    if (status == 0)
        *curve = piece;
    return status;
}
