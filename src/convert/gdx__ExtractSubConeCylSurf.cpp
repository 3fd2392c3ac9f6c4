// gdx__ExtractSubConeCylSurf - the piece of a cylinder or cone as the surface swept by
// its straight profile at the start angle.
#include <cmath>

#include "gcr.h"
#include "gcv_private.h"
#include "mth.h"

// Rebuilds the piece as a surface of revolution: the ruling at u0, cut to the v range, is turned
// about the surface's axis. Once the surface is locked, every exit goes through call.Finish, with
// a null handle when a step fails before the revolution.
int gdx__ExtractSubConeCylSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                               int *reparametrized, db_ptr *result)
{
    // Set before any check, so the caller sees 1 even when the call fails.
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubConeCylSurf", 208, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    const int type = gdx_RecordType(record);
    // This check must come before the casts below, which treat whatever is not a cylinder as a
    // cone.
    if (type != GDX_CYLINDER && type != GDX_CONE)
        return call.Finish(mpm_IssueMessage(0, GDX_BADDATA2, MPM_ERROR, surface), flags, MDA_NULL_PTR);
    // The two records share the leading center and axis fields.
    const double *center = type == GDX_CYLINDER ? static_cast<const gdx_cylinder *>(record)->center
                                                : static_cast<const gdx_cone *>(record)->center;
    const double *axis_vec = type == GDX_CYLINDER ? static_cast<const gdx_cylinder *>(record)->axis_vec
                                                  : static_cast<const gdx_cone *>(record)->axis_vec;
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return call.Finish(status, flags, MDA_NULL_PTR);
    // The u limits may come in either order, as a range can run across the seam; v must lie within
    // the surface's range.
    if (int status = gcv__CheckSubParms(surface, GCV_SUB_ANY_ORDER, 1, 0.0, 0.0, &u0, &u1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gcv__CheckSubParms(surface, GCV_SUB_IN_RANGE, 0, range[2], range[3], &v0, &v1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    double profile_pts[2][3];
    // The profile runs from v1 to v0, against the surface's v.
    if (int status = gdx_EvalSurfPoint(0, surface, u0, v1, profile_pts[0]))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gdx_EvalSurfPoint(0, surface, u0, v0, profile_pts[1]))
        return call.Finish(status, flags, MDA_NULL_PTR);
    double axis[3];
    if (mth_Normalize(3, axis_vec, axis) != 0)
        return call.Finish(mpm_IssueMessage(0, GDX_BADDATA2, MPM_ERROR, surface), flags, MDA_NULL_PTR);
    const db_ptr origin = static_cast<const mda_EntityHeader *>(record)->origin;
    db_ptr profile = MDA_NULL_PTR;
    if (int status = gcr_Polyline2(0, origin, 2, profile_pts, model, &profile))
        return call.Finish(status, flags, MDA_NULL_PTR);
    call.Temporary(profile);
    // A range across the seam gets a full turn added: u0 = 5 and u1 = 1 sweep about 2.283. Equal
    // limits would give a whole turn.
    const double sweep = u1 > u0 ? u1 - u0 : u1 - u0 + 2.0 * M_PI;
    db_ptr piece = MDA_NULL_PTR;
    // The profile already stands at u0, so the angles start from 0: u from 1 to 3 becomes 0 to 2.
    const int status = gcr_RevSurf(0, origin, center, axis, 0.0, sweep, profile, model, &piece);
    return call.Finish(status, flags, piece);
}
