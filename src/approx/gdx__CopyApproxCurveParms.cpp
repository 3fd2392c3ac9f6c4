// gdx__CopyApproxCurveParms - the curve parameters recorded in the current workspace,
// copied out.
#include "gdx_approx_private.h"
#include "gdx_private.h"

// Gives the caller a new heap array with the first parameter of each point in the top workspace,
// or zeros when it keeps no parameters.
int gdx__CopyApproxCurveParms(int *n, double **out)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    *n = 0;
    *out = nullptr;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int count = ws->num_points;
    // At least one element is requested, so zero points still give a non-null list.
    double *list = static_cast<double *>(gdx__HeapAlloc(sizeof(double) * static_cast<std::size_t>(count > 0 ? count : 1)));
    if (!list)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    for (int k = 0; k < count; ++k)
        list[k] = ws->parms ? ws->parms[k][0] : 0.0;
    *n = count;
    *out = list;
    return 0;
}
