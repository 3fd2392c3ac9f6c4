// gdx__OffsetSweptPlaneNormal - the plane normal in which the generating curve of a
// revolved or extruded base is offset, and gdx__OffsetGenCurveParms, the parameters of
// that planar offset's approximation.
#include <cmath>
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "mth.h"

int gdx__OffsetSweptPlaneNormal(const void *surface, db_ptr /*gen_curve*/, double q[3])
{
    // The first generatrix parameter where both the surface normal and the tangent exist
    // (the start, unless it lies on the axis of a revolved surface).
    const double at[5] = {0.0, 0.5, 1.0, 0.25, 0.75};
    int status = 0;
    for (double t : at) {
        double N[3];
        double tab[GDX_SURF_STRIDE * GDX_SURF_STRIDE][3];
        if ((status = gdx__EvalSurfDerivsByType(GDX_NORMALISED, surface, t, 0.0, 1, tab)))
            return status;
        double n[3];
        mth_Cross(tab[1], tab[GDX_SURF_STRIDE], n);
        if (mth_Normalize(3, n, N) != 0)
            continue;
        // The tangent of the generatrix where the surface has it: Su.
        double c[3];
        mth_Cross(tab[1], N, c);
        if (mth_Normalize(3, c, q) != 0)
            continue;
        // A revolved surface starts at start_angle while its generatrix lies at angle 0:
        // q is turned back about the axis by start_angle.
        if (gdx_RecordType(surface) == GDX_REV_SURF) {
            const auto *rev = static_cast<const gdx_rev_surf *>(surface);
            double a[3], axq[3];
            if (mth_Normalize(3, rev->revolve_vec, a) != 0)
                return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
            const double th = -rev->start_angle, ct = std::cos(th), st = std::sin(th);
            mth_Cross(a, q, axq);
            const double aq = a[0] * q[0] + a[1] * q[1] + a[2] * q[2];
            for (int k = 0; k < 3; ++k)
                q[k] = q[k] * ct + axq[k] * st + a[k] * aq * (1.0 - ct);
        }
        return 0;
    }
    return mpm_IssueMessage(0, GDX_DEGEN_PARM, MPM_ERROR);
}

int gdx__OffsetGenCurveParms(db_ptr gen_curve, const double q[3], double d, bool drop_close,
                             std::vector<double> *parms)
{
    parms->clear();
    gdx_CurveRange range;
    if (int status = gdx_GetCurveRange(0, gen_curve, range))
        return status;
    gdx__NestedWorkspace nested;
    if (int status = nested.Open())
        return status;
    gdx_SetApproxAuxFlag(0);
    if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    void *rec = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, gen_curve, &rec))
        return status;
    if (int status = lock.Release(gdx__ApproxOffsetCurve(0, rec, q, d, range[0], range[1])))
        return status;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws->num_points > 0 && ws->parms == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    for (int i = 0; i < ws->num_points; ++i) {
        const double t = ws->parms[i][0];
        if (drop_close && !parms->empty() && !(t - parms->back() > zero))
            continue;
        parms->push_back(t);
    }
    return 0;
}
