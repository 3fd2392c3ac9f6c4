// gdx__ApproxProjLoopStraighten - moves the nearly collinear parameters of a projected run onto its fitted line.
#include <cmath>
#include <initializer_list>

#include "gdx_approx.h"
#include "gdx_facet_private.h"
#include "mpm.h"
#include "mth.h"

namespace {

// A straightened value below 0, above 2 or within tol of 0, 1 or 2 is put there.
double SnapParm(double w, double tol)
{
    if (w < 0.0)
        return 0.0;
    if (w > 2.0)
        return 2.0;
    for (const double end : {0.0, 1.0, 2.0})
        if (std::fabs(w - end) < tol)
            return end;
    return w;
}

} // namespace

int gdx__ApproxProjLoopStraighten(int /*flags*/, db_ptr surface, int u_closed, int v_closed, int first, double tol)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->parms)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int n = ws->num_points - first;
    if (first < 0 || n <= 0)
        return 0;

    double lo[2], hi[2];
    mth_UpdateBox(0, 2, n, ws->parms[first], lo, hi);
    const double extent[2] = {hi[0] - lo[0], hi[1] - lo[1]};
    const double du = extent[0], dv = extent[1];
    double s = tol;
    if (dv > du && du > 0.0)
        s = tol / du;
    else if (du != 0.0 && dv != 0.0)
        s = tol / dv;
    const double radius_sq = s * s;

    double a[2], e[2];
    if (mth_FitLine2D(2, ws->parms[first], n, 2, tol, a, e) != 0)
        return 0;

    const double pspt = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const double origin[2] = {ws->parms[first][0], ws->parms[first][1]};
    const int closed[2] = {u_closed, v_closed};
    for (int k = first; k < ws->num_points; ++k) {
        double *p = ws->parms[k];
        double f[2], t;
        mth_ProjectPntLine2D(2, a, e, p, f, &t);
        for (int c = 0; c < 2; ++c) {
            if (extent[c] < pspt || std::fabs(f[c] - origin[c]) < pspt)
                f[c] = origin[c];
            if (p[c] == 0.0 || p[c] == 1.0 || p[c] == 2.0)
                f[c] = p[c];
            if (!closed[c] && f[c] > 1.0)
                f[c] = 1.0;
        }
        const double q = mth_DistanceSq(2, p, f);
        if (!(q > 0.0 && q <= radius_sq))
            continue;
        p[0] = SnapParm(f[0], pspt);
        p[1] = SnapParm(f[1], pspt);
        if (std::sqrt(q) > pspt) {
            // A failed evaluation leaves the projected model point, which lies within
            // the acceptance radius of the new parameters.
            gdx_EvalSurfPoint(GDX_NORMALISED, surface, p[0] > 1.0 ? p[0] - 1.0 : p[0],
                              p[1] > 1.0 ? p[1] - 1.0 : p[1], ws->points[k]);
        }
    }
    return 0;
}
