// gdx__SurfaceClosedByType - whether a locked surface record is closed in u and in v,
// by its type: stored flags, the closed tests of rails and generatrices, or sampled
// points.
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_surf_private.h"
#include "mth.h"

namespace {
// Closed in v (in_v) or u unless one of the five pairs of points at the two ends of that
// direction, at the fractions 0, 1/4, ..., 1 of the other one, lies farther apart than
// tol (raw parameters; stops at the first such pair).
int closed_in(bool in_v, const void *record, const gdx_SurfRange r, double tol, int *closed)
{
    *closed = 1;
    for (int i = 0; i <= 4 && *closed; ++i) {
        double a[3], b[3];
        const double ui = r[0] + (r[1] - r[0]) * i * 0.25;
        const double vi = r[2] + (r[3] - r[2]) * i * 0.25;
        if (int status = gdx__EvalSurfPointByType(0, record, in_v ? ui : r[0], in_v ? r[2] : vi, a))
            return status;
        if (int status = gdx__EvalSurfPointByType(0, record, in_v ? ui : r[1], in_v ? r[3] : vi, b))
            return status;
        *closed = mth_IsCoincident(0, tol, 3, a, b);
    }
    return 0;
}
} // namespace

int gdx__SurfaceClosedByType(int flags, const void *record, int *u_closed, int *v_closed)
{
    (void)flags;
    if (record == nullptr || u_closed == nullptr || v_closed == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    int uc = 0, vc = 0;
    switch (gdx_RecordType(record)) {
    case GDX_NURB_SURF: {
        const auto *rec = static_cast<const gdx_nurb_surf *>(record);
        uc = rec->u_closed != 0;
        vc = rec->v_closed != 0;
        break;
    }
    case GDX_SPLINE_SURF:
        if (int status = gdx__IsSurfRecClosedDir(0, record, 1, &uc))
            return status;
        if (int status = gdx__IsSurfRecClosedDir(0, record, 2, &vc))
            return status;
        break;
    case GDX_RULED_SURF: {
        const auto *rec = static_cast<const gdx_ruled_surf *>(record);
        if (int status = gdx_IsCurveClosed(0, rec->first_curve, &uc))
            return status;
        if (uc)
            if (int status = gdx_IsCurveClosed(0, rec->second_curve, &uc))
                return status;
        break;
    }
    case GDX_REV_SURF: {
        gdx_SurfRange r;
        if (int status = gdx__SurfaceRangeByType(0, record, r))
            return status;
        if (int status = closed_in(true, record, r, tol, &vc))
            return status;
        if (int status = gdx_IsCurveClosed(0, static_cast<const gdx_rev_surf *>(record)->gen_curve, &uc))
            return status;
        break;
    }
    case GDX_EXT_SURF:
        if (int status = gdx_IsCurveClosed(0, static_cast<const gdx_ext_surf *>(record)->gen_curve, &uc))
            return status;
        break;
    case GDX_PLANE:
        break;
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
        uc = 1;
        break;
    case GDX_TORUS:
        uc = vc = 1;
        break;
    case GDX_OFFSET_SURF: {
        gdx_SurfRange r;
        if (int status = gdx__SurfaceRangeByType(0, record, r))
            return status;
        // Samples over an unbounded direction would leave the number range.
        if (!std::isfinite(r[1] - r[0]) || !std::isfinite(r[3] - r[2])) {
            int code = 0;
            if (int status = gdx__UnboundedSurfCode(record, &code))
                return status;
            return mpm_IssueMessage(0, code != 0 ? code : GDX_BADDATA, MPM_ERROR);
        }
        if (int status = closed_in(false, record, r, tol, &uc))
            return status;
        if (int status = closed_in(true, record, r, tol, &vc))
            return status;
        break;
    }
    case GDX_RECT_TRIM_SURF: {
        const auto *rec = static_cast<const gdx_rect_trim_surf *>(record);
        gdx_SurfRange r;
        if (int status = gdx_IsSurfaceClosed(0, rec->surface, &uc, &vc))
            return status;
        if (int status = gdx_GetSurfaceRange(0, rec->surface, r))
            return status;
        const double ptol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
        if (uc && !(std::fabs(r[1] - r[0]) - std::fabs(rec->u1 - rec->u0) <= ptol))
            uc = 0;
        if (vc && !(std::fabs(r[3] - r[2]) - std::fabs(rec->v1 - rec->v0) <= ptol))
            vc = 0;
        break;
    }
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
    *u_closed = uc;
    *v_closed = vc;
    return 0;
}
