// gdx__EvalSurfDerivsByType - the point and partial derivatives of a locked surface
// record, by its type.
#include "gdx.h"

// Checks the arguments common to all surface types, then dispatches on the record's type code and
// returns the chosen evaluator's status unchanged. Offset and trimmed surfaces go on to evaluate
// their own base surface through gdx_EvalSurfDerivs.
int gdx__EvalSurfDerivsByType(int flags, const void *record, double u, double v, int order, gdx_SurfDerivs out)
{
    // Must precede the type lookup, which is handed the record itself.
    if (record == nullptr || out == nullptr || order < 0 || order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int type = gdx_RecordType(record);
    switch (type) {
    // These two evaluators take one order per direction, so order is passed twice. They fill
    // different entries: at order 2 the spline surface also writes (2, 2), while the NURB surface
    // stops at total order 2.
    case GDX_NURB_SURF:
        return gdx__EvalNurbSurf(flags, static_cast<const gdx_nurb_surf *>(record), order, order, u, v, out);
    case GDX_SPLINE_SURF:
        return gdx__EvalSplineSurf(flags, static_cast<const gdx_spline_surf *>(record), order, order, u, v, out);
    case GDX_RULED_SURF:
        return gdx__EvalRuledSurf(flags, static_cast<const gdx_ruled_surf *>(record), order, u, v, out);
    case GDX_REV_SURF:
        return gdx__EvalRevSurf(flags, static_cast<const gdx_rev_surf *>(record), order, u, v, out);
    case GDX_EXT_SURF:
        return gdx__EvalExtSurfDerivs(flags, static_cast<const gdx_ext_surf *>(record), order, u, v, out);
    case GDX_PLANE:
        return gdx__EvalPlane(flags, static_cast<const gdx_plane *>(record), order, u, v, out);
    case GDX_CYLINDER:
        return gdx__EvalCylinder(flags, static_cast<const gdx_cylinder *>(record), order, u, v, out);
    case GDX_CONE:
        return gdx__EvalCone(flags, static_cast<const gdx_cone *>(record), order, u, v, out);
    case GDX_SPHERE:
        return gdx__EvalSphere(flags, static_cast<const gdx_sphere *>(record), order, u, v, out);
    case GDX_TORUS:
        return gdx__EvalTorus(flags, static_cast<const gdx_torus *>(record), order, u, v, out);
    case GDX_OFFSET_SURF:
        return gdx__EvalOffsetSurfDerivs(flags, static_cast<const gdx_offset_surf *>(record), order, u, v, out);
    case GDX_RECT_TRIM_SURF:
        return gdx__EvalRectTrimSurf(flags, static_cast<const gdx_rect_trim_surf *>(record), order, u, v, out);
    default:
        // Any other record type is an error, and out is left untouched.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
