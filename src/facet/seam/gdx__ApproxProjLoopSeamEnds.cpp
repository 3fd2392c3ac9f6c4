// gdx__ApproxProjLoopSeamEnds - whether the newest step of a projected loop crosses the seam in u or v.
#include <cmath>

#include "gdx_approx.h"
#include "gdx_facet_private.h"
#include "mpm.h"

namespace {

// Whether the step from x to y (one direction's values) crosses the seam; z is the zero
// tolerance.
bool StepCrossesSeam(double x, double y, double z)
{
    const double gap = std::fabs(x - y);
    if (x > 1.0) {
        // Beyond the seam: a short step stays over there, a long one from the far end
        // of the doubled interval comes back below it.
        if (gap < 0.5 || (x > 1.5 && y < 0.5 && gap - 1.0 > 0.5))
            return true;
    }
    const bool opposite_sides = (x > 0.5 && y < 0.5) || (x < 0.5 && y > 0.5);
    if (!opposite_sides)
        return false;
    if (x > z && x < 1.0 - z && y > z && y < 1.0 - z)
        return gap > 0.5;
    return gap > 0.5 && (x <= z || y <= z || std::fabs(1.0 - x) <= z || std::fabs(1.0 - y) <= z);
}

} // namespace

int gdx__ApproxProjLoopSeamEnds(int /*flags*/, int u_closed, int v_closed, int start, int index, int *cross_u,
                                int *cross_v)
{
    *cross_u = 0;
    *cross_v = 0;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->parms)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (index <= start)
        return 0;

    const double z = gdx_Tolerances->ZERO_TOL;
    const double *prev = ws->parms[index - 1];
    const double *cur = ws->parms[index];
    if (u_closed && cur[0] <= 1.0) {
        *cross_u = StepCrossesSeam(prev[0], cur[0], z);
        if (v_closed)
            *cross_v = StepCrossesSeam(prev[1], cur[1], z);
    } else if (v_closed && cur[1] <= 1.0) {
        *cross_v = StepCrossesSeam(prev[1], cur[1], z);
    }
    return 0;
}
