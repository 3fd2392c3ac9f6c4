// gdx__ApproxOffsetSurfMesh - the mesh of an offset surface: a grid on parameter lists
// that are evenly spaced, or taken from trial iso curves of the offset surface.
#include <initializer_list>

#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {

int offset_line(const void *record, int direction, double t)
{
    return gdx__ApproxOffsetSurfIsoCurve(GDX_NORMALISED, static_cast<const gdx_offset_surf *>(record), direction, t,
                                         0.0, 1.0);
}

// The lists from trial lines in a nested workspace: the v = 0 and v = 1 lines give U,
// the u lines at every value of U give V, the v lines at the interior values of V add
// to U.
int trial_lists(const gdx_offset_surf *rec, gdx__ParmList *U, gdx__ParmList *V)
{
    gdx__NestedWorkspace nested;
    if (int status = nested.Open())
        return status;
    gdx_SetApproxAuxFlag(0);
    if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    int drawn = 0;
    for (double v : {0.0, 1.0})
        if (int status = gdx__ApproxMeshTrialLine(offset_line, rec, 1, v, 1, U, &drawn))
            return status;
    if (int status = gdx__ApproxMeshFinishList(U))
        return status;
    for (int i = 0; i < U->count; ++i)
        if (int status = gdx__ApproxMeshTrialLine(offset_line, rec, 0, U->values[i], 2, V, &drawn))
            return status;
    if (int status = gdx__ApproxMeshFinishList(V))
        return status;
    for (int j = 1; j + 1 < V->count; ++j)
        if (int status = gdx__ApproxMeshTrialLine(offset_line, rec, 1, V->values[j], 1, U, &drawn))
            return status;
    return gdx__ApproxMeshFinishList(U);
}

} // namespace

int gdx__ApproxOffsetSurfMesh(int flags, const gdx_offset_surf *rec)
{
    (void)flags;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr || ws->settings == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (rec == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx__ParmList U, V;
    if (ws->method == GDX_NUM_OF_POINTS) {
        const int n = ws->settings->num_u_points > 2 ? ws->settings->num_u_points : 2;
        if (int status = gdx__ApproxMeshEvenList(n, &U))
            return status;
        if (int status = gdx__ApproxMeshEvenList(n, &V))
            return status;
    } else if (int status = trial_lists(rec, &U, &V)) {
        return status;
    }
    if (int status = gdx__ApproxMeshReserve(U.count, V.count))
        return status;
    int prev = -1;
    for (int i = 0; i < U.count; ++i) {
        const int start = ws->num_points;
        ws->chain_start = start;
        for (int j = 0; j < V.count; ++j) {
            if (int status = gdx__OffsetSurfPoint(GDX_NORMALISED, rec, U.values[i], V.values[j],
                                                  ws->points[ws->num_points]))
                return status;
            ++ws->num_points;
            if (int status = gdx__ApproxStoreSurfParm(U.values[i], V.values[j], 0.0, 0.0, 1.0, 1.0))
                return status;
        }
        if (int status = gdx__ApproxMeshEndRow(prev, V.count, start))
            return status;
        prev = start;
    }
    return 0;
}
