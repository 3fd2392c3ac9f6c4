// gdx__SurfaceRangeByType - the parameter ranges of a locked surface record, by its type.
#include <cfloat>

#include "gdx_eval_private.h"
#include "gdx_surf_private.h"
#include "mth.h"

namespace {
// Stores the ends in the order u low, u high, v low, v high and returns 0, so a case can return
// the call itself as its success status. It does not test out, which the caller has to have
// checked.
int set(gdx_SurfRange out, double u0, double u1, double v0, double v1)
{
    out[0] = u0;
    out[1] = u1;
    out[2] = v0;
    out[3] = v1;
    return 0;
}
} // namespace

// Picks the source of the range by record type: stored bounds, breakpoints, fixed angles, or a
// lookup on the curve or surface underneath, whose failure code is returned unchanged. The flags
// have no effect.
int gdx__SurfaceRangeByType(int flags, const void *record, gdx_SurfRange out)
{
    (void)flags;
    if (record == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    switch (gdx_RecordType(record)) {
    case GDX_NURB_SURF: {
        const auto *rec = static_cast<const gdx_nurb_surf *>(record);
        return set(out, rec->u_bounds[0], rec->u_bounds[1], rec->v_bounds[0], rec->v_bounds[1]);
    }
    case GDX_SPLINE_SURF: {
        const auto *rec = static_cast<const gdx_spline_surf *>(record);
        if (rec->ubrkpt == nullptr || rec->vbrkpt == nullptr || rec->nusegs < 1 || rec->nvsegs < 1)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        // n segments have n + 1 breakpoints, so the index nusegs is the last one: 3 segments give
        // ubrkpt[0] and ubrkpt[3]. The test above keeps these reads off null tables and empty
        // counts.
        return set(out, rec->ubrkpt[0], rec->ubrkpt[rec->nusegs], rec->vbrkpt[0], rec->vbrkpt[rec->nvsegs]);
    }
    case GDX_RULED_SURF:
        return set(out, 0.0, 1.0, 0.0, 1.0);
    case GDX_REV_SURF: {
        const auto *rec = static_cast<const gdx_rev_surf *>(record);
        double r[2];
        if (int status = gdx_GetCurveRange(0, rec->gen_curve, r))
            return status;
        return set(out, r[0], r[1], rec->start_angle, rec->end_angle);
    }
    case GDX_EXT_SURF: {
        const auto *rec = static_cast<const gdx_ext_surf *>(record);
        // With a positive length u is [0, 1] whatever the curve's own range is; without one, u is
        // the curve's range and v has no end.
        if (rec->v_parm > 0.0)
            return set(out, 0.0, 1.0, 0.0, rec->v_parm);
        double r[2];
        if (int status = gdx_GetCurveRange(0, rec->gen_curve, r))
            return status;
        // DBL_MAX stands for unlimited here. The width of such a range overflows to infinity, so a
        // caller must test for it before subtracting the ends.
        return set(out, r[0], r[1], -DBL_MAX, DBL_MAX);
    }
    case GDX_PLANE: {
        const auto *rec = static_cast<const gdx_plane *>(record);
        // The sign of u_parm decides for both directions; v_parm is read only for a bounded plane.
        if (rec->u_parm < 0.0)
            return set(out, -DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX);
        return set(out, 0.0, rec->u_parm, 0.0, rec->v_parm);
    }
    case GDX_CYLINDER: {
        const double top = static_cast<const gdx_cylinder *>(record)->top_parm;
        // A negative top_parm marks a cylinder without ends along v, while u remains the full
        // turn.
        return top < 0.0 ? set(out, 0.0, MTH_TWO_PI, -DBL_MAX, DBL_MAX) : set(out, 0.0, MTH_TWO_PI, 0.0, top);
    }
    case GDX_CONE: {
        const double top = static_cast<const gdx_cone *>(record)->top_parm;
        return top < 0.0 ? set(out, 0.0, MTH_TWO_PI, -DBL_MAX, DBL_MAX) : set(out, 0.0, MTH_TWO_PI, 0.0, top);
    }
    case GDX_SPHERE:
        return set(out, 0.0, MTH_TWO_PI, -MTH_HALF_PI, MTH_HALF_PI);
    case GDX_TORUS:
        return set(out, 0.0, MTH_TWO_PI, 0.0, MTH_TWO_PI);
    case GDX_OFFSET_SURF:
        // An offset surface takes its parameters from its base. The base is a stored handle, not a
        // record, so it goes through the lookup by handle.
        return gdx_GetSurfaceRange(0, static_cast<const gdx_offset_surf *>(record)->surface, out);
    case GDX_RECT_TRIM_SURF: {
        gdx_RectTrimBase base;
        if (int status = gdx__EvalRectTrimSurfBase(static_cast<const gdx_rect_trim_surf *>(record), &base))
            return status;
        return set(out, 0.0, base.Lu, 0.0, base.Lv);
    }
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
