// gdx_NurbSurfIsoCurve - the iso-parameter curve of a NURB surface at a fixed u or v.
#include <cmath>

#include "bsp_private.h"
#include "gdx_eval_private.h"
#include "mth.h"

int gdx_NurbSurfIsoCurve(int flags, const gdx_nurb_surf *rec, int model, double t, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckSurf(rec))
        return rc;
    const bool along_v = (flags & GDX_ISO_FIXED_U) != 0; // t is a u value
    // The running direction gives the curve's knots; the fixed one is evaluated at t.
    const int p = along_v ? rec->v_degree : rec->u_degree;
    const int K = along_v ? rec->num_of_v_knots : rec->num_of_u_knots;
    const int N = along_v ? rec->num_of_v_ctrl_pts : rec->num_of_u_ctrl_pts;
    const double *run_knots = along_v ? rec->v_knots : rec->u_knots;
    const int q = along_v ? rec->u_degree : rec->v_degree;
    const int FK = along_v ? rec->num_of_u_knots : rec->num_of_v_knots;
    const int FN = along_v ? rec->num_of_u_ctrl_pts : rec->num_of_v_ctrl_pts;
    const double *F = along_v ? rec->u_knots : rec->v_knots;
    // The net point of running index i and fixed index j.
    auto net = [&](int i, int j) -> const double * {
        return along_v ? rec->ctrl_pts[i] + 4 * j : rec->ctrl_pts[j] + 4 * i;
    };
    // t must lie in the fixed direction's domain (a hair outside is taken as its end).
    const double ktol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    if (!(t >= F[q] - ktol && t <= F[FN] + ktol))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (t < F[q])
        t = F[q];
    else if (t > F[FN])
        t = F[FN];

    gdx_nurb_curve *C = nullptr;
    if (int rc = bsp__NewCurve(model, p, K, N, &C))
        return rc;
    mda_SetOrigPtr(1, C, rec->header.origin);
    std::memcpy(C->knots, run_knots, sizeof(double) * static_cast<std::size_t>(K));
    C->closed = along_v ? rec->v_closed : rec->u_closed;
    C->periodic = along_v ? rec->v_periodic : rec->u_periodic;
    C->bounds[0] = along_v ? rec->v_bounds[0] : rec->u_bounds[0];
    C->bounds[1] = along_v ? rec->v_bounds[1] : rec->u_bounds[1];
    double *P = C->ctrl_pts;
    // A clamped end of the fixed direction: the border row or column itself.
    const int border = (t == F[0] && F[0] == F[q]) ? 0 : (t == F[FK - 1] && F[FK - 1] == F[FN]) ? FN - 1 : -1;
    if (border >= 0) {
        for (int i = 0; i < N; ++i)
            std::memcpy(P + 4 * i, net(i, border), sizeof(double) * 4);
    } else {
        const int k = gdx__FindKnotSpan(0, F, FK, q + 1, t);
        double Nb[GDX_MAX_DEG + 1];
        if (int rc = gdx__BasisFunsAndDerivs(F, k, q, t, 0, Nb)) {
            mda_FreeMem(0, C);
            return rc;
        }
        for (int i = 0; i < N; ++i) {
            double h[4] = {0.0, 0.0, 0.0, 0.0};
            for (int r = 0; r <= q; ++r) {
                const double *s = net(i, k - q + r);
                for (int c = 0; c < 4; ++c)
                    h[c] += Nb[r] * s[c];
            }
            if (!rec->rational)
                h[3] = 1.0; // the weights sum to 1 up to rounding
            std::memcpy(P + 4 * i, h, sizeof h);
        }
    }
    C->rational = 0;
    if (rec->rational) {
        const double ztol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
        for (int i = 1; i < N && !C->rational; ++i)
            if (std::fabs(P[4 * i + 3] - P[4 * (i - 1) + 3]) > ztol)
                C->rational = 1;
        if (!C->rational)
            for (int i = 0; i < N; ++i) {
                const double w = P[4 * i + 3];
                for (int c = 0; c < 3; ++c)
                    P[4 * i + c] /= w;
                P[4 * i + 3] = 1.0;
            }
    }
    bsp__HeapDoubles pts(bsp__AllocDoubles(3 * static_cast<std::size_t>(N)));
    if (!pts) {
        mda_FreeMem(0, C);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    for (int i = 0; i < N; ++i) {
        const double w = C->rational ? P[4 * i + 3] : 1.0;
        for (int c = 0; c < 3; ++c)
            pts[3 * i + c] = P[4 * i + c] / w;
    }
    double d = 0.0;
    const int fit = mth_FitPlane(0, pts.get(), N, gdx__Tol(&gdx_TolRecord::COPLANAR_TOL), C->plane_normal, &d);
    C->planar = fit >= 1 ? 1 : 0;
    C->xy_planar = (fit == 2 || fit == -2) ? 1 : 0;
    C->type = N == 2 ? GDX_NURB_LINE : GDX_NURB_GENERAL;
    return bsp__HandBack(flags, C, out);
}
