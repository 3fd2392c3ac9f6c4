// gdx__ApproxRuledSurfMesh - the mesh of a ruled surface: rows along the rulings at rail
// parameters taken from the approximations of both rails.
#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {

// A nested workspace popped on every return.
struct NestedGuard {
    // Stays false until the push has succeeded, so a failed push does not pop the workspace of the
    // caller.
    bool open = false;
    ~NestedGuard()
    {
        if (open)
            gdx_FreeApproxWorkspace();
    }
};

// The rail parameters of both rails' approximations, the first rail's mirrored when it
// runs backwards.
int RailList(const gdx_ruled_surf *rec, gdx__ParmList *list)
{
    NestedGuard nested;
    if (int status = gdx__PushApproxWorkspace())
        return status;
    nested.open = true;
    // Read after the push, so ws is the nested workspace here; the counters reset below are not
    // those of the caller's mesh.
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    gdx_SetApproxAuxFlag(0);
    if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    if (int status = gdx__ApproxCurveEntity(0, rec->first_curve))
        return status;
    const int n = ws->num_points;
    // Room for at least one value, so a rail that yields no points does not ask for zero bytes.
    auto *values = static_cast<double *>(gdx__HeapAlloc(static_cast<std::size_t>(n > 0 ? n : 1) * sizeof(double)));
    if (!values)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::free(list->values);
    list->values = values;
    list->count = n;
    // Reading from the back while taking 1 - parameter keeps an ascending list ascending: 0, 0.3,
    // 1 becomes 0, 0.7, 1. Two values are copied as they are, since 0 and 1 mirror to themselves.
    const bool mirror = rec->end_flag != 0 && n > 2;
    for (int i = 0; i < n; ++i)
        values[i] = mirror ? 1.0 - ws->parms[n - 1 - i][0] : ws->parms[i][0];
    // The first rail's values are already copied into the list. Emptying the workspace makes the
    // second rail start at point 0, so that ws->parms holds its parameters alone for the merge.
    ws->num_points = ws->num_chains = ws->chain_start = 0;
    if (int status = gdx__ApproxCurveEntity(0, rec->second_curve))
        return status;
    if (ws->num_points > 0)
        if (int status = gdx__MergeParmList(ws->num_points, ws->parms, 1, &list->count, &list->values))
            return status;
    return gdx__ApproxMeshFinishList(list);
}

} // namespace

int gdx__ApproxRuledSurfMesh(int flags, const gdx_ruled_surf *rec)
{
    (void)flags;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->settings)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!rec)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const gdx_ApproxSettings *set = ws->settings;
    gdx__ParmList rails;
    int m = 2;
    // With a plain point count both directions take num_u_points, and neither rail is
    // approximated.
    if (ws->method == GDX_NUM_OF_POINTS) {
        if (int status = gdx__ApproxMeshEvenList(set->num_u_points, &rails))
            return status;
        m = set->num_u_points;
    } else {
        // A ruling is straight, so its two ends suffice; only a count per segment with zero
        // tolerance asks for more points on it.
        if (ws->method == GDX_NUM_OF_POINTS_PER_SEG && ws->tolerance == 0.0)
            m = set->v_pnts_per_seg;
        if (int status = RailList(rec, &rails))
            return status;
    }
    // m - 1 divides the ruling parameter below, so m must be at least 2.
    if (m < 2)
        m = 2;

    const int n = rails.count;
    // The loop writes into ws->points without checking the capacity, so room for all n rows of m
    // points has to be there first.
    if (int status = gdx__ApproxMeshReserve(n, m))
        return status;
    int prev = -1;
    for (int i = 0; i < n; ++i) {
        const double t = rails.values[i];
        double a[2][3], b[2][3];
        // The list runs in the second rail's direction. With end_flag set, t = 0.7 takes the first
        // rail at 0.3, which undoes the mirroring in RailList.
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->first_curve, rec->end_flag ? 1.0 - t : t, 0, a))
            return status;
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->second_curve, t, 0, b))
            return status;
        const int start = ws->num_points;
        ws->chain_start = start;
        for (int j = 0; j < m; ++j) {
            // The last s is exactly 1, which puts the weight of the first rail at exactly 0 and
            // the point on the second rail.
            const double s = j == m - 1 ? 1.0 : static_cast<double>(j) / (m - 1);
            double *p = ws->points[ws->num_points];
            for (int k = 0; k < 3; ++k)
                p[k] = (1.0 - s) * a[0][k] + s * b[0][k];
            ++ws->num_points;
            if (int status = gdx__ApproxStoreSurfParm(t, s, 0.0, 0.0, 1.0, 1.0))
                return status;
        }
        // prev is the index of the first point of the row before, or -1 for the first row, which
        // has none to connect to.
        if (int status = gdx__ApproxMeshEndRow(prev, m, start))
            return status;
        prev = start;
    }
    return 0;
}
