// gdx__ApproxMeshClosedForm - the grid of an analytic surface over its parameter ranges,
// row by row.
#include "gdx_approx_private.h"

// Samples a surface through the point callback, with u fixed along each row and v running. Each
// row becomes a chain that is joined to the one before it.
int gdx__ApproxMeshClosedForm(gdx__MeshPointFn point, const void *record, int rows, int per_row,
                              const double u_range[2], const double v_range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // The loop writes straight into points without growing it, so the room for the whole grid must
    // exist first.
    if (int status = gdx__ApproxMeshReserve(rows, per_row))
        return status;
    const double du = (u_range[1] - u_range[0]) / (rows - 1);
    const double dv = (v_range[1] - v_range[0]) / (per_row - 1);
    int prev = -1;
    for (int i = 0; i < rows; ++i) {
        // A range of 0 to 10 in 5 rows gives 0, 2.5, 5 and 7.5; the last row takes 10 from the
        // range itself, free of rounding.
        const double u = i == rows - 1 ? u_range[1] : u_range[0] + i * du;
        const int start = ws->num_points;
        ws->chain_start = start;
        for (int j = 0; j < per_row; ++j) {
            const double v = j == per_row - 1 ? v_range[1] : v_range[0] + j * dv;
            if (int status = point(record, u, v, ws->points[ws->num_points]))
                return status;
            ++ws->num_points;
            if (int status = gdx__ApproxStoreSurfParm(u, v, u_range[0], v_range[0], u_range[1], v_range[1]))
                return status;
        }
        if (int status = gdx__ApproxMeshEndRow(prev, per_row, start))
            return status;
        prev = start;
    }
    return 0;
}
