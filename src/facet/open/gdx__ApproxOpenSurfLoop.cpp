// gdx__ApproxOpenSurfLoop - a model-space loop curve approximated and projected onto its surface, with the poles met once on each side.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "gpj.h"
#include "mpm.h"
#include "mth.h"

namespace {

// The collapsed side (a pole bit) on which normalised (u, v) lies, or 0.
int PoleSide(const double uv[2], int poles)
{
    if (uv[0] == 0.0 && (poles & GDX_POLE_U0))
        return GDX_POLE_U0;
    if (uv[0] == 1.0 && (poles & GDX_POLE_U1))
        return GDX_POLE_U1;
    if (uv[1] == 0.0 && (poles & GDX_POLE_V0))
        return GDX_POLE_V0;
    if (uv[1] == 1.0 && (poles & GDX_POLE_V1))
        return GDX_POLE_V1;
    return 0;
}
// The parameter slot that a side fixes (0 u, 1 v), and the value there.
int FixedSlot(int side) { return side == GDX_POLE_U0 || side == GDX_POLE_U1 ? 0 : 1; }
double FixedValue(int side) { return side == GDX_POLE_U1 || side == GDX_POLE_V1 ? 1.0 : 0.0; }

double SnapEnds(double x)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    if (std::fabs(x) <= tol)
        return 0.0;
    if (std::fabs(x - 1.0) <= tol)
        return 1.0;
    return x;
}

// Inserts a point at index at of the current workspace (the points from there move up
// one place).
int InsertPoint(gdx_ApproxWorkspace *ws, int at, const double p[3], const double uv[2])
{
    if (const int status = gdx__ApproxEnsureCapacity(0, 1))
        return status;
    const size_t moved = static_cast<size_t>(ws->num_points - at);
    std::memmove(ws->points[at + 1], ws->points[at], moved * sizeof ws->points[0]);
    std::memmove(ws->parms[at + 1], ws->parms[at], moved * sizeof ws->parms[0]);
    std::copy(p, p + 3, ws->points[at]);
    ws->parms[at][0] = uv[0];
    ws->parms[at][1] = uv[1];
    ++ws->num_points;
    return 0;
}

// The seam rules of a closed direction d for point i of the loop that starts at s.
void KeepOnSeamSide(gdx_ApproxWorkspace *ws, int d, int s, int i)
{
    double(*uv)[2] = ws->parms;
    double &x = uv[i][d];
    double &xp = uv[i - 1][d];
    if (std::fabs(x - xp) > 0.5) {
        if (i == s + 1 && x > 0.0 && x < 1.0 && x != 0.5)
            xp = x;
        else
            x = xp;
    }
    const int o = 1 - d;
    const bool rising = uv[i][o] > uv[i - 1][o], falling = uv[i][o] < uv[i - 1][o];
    // Along u = 0 the loop runs with v falling, along u = 1 with v rising (v: the other
    // way round); the seam line run the other way belongs to the other side.
    const bool reversed = d == 0 ? ((x == 0.0 && rising) || (x == 1.0 && falling))
                                 : ((x == 0.0 && falling) || (x == 1.0 && rising));
    if ((x == 0.0 || x == 1.0) && x == xp && reversed) {
        int k = i - 2;
        while (k >= s && uv[k][d] == xp)
            --k;
        if (k < s || !(std::fabs(uv[k][d] - xp) <= 0.5)) {
            xp = 1.0 - xp;
            x = xp;
        }
    }
    if (xp == 0.0 && x == 1.0)
        x = 0.0;
}

// Lowers MODEL_SPACE_PNT_TOL to tol for its lifetime when it is larger (a tolerance of 0
// changes nothing).
class ProjectTolGuard {
public:
    explicit ProjectTolGuard(double tol) : saved_(gdx_Tolerances->MODEL_SPACE_PNT_TOL)
    {
        if (tol > 0.0 && saved_ > tol)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = tol;
    }
    ~ProjectTolGuard() { gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_; }
    ProjectTolGuard(const ProjectTolGuard &) = delete;
    ProjectTolGuard &operator=(const ProjectTolGuard &) = delete;

private:
    double saved_;
};

struct LoopState {
    bool have_start = false;
    double start[2] = {0.0, 0.0};
    bool closed = false;
    int pending = -1; // a point on a collapsed side waiting for its successor
    int pending_side = 0;
    double worst_sq = 0.0;
};

// Projects point *i (moving *i on when a pole copy is inserted before it).
int ProjectPoint(gdx_ApproxWorkspace *ws, int model, db_ptr surface, gdx_rect_mesh **cache, int s, int *i,
                 double tol_sq, int poles, const int closed[2], LoopState *st)
{
    const int n = ws->num_points;
    bool closing = false;
    if (*i == n - 1 && n - s >= 3 && mth_DistanceSq(3, ws->points[*i], ws->points[s]) <= tol_sq) {
        st->start[0] = ws->parms[s][0];
        st->start[1] = ws->parms[s][1];
        st->have_start = true;
        st->closed = true;
        closing = true;
    }
    double P[3], foot[3], u = 0.0, v = 0.0;
    std::copy(ws->points[*i], ws->points[*i] + 3, P);
    const int pflags = GDX_PROJ_NORMALISED | (st->have_start ? 0 : GDX_PROJ_SEARCH);
    const int status = gdx__ProjectPointSurfaceDb(pflags, model, surface, cache, P, st->start[0], st->start[1], 10,
                                                  foot, &u, &v);
    if (status != 0 && status != GDX_NOCONVERGE)
        return status;
    st->worst_sq = std::max(st->worst_sq, mth_DistanceSq(3, P, foot));
    std::copy(foot, foot + 3, ws->points[*i]);
    ws->parms[*i][0] = SnapEnds(u);
    ws->parms[*i][1] = SnapEnds(v);

    const int side = PoleSide(ws->parms[*i], poles);
    if (st->pending >= 0) {
        const int k = st->pending, f = FixedSlot(st->pending_side), o = 1 - f;
        if (side == st->pending_side) {
            // One pole point repeated: it stays one point of the pole's first side.
            ws->parms[*i][o] = ws->parms[k][o];
            st->pending = *i;
        } else {
            if (k == s) {
                ws->parms[k][o] = ws->parms[*i][o];
            } else if (!(closing && st->closed)) {
                double uv[2] = {ws->parms[*i][0], ws->parms[*i][1]};
                uv[f] = FixedValue(st->pending_side);
                const double copy[3] = {ws->points[k][0], ws->points[k][1], ws->points[k][2]};
                if (const int grown = InsertPoint(ws, *i, copy, uv))
                    return grown;
                ++*i;
            }
            st->pending = -1;
        }
    }
    if (st->pending < 0 && side != 0) {
        if (*i > s)
            ws->parms[*i][1 - FixedSlot(side)] = ws->parms[*i - 1][1 - FixedSlot(side)];
        st->pending = *i;
        st->pending_side = side;
    } else if (st->pending < 0) {
        st->pending_side = 0;
    }
    for (int d = 0; d < 2; ++d)
        if (closed[d] && *i > s)
            KeepOnSeamSide(ws, d, s, *i);

    st->have_start = status == 0;
    st->start[0] = ws->parms[*i][0];
    st->start[1] = ws->parms[*i][1];
    return 0;
}

} // namespace

int gdx__ApproxOpenSurfLoop(int /*flags*/, int model, db_ptr surface, gdx_rect_mesh **cache, db_ptr curve,
                            double *max_deviation)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    *max_deviation = 0.0;
    int closed[2] = {0, 0}, poles = 0;
    if (const int status = gdx_IsSurfaceClosed(0, surface, &closed[0], &closed[1]))
        return status;
    if (const int status = gdx_GetSurfacePoles(0, surface, &poles))
        return status;
    const double mspt = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    const double tol = mspt * mspt == 0.0 ? gdx_Tolerances->PNT_PROJ_TOL : mspt;
    const double tol_sq = tol * tol;

    // The curve's points, without parameters, behind the points already written.
    const int s = ws->num_points;
    {
        const int32_t chains = ws->num_chains, point_type = ws->point_type, aux = ws->aux_flag;
        const int32_t mesh = ws->settings ? ws->settings->mesh_flag : 0;
        ws->point_type = GDX_POINTS_ONLY;
        ws->aux_flag = 0;
        if (ws->settings)
            ws->settings->mesh_flag = 0;
        ws->chain_start = s;
        const int status = gdx__ApproxCurveEntity(0, curve);
        ws->num_chains = chains;
        ws->point_type = point_type;
        ws->aux_flag = aux;
        if (ws->settings)
            ws->settings->mesh_flag = mesh == 1 ? 1 : 0;
        if (status)
            return status;
    }
    if (const int status = gdx__AllocApproxUV())
        return status;

    LoopState st;
    {
        // The projections settle within 1% of the chord tolerance, so that the feet lie
        // on the surface where the curve points are and not only near them.
        const ProjectTolGuard precise(0.01 * ws->tolerance);
        for (int i = s; i < ws->num_points; ++i)
            if (const int status = ProjectPoint(ws, model, surface, cache, s, &i, tol_sq, poles, closed, &st))
                return status;
    }

    const int last = ws->num_points - 1;
    if (st.closed && last > s) {
        double(*uv)[2] = ws->parms;
        const double gap = (uv[s][0] - uv[last][0]) * (uv[s][0] - uv[last][0]) +
                           (uv[s][1] - uv[last][1]) * (uv[s][1] - uv[last][1]);
        if (gap > gdx_Tolerances->ZERO_TOL) {
            if (st.pending < 0) {
                uv[s][0] = uv[last][0];
                uv[s][1] = uv[last][1];
                std::copy(ws->points[last], ws->points[last] + 3, ws->points[s]);
            } else {
                const double p[3] = {ws->points[s][0], ws->points[s][1], ws->points[s][2]};
                const double q[2] = {uv[s][0], uv[s][1]};
                if (const int status = InsertPoint(ws, ws->num_points, p, q))
                    return status;
            }
        }
    }
    const double pspt = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    for (int d = 0; d < 2; ++d) {
        if (!closed[d])
            continue;
        for (int i = s + 1; i < ws->num_points; ++i) {
            double &x = ws->parms[i][d];
            const bool at_seam = std::fabs(x) <= pspt || std::fabs(x - 1.0) <= pspt;
            if (at_seam && std::fabs(x - ws->parms[i - 1][d]) > 0.5)
                x = 1.0 - x;
        }
    }
    *max_deviation = std::sqrt(st.worst_sq);
    return gdx__ApproxEndChain();
}
