// gdx__FacetLoopSeamInsert - the corner points that join a loop running once around a seam to the natural boundary of the surface.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdx_facet_private.h"
#include "mpm.h"

namespace {

// Removes point at of the joined arrays.
void ErasePoint(int at, int *total, double *xyz, double *uv)
{
    // Later points move down by one. The loop's count is left to the caller.
    const size_t behind = static_cast<size_t>(*total - at - 1);
    std::memmove(xyz + 3 * at, xyz + 3 * (at + 1), behind * 3 * sizeof(double));
    std::memmove(uv + 2 * at, uv + 2 * (at + 1), behind * 2 * sizeof(double));
    --*total;
}

} // namespace

// Finds where the seam loop leaves the seam and where it returns, adds two corner points behind
// the return, and fills the side that leads to the first corner.
int gdx__FacetLoopSeamInsert(int flags, db_ptr surface, int u_flag, int v_flag, int seam_loop, int num_loops,
                             int *total, int counts[], double **xyz, double **uv)
{
    if (!(u_flag || v_flag) || seam_loop < 0 || seam_loop >= num_loops || counts[seam_loop] < 2)
        return 0;
    const int c = u_flag ? 0 : 1, o = 1 - c;
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    int offset = 0;
    for (int k = 0; k < seam_loop; ++k)
        offset += counts[k];
    const int n = counts[seam_loop];
    // Reads through *uv on each call, so it follows the array if that is moved.
    auto val = [&](int i) { return (*uv)[2 * (offset + i) + c]; };
    auto near_two = [&](int i) { return val(i) >= 2.0 - tol && val(i) <= 2.0; };
    auto near_one = [&](int i) { return std::fabs(val(i) - 1.0) <= tol; };
    auto jumps = [&](int i) { return i + 1 < n && std::fabs(val(i + 1) - val(i)) >= 1.0 - tol; };

    // i1: where the loop leaves the seam; i2: where it comes back to it.
    int i1 = -1, i2 = -1;
    for (int i = 0; i < n && i1 < 0; ++i) {
        // A loop whose first and last values lie about 1 apart, such as 1.0 and 2.0, spans the
        // whole seam from its first point to its last.
        if (near_two(i) || (i == 0 && std::fabs(val(0) - val(n - 1)) >= 1.0 - tol)) {
            i1 = i;
            i2 = n - 1;
            if (i == 0 && near_two(0)) {
                i2 = -1;
                for (int j = 1; j < n && i2 < 0; ++j)
                    if (near_one(j))
                        i2 = j;
            }
        } else if (near_one(i)) {
            // Started at 1, the loop comes back where it nears 2 or just before a jump of about 1.
            i1 = i;
            for (int j = i + 1; j < n && i2 < 0; ++j)
                if (near_two(j) || jumps(j))
                    i2 = j;
        }
    }
    if (i1 < 0 || i2 < 0)
        return 0;

    // Copied now, because the removal below can shift or delete the point at i1.
    const double i1_uv[2] = {(*uv)[2 * (offset + i1)], (*uv)[2 * (offset + i1) + 1]};
    // A point repeated behind i2 (in the loop, or its first point behind its last) is
    // dropped.
    const int next = i2 + 1 < n ? i2 + 1 : 0;
    if (next != i2) {
        const double *a = *uv + 2 * (offset + i2), *b = *uv + 2 * (offset + next);
        if (std::hypot(a[0] - b[0], a[1] - b[1]) <= gdx_Tolerances->ZERO_TOL) {
            ErasePoint(offset + next, total, *xyz, *uv);
            --counts[seam_loop];
            // When the loop's first point was the one removed, everything behind it moved down by
            // one, i2 included.
            if (next < i2)
                --i2;
        }
    }

    // Taken after the removal, and used only before the insertion, which may move the array.
    const double *at = *uv + 2 * (offset + i2);
    double corner[2], side;
    if (c == 0) {
        // With the return at (2.0, 0.4) the side is 1.0 and the corner (2.0, 1.0); any u other
        // than exactly 2.0 gives side 0.0.
        side = at[0] == 2.0 ? 1.0 : 0.0;
        corner[0] = at[0];
        corner[1] = side;
    } else {
        side = i1_uv[1] == 2.0 ? 1.0 : 0.0;
        corner[0] = side;
        corner[1] = at[1];
    }
    double pts[6];
    // Corner values can reach 2.0 and are clamped for the evaluation, so (2.0, 1.0) is evaluated
    // at (1.0, 1.0).
    if (const int status = gdx_EvalSurfPoint(GDX_NORMALISED, surface, std::clamp(corner[0], 0.0, 1.0),
                                             std::clamp(corner[1], 0.0, 1.0), pts))
        return status;
    // Both corners get the same model point; only their parameters differ.
    std::copy(pts, pts + 3, pts + 3);
    double uvs[4] = {corner[0], corner[1], i1_uv[0], i1_uv[1]};
    // The second corner keeps the seam coordinate of i1 but lies on the chosen side: (1.0, 0.3)
    // gives (1.0, 1.0).
    uvs[2 + o] = side;
    if (const int status = gdx__FacetInsertLoopPoints(offset + i2 + 1, 2, pts, uvs, total, xyz, uv))
        return status;
    // Must precede the fill, which rejects an index without a successor in the count.
    counts[seam_loop] += 2;
    return gdx__FacetLoopCloseAlongSeam(flags, surface, c == 0, c == 1, i2, seam_loop, total, counts, xyz, uv);
}
