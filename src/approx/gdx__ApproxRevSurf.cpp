// gdx__ApproxRevSurf - the iso-line net of a surface of revolution: the generatrix
// approximated once and turned about the axis for each line along it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {
// A point and its turning frame about the axis: foot F, radius vector R, and T = axis x R.
struct Turn {
    double F[3], R[3], T[3];
    Turn(const double P[3], const double origin[3], const double axis[3])
    {
        double dist = 0.0;
        mth_FootOnLine(origin, axis, P, &dist, F);
        mth_Sub(3, P, F, R);
        mth_Cross(axis, R, T);
    }
    void At(double theta, double out[3]) const
    {
        const double c = std::cos(theta), s = std::sin(theta);
        for (int k = 0; k < 3; ++k)
            out[k] = F[k] + R[k] * c + T[k] * s;
    }
};

// Points per circle under the tolerance: the half angle a is halved until the sagitta of
// a chord over 2a on the widest circle is within the tolerance; enough chords of at most
// 2a each span the sweep.
int CircleCount(double sweep, double r, double tol)
{
    if (!(sweep > 0.0))
        return 2;
    double a = std::min(sweep, std::numbers::pi);
    do
        a *= 0.5;
    while ((1.0 - std::cos(a)) * r > tol);
    const double chords = std::ceil(sweep / (2.0 * a));
    const int m = chords < 1e9 ? static_cast<int>(chords) + 1 : 1000000001;
    if (m < 4)
        return r > 0.0 ? 4 : 2;
    return m;
}
} // namespace

int gdx__ApproxRevSurf(int flags, const gdx_rev_surf *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (ws->settings->mesh_flag)
        return gdx__ApproxRevSurfMesh(flags, rec);
    double axis[3];
    if (mth_Normalize(3, rec->revolve_vec, axis) != 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // The sweep runs from start_angle to end_angle, backwards when end_angle is smaller.
    const double sweep = rec->end_angle - rec->start_angle;
    const bool want_parms = ws->point_type == GDX_POINTS_AND_PARMS;

    gdx__Scratch<double> points, parms;
    int n = 0, m = ws->settings->num_u_points;
    {
        gdx__NestedWorkspace nested;
        if (int status = nested.Open())
            return status;
        gdx_ApproxWorkspace *inner = gdx_ApproxWorkspaceStack;
        inner->aux_flag = 0;
        if (want_parms)
            if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
                return status;
        if (int status = gdx__ApproxCurveEntity(0, rec->gen_curve))
            return status;
        n = inner->num_points;
        if (ws->method == GDX_TOLERANCE) {
            double r = 0.0;
            for (int k = 0; k < n; ++k) {
                double foot[3], dist = 0.0;
                mth_FootOnLine(rec->revolve_pnt, axis, inner->points[k], &dist, foot);
                r = std::max(r, dist);
            }
            m = CircleCount(std::fabs(sweep), r, ws->tolerance);
        }
        if (int status = points.Alloc(3 * static_cast<std::size_t>(std::max(n, 1))))
            return status;
        if (int status = parms.Alloc(static_cast<std::size_t>(std::max(n, 1))))
            return status;
        if (n > 0)
            std::memcpy(points.get(), inner->points, sizeof(double[3]) * static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            parms[k] = inner->parms ? inner->parms[k][0] : 0.0;
    }

    const int nu = ws->u_mesh_curves, nv = ws->v_mesh_curves;
    if (int status = gdx__ApproxReserveNet(nu, std::max(m, 2), nv, std::max(n, 2)))
        return status;
    m = std::max(m, 2);

    // Lines of constant v: the generatrix turned to the angle of the line.
    for (int i = 0; i < nv; ++i) {
        const double s = std::min(static_cast<double>(i) / (nv - 1), 1.0);
        const double theta = rec->start_angle + sweep * s;
        for (int k = 0; k < n; ++k) {
            Turn(&points[3 * static_cast<std::size_t>(k)], rec->revolve_pnt, axis).At(theta, ws->points[ws->num_points]);
            ++ws->num_points;
            if (int status = gdx__ApproxStoreSurfParm(parms[k], s, 0.0, 0.0, 1.0, 1.0))
                return status;
        }
        if (int status = gdx__ApproxEndChain())
            return status;
    }
    // Lines of constant u: circles through the generatrix point.
    double C[1][3];
    for (int i = 0; i < nu; ++i) {
        const double t = std::min(static_cast<double>(i) / (nu - 1), 1.0);
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->gen_curve, t, 0, C))
            return status;
        const Turn turn(C[0], rec->revolve_pnt, axis);
        for (int k = 0; k < m; ++k) {
            const double s = std::min(static_cast<double>(k) / (m - 1), 1.0);
            turn.At(rec->start_angle + sweep * s, ws->points[ws->num_points]);
            ++ws->num_points;
            if (int status = gdx__ApproxStoreSurfParm(t, s, 0.0, 0.0, 1.0, 1.0))
                return status;
        }
        if (int status = gdx__ApproxEndChain())
            return status;
    }
    return 0;
}
