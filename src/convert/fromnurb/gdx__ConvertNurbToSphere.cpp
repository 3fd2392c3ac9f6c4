// gdx__ConvertNurbToSphere - the sphere of a rational quadratic NURB surface, from its
// poles (or two opposite points) and a meridian point.
#include <cmath>

#include "gcv_private.h"

namespace {

// Finds which parameter runs from pole to pole by testing points, then builds the sphere on the
// line between the poles.
int ToSphere(int flags, int model, const gdx_nurb_surf *rec, void *out)
{
    if (!rec->rational || (rec->u_degree != 2 && rec->v_degree != 2) || (rec->u_closed && rec->v_closed))
        return gcv__NurbNotForm(flags, GDX_NURBNOTSPHERE);
    if ((flags & GDX_CONV_ANALYTIC_AS_REV) || (!rec->u_closed && !rec->v_closed))
        return gcv__NurbRecToRevSurf(flags, model, rec, out);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double u0 = rec->u_bounds[0], u1 = rec->u_bounds[1], v0 = rec->v_bounds[0], v1 = rec->v_bounds[1];
    const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    double P[3], Q[3], M[3], X[3];
    if (const int status = gcv__NurbSurfAt(rec, u0, v0, P))
        return status;
    if (const int status = gcv__NurbSurfAt(rec, u1, v0, Q))
        return status;
    // If P and Q differ, u runs along the meridian and M is its middle. If they coincide, the v0
    // row is closed or a pole, so v is the meridian and Q and M are taken again along it.
    if (mth_Distance(3, P, Q) >= tol) {
        if (const int status = gcv__NurbSurfAt(rec, um, v0, M))
            return status;
    } else {
        if (const int status = gcv__NurbSurfAt(rec, u0, v1, Q))
            return status;
        if (const int status = gcv__NurbSurfAt(rec, u0, vm, M))
            return status;
    }
    // In both cases X lies half a turn around the axis from M, so M and X should span a diameter
    // just as P and Q do.
    if (const int status = gcv__NurbSurfAt(rec, um, vm, X))
        return status;
    // Poles (0,0,-2) and (0,0,2) give 2, matching M (2,0,0) and X (-2,0,0). A band of that sphere
    // ending at heights -1 and 1 gives 1 against 2 and fails the check below.
    const double radius = 0.5 * mth_Distance(3, P, Q);
    // The radius check is reported whatever the flags say.
    if (!(std::fabs(0.5 * mth_Distance(3, M, X) - radius) < tol))
        return mpm_IssueMessage(0, GDX_NURBNOTSPHERE, MPM_ERROR);
    double centre[3], axis[3], ref[3];
    for (int c = 0; c < 3; ++c)
        centre[c] = 0.5 * (P[c] + Q[c]);
    mth_Sub(3, Q, P, axis);
    // M is halfway between the poles, so the direction from the centre to it is perpendicular to
    // the axis.
    mth_Sub(3, M, centre, ref);
    if (mth_Normalize(3, axis, axis) != 0 || mth_Normalize(3, ref, ref) != 0)
        return gcv__NurbNotForm(flags, GDX_NURBNOTSPHERE);
    gcv__Record<void> record;
    if (const int status = gcv__NewAnalyticRecord(model, GDX_SPHERE, centre, axis, ref, record))
        return status;
    static_cast<gdx_sphere *>(record.get())->radius = radius;
    return gcv__HandBackNative(flags, rec, model, record, nullptr, 0, GDX_NURBNOTSPHERE, out);
}

} // namespace

int gdx__ConvertNurbToSphere(int flags, int model, db_ptr surface, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) { return ToSphere(flags, model, rec, out); });
}
