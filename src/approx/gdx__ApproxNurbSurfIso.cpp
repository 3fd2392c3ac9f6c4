// gdx__ApproxNurbSurfIso - one iso line of a NURB surface, approximated as its extracted
// iso curve.
#include <cmath>
#include <limits>

#include "bsp.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mda.h"
#include "mpm.h"

namespace {
// The parameter of the running direction for the curve parameter p (0..1 over the
// mapped s0..s1), normalised over the surface range.
double RunningParm(bool normalised, double s0, double s1, double S0, double S1, double p, const double bounds[2])
{
    if (normalised)
        return gdx__SnapUnit(s0 + p * (s1 - s0));
    return gdx__NormaliseParm(S0 + p * (S1 - S0), bounds[0], bounds[1]);
}
} // namespace

int gdx__ApproxNurbSurfIso(int flags, const gdx_nurb_surf *rec, int direction, double t, double s0, double s1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const bool along_u = direction != 0; // direction 1: v fixed at t, the line runs along u
    const double *fixed = along_u ? rec->v_bounds : rec->u_bounds;
    const double *running = along_u ? rec->u_bounds : rec->v_bounds;
    const bool normalised = (flags & GDX_NORMALISED) != 0;
    double T = t, S0 = s0, S1 = s1;
    if (normalised) {
        T = gdx__MapUnitParm(t, fixed[0], fixed[1]);
        S0 = gdx__MapUnitParm(s0, running[0], running[1]);
        S1 = gdx__MapUnitParm(s1, running[0], running[1]);
    }
    if (S1 - S0 < gdx__Tol(&gdx_TolRecord::ZERO_TOL))
        return 0;

    gdx_nurb_curve *curve = nullptr;
    if (int status = gdx_NurbSurfIsoCurve(along_u ? 0 : GDX_ISO_FIXED_U, rec, mda_PtrModel(rec->header.self), T,
                                          &curve))
        return status;
    curve->bounds[0] = S0;
    curve->bounds[1] = S1;

    // The points the curve approximation writes get surface parameters in place of its
    // curve parameters. A first point merged into the last point of the chain lands its
    // parameter there: that entry is marked, and rewritten only when it was written.
    const int first = ws->num_points;
    const bool has_parms = ws->point_type == GDX_POINTS_AND_PARMS;
    int from = first;
    double saved[2] = {0.0, 0.0};
    if (has_parms && ws->parms && first > ws->chain_start) {
        saved[0] = ws->parms[first - 1][0];
        saved[1] = ws->parms[first - 1][1];
        ws->parms[first - 1][0] = std::numeric_limits<double>::quiet_NaN();
        from = first - 1;
    }
    const mpm_MsgCode code_before = mpm_LastCode(), severity_before = mpm_LastSeverity();
    const int status = gdx__ApproxNurbCurve(0, curve);
    const bool freed = mda_FreeMem(0, curve) == 0;
    const int free_line = __LINE__ - 1;
    if (has_parms && ws->parms) {
        const double tn = normalised ? gdx__SnapUnit(t) : gdx__NormaliseParm(T, fixed[0], fixed[1]);
        for (int k = from; k < ws->num_points; ++k) {
            double *e = ws->parms[k];
            if (k < first && std::isnan(e[0])) { // untouched: put the old entry back
                e[0] = saved[0];
                e[1] = saved[1];
                continue;
            }
            const double r = RunningParm(normalised, s0, s1, S0, S1, e[0], running);
            e[0] = along_u ? r : tn;
            e[1] = along_u ? tn : r;
        }
        if (from < first && from >= ws->num_points) { // the chain shrank below the mark
            ws->parms[from][0] = saved[0];
            ws->parms[from][1] = saved[1];
        }
    }
    if (!freed)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gdx__ApproxNurbSurfIso", free_line);
    if (status != 0)
        return status;
    // A discontinuity reported by this curve approximation (not one left over from
    // earlier) is reported for the surface line too.
    const bool new_report = !(code_before == GDX_DISCONTINUOUS && severity_before == MPM_WARNING);
    if (new_report && mpm_LastCode() == GDX_DISCONTINUOUS && mpm_LastSeverity() == MPM_WARNING)
        mpm_IssueMessage(0, along_u ? GDX_UISODISCONTINUOUS : GDX_VISODISCONTINUOUS, MPM_WARNING, t);
    return 0;
}
