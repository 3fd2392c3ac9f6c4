// gdx__FacetLoopCloseAlongSeam - the segment between two loop points on a seam line filled with the points of the surface's iso curve there.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mpm.h"
#include "mth.h"

// Fills the segment from point index to index + 1 of the loop. A non-zero along_u holds u fixed
// and lets v run; otherwise v is held. Offsets are worked out from counts, so these must already
// include any point just inserted.
int gdx__FacetLoopCloseAlongSeam(int /*flags*/, db_ptr surface, int along_u, int /*along_v*/, int index, int loop,
                                 int *total, int counts[], double **xyz, double **uv)
{
    int offset = 0;
    for (int k = 0; k < loop; ++k)
        offset += counts[k];
    // The last point has no successor within the loop, so there is no segment to fill.
    if (index < 0 || index + 1 >= counts[loop])
        return 0;
    const int c = along_u ? 0 : 1, o = 1 - c;
    const double *q = *uv;
    int p = offset + index; // the new points follow this one
    double fixed = q[2 * p + c];
    double a = q[2 * p + o], b = q[2 * (p + 1) + o];
    double raise_fixed = 0.0, raise_other = 0.0;
    // The iso curve is drawn within 0 to 1, so a value beyond the seam is lowered here and raised
    // again when stored.
    if (fixed > 1.0) {
        fixed -= 1.0;
        raise_fixed = 1.0;
    }
    // Both ends move together to keep the segment's length: 1.2 to 1.6 is drawn as 0.2 to 0.6 and
    // stored 1.0 higher.
    if (a > 1.0 || b > 1.0) {
        a -= 1.0;
        b -= 1.0;
        raise_other = 1.0;
    }
    const double zero = gdx_Tolerances->ZERO_TOL;
    if (std::fabs(b - a) <= zero && index > 0) {
        // Nothing to fill behind the point: the segment that reaches it is filled.
        --p;
        // Folded back into the square: 1.0 becomes 0.0, while 0.3 goes to -0.7 and returns to 0.3.
        fixed = q[2 * (p + 1) + c] - 1.0;
        if (fixed < 0.0)
            fixed += 1.0;
        raise_fixed = 0.0;
        a = q[2 * p + o] - raise_other;
        b = q[2 * (p + 1) + o] - raise_other;
    }
    if (b == a)
        return 0;

    std::vector<double> new_xyz, new_uv;
    {
        // The inner block closes this workspace before the insertion; the points outlive it in the
        // two vectors.
        gdx__NestedWorkspace nested;
        if (const int status = nested.Open())
            return status;
        gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
        gdx_SetApproxAuxFlag(0);
        if (const int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
            return status;
        if (const int status =
                gdx__ApproxSurfIsoCurve(GDX_NORMALISED, surface, along_u ? 0 : 1, fixed, std::min(a, b), std::max(a, b)))
            return status;
        const int n = ws->num_points;
        // The curve was drawn from the smaller value to the larger, so a segment running downwards
        // needs its points turned round.
        if (b < a)
            for (int i = 0, j = n - 1; i < j; ++i, --j) {
                mth_SwapArrays(3, ws->points[i], ws->points[j]);
                mth_SwapArrays(2, ws->parms[i], ws->parms[j]);
            }
        try {
            // Both end points are already in the loop and are skipped: five curve points add
            // three, two add none.
            for (int i = 1; i + 1 < n; ++i) {
                new_xyz.insert(new_xyz.end(), ws->points[i], ws->points[i] + 3);
                double w[2] = {ws->parms[i][0], ws->parms[i][1]};
                w[c] += raise_fixed;
                w[o] += raise_other;
                new_uv.insert(new_uv.end(), w, w + 2);
            }
        } catch (...) {
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
    }
    const int added = static_cast<int>(new_uv.size() / 2);
    if (const int status = gdx__FacetInsertLoopPoints(p + 1, added, new_xyz.data(), new_uv.data(), total, xyz, uv))
        return status;
    counts[loop] += added;
    return 0;
}
