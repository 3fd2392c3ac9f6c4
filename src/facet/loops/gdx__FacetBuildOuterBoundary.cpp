// gdx__FacetBuildOuterBoundary - the outer loop of a surface closed in both directions, from the sides of its parameter square or across its seams.
#include <cstdlib>
#include <cstring>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mpm.h"
#include "mth.h"

namespace {

// Puts the workspace's counts and point type back on every exit.
struct WorkspaceCounts {
    gdx_ApproxWorkspace *ws;
    int points, chains, type;
    explicit WorkspaceCounts(gdx_ApproxWorkspace *w)
        : ws(w), points(w->num_points), chains(w->num_chains), type(w->point_type)
    {
    }
    ~WorkspaceCounts()
    {
        ws->num_points = points;
        ws->num_chains = chains;
        gdx_SetApproxPointType(type);
    }
};

// The chain written since `first` reversed in place.
void ReverseChain(gdx_ApproxWorkspace *ws, int first)
{
    const int n = ws->num_points - first;
    for (int k = 0; k < n / 2; ++k) {
        mth_SwapArrays(3, ws->points[first + k], ws->points[first + n - 1 - k]);
        mth_SwapArrays(2, ws->parms[first + k], ws->parms[first + n - 1 - k]);
    }
}

template <class T>
int Grow(T **block, size_t n)
{
    auto *grown = static_cast<T *>(std::realloc(*block, n * sizeof(T)));
    if (!grown)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    *block = grown;
    return 0;
}

} // namespace

int gdx__FacetBuildOuterBoundary(int /*flags*/, db_ptr surface, int *loop_count, int *outer_index, int *total,
                                 int **sizes, double **xyz, double **uv)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    int uc = 0, vc = 0;
    if (const int status = gdx_IsSurfaceClosed(0, surface, &uc, &vc))
        return status;
    if (!uc || !vc)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
    if (*total > 0)
        mth_UpdateBox(0, 2, *total, *uv, lo, hi);

    const WorkspaceCounts saved(ws);
    if (const int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;
    ws->chain_start = ws->num_points;
    if (*total > 0 && (hi[0] >= 1.0 || hi[1] >= 1.0))
        return gdx__FacetOuterAcrossSeams(surface, saved.points, saved.chains, loop_count, outer_index, total, sizes,
                                          xyz, uv);

    // The four sides counter-clockwise from (0, 0); each gives up its last point to the
    // side that starts there, and the left side's last point closes the loop.
    struct Side {
        int direction;
        double value;
        bool reverse, drop_last;
    } const sides[4] = {{1, 0.0, false, true}, {0, 1.0, false, true}, {1, 1.0, true, true}, {0, 0.0, true, false}};
    for (const Side &side : sides) {
        const int first = ws->num_points;
        ws->chain_start = first;
        if (const int status = gdx__ApproxSurfIsoCurve(GDX_NORMALISED, surface, side.direction, side.value, 0.0, 1.0))
            return status;
        if (side.reverse)
            ReverseChain(ws, first);
        if (side.drop_last && ws->num_points > first)
            --ws->num_points;
    }
    const int n = ws->num_points - saved.points;
    const size_t grown = static_cast<size_t>(*total) + n;
    if (const int status = Grow(xyz, 3 * grown))
        return status;
    if (const int status = Grow(uv, 2 * grown))
        return status;
    if (const int status = Grow(sizes, static_cast<size_t>(*loop_count) + 1))
        return status;
    std::memcpy(*xyz + 3 * static_cast<size_t>(*total), ws->points[saved.points], 3 * sizeof(double) * n);
    std::memcpy(*uv + 2 * static_cast<size_t>(*total), ws->parms[saved.points], 2 * sizeof(double) * n);
    (*sizes)[*loop_count] = n;
    *outer_index = *loop_count;
    ++*loop_count;
    *total += n;
    return 0;
}
