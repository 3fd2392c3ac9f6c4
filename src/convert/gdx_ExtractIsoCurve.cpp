// gdx_ExtractIsoCurve - the whole iso-parameter curve of a surface at a fixed value.
#include "bsp.h"
#include "gcv_private.h"
#include "mda_lock.h"

namespace {

// The iso curve of a rectangular trimmed surface: the base's at the same value (a base
// parameter), cut to the trim bounds of the running direction.
int RectTrimIsoCurve(int flags, const gdx_rect_trim_surf *rec, int model, double value, double tol, int limit,
                     void **result)
{
    const bool along_v = (flags & GDX_CONV_ISO_ALONG_V) != 0;
    void *iso_raw = nullptr;
    // The store bit is cleared here, so the base's curve is only a working record, and storing
    // waits for the hand-back at the end. A base that is itself trimmed comes back through this
    // function, one level per call.
    if (const int status = gdx_ExtractIsoCurve(flags & ~GDX_CONV_STORE, rec->surface, model, value, tol, limit,
                                               &iso_raw))
        return status;
    gcv__Record<void> iso(iso_raw);
    const double b0 = along_v ? rec->v0 : rec->u0, b1 = along_v ? rec->v1 : rec->u1;
    const int sense = along_v ? rec->v_sense : rec->u_sense;
    const int base_type = gdx_TypeCode(mda_GetEntityTF(rec->surface));
    // A plane's iso lines are straight both ways, those of a cone or cylinder only along v; along
    // u they are circles.
    const bool straight_base =
        base_type == GDX_PLANE || (along_v && (base_type == GDX_CONE || base_type == GDX_CYLINDER));
    gcv__Record<void> piece;
    // This test must come first: the next branch writes two points, which would overrun a polyline
    // of one.
    if (gdx_RecordType(iso.get()) == GDX_POLYLINE && static_cast<gdx_polyline *>(iso.get())->num_of_pnts == 1) {
        // A collapsed iso line stays the point it is.
        piece = std::move(iso);
    } else if (gdx_RecordType(iso.get()) == GDX_POLYLINE && straight_base) {
        auto *poly = static_cast<gdx_polyline *>(iso.get());
        // Both ends are evaluated afresh on the base, b0 first. With sense 0 and bounds 5 and 1
        // the line already runs from 5 to 1, which is why a polyline is not reversed below.
        for (int k = 0; k < 2; ++k) {
            const double s = k == 0 ? b0 : b1;
            if (const int status = gdx_EvalSurfPoint(0, rec->surface, along_v ? value : s, along_v ? s : value,
                                                     poly->points[k]))
                return status;
        }
        piece = std::move(iso);
    } else {
        void *cut = nullptr;
        // The cut takes its bounds in ascending order, so 5 and 1 are cut as 1 to 5; the running
        // direction is dealt with afterwards.
        if (const int status = gdx__ExtractSubCurve(0, iso.get(), model, std::min(b0, b1), std::max(b0, b1),
                                                    gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), &cut))
            return status;
        piece.reset(cut);
        // The cut is held in piece by now, so the base's whole curve can go; release() gives up
        // the holder's claim first, so that it is freed once.
        gdx__FreeEntityRecordTree(0, iso.release());
    }
    // The piece came from the base, so it is given the trimmed surface's origin before it is
    // handed back.
    if (const int status = mda_SetOrigPtr(1, piece.get(), rec->header.origin))
        return status;
    // A direction that runs backwards along the base turns the piece round.
    const bool reverse = sense == 0 && gdx_RecordType(piece.get()) != GDX_POLYLINE;
    return gcv__OrientAndHandBack(flags & GDX_CONV_STORE, piece, reverse, true, result);
}

} // namespace

// Works on a record already in memory and picks the extractor by the type code in its header, so
// the record must start with an mda_EntityHeader. A null surface or result, or a type not listed,
// gives an error code.
int gdx__ExtractIsoCurve(int flags, const void *surface, int model, double value, double tol, int limit,
                         void **result)
{
    if (surface == nullptr || result == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int type = gdx_TypeCode(static_cast<const mda_EntityHeader *>(surface)->tf);
    const int f = flags;
    switch (type) {
    case GDX_NURB_SURF:
        // Only the direction and store bits reach the NURB extractor; the other cases get the
        // flags unchanged.
        return gdx_NurbSurfIsoCurve(flags & (GDX_CONV_ISO_ALONG_V | GDX_CONV_STORE),
                                    static_cast<const gdx_nurb_surf *>(surface), model, value, result);
    case GDX_SPLINE_SURF:
        return gdx__ExtractSplineSurfIsoCurve(f, static_cast<const gdx_spline_surf *>(surface), model, value, result);
    case GDX_RULED_SURF:
        return gdx__ExtractRuledSurfIsoCurve(f, static_cast<const gdx_ruled_surf *>(surface), model, value, result);
    case GDX_REV_SURF:
        return gdx__ExtractRevSurfIsoCurve(f, static_cast<const gdx_rev_surf *>(surface), model, value, result);
    case GDX_EXT_SURF:
        return gdx__ExtractExtSurfIsoCurve(f, static_cast<const gdx_ext_surf *>(surface), model, value, result);
    case GDX_PLANE:
        return gdx__ExtractPlaneIsoCurve(f, static_cast<const gdx_plane *>(surface), model, value, result);
    case GDX_CYLINDER:
        return gdx__ExtractCylinderIsoCurve(f, static_cast<const gdx_cylinder *>(surface), model, value, result);
    case GDX_CONE:
        return gdx__ExtractConeIsoCurve(f, static_cast<const gdx_cone *>(surface), model, value, result);
    case GDX_SPHERE:
        return gdx__ExtractSphereIsoCurve(f, static_cast<const gdx_sphere *>(surface), model, value, result);
    case GDX_TORUS:
        return gdx__ExtractTorusIsoCurve(f, static_cast<const gdx_torus *>(surface), model, value, result);
    case GDX_OFFSET_SURF:
        // Only offset and trimmed surfaces use tol and limit; for the other types both are
        // ignored.
        return gdx__ExtractOffsetSurfIsoCurve(f, static_cast<const gdx_offset_surf *>(surface), model, value, tol,
                                              limit, result);
    case GDX_RECT_TRIM_SURF:
        return RectTrimIsoCurve(f, static_cast<const gdx_rect_trim_surf *>(surface), model, value, tol, limit,
                                result);
    default:
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    }
}

int gdx_ExtractIsoCurve(int flags, db_ptr surface, int model, double value, double tol, int limit, void **result)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    // The extraction is an argument of Release, so it has finished with the record before the lock
    // is let go.
    return lock.Release(gdx__ExtractIsoCurve(flags, record, model, value, tol, limit, result));
}
