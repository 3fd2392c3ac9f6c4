// gdx__ApproxMeshTrialLine - one iso line drawn only for its parameters, which are
// merged into a list; the workspace is cut back afterwards.
#include "gdx_approx_private.h"
#include "mpm.h"

int gdx__ApproxMeshTrialLine(gdx__MeshIsoLineFn line, const void *record, int direction, double t, int column,
                             gdx__ParmList *list, int *drawn)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int32_t points = ws->num_points;
    const int32_t chains = ws->num_chains;
    const int32_t chain_start = ws->chain_start;
    // The line is a chain of its own, so the point filter never reaches back into the
    // caller's points.
    ws->chain_start = points;
    int status = line(record, direction, t);
    // A warning of the line (a discontinuity) does not spoil its parameters.
    if (status != 0 && status == mpm_LastCode() && mpm_LastSeverity() <= MPM_WARNING)
        status = 0;
    const int n = ws->num_points - points;
    *drawn = n;
    if (status == 0 && n > 0) {
        if (!ws->parms)
            status = mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
        else
            status = gdx__MergeParmList(n, ws->parms + points, column, &list->count, &list->values);
    }
    ws->num_points = points;
    ws->num_chains = chains;
    ws->chain_start = chain_start;
    return status;
}
