// gdx__ApproxOffsetCompCurve - the linear approximation of the offset of a composite
// curve over a piece of its range: its members' offsets in order, reversed members
// offset to the composite's side and turned round, joints written once, gaps starting
// new chains, and member parameters mapped onto the piece.
#include <algorithm>
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {

// One member's share of the piece and the points it wrote.
struct MemberPiece {
    int first;          // its first point
    int end;            // one past its last point
    bool reversed;      // the member runs against the composite
    double lo, hi;      // the member parameters approximated, lo <= hi
    double start, end_; // the member's own range
    double before;      // the composite parameter where the member begins
    double length;      // its length in composite parameters
};

void Reverse(gdx_ApproxWorkspace *ws, int first, int end)
{
    std::reverse(ws->points + first, ws->points + end);
    if (ws->point_type == GDX_POINTS_AND_PARMS && ws->parms != nullptr)
        std::reverse(ws->parms + first, ws->parms + end);
}

// The members' parameters (normalised over lo .. hi of each) become composite parameters
// normalised over the piece [c0, c1].
void MapParameters(gdx_ApproxWorkspace *ws, const MemberPiece *pieces, int done, double c0, double c1)
{
    for (int i = 0; i < done; ++i) {
        const MemberPiece &m = pieces[i];
        for (int k = m.first; k < m.end; ++k) {
            const double u = m.lo + ws->parms[k][0] * (m.hi - m.lo);
            double c = m.before + (m.reversed ? m.end_ - u : u - m.start);
            c = std::clamp(c, m.before, m.before + m.length);
            ws->parms[k][0] = gdx__NormaliseParm(c, c0, c1);
        }
    }
}

} // namespace

int gdx__ApproxOffsetCompCurve(int /*flags*/, const gdx_comp_curve *rec, const double normal[3], double distance,
                               double t0, double t1)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (rec == nullptr || !gdx__CompCurveShapeOk(rec))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_CurveRange total;
    if (int status = gdx__CompCurveRange(0, rec, total))
        return status;
    const double c0 = std::max(t0, total[0]), c1 = std::min(t1, total[1]);
    if (!(c0 <= c1))
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    int i0 = 0, i1 = 0, rev = 0;
    double u0 = 0.0, u1 = 0.0;
    if (int status = gdx__LocateCompMember(0, rec, c0, &i0, &u0, &rev))
        return status;
    if (int status = gdx__LocateCompMember(GDX_LEFT_U, rec, c1, &i1, &u1, &rev))
        return status;
    if (i1 < i0) {
        i1 = i0;
        u1 = u0;
    }

    const int n = rec->num_of_curves;
    gdx__Scratch<MemberPiece, 16> pieces;
    if (int status = pieces.Alloc(static_cast<std::size_t>(n)))
        return status;
    const int composite_first = ws->num_points;
    int chain_first = composite_first;
    const bool joined = static_cast<signed char>(rec->continuity) == -1 || rec->continuity == 0;
    double before = 0.0;
    int done = 0;
    int status = 0;
    for (int i = 0; i < n && i <= i1 && status == 0; ++i) {
        const db_ptr member = rec->curves[i];
        gdx_CurveRange own;
        if ((status = gdx_GetCurveRange(0, member, own)))
            break;
        const double length = rec->parm_range != nullptr ? rec->parm_range[i] : own[1] - own[0];
        const double member_before = before;
        before += length;
        if (i < i0)
            continue;
        const bool reversed = rec->sense != nullptr && rec->sense[i] == 0;
        // The member's piece from where the composite enters it to where it leaves it.
        const double enter = i == i0 ? u0 : reversed ? own[1] : own[0];
        const double leave = i == i1 ? u1 : reversed ? own[0] : own[1];
        // A reversed member runs against the composite: its offset to the composite's
        // side is the negated one.
        const double d = reversed ? -distance : distance;
        if (i > i0 && ws->num_points > chain_first) {
            bool gap = false;
            if (joined) {
                double start[3];
                if ((status = gdx__OffsetCurvePoint(0, member, normal, d, enter, start)))
                    break;
                gap = mth_Distance(3, start, ws->points[ws->num_points - 1]) > ws->tolerance;
            }
            if (gap) {
                if ((status = gdx__ApproxEndChain()))
                    break;
                chain_first = ws->num_points;
            } else {
                // The member's first point takes the joint's place.
                --ws->num_points;
                pieces[done - 1].end = std::min(pieces[done - 1].end, ws->num_points);
            }
        }
        ws->chain_start = ws->num_points;
        MemberPiece &piece = pieces[done];
        piece = {ws->num_points, ws->num_points, reversed, std::min(enter, leave), std::max(enter, leave),
                 own[0],         own[1],         member_before, length};
        void *record = nullptr;
        mda_LockGuard lock;
        if ((status = lock.Lock(0, member, &record)))
            break;
        status = lock.Release(gdx__ApproxOffsetCurve(0, record, normal, d, piece.lo, piece.hi));
        piece.end = ws->num_points;
        ++done;
        if (reversed)
            Reverse(ws, piece.first, piece.end);
    }
    if (status == 0 && ws->point_type == GDX_POINTS_AND_PARMS && ws->parms != nullptr &&
        ws->num_points > composite_first)
        MapParameters(ws, pieces.get(), done, c0, c1);
    ws->chain_start = chain_first;
    return status;
}
