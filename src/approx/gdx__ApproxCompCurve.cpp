// gdx__ApproxCompCurve - the linear approximation of a composite curve: its members in
// order, reversed members turned round, joints written once, gaps of a discontinuous
// composite starting new chains, and member parameters mapped onto the composite.
#include <algorithm>
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "mda_lock.h"

namespace {

// The points a member wrote, in the order of the workspace.
struct MemberPoints {
    int first;
    int end;
    bool reversed;
};

// Turns the points first .. end - 1 round, and their parameters when kept.
void Reverse(gdx_ApproxWorkspace *ws, int first, int end)
{
    std::reverse(ws->points + first, ws->points + end);
    if (ws->point_type == GDX_POINTS_AND_PARMS && ws->parms != nullptr)
        std::reverse(ws->parms + first, ws->parms + end);
}

// Maps each member's normalised parameters onto its share of the composite: member i
// covers [c_i, c_i+1], c_i the parameter length of the members before it over the total.
// A reversed member's parameters run backwards along it, so they are mirrored first.
int MapParameters(gdx_ApproxWorkspace *ws, const gdx_comp_curve *rec, const MemberPoints *members, int done)
{
    gdx__Scratch<double, 32> share;
    if (int status = share.Alloc(static_cast<std::size_t>(done) + 1))
        return status;
    double total = 0;
    share[0] = 0;
    for (int i = 0; i < done; ++i) {
        double range[2];
        if (int status = gdx_GetCurveRange(0, rec->curves[i], range))
            return status;
        total += std::fabs(range[1] - range[0]);
        share[i + 1] = total;
    }
    for (int i = 0; i <= done; ++i)
        share[i] = total > 0 ? share[i] / total : static_cast<double>(i) / done;
    for (int i = 0; i < done; ++i) {
        const double c0 = share[i], c1 = share[i + 1];
        for (int k = members[i].first; k < members[i].end; ++k) {
            const double s = members[i].reversed ? 1.0 - ws->parms[k][0] : ws->parms[k][0];
            ws->parms[k][0] = c0 + s * (c1 - c0);
        }
    }
    return 0;
}

} // namespace

int gdx__ApproxCompCurve(int /*flags*/, const gdx_comp_curve *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (rec == nullptr || !gdx__CompCurveShapeOk(rec))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int n = rec->num_of_curves;
    gdx__Scratch<MemberPoints, 16> members;
    if (int status = members.Alloc(static_cast<std::size_t>(n)))
        return status;
    const int composite_first = ws->num_points;
    int chain_first = composite_first; // the start of the chain being written
    int done = 0;
    int status = 0;
    for (int i = 0; i < n; ++i) {
        const db_ptr member = rec->curves[i];
        const bool reversed = rec->sense != nullptr && rec->sense[i] == 0;
        if (i > 0 && ws->num_points > chain_first) {
            bool gap = false;
            if (static_cast<signed char>(rec->continuity) == -1) {
                double start[1][3];
                if ((status = gdx_EvalCurveDerivs(GDX_NORMALISED, member, reversed ? 1.0 : 0.0, 0, start)))
                    break;
                const double *last = ws->points[ws->num_points - 1];
                const double d = std::sqrt((start[0][0] - last[0]) * (start[0][0] - last[0]) +
                                           (start[0][1] - last[1]) * (start[0][1] - last[1]) +
                                           (start[0][2] - last[2]) * (start[0][2] - last[2]));
                gap = d > ws->tolerance;
            }
            if (gap) {
                if ((status = gdx__ApproxEndChain()))
                    break;
                chain_first = ws->num_points;
            } else {
                // The member's first point takes the joint's place.
                --ws->num_points;
                members[i - 1].end = std::min(members[i - 1].end, ws->num_points);
            }
        }
        ws->chain_start = ws->num_points;
        members[i] = {ws->num_points, ws->num_points, reversed};
        void *record = nullptr;
        mda_LockGuard lock;
        if ((status = lock.Lock(0, member, &record)))
            break;
        status = lock.Release(gdx__ApproxCurve(0, record));
        members[i].end = ws->num_points;
        done = i + 1;
        if (reversed)
            Reverse(ws, members[i].first, members[i].end);
        if (status)
            break;
    }
    if (status == 0 && ws->point_type == GDX_POINTS_AND_PARMS && ws->parms != nullptr && ws->num_points > composite_first) {
        status = MapParameters(ws, rec, members.get(), done);
        if (status == 0) {
            ws->parms[composite_first][0] = 0.0;
            ws->parms[ws->num_points - 1][0] = 1.0;
        }
    }
    ws->chain_start = chain_first;
    return status;
}
