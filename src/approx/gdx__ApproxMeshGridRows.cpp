// gdx__ApproxMeshGridRows - the rows of a mesh whose grid points are already written
// behind the workspace's points: parameters, chains, index pairs and strips.
#include "gdx_approx_private.h"

int gdx__ApproxMeshGridRows(const double *U, int nu, const double *V, int nv)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    int prev = -1;
    for (int i = 0; i < nu; ++i) {
        const int start = ws->num_points;
        ws->chain_start = start;
        for (int j = 0; j < nv; ++j) {
            ++ws->num_points;
            if (int status = gdx__ApproxStoreSurfParm(U[i], V[j], 0.0, 0.0, 1.0, 1.0))
                return status;
        }
        if (int status = gdx__ApproxMeshEndRow(prev, nv, start))
            return status;
        prev = start;
    }
    return 0;
}
