// gdx__CopyApproxPoints - copies the points of the current workspace out.
#include <cstring>

#include "gdx_approx_private.h"

int gdx__CopyApproxPoints(int /*flags*/, double (*out)[3])
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || ws->num_points <= 0 || !ws->points || !out)
        return 0;
    std::memcpy(out, ws->points, static_cast<std::size_t>(ws->num_points) * sizeof(double[3]));
    return 0;
}
