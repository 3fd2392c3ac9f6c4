// gcc__CCOApproxLocal - the points of a model curve chain in a local frame, cell by cell
// in the chain's running direction.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdx.h"
#include "gdx_approx.h"
#include "mda_lock.h"
#include "topology_private.h"

// Samples each cell separately and appends its x, y, z triples to one flat array: cells of 5 and 3
// points give a total of 8, and the second cell starts at double 15. The outputs are cleared first
// and filled at the very end, so a failure leaves the caller nothing to free. On success the
// caller releases both arrays with std::free, as gcc__CCOListRotateAngleModel does.
int gcc__CCOApproxLocal(int, const CCO *chain, const mth_Matrix34 *to_local, int *cells, int **points_per_cell,
                        int *total, double **points)
{
    *cells = 0;
    *points_per_cell = nullptr;
    *total = 0;
    *points = nullptr;
    const int n = chain->count;
    int *counts = n > 0 ? static_cast<int *>(std::calloc(static_cast<size_t>(n), sizeof(int))) : nullptr;
    if (n > 0 && counts == nullptr)
        return mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL);
    double *all = nullptr;
    int sum = 0;
    auto fail = [&](int status) {
        std::free(counts);
        std::free(all);
        return status;
    };
    gdx_LinearApproxParms parms;
    gdx_LinearApproxDefaults(0, &parms);
    parms.method = GDX_NUM_OF_POINTS_PER_SEG;
    for (int i = 0; i < n; ++i) {
        const CCO_CELL &cell = chain->cells[i];
        // The transform changes a curve in place, so it is applied to a copy and the chain's own
        // curve stays in model coordinates.
        db_ptr copy = MDA_NULL_PTR;
        if (int status = gdx_CopyEntity(0, mda_PtrModel(cell.curve), cell.curve, &copy))
            return fail(status);
        int m = 0;
        double *pts = nullptr;
        int status = gdx_TransformCurve(0, copy, to_local);
        if (status == 0)
            status = gdx_LinearApproxCurvePoints(0, &parms, copy, &m, &pts);
        if (gdx_DeleteEntityTree(0, copy) != 0 && status == 0)
            status = mda_CleanupError("gcc__CCOApproxLocal", 193);
        if (status) {
            std::free(pts);
            return fail(status);
        }
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated, and fail still has to free it.
        auto *grown = static_cast<double *>(std::realloc(all, sizeof(double) * 3 * static_cast<size_t>(sum + m)));
        if (grown == nullptr) {
            std::free(pts);
            return fail(mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL));
        }
        all = grown;
        // Differing senses mean the samples run against the chain, so whole triples are swapped
        // end for end: with 4 points, 0 trades with 3 and 1 with 2.
        if (cell.sense != cell.cec_sense)
            for (int a = 0, b = m - 1; a < b; ++a, --b)
                std::swap_ranges(pts + 3 * a, pts + 3 * a + 3, pts + 3 * b);
        std::memcpy(all + 3 * sum, pts, sizeof(double) * 3 * static_cast<size_t>(m));
        std::free(pts);
        counts[i] = m;
        sum += m;
    }
    *cells = n;
    *points_per_cell = counts;
    *total = sum;
    *points = all;
    return 0;
}
