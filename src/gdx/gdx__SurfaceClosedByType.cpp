// gdx__SurfaceClosedByType - whether a locked surface record is closed in u and in v,
// by its type: stored flags, the closed tests of rails and generatrices, or sampled
// points.
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_surf_private.h"

namespace {
// 1 when the points of record at (ua, va) and (ub, vb) (raw parameters) lie within tol.
int same_point(const void *record, double ua, double va, double ub, double vb, double tol, int *same)
{
    // Each end is evaluated in turn, and a failed evaluation returns its status before the result
    // is written, so the caller's flag then keeps its earlier value.
    double a[3], b[3];
    if (int status = gdx__EvalSurfPointByType(0, record, ua, va, a))
        return status;
    if (int status = gdx__EvalSurfPointByType(0, record, ub, vb, b))
        return status;
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    *same = std::sqrt(dx * dx + dy * dy + dz * dz) <= tol;
    return 0;
}

// Closed in v unless one of the five pairs (ui, v0), (ui, v1) is farther apart than tol.
int closed_in_v(const void *record, const gdx_SurfRange r, double tol, int *closed)
{
    *closed = 1;
    // The result of each pair doubles as the loop condition, so the first pair that lies apart
    // ends the sampling with 0. The factor 0.25 puts samples on both ends and the quarters: a u
    // range of 0 to 8 gives 0, 2, 4, 6 and 8.
    for (int i = 0; i <= 4 && *closed; ++i) {
        const double ui = r[0] + (r[1] - r[0]) * i * 0.25;
        if (int status = same_point(record, ui, r[2], ui, r[3], tol, closed))
            return status;
    }
    return 0;
}
// Mirror of closed_in_v: v is held at five values while the two ends of the u range are compared,
// so a single open pair makes the direction open.
int closed_in_u(const void *record, const gdx_SurfRange r, double tol, int *closed)
{
    *closed = 1;
    for (int i = 0; i <= 4 && *closed; ++i) {
        const double vi = r[2] + (r[3] - r[2]) * i * 0.25;
        if (int status = same_point(record, r[0], vi, r[1], vi, tol, closed))
            return status;
    }
    return 0;
}
} // namespace

// Results gather in the locals uc and vc and reach the caller only at the end, so an error return
// leaves both outputs untouched.
int gdx__SurfaceClosedByType(int flags, const void *record, int *u_closed, int *v_closed)
{
    (void)flags;
    if (record == nullptr || u_closed == nullptr || v_closed == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double tol = gdx__ModelSpaceTol();
    int uc = 0, vc = 0;
    switch (gdx_RecordType(record)) {
    case GDX_NURB_SURF: {
        // The stored closed flags are taken as they are, reduced to 0 or 1; no point is evaluated.
        const auto *rec = static_cast<const gdx_nurb_surf *>(record);
        uc = rec->u_closed != 0;
        vc = rec->v_closed != 0;
        break;
    }
    // Each direction is judged by one pair of end points on the middle iso line, not by five pairs
    // as for revolved and offset surfaces.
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
        // The second rail is asked only when the first is closed, and its answer overwrites uc, so
        // u counts as closed only when both rails are. Nothing sets vc, which stays 0.
        if (uc)
            if (int status = gdx_IsCurveClosed(0, rec->second_curve, &uc))
                return status;
        break;
    }
    case GDX_REV_SURF: {
        gdx_SurfRange r;
        if (int status = gdx__SurfaceRangeByType(0, record, r))
            return status;
        // The v direction is sampled over the record's own range, so a partial turn whose end
        // profiles lie apart comes out open; u simply follows the generatrix.
        if (int status = closed_in_v(record, r, tol, &vc))
            return status;
        if (int status = gdx_IsCurveClosed(0, static_cast<const gdx_rev_surf *>(record)->gen_curve, &uc))
            return status;
        break;
    }
    // Only the generatrix can close an extrusion, in u; v stays open whatever its length.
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
            // A code left at 0 means no specific message was supplied, and the general GDX_BADDATA
            // is issued instead.
            int code = 0;
            if (int status = gdx__UnboundedSurfCode(record, &code))
                return status;
            return mpm_IssueMessage(0, code != 0 ? code : GDX_BADDATA, MPM_ERROR);
        }
        if (int status = closed_in_u(record, r, tol, &uc))
            return status;
        if (int status = closed_in_v(record, r, tol, &vc))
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
        const double ptol = gdx__ParmSpaceTol();
        // A trimmed direction stays closed only if the trim spans the base range within ptol. A
        // base of 0 to 1 trimmed to 0.25 to 0.75 falls short by 0.5 and opens. Absolute values
        // make a reversed trim count alike, and the negated comparison also turns a NaN difference
        // into open.
        if (uc && !(std::fabs(r[1] - r[0]) - std::fabs(rec->u1 - rec->u0) <= ptol))
            uc = 0;
        if (vc && !(std::fabs(r[3] - r[2]) - std::fabs(rec->v1 - rec->v0) <= ptol))
            vc = 0;
        break;
    }
    default:
        // Curve, mesh, shell and topology records end here too, since only the types of p_surfs
        // have a case.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
    *u_closed = uc;
    *v_closed = vc;
    return 0;
}
