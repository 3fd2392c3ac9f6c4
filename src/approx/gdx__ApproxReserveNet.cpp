// gdx__ApproxReserveNet - room in the current workspace for the lines of a surface net.
#include <cstdint>

#include "gdx_approx_private.h"

int gdx__ApproxReserveNet(int64_t lines_a, int64_t points_a, int64_t lines_b, int64_t points_b)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int64_t total = lines_a * points_a + lines_b * points_b;
    if (total < 0 || total > INT32_MAX / 2 - static_cast<int64_t>(ws->num_points))
        return mpm_IssueMessage(0, GDX_TOOMANYPNTS, MPM_ERROR);
    return gdx__ApproxEnsureCapacity(0, static_cast<int>(total));
}
