// gdx__ApproxRevSurfMesh - the mesh of a revolved surface: one circle row at each
// parameter of the generating curve's approximation, every circle with the same count.
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {

struct NestedGuard {
    bool open = false;
    void Pop()
    {
        if (open)
            gdx_FreeApproxWorkspace();
        open = false;
    }
    ~NestedGuard() { Pop(); }
};

// The outer workspace's method and point counts, put back on every return.
class CountGuard {
public:
    explicit CountGuard(gdx_ApproxWorkspace *ws)
        : ws_(ws), method_(ws->method), nu_(ws->settings->num_u_points), nv_(ws->settings->num_v_points)
    {
    }
    ~CountGuard()
    {
        ws_->method = method_;
        ws_->settings->num_u_points = nu_;
        ws_->settings->num_v_points = nv_;
    }
    CountGuard(const CountGuard &) = delete;
    CountGuard &operator=(const CountGuard &) = delete;

private:
    gdx_ApproxWorkspace *ws_;
    int32_t method_, nu_, nv_;
};

} // namespace

int gdx__ApproxRevSurfMesh(int flags, const gdx_rev_surf *rec)
{
    (void)flags;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->settings)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!rec)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    // The generating curve's parameters, from its approximation at the start angle.
    gdx__Scratch<double> u;
    int n = 0;
    int circle = 0; // points per circle
    {
        NestedGuard nested;
        if (int status = gdx__PushApproxWorkspace())
            return status;
        nested.open = true;
        gdx_ApproxWorkspace *nw = gdx_ApproxWorkspaceStack;
        gdx_SetApproxAuxFlag(0);
        if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
            return status;
        if (int status = gdx__ApproxRevSurfIsoCurve(0, rec, 1, 0.0, 0.0, 1.0))
            return status;
        n = nw->num_points;
        if (int status = u.Alloc(static_cast<std::size_t>(n > 0 ? n : 1)))
            return status;
        for (int i = 0; i < n; ++i)
            u[static_cast<std::size_t>(i)] = nw->parms[i][0];
        if (ws->method == GDX_TOLERANCE) {
            // The most points any circle needs: the circle at u = 0, then those at u_1 ...
            for (int i = 0; i < n; ++i) {
                nw->num_points = nw->num_chains = nw->chain_start = 0;
                const double ui = i == 0 ? 0.0 : u[static_cast<std::size_t>(i)];
                if (int status = gdx__ApproxRevSurfIsoCurve(0, rec, 0, ui, 0.0, 1.0))
                    return status;
                if (nw->num_points > circle)
                    circle = nw->num_points;
            }
        }
    }
    if (ws->method == GDX_NUM_OF_POINTS_PER_SEG) {
        // p points per quarter turn, neighbouring quarters sharing their end point; the
        // sweep counts by its size, whichever way it turns.
        const double S = std::fabs(rec->end_angle - rec->start_angle);
        const double at = gdx_Tolerances->ANGLE_TOL;
        const int p = ws->settings->v_pnts_per_seg;
        circle = S < M_PI / 2 + at ? p : S < M_PI + at ? 2 * p - 1 : S < 3 * M_PI / 2 + at ? 3 * p - 2 : 4 * p - 3;
    } else if (ws->method != GDX_TOLERANCE) {
        circle = ws->settings->num_v_points;
    }
    if (circle < 2)
        circle = 2;
    if (int status = gdx__ApproxMeshReserve(n, circle))
        return status;

    // Every circle with exactly that count.
    CountGuard counts(ws);
    if (int status = gdx_SetApproxMethod(GDX_NUM_OF_POINTS))
        return status;
    if (int status = gdx_SetApproxNumPnts(circle))
        return status;
    int prev = -1, prev_count = 0;
    for (int i = 0; i < n; ++i) {
        const int start = ws->num_points;
        ws->chain_start = start;
        if (int status = gdx__ApproxRevSurfIsoCurve(0, rec, 0, u[static_cast<std::size_t>(i)], 0.0, 1.0))
            return status;
        const int count = ws->num_points - start;
        if (int status = gdx__ApproxMeshEndRow(prev, prev_count, start))
            return status;
        prev = start;
        prev_count = count;
    }
    return 0;
}
