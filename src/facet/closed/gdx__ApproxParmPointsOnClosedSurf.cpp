// gdx__ApproxParmPointsOnClosedSurf - the model points of a parameter loop on a closed surface, with its seam jumps and wrap flags.
#include <algorithm>
#include <cmath>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mpm.h"
#include "mth.h"

namespace {

// The surface point at normalised (u, v); values above 1 stand for the point one period
// lower.
int SurfAt(db_ptr surface, double u, double v, double p[3])
{
    // A value of exactly 1.0 is not shifted, so the upper edge is evaluated as 1.0 while 1.25
    // becomes 0.25. Only one period is taken off, which covers inputs up to 2.0.
    return gdx_EvalSurfPoint(GDX_NORMALISED, surface, u > 1.0 ? u - 1.0 : u, v > 1.0 ? v - 1.0 : v, p);
}

// Appends a point as it is (no filter) with its parameters.
int PutPoint(gdx_ApproxWorkspace *ws, const double p[3], double u, double v)
{
    // Room is ensured before anything is written, and the count goes up last, so points and parms
    // stay matched by index.
    if (const int status = gdx__ApproxEnsureCapacity(0, 1))
        return status;
    std::copy(p, p + 3, ws->points[ws->num_points]);
    ws->parms[ws->num_points][0] = u;
    ws->parms[ws->num_points][1] = v;
    ++ws->num_points;
    return 0;
}

// One direction's running state: the previous and current values on the unit interval
// and the marker of a run across the seam.
struct Dir {
    double p = 0.0, c = 0.0;
    int w = 0;
};

// The current value of one direction for the input step a -> b, brought back onto the
// unit interval.
void Current(Dir &d, double a, double b, double it)
{
    // Going from 1.0 to 1.25 gives c = 0.25 and sets w. Because p sits at 1.0 and the value really
    // moved, p drops to 0.0, so the step runs 0.0 to 0.25 instead of backwards across the whole
    // surface.
    d.c = b;
    if (d.c - 1.0 > it) {
        d.c -= 1.0;
        d.w = 1;
        if (1.0 - d.p < it && std::fabs(b - a) > it)
            d.p -= 1.0;
    } else if (d.w && 1.0 - d.c < it && std::fabs(b - a) > it) {
        // Coming back to the seam inside a run, as in 1.25 to 1.0, ends at 0.0 on the same side,
        // and the run stays marked.
        d.c -= 1.0;
    } else {
        d.w = 0;
    }
}

} // namespace

// Each step stores its start point and any points between, never its end; the loop's last point is
// added after all steps. Values from 1.0 to 2.0 in uv mean the next period, and entries of uv may
// be rewritten on the way. Returns 0 or the first failing status.
int gdx__ApproxParmPointsOnClosedSurf(int flags, db_ptr surface, double (*uv)[2], const int member_ends[],
                                      const db_ptr members[], const double curve_parms[], int n, int *u_wrap,
                                      int *v_wrap)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    *u_wrap = 0;
    *v_wrap = 0;
    if (n < 1 || uv == nullptr || member_ends == nullptr || members == nullptr || curve_parms == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int32_t chains = ws->num_chains, point_type = ws->point_type;
    // The workspace may already hold points, so this index marks where this loop's own begin.
    const int start = ws->num_points;
    if (const int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    // Puts the point type and chain count back on every early return below; clearing ws disarms
    // it.
    struct Restore {
        gdx_ApproxWorkspace *ws;
        int32_t point_type, chains;
        ~Restore()
        {
            if (!ws)
                return;
            ws->point_type = point_type;
            ws->num_chains = chains;
        }
    } restore{ws, point_type, chains};
    gdx_SurfRange range;
    if (const int status = gdx_GetSurfaceRange(0, surface, range))
        return status;

    const double it = gdx_Tolerances->INTERSECT_TOL;
    const double pspt = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    int member = 0;
    double prev_t = curve_parms[0];
    Dir du, dv;
    du.p = uv[0][0];
    dv.p = uv[0][1];
    // A loop starting at 1.25 begins at 0.25 with the run already marked; one starting at exactly
    // 1.0 stays there unmarked.
    if (du.p > 1.0) {
        du.p -= 1.0;
        du.w = 1;
    }
    if (dv.p > 1.0) {
        dv.p -= 1.0;
        dv.w = 1;
    }
    du.c = du.p;
    dv.c = dv.p;
    double p_prev[3], p_cur[3];
    if (const int status = SurfAt(surface, du.p, dv.p, p_prev))
        return status;
    std::copy(p_prev, p_prev + 3, p_cur);
    // Whether p_cur is the surface point at the current (cu, cv).
    bool cur_fresh = true;

    for (int i = 1; i < n; ++i) {
        const double *a = uv[i - 1];
        double *b = uv[i];
        // A step that reaches a member's end starts the next member (members that kept
        // no point of their own are passed over).
        while (i >= member_ends[member]) {
            // Ends are exclusive indices: with ends 3, 3, 7, step 3 goes straight to member 2. The
            // last end must be at least n for this search to stop. Each new member's curve is
            // taken to start at parameter 0.
            ++member;
            prev_t = 0.0;
        }
        const double cur_t = curve_parms[i];
        Current(du, a[0], b[0], it);
        Current(dv, a[1], b[1], it);
        cur_fresh = false;
        // Values above 1.0 by no more than the tolerance were not brought back by Current, so they
        // are cut to the edge here.
        du.p = std::min(du.p, 1.0);
        dv.p = std::min(dv.p, 1.0);
        du.c = std::min(du.c, 1.0);
        dv.c = std::min(dv.c, 1.0);

        // Index of the first point this step stores, a jump point included; the run handling below
        // works from here.
        const int before = ws->num_points;
        // Seam jumps: a step between 1.0 and 2.0 is one model point seen from both sides.
        if (n == 2) {
            if ((2.0 - a[0] < it && std::fabs(1.0 - b[0]) < it) || (std::fabs(1.0 - a[0]) < it && 2.0 - b[0] < it))
                *u_wrap = 1;
            if ((2.0 - a[1] < it && std::fabs(1.0 - b[1]) < it) || (std::fabs(1.0 - a[1]) < it && 2.0 - b[1] < it))
                *v_wrap = 1;
        } else {
            const bool up = (2.0 - b[0] < it && std::fabs(1.0 - a[0]) < it) ||
                            (2.0 - b[1] < it && std::fabs(1.0 - a[1]) < it);
            const bool down = !up && ((2.0 - a[0] < it && std::fabs(1.0 - b[0]) < it) ||
                                      (2.0 - a[1] < it && std::fabs(1.0 - b[1]) < it));
            if (up || down) {
                // The end of the step that lies near 2.0 shows which direction jumped.
                const double *high = up ? b : a;
                double p[3];
                if (const int status = SurfAt(surface, du.p, dv.p, p))
                    return status;
                // These must be read before PutPoint, since afterwards the last stored point is
                // the jump's own.
                const bool was_empty = ws->num_points == start;
                const bool prev_below_u = !was_empty && ws->parms[ws->num_points - 1][0] < 1.0;
                const bool prev_below_v = !was_empty && ws->parms[ws->num_points - 1][1] < 1.0;
                if (const int status = PutPoint(ws, p, du.p, dv.p))
                    return status;
                double *q = ws->parms[ws->num_points - 1];
                if (2.0 - high[0] < it) {
                    q[0] = a[0];
                    q[1] = a[1];
                    *u_wrap = 1;
                }
                if (2.0 - high[1] < it) {
                    q[0] = a[0];
                    q[1] = a[1];
                    *v_wrap = 1;
                }
                // Keeps the jump next to the previous point's parameters. For 1.0 to 2.0 with
                // nothing stored, q becomes 0.0 and c stays 1.0; after a point at 1.0 or above, q
                // stays 1.0 and c becomes 2.0.
                if (du.w) {
                    if (was_empty || prev_below_u)
                        q[0] -= 1.0;
                    else
                        du.c += 1.0;
                }
                if (dv.w) {
                    if (was_empty || prev_below_v)
                        q[1] -= 1.0;
                    else
                        dv.c += 1.0;
                }
                // The period is already settled in q and c; a mark left set would make the end of
                // the step lift q again.
                du.w = dv.w = 0;
                // The jump's two points stay two: the filter does not look back past it.
                ws->chain_start = ws->num_points;
            }
        }
        if (ws->num_points > start) {
            const double *last = ws->parms[ws->num_points - 1];
            // A step with constant u that follows a point below 1.0 stays on the low side. The
            // entry in uv is lowered too because the next step reads it as its start.
            if (du.w && a[0] == b[0] && last[0] < 1.0) {
                du.w = 0;
                if (b[0] > 1.0)
                    b[0] -= 1.0;
            }
            if (dv.w && a[1] == b[1] && last[1] < 1.0) {
                dv.w = 0;
                if (b[1] > 1.0)
                    b[1] -= 1.0;
            }
        }
        // A step too short in curve parameter stores nothing here and leaves prev_t alone, so its
        // interval is joined to the next step on the same member.
        if (cur_t - prev_t > pspt) {
            if (const int status = SurfAt(surface, du.c, dv.c, p_cur))
                return status;
            cur_fresh = true;
            const db_ptr curve = members[member];
            if (ws->method == GDX_TOLERANCE) {
                double t_mid, s_mid[3];
                // A flat piece needs only its start point; otherwise the piece is handed on to be
                // subdivided.
                if (gdx__ApproxParmSegmentFlat(flags, surface, curve, 0, prev_t, cur_t, range, p_prev, p_cur, &t_mid,
                                               s_mid)) {
                    if (const int status =
                            gdx__ApproxAddPointParms(p_prev, ws->tolerance, du.p, dv.p, 0.0, 0.0, 1.0, 1.0))
                        return status;
                    std::copy(p_cur, p_cur + 3, p_prev);
                } else {
                    double t0 = prev_t;
                    if (const int status =
                            gdx__ApproxParmCurveSegment(flags, surface, curve, 0, &t0, cur_t, range, p_prev, p_cur))
                        return status;
                }
            } else {
                // The setting counts both ends, so 5 points make 4 intervals; the fourth
                // interval's end is left to the next step or the closing point. Settings of 0 or 1
                // still give one interval.
                const int k = ws->method == GDX_NUM_OF_POINTS_PER_SEG && ws->settings
                                  ? std::max(1, ws->settings->u_pnts_per_seg - 1)
                                  : 1;
                for (int j = 0; j < k; ++j) {
                    // From 0.2 to 0.6 with k = 4 this yields 0.2, 0.3, 0.4 and 0.5.
                    const double t = prev_t + j * (cur_t - prev_t) / k;
                    double q[2];
                    if (const int status = gdx__ParmCurvePointOnSurf(flags, surface, &range, curve, t, q, p_prev))
                        return status;
                    // Without the flag the curve gives parameters in the surface's own range,
                    // while parms holds unit values.
                    if (!(flags & GDX_NORMALISED)) {
                        q[0] = gdx__NormaliseParm(q[0], range[0], range[1]);
                        q[1] = gdx__NormaliseParm(q[1], range[2], range[3]);
                    }
                    int status = 0;
                    // This method stores one point per sampled step directly, without passing it
                    // through the tolerance.
                    if (ws->method == GDX_NUM_OF_POINTS) {
                        if (!(status = gdx__ApproxEnsureCapacity(0, 1))) {
                            std::copy(p_prev, p_prev + 3, ws->points[ws->num_points]);
                            ++ws->num_points;
                            status = gdx__ApproxStoreSurfParm(q[0], q[1], 0.0, 0.0, 1.0, 1.0);
                        }
                    } else {
                        status = gdx__ApproxAddPointParms(p_prev, ws->tolerance, q[0], q[1], 0.0, 0.0, 1.0, 1.0);
                    }
                    if (status)
                        return status;
                }
            }
            prev_t = cur_t;
            if (ws->num_points > before) {
                // A first point a full period away from the step's start, such as 0.0 against 1.0,
                // also counts as a run, so it gets lifted below.
                const double *first = ws->parms[before];
                if (!du.w && std::fabs(first[0] - du.p) >= 1.0)
                    du.w = 1;
                if (!dv.w && std::fabs(first[1] - dv.p) >= 1.0)
                    dv.w = 1;
            }
        }
        du.p = du.c;
        dv.p = dv.c;
        // Closes this step's points to the filter. Only a last step whose ends are farther apart
        // than the tolerance leaves them open for the closing point.
        if (!(i == n - 1 && mth_Distance(3, p_prev, p_cur) > ws->tolerance))
            ws->chain_start = ws->num_points;
        for (int c = 0; c < 2; ++c) {
            Dir &d = c == 0 ? du : dv;
            if (!d.w)
                continue;
            // A run ending on the seam is also 1.0 from below. If the next value is 0.8, that step
            // then starts at 1.0 rather than 0.0; if it goes on upwards, Current takes the period
            // off again.
            if (d.c < it)
                d.p = d.c + 1.0;
            // Points of a run are reported in the upper period, 0.25 as 1.25; those already above
            // 1.0 are left alone.
            for (int k = before; k < ws->num_points; ++k)
                if (ws->parms[k][c] <= 1.0)
                    ws->parms[k][c] += 1.0;
        }
    }

    // The loop's last point.
    if (!cur_fresh)
        if (const int status = SurfAt(surface, du.c, dv.c, p_cur))
            return status;
    // With n of 1 the steps are skipped and this is the loop's only point.
    if (const int status = gdx__ApproxAddPointParms(p_cur, ws->tolerance, du.c, dv.c, 0.0, 0.0, 1.0, 1.0))
        return status;
    double *last = ws->parms[ws->num_points - 1];
    if (du.w)
        last[0] += 1.0;
    if (dv.w)
        last[1] += 1.0;
    for (int c = 0; c < 2; ++c) {
        if (!(2.0 - uv[n - 1][c] < it))
            continue;
        *(c == 0 ? u_wrap : v_wrap) = 1;
        // A loop that ran exactly from 1.0 to 2.0 gets its first point again, with the first
        // parameters, so the stored loop ends where it began.
        if (ws->parms[ws->num_points - 1][c] == 2.0 && ws->parms[start][c] == 1.0) {
            const double p[3] = {ws->points[start][0], ws->points[start][1], ws->points[start][2]};
            if (const int status = PutPoint(ws, p, ws->parms[start][0], ws->parms[start][1]))
                return status;
        }
    }
    ws->point_type = point_type;
    ws->num_chains = chains;
    // Disarmed before the call because the destructor would run after it and overwrite the chain
    // count it leaves.
    restore.ws = nullptr;
    return gdx__ApproxEndChain();
}
