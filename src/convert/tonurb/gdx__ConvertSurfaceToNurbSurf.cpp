// gdx__ConvertSurfaceToNurbSurf - the NURB form of a surface record of any type, by its
// type code.
#include "gcv_private.h"

namespace {

// Line of the clean-up report of the trimmed piece.
constexpr int kPieceCleanupLine = 359;

// The cylinder or cone values: bottom and top centres and the radii measured on the
// surface at normalised (0, 0) and (0, 1). A cylinder or cone without a top is refused:
// its NURB form would be a different, bounded surface (or a flat one).
template <class R>
int CircularValues(const R *rec, int unbounded, double bottom[3], double top[3], double *r0, double *r1)
{
    // The sign of top_parm picks the message: a negative value gets the caller's unbounded code,
    // while zero, where bottom and top would coincide, gets the general one.
    if (rec->top_parm < 0.0)
        return mpm_IssueMessage(0, unbounded, MPM_ERROR);
    if (rec->top_parm == 0.0)
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    // The top centre lies top_parm times axis_vec from the bottom one: centre (0, 0, 0), axis (0,
    // 0, 1) and top_parm 2 give (0, 0, 2).
    for (int c = 0; c < 3; ++c) {
        bottom[c] = rec->center[c];
        top[c] = rec->center[c] + rec->top_parm * rec->axis_vec[c];
    }
    // Each radius is the distance from a centre to an evaluated surface point, so v = 0 must lie
    // on the bottom circle and v = 1 on the top one. The caller may use r0 and r1 only after a
    // zero status.
    double p0[3], p1[3];
    if (const int status = gdx__EvalSurfPointByType(GDX_NORMALISED, rec, 0.0, 0.0, p0))
        return status;
    if (const int status = gdx__EvalSurfPointByType(GDX_NORMALISED, rec, 0.0, 1.0, p1))
        return status;
    *r0 = mth_Distance(3, bottom, p0);
    *r1 = mth_Distance(3, top, p1);
    return 0;
}

// The rectangular trimmed surface: the piece of its base over the trim rectangle,
// converted, then deleted whatever the conversion gave. out is the caller's holder.
int TrimmedPiece(int flags, const gdx_rect_trim_surf *rec, int model, double tol, int u_degree, int v_degree,
                 int limit, void *out)
{
    // From here on the piece is a temporary entity that this function must delete. It is made with
    // ten times the caller's tolerance, while its conversion below uses tol itself.
    int reparametrized = 0;
    db_ptr piece = MDA_NULL_PTR;
    if (const int status = gdx_ConvertRTSToSurface(0, rec->header.self, model, 10.0 * tol, &reparametrized, &piece))
        return status;
    void *piece_rec = nullptr;
    int status = mda_Lock(0, piece, &piece_rec);
    // This starts as true because a failed lock leaves nothing to unlock; the piece must still be
    // deleted in that case.
    bool released = true;
    if (status == 0) {
        status = gdx__ConvertSurfaceToNurbSurf(flags, piece_rec, model, tol, u_degree, v_degree, limit, out);
        released = mda_Unlock(0, piece) == 0;
    }
    // The delete call stands first in the condition so that it runs even when the unlock failed;
    // with the operands swapped, the short circuit would skip it and leave the piece behind.
    released = gdx_DeleteEntityTree(0, piece) == 0 && released;
    // A result made all the same is removed by the caller's holder.
    if (!released)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gdx__ConvertSurfaceToNurbSurf", kPieceCleanupLine);
    // A clean-up failure above takes precedence over this status, even when the conversion itself
    // succeeded.
    return status;
}

} // namespace

// Dispatches on the record's type code and can re-enter itself: a trimmed surface comes back with
// its cut-out piece, and an offset surface with a base that is not already NURB comes back through
// gdx__ConvertSurfaceDbToNurbSurf. The wanted degrees go only to the NURB, offset and trimmed
// cases; the plane, cylinder, cone, sphere and torus take no tolerance either.
int gdx__ConvertSurfaceToNurbSurf(int flags, const void *surface, int model, double tol, int u_degree, int v_degree,
                                  int limit, void *out)
{
    if (surface == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The converters write into this holder and not into out, so a later failure, such as in
    // SetOrigin, returns without handing the caller a result.
    gcv__HeldResult result(flags);
    int status = 0;
    switch (gdx_RecordType(surface)) {
    case GDX_NURB_SURF:
        // This converter takes limit before the two degrees, whereas the offset and trimmed cases
        // take it after them. All three are ints, so a mix-up would compile without complaint.
        status = gdx__NurbSurfToNurbSurf(flags, model, static_cast<const gdx_nurb_surf *>(surface), tol, limit,
                                         u_degree, v_degree, result.Out());
        break;
    case GDX_SPLINE_SURF:
        status = gdx__ConvertSplineToNurbSurf(flags, model, static_cast<const gdx_spline_surf *>(surface), tol,
                                              result.Out());
        break;
    case GDX_RULED_SURF:
        status = gdx__ConvertRuledSurfToNurbSurf(flags, static_cast<const gdx_ruled_surf *>(surface), model, tol,
                                                 limit, result.Out());
        break;
    case GDX_REV_SURF:
        status =
            gdx__RevSurfToNurbSurf(flags, static_cast<const gdx_rev_surf *>(surface), model, tol, limit, result.Out());
        break;
    case GDX_EXT_SURF:
        status =
            gdx__ExtSurfToNurbSurf(flags, static_cast<const gdx_ext_surf *>(surface), model, tol, limit, result.Out());
        break;
    case GDX_PLANE:
        status = gdx__PlaneSurfToNurbSurf(flags, static_cast<const gdx_plane *>(surface), model, result.Out());
        break;
    case GDX_CYLINDER: {
        const auto *rec = static_cast<const gdx_cylinder *>(surface);
        double bottom[3], top[3], r0 = 0.0, r1 = 0.0;
        // Both radii are measured, but a cylinder passes on only r0, since its two circles share
        // one radius. The cone below needs both.
        status = CircularValues(rec, GDX_UNBOUNDEDCYLINDER, bottom, top, &r0, &r1);
        if (status == 0)
            status = gdx__CylinderToNurbSurf(flags, model, rec->ref_vec, r0, bottom, top, result.Out());
        break;
    }
    case GDX_CONE: {
        const auto *rec = static_cast<const gdx_cone *>(surface);
        double bottom[3], top[3], r0 = 0.0, r1 = 0.0;
        status = CircularValues(rec, GDX_UNBOUNDEDCONE, bottom, top, &r0, &r1);
        if (status == 0)
            status = gdx__ConeToNurbSurf(flags, model, rec->ref_vec, r0, r1, bottom, top, result.Out());
        break;
    }
    case GDX_SPHERE: {
        const auto *rec = static_cast<const gdx_sphere *>(surface);
        status = gdx__SphereToNurbSurf(flags, model, rec->center, rec->axis_vec, rec->ref_vec, rec->radius,
                                       result.Out());
        break;
    }
    case GDX_TORUS: {
        const auto *rec = static_cast<const gdx_torus *>(surface);
        status = gdx__TorusToNurbSurf(flags, rec->center, rec->axis_vec, rec->ref_vec, rec->maj_radius,
                                      rec->min_radius, model, result.Out());
        break;
    }
    case GDX_OFFSET_SURF:
        status = gdx__OffsetSurfToNurbSurf(flags, static_cast<const gdx_offset_surf *>(surface), model, tol, u_degree,
                                           v_degree, limit, result.Out());
        break;
    case GDX_RECT_TRIM_SURF:
        status = TrimmedPiece(flags, static_cast<const gdx_rect_trim_surf *>(surface), model, tol, u_degree, v_degree,
                              limit, result.Out());
        break;
    default:
        // Nothing has been converted at this point, so the refusal returns directly.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    }
    if (status != 0)
        return status;
    // The origin comes from the record passed to this call. For a trimmed surface the inner call
    // has already used the piece's origin, and this outer call then applies that of the trimmed
    // surface itself. The cast relies on the record beginning with its entity header.
    if (const int s = result.SetOrigin(0, static_cast<const mda_EntityHeader *>(surface)->origin))
        return s;
    result.GiveTo(out);
    return 0;
}
