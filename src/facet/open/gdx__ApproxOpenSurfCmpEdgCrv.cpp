// gdx__ApproxOpenSurfCmpEdgCrv - one boundary loop on a surface closed in neither direction, as one chain of model points with normalised (u, v).
#include <algorithm>
#include <cmath>
#include <vector>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "gpj.h"
#include "mda.h"
#include "mda_lock.h"
#include "mpm.h"
#include "mth.h"
#include "zox.h"

namespace {

// Turns a loop of edge curves into one run of surface points with normalised (u, v), appended to
// the approximation workspace on top of the stack. Each member is sampled either through its
// parameter curve, in a nested workspace and then mapped onto the surface, or through its model
// curve. Members are taken in list order, because each one decides whether the last point of the
// one before it is a duplicate. The point count on entry, s, marks the loop's first point
// throughout, and the workspace's point type and chain count are put back at the end.
constexpr const char *kName = "gdx__ApproxOpenSurfCmpEdgCrv";
constexpr int kCleanupLine = 467;

// What the loop reads of one edge curve.
struct Member {
    // Null handles mean the edge curve lacks that item; the choice of path and the error returns
    // rest on these defaults.
    db_ptr mod_curve = MDA_NULL_PTR;
    db_ptr parm = MDA_NULL_PTR;
    db_ptr surface = MDA_NULL_PTR;
    int mod_pref = 0;
};

int ReadMember(db_ptr edge_curve, Member *m)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, edge_curve, &record))
        return status;
    // The fields are copied while the record is locked, so nothing refers to it after the release.
    // Parameter curve and surface come from the first face alone and stay null when there are no
    // faces.
    const auto *ec = static_cast<const gdx_edge_curve *>(record);
    m->mod_curve = ec->mod_curve;
    m->mod_pref = ec->mod_pref_flag != 0;
    if (ec->num_faces > 0 && ec->faces) {
        m->parm = ec->faces[0].parm;
        m->surface = ec->faces[0].surf;
    }
    return lock.Release(0);
}

// Whether normalised (u, v) lies on a side of the parameter square that collapses to a
// point.
bool OnCollapsedSide(const double uv[2], int poles)
{
    // The comparisons are exact: with GDX_POLE_V1 set, (0.3, 1.0) counts as collapsed but (0.3,
    // 0.9999) does not.
    return (uv[0] == 0.0 && (poles & GDX_POLE_U0)) || (uv[0] == 1.0 && (poles & GDX_POLE_U1)) ||
           (uv[1] == 0.0 && (poles & GDX_POLE_V0)) || (uv[1] == 1.0 && (poles & GDX_POLE_V1));
}

// The start point of a member in the loop's direction.
int MemberStart(const Member &m, int sense, db_ptr surface, const gdx_SurfRange &range, bool *have, double p[3])
{
    *have = false;
    // A model curve run against its sense starts at parameter 1. The parameter curve is read at 0
    // whatever the sense, matching ParmPath, which never reverses. If neither branch applies, have
    // stays false and the caller keeps its last point.
    if (m.mod_pref && m.mod_curve != MDA_NULL_PTR) {
        double d[GDX_DERIV_STRIDE][3];
        if (const int status = gdx_EvalCurveDerivs(GDX_NORMALISED, m.mod_curve, sense ? 0.0 : 1.0, 0, d))
            return status;
        std::copy(d[0], d[0] + 3, p);
        *have = true;
    } else if (m.parm != MDA_NULL_PTR) {
        double uv[2];
        if (const int status = gdx__ParmCurvePointOnSurf(GDX_NORMALISED, surface, &range, m.parm, 0.0, uv, p))
            return status;
        *have = true;
    }
    return 0;
}

// The parameter path: the parameter curve approximated in parameter space with the step
// that matches the chord tolerance, then its points mapped onto the surface and refined
// in model space.
int ParmPath(int flags, gdx_ApproxWorkspace *ws, db_ptr surface, const gdx_SurfRange &range, db_ptr parm,
             bool last_member, bool single_member, int s)
{
    std::vector<double> list;
    {
        // The nested workspace lives only in this block, so the mapping at the end writes to the
        // outer one; list is declared outside to carry the parameters across.
        gdx__NestedWorkspace nested;
        if (const int status = nested.Open())
            return status;
        gdx_ApproxWorkspace *nws = gdx_ApproxWorkspaceStack;
        gdx_SetApproxAuxFlag(0);
        if (const int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
            return status;
        // The tolerance is a distance on the surface, but the curve is approximated in parameter
        // space, so it is replaced by an equivalent parameter step. The square must change with
        // it: a step of 0.1 needs 0.01.
        if (nws->method == GDX_TOLERANCE ||
            (nws->method == GDX_NUM_OF_POINTS_PER_SEG && nws->tolerance > gdx_Tolerances->ZERO_TOL)) {
            double step = 0.1;
            gdx__SurfParmStepForDist(GDX_FACET_STEP_PARM_UNITS, surface, nws->tolerance, &step);
            nws->tolerance = step;
            nws->tolerance_sq = step * step;
        }
        if (const int status = gdx__ApproxCurveEntity(0, parm))
            return status;
        const double pspt = gdx_Tolerances->PARM_SPACE_PNT_TOL;
        try {
            for (int k = 0; k < nws->num_points; ++k) {
                const double t = nws->parms[k][0];
                // Keeps the parameters strictly rising and drops near repeats. Were the tolerance
                // 0.001, then 0, 0.0005, 0.5 would become 0, 0.5. The list can therefore end just
                // short of 1.
                if (list.empty() || t > list.back() + pspt)
                    list.push_back(t);
            }
        } catch (...) {
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
    }
    if (list.empty())
        return 0;
    if ((flags & GDX_FACET_LOOP_CLOSED) && last_member && list.back() != 1.0) {
        // A loop whose last curve stops short of its end is carried on to it when the
        // curve's ends do not meet the loop's start.
        double a_uv[2], b_uv[2], pa[3], pb[3];
        if (const int status = gdx__ParmCurvePointOnSurf(GDX_NORMALISED, surface, &range, parm, list.front(), a_uv, pa))
            return status;
        // With several members the loop starts at point s, laid down by an earlier member, not at
        // this curve's own start.
        if (!single_member && ws->num_points > s) {
            a_uv[0] = ws->parms[s][0];
            a_uv[1] = ws->parms[s][1];
        }
        if (const int status = gdx__ParmCurvePointOnSurf(GDX_NORMALISED, surface, &range, parm, list.back(), b_uv, pb))
            return status;
        // Both ends are snapped and evaluated again, so the gap is measured between surface points
        // at the snapped parameters; the earlier pa and pb are overwritten.
        for (double *x : {&a_uv[0], &a_uv[1], &b_uv[0], &b_uv[1]})
            *x = gdx__SnapUnit(*x);
        if (const int status = gdx_EvalSurfPoint(GDX_NORMALISED, surface, a_uv[0], a_uv[1], pa))
            return status;
        if (const int status = gdx_EvalSurfPoint(GDX_NORMALISED, surface, b_uv[0], b_uv[1], pb))
            return status;
        if (mth_Distance(3, pa, pb) > gdx_Tolerances->MODEL_SPACE_PNT_TOL) {
            try {
                list.push_back(1.0);
            } catch (...) {
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            }
        }
    }
    return gdx__ApproxParmCurveOnSurf(GDX_NORMALISED, surface, parm, list.data(), static_cast<int>(list.size()));
}

// Reverses the points and parameters first .. num_points - 1 in place.
void ReverseRun(gdx_ApproxWorkspace *ws, int first)
{
    // Points and parameters swap together to stay paired. With first 4 and 7 points, 4 and 6
    // change places and 5 stays.
    for (int a = first, b = ws->num_points - 1; a < b; ++a, --b) {
        mth_SwapArrays(3, ws->points[a], ws->points[b]);
        if (ws->parms)
            mth_SwapArrays(2, ws->parms[a], ws->parms[b]);
    }
}

int Members(int flags, gdx_ApproxWorkspace *ws, const gdx_comp_edge_curve *cec, db_ptr surface,
            const gdx_SurfRange &range, int poles, int s, gdx_rect_mesh **cache, double *max_deviation)
{
    const int32_t chains = ws->num_chains, point_type = ws->point_type, aux = ws->aux_flag;
    const int n = cec->num_of_edge_curves;
    for (int i = 0; i < n; ++i) {
        const gdx_surf_curve &sc = cec->surf_curves[i];
        Member m;
        if (const int status = ReadMember(sc.edge_curve, &m))
            return status;
        // The next member brings its own start point, so a matching last point is dropped: of 10
        // points, index 9 goes and the new member begins there. On a collapsed side both stay,
        // since one model point there can carry different (u, v).
        if (i > 0 && ws->num_points > s) {
            bool have = false;
            double start[3];
            if (const int status = MemberStart(m, sc.sense, surface, range, &have, start))
                return status;
            const int last = ws->num_points - 1;
            if (have && mth_Distance(3, start, ws->points[last]) < gdx_Tolerances->MODEL_SPACE_PNT_TOL &&
                !(ws->parms && OnCollapsedSide(ws->parms[last], poles)))
                --ws->num_points;
            ws->chain_start = ws->num_points;
        }
        ws->num_chains = chains;
        // Without settings, a preferred model curve is followed; with edge_curve_flag 0, a member
        // having both curves takes the parameter path.
        const bool follow_model = ws->settings == nullptr || ws->settings->edge_curve_flag != 0;
        int status = 0;
        if (m.parm != MDA_NULL_PTR && (m.mod_curve == MDA_NULL_PTR || !m.mod_pref || !follow_model)) {
            status = ParmPath(flags, ws, surface, range, m.parm, i == n - 1, n == 1, s);
            ws->aux_flag = aux;
        } else if (m.mod_curve != MDA_NULL_PTR) {
            const int first = ws->num_points;
            double deviation = 0.0;
            status = gdx__ApproxOpenSurfLoop(0, mda_PtrModel(surface), surface, cache, m.mod_curve, &deviation);
            if (status == 0) {
                *max_deviation = std::max(*max_deviation, deviation);
                // Only the points this member added are reversed, so earlier members keep their
                // order.
                if (sc.sense == 0)
                    ReverseRun(ws, first);
            }
        } else {
            status = mpm_IssueMessage(0, GDX_EC_MISSING_MOD_CURVE, MPM_ERROR, sc.edge_curve);
        }
        // Restored before the status test, so a failed member does not leave a changed point type
        // behind.
        ws->point_type = point_type;
        if (status)
            return status;
    }
    return 0;
}

// Closes the loop: its last point takes the first point's parameters. A last point on a
// collapsed side, or one that does not meet the first point, is followed by a copy of
// the first point, so that every point keeps the parameters of its model point.
int CloseLoop(gdx_ApproxWorkspace *ws, int s, int poles)
{
    if (ws->num_points - s < 2 || !ws->parms)
        return 0;
    const int last = ws->num_points - 1;
    const double gap = mth_Distance(3, ws->points[last], ws->points[s]);
    // The looser of the two tolerances decides. With 0.001 and 0.01, a gap of 0.005 counts as
    // meeting, and the last point keeps its position but takes the first point's parameters.
    const double reach = std::max(gdx_Tolerances->MODEL_SPACE_PNT_TOL, ws->tolerance);
    if (OnCollapsedSide(ws->parms[last], poles) || gap > reach) {
        if (const int status = gdx__ApproxEnsureCapacity(0, 1))
            return status;
        std::copy(ws->points[s], ws->points[s] + 3, ws->points[ws->num_points]);
        ++ws->num_points;
    }
    // If a copy was added, num_points has already grown, so this writes to the copy and the old
    // last point keeps its own parameters.
    ws->parms[ws->num_points - 1][0] = ws->parms[s][0];
    ws->parms[ws->num_points - 1][1] = ws->parms[s][1];
    return 0;
}

} // namespace

int gdx__ApproxOpenSurfCmpEdgCrv(int flags, const gdx_comp_edge_curve *cec, double *max_deviation)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    *max_deviation = 0.0;
    if (cec == nullptr || cec->num_of_edge_curves <= 0 || cec->surf_curves == nullptr)
        return 0;
    // Taken before anything is appended or the point type is changed, as the restoring below
    // depends on these values.
    const int32_t chains = ws->num_chains, s = ws->num_points, point_type = ws->point_type;

    Member first;
    if (const int status = ReadMember(cec->surf_curves[0].edge_curve, &first))
        return status;
    // The first member's surface serves the whole loop, so a first edge curve without a face is an
    // error even if later ones have one.
    const db_ptr surface = first.surface;
    if (surface == MDA_NULL_PTR)
        return mpm_IssueMessage(0, GDX_EC_MISSING_PARM, MPM_ERROR);
    gdx_SurfRange range;
    int poles = 0;
    if (const int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    if (const int status = gdx_GetSurfacePoles(0, surface, &poles))
        return status;
    if (const int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;

    // Shared by the members that follow their model curve and freed once below, also after a
    // failure.
    gdx_rect_mesh *cache = nullptr;
    int status = Members(flags, ws, cec, surface, range, poles, s, &cache, max_deviation);
    if (status == 0 && (flags & GDX_FACET_LOOP_CLOSED))
        status = CloseLoop(ws, s, poles);
    ws->point_type = point_type;
    // One chain from the loop's first point, left open for the caller to close.
    ws->num_chains = chains;
    // Guards against a start index beyond the current point count.
    ws->chain_start = std::min(s, ws->num_points);
    if (cache != nullptr && mda_FreeMem(0, cache) != 0) {
        const int cleanup = mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, kName, kCleanupLine);
        // An earlier error takes precedence over the failed release.
        return status ? status : cleanup;
    }
    return status;
}
