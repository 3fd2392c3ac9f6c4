// gdx__ExtractSubTorusSurf - the piece of a torus as the surface swept by its tube arc at
// the start angle about the negated axis.
#include <cmath>

#include "gcr.h"
#include "gcv_private.h"
#include "mth.h"

int gdx__ExtractSubTorusSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                             int *reparametrized, db_ptr *result)
{
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubTorusSurf", 209, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    const auto *rec = static_cast<const gdx_torus *>(record);
    if (int status = gcv__CheckSubParms(surface, GCV_SUB_ANY_ORDER, 1, 0.0, 0.0, &u0, &u1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gcv__CheckSubParms(surface, GCV_SUB_ANY_ORDER, 1, 0.0, 0.0, &v0, &v1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    const double u_sweep = u1 > u0 ? u1 - u0 : u1 - u0 + 2.0 * M_PI;
    const double v_sweep = v1 > v0 ? v1 - v0 : v1 - v0 + 2.0 * M_PI;
    // The tube's centre at v0, and a point a third of the way along the arc, which lies
    // less than half a turn ahead and so orients the arc's plane the way u runs.
    double S0[3], Spi[3], Sd[3], C[3];
    if (int status = gdx_EvalSurfPoint(0, surface, 0.0, v0, S0))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gdx_EvalSurfPoint(0, surface, M_PI, v0, Spi))
        return call.Finish(status, flags, MDA_NULL_PTR);
    for (int k = 0; k < 3; ++k)
        C[k] = 0.5 * (S0[k] + Spi[k]);
    const double D = std::fmod(u0 + u_sweep / 3.0, 2.0 * M_PI);
    double Su0[3];
    if (int status = gdx_EvalSurfPoint(0, surface, u0, v0, Su0))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gdx_EvalSurfPoint(0, surface, D < 0.0 ? D + 2.0 * M_PI : D, v0, Sd))
        return call.Finish(status, flags, MDA_NULL_PTR);
    double frame[9];
    if (mth_FrameFrom3Pnts(Su0, C, Sd, frame) != 0)
        return call.Finish(mpm_IssueMessage(0, GDX_BADDATA2, MPM_ERROR, surface), flags, MDA_NULL_PTR);
    mth_Matrix34 placement;
    for (int r = 0; r < 3; ++r) {
        placement.m[4 * r + 0] = -frame[3 * r + 0];
        placement.m[4 * r + 1] = -frame[3 * r + 1];
        placement.m[4 * r + 2] = frame[3 * r + 2];
        placement.m[4 * r + 3] = C[r];
    }
    double axis[3];
    if (mth_Normalize(3, rec->axis_vec, axis) != 0)
        return call.Finish(mpm_IssueMessage(0, GDX_BADDATA2, MPM_ERROR, surface), flags, MDA_NULL_PTR);
    for (double &a : axis)
        a = -a;
    const db_ptr origin = rec->header.origin;
    const double zero[2] = {0.0, 0.0};
    db_ptr arc = MDA_NULL_PTR;
    if (int status = gcr_Arc(0, origin, zero, 0.0, rec->min_radius, 0.0, u_sweep, &placement, model, &arc))
        return call.Finish(status, flags, MDA_NULL_PTR);
    call.Temporary(arc);
    db_ptr piece = MDA_NULL_PTR;
    const int status = gcr_RevSurf(0, origin, rec->center, axis, 0.0, v_sweep, arc, model, &piece);
    return call.Finish(status, flags, piece);
}
