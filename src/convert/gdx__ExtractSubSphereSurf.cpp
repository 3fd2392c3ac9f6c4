// gdx__ExtractSubSphereSurf - the piece of a sphere as the surface swept by its meridian
// arc at the start angle.
#include <cmath>

#include "gcr.h"
#include "gcv_private.h"
#include "mth.h"

int gdx__ExtractSubSphereSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                              int *reparametrized, db_ptr *result)
{
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubSphereSurf", 203, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    const auto *rec = static_cast<const gdx_sphere *>(record);
    if (int status = gcv__CheckSubParms(surface, GCV_SUB_ANY_ORDER, 1, 0.0, 0.0, &u0, &u1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    // The latitudes stay between the poles: beyond them the meridian would run back over
    // the sphere, and a half-turn or more gives the arc no plane.
    if (int status = gcv__CheckSubParms(surface, GCV_SUB_IN_RANGE, 0, -M_PI / 2, M_PI / 2, &v0, &v1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    double P1[3], Pm[3];
    if (int status = gdx_EvalSurfPoint(0, surface, u0, v1, P1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gdx_EvalSurfPoint(0, surface, u0, 0.5 * (v0 + v1), Pm))
        return call.Finish(status, flags, MDA_NULL_PTR);
    double frame[9];
    if (mth_FrameFrom3Pnts(P1, rec->center, Pm, frame) != 0)
        return call.Finish(mpm_IssueMessage(0, GDX_BADDATA2, MPM_ERROR, surface), flags, MDA_NULL_PTR);
    // The arc's plane: x and y turned back, so that angle 0 lies at P1 and the arc runs
    // towards Pm.
    mth_Matrix34 placement;
    for (int r = 0; r < 3; ++r) {
        placement.m[4 * r + 0] = -frame[3 * r + 0];
        placement.m[4 * r + 1] = -frame[3 * r + 1];
        placement.m[4 * r + 2] = frame[3 * r + 2];
        placement.m[4 * r + 3] = rec->center[r];
    }
    double axis[3];
    if (mth_Normalize(3, rec->axis_vec, axis) != 0)
        return call.Finish(mpm_IssueMessage(0, GDX_BADDATA2, MPM_ERROR, surface), flags, MDA_NULL_PTR);
    const db_ptr origin = rec->header.origin;
    const double zero[2] = {0.0, 0.0};
    db_ptr arc = MDA_NULL_PTR;
    if (int status = gcr_Arc(0, origin, zero, 0.0, rec->radius, 0.0, v1 - v0, &placement, model, &arc))
        return call.Finish(status, flags, MDA_NULL_PTR);
    call.Temporary(arc);
    const double sweep = u1 > u0 ? u1 - u0 : u1 - u0 + 2.0 * M_PI;
    db_ptr piece = MDA_NULL_PTR;
    const int status = gcr_RevSurf(0, origin, rec->center, axis, 0.0, sweep, arc, model, &piece);
    return call.Finish(status, flags, piece);
}
