// gdx__ApproxSurface - the surface-type dispatcher of the linear approximation.
#include "gcv.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "gdx_private.h"

namespace {
// A rectangular trimmed surface: its piece made stand-alone, approximated, deleted.
int approx_trimmed(int flags, const gdx_rect_trim_surf *rec)
{
    const db_ptr self = rec->header.self;
    int reparametrized = 1;
    db_ptr piece = MDA_NULL_PTR;
    // Ten times the model point tolerance is passed to the conversion, so with a tolerance of
    // 0.001 it gets 0.01. A failure here returns before anything is locked.
    if (int status = gdx_ConvertRTSToSurface(0, self, mda_PtrModel(self),
                                             10.0 * gdx_Tolerances->MODEL_SPACE_PNT_TOL, &reparametrized, &piece))
        return status;
    void *record = nullptr;
    // From here on there is no early return: a failed lock skips the approximation but still
    // reaches the deletion of the piece below.
    int status = mda_Lock(0, piece, &record);
    if (status == 0) {
        // Goes back through the dispatcher, so the type of the piece picks its routine and the
        // points land in the same current workspace.
        status = gdx__ApproxSurface(flags, record);
        // A failed unlock replaces whatever status the approximation gave, while a failed deletion
        // is reported only if nothing failed before it.
        if (mda_Unlock(0, piece) != 0)
            status = mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gdx__ApproxSurface", 243);
    }
    if (gdx_DeleteEntityTree(0, piece) != 0 && status == 0)
        status = mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gdx__ApproxSurface", 243);
    return status;
}
} // namespace

int gdx__ApproxSurface(int flags, void *surface)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!surface)
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    // Needs the workspace check above, since it reads the tolerance through ws. It lives until the
    // function returns and so spans whichever routine the switch calls.
    const gdx__ApproxPointTolGuard point_tol(ws->tolerance);
    // The casts below rely on this type alone, so the record must really have the layout its type
    // announces.
    switch (gdx_RecordType(surface)) {
    case GDX_NURB_SURF:
        return gdx__ApproxNurbSurf(flags, static_cast<const gdx_nurb_surf *>(surface));
    case GDX_SPLINE_SURF:
        return gdx__ApproxSplineSurf(flags, static_cast<const gdx_spline_surf *>(surface));
    case GDX_PLANE:
        return gdx__ApproxPlane(flags, static_cast<const gdx_plane *>(surface));
    case GDX_CYLINDER:
        return gdx__ApproxCylinder(flags, static_cast<const gdx_cylinder *>(surface));
    case GDX_CONE:
        return gdx__ApproxCone(flags, static_cast<const gdx_cone *>(surface));
    case GDX_SPHERE:
        return gdx__ApproxSphere(flags, static_cast<const gdx_sphere *>(surface));
    case GDX_TORUS:
        return gdx__ApproxTorus(flags, static_cast<const gdx_torus *>(surface));
    case GDX_RULED_SURF:
        return gdx__ApproxRuledSurf(flags, static_cast<const gdx_ruled_surf *>(surface));
    case GDX_REV_SURF:
        return gdx__ApproxRevSurf(flags, static_cast<const gdx_rev_surf *>(surface));
    case GDX_EXT_SURF:
        return gdx__ApproxExtSurf(flags, static_cast<const gdx_ext_surf *>(surface));
    case GDX_CURVE_BOUNDED_SURF: {
        double deviation = 0.0;
        const int status = gdx__ApproxCBS(flags, static_cast<const gdx_curve_bounded_surf *>(surface), &deviation);
        // The warning's return value is dropped, so the caller still gets 0. The comparison is
        // strict: at a tolerance of 0.01 a deviation of 0.01 stays silent and 0.02 warns.
        if (status == 0 && deviation > gdx_Tolerances->MODEL_SPACE_PNT_TOL && ws->settings && ws->settings->warnings)
            mpm_IssueMessage(0, GDX_CURVENOTONSURF, MPM_WARNING, deviation);
        return status;
    }
    case GDX_OFFSET_SURF:
        return gdx__ApproxOffsetSurf(flags, static_cast<const gdx_offset_surf *>(surface));
    case GDX_RECT_TRIM_SURF:
        return approx_trimmed(flags, static_cast<const gdx_rect_trim_surf *>(surface));
    // A record of another type, such as a curve, gets the same error as a null surface.
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
}
