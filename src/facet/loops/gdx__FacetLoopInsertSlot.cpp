// gdx__FacetLoopInsertSlot - the seam loop closed behind its last point by a copy of its first and the seam line between them.
#include "gdx_facet_private.h"

// Appends a copy of the seam loop's first point, then has the segment from the former last point
// to that copy filled.
int gdx__FacetLoopInsertSlot(int flags, db_ptr surface, int u_flag, int v_flag, int seam_loop, int num_loops,
                             int *total, int counts[], double **xyz, double **uv)
{
    if (*total <= 0 || !(u_flag || v_flag) || seam_loop < 0 || seam_loop >= num_loops || counts[seam_loop] < 1)
        return 0;
    int offset = 0;
    for (int k = 0; k < seam_loop; ++k)
        offset += counts[k];
    const int first = offset, end = offset + counts[seam_loop];
    // Copied to locals because the insertion may move the arrays they are read from.
    const double p[3] = {(*xyz)[3 * first], (*xyz)[3 * first + 1], (*xyz)[3 * first + 2]};
    const double q[2] = {(*uv)[2 * first], (*uv)[2 * first + 1]};
    if (const int status = gdx__FacetInsertLoopPoints(end, 1, p, q, total, xyz, uv))
        return status;
    ++counts[seam_loop];
    // With 5 points before the insertion the count is now 6 and the former last point has index 4.
    const int former_last = counts[seam_loop] - 2;
    if (former_last < 0)
        return 0;
    // An exactly equal u means the closing segment runs along v with u held; in every other case v
    // is held.
    const bool same_u = (*uv)[2 * (end - 1)] == (*uv)[2 * end];
    return gdx__FacetLoopCloseAlongSeam(flags, surface, same_u ? 1 : 0, same_u ? 0 : 1, former_last, seam_loop, total,
                                        counts, xyz, uv);
}
