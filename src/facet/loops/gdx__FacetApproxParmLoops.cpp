// gdx__FacetApproxParmLoops - the bounds of a curve-bounded surface as closed polygons in the normalised parameter square of its base, with their model points.
#include <algorithm>
#include <cstdlib>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mpm.h"
#include "mth.h"

namespace {

// The arrays being built, freed unless handed out.
struct LoopArrays {
    // Each pointer must come from the malloc family or be null, since Grow reallocates them and
    // the destructor frees them.
    int *counts = nullptr;
    double *xyz = nullptr;
    double *uv = nullptr;
    // Runs on every return, so the error paths below need no cleanup of their own. Success clears
    // the pointers first, which turns these calls into free(nullptr).
    ~LoopArrays()
    {
        std::free(counts);
        std::free(xyz);
        std::free(uv);
    }
};

// Resizes to n elements and keeps the old contents. On failure *array still points at the old
// block, so its owner can free it.
template <class T>
int Grow(T **array, size_t n)
{
    // A size of zero is raised to one element, because realloc with zero bytes may return null and
    // would then read as out of memory.
    auto *grown = static_cast<T *>(std::realloc(*array, std::max<size_t>(n, 1) * sizeof(T)));
    if (!grown)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    *array = grown;
    return 0;
}

} // namespace

// Approximates each bound in a nested workspace and appends it to the joined arrays. On a surface
// closed in both directions every bound is settled on its own and the outer loop is chosen after
// the last; otherwise seam loops merge across bounds and are finished after the loop. The arrays
// pass to the caller, to be released with free, only when 0 is returned.
int gdx__FacetApproxParmLoops(int /*flags*/, const gdx_curve_bounded_surf *cbs, int *num_loops, int **counts_out,
                              double **uv_out, double **xyz_out, int *total_out, int *outer_out, int *u_seam_out,
                              int *v_seam_out, double uv_min[2], double uv_max[2], double uv_extent[2],
                              double *deviation)
{
    *num_loops = 0;
    *counts_out = nullptr;
    *uv_out = nullptr;
    *xyz_out = nullptr;
    *total_out = 0;
    *outer_out = -1;
    *u_seam_out = 0;
    *v_seam_out = 0;
    for (int k = 0; k < 2; ++k)
        uv_min[k] = uv_max[k] = uv_extent[k] = 0.0;
    *deviation = 0.0;
    // Zero bounds passes this test even with a null curve array; it is the extent test near the
    // end that decides such a surface.
    if (cbs == nullptr || cbs->num_of_bounds < 0 || (cbs->num_of_bounds > 0 && cbs->comp_edge_curve == nullptr))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    gdx__NestedWorkspace nested;
    if (const int status = nested.Open())
        return status;
    // Taken after Open, so that it is the nested workspace and not the caller's.
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const db_ptr surface = cbs->surf;
    int uc = 0, vc = 0;
    if (const int status = gdx_IsSurfaceClosed(0, surface, &uc, &vc))
        return status;
    const int bounds = cbs->num_of_bounds;
    LoopArrays a;
    // One more than the number of bounds, so that the size is never zero and a built outer loop
    // has a slot.
    a.counts = static_cast<int *>(std::calloc(static_cast<size_t>(bounds) + 1, sizeof(int)));
    if (!a.counts)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    ws->aux_flag = 0;
    if (const int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return status;

    // u_seam and v_seam say that a seam loop exists and outer is its index; u_count and v_count
    // count the bounds that ran around each seam.
    int loops = 0, total = 0, outer = -1, u_seam = 0, v_seam = 0, u_count = 0, v_count = 0;
    double worst = 0.0;
    bool choose_outer = false;
    for (int b = 0; b < bounds; ++b) {
        if (const int status = gdx__ApproxCurveEntity(GDX_FACET_LOOP_CLOSED, cbs->comp_edge_curve[b]))
            return status;
        // Taken for every bound, even one too short to be stored.
        worst = std::max(worst, ws->max_deviation);
        const int n = ws->num_points;
        const int u_closed = ws->u_closed, v_closed = ws->v_closed;
        int i0 = -1;
        const int loops_before = loops;
        // A bound of fewer than two points is left out of the arrays, but the steps below still
        // run.
        if (n > 1) {
            // Room for n more points is enough, as the reordering at the seam writes at most n.
            if (const int status = Grow(&a.xyz, 3 * (static_cast<size_t>(total) + n)))
                return status;
            if (const int status = Grow(&a.uv, 2 * (static_cast<size_t>(total) + n)))
                return status;
            // Room for a count of every bound still to come, whatever the loops before
            // made of the array.
            if (const int status = Grow(&a.counts, static_cast<size_t>(loops) + (bounds - b) + 1))
                return status;
            // Index of the seam loop's last point before this bound is merged. With 8 points it is
            // 7, and the merged points begin at 8.
            if ((u_seam || v_seam) && outer >= 0)
                i0 = a.counts[outer] - 1;
            if (const int status = gdx__FacetCopyLoopSeamWrap(0, u_closed, v_closed, n, &total, a.counts, a.xyz,
                                                              a.uv, &loops, &outer, &u_seam, &v_seam))
                return status;
            u_count += u_closed ? 1 : 0;
            v_count += v_closed ? 1 : 0;
        }
        // Both seam flags and both counts start again at zero after each bound here, so a bound
        // never merges into the seam loop of an earlier one.
        if (uc && vc) {
            // An odd count means the seam was run around without a matching way back, so corner
            // points have to close the loop. Two bounds around the same seam, as on a tube, pair
            // up and need none.
            if ((u_count % 2) || (v_count % 2))
                if (const int status = gdx__FacetLoopSeamInsert(0, surface, u_seam, v_seam, outer, loops, &total,
                                                                a.counts, &a.xyz, &a.uv))
                    return status;
            if (total > 0) {
                if (const int status = gdx__FacetLoopInsertSlot(0, surface, u_seam, v_seam, outer, loops, &total,
                                                                a.counts, &a.xyz, &a.uv))
                    return status;
                // The outer loop is chosen (or built) once every bound is in, so that a
                // hole that comes before the outer loop, or loops crossing the seams
                // in several bounds, are seen together.
                if (!u_seam && !v_seam)
                    choose_outer = true;
            }
            u_seam = v_seam = u_count = v_count = 0;
        }
        // The next bound must start at index 0, because the copy reads the workspace from its
        // first point.
        ws->num_points = 0;
        ws->num_chains = 0;
        ws->chain_start = 0;
        // Only a loop merged into the seam loop is joined to it along the seam.
        const bool merged = i0 >= 0 && (u_closed || v_closed) && (u_seam || v_seam) && loops == loops_before &&
                            a.counts[outer] > i0 + 1;
        // The gap to fill lies between point i0, the old end, and i0 + 1, the first merged point.
        if (merged)
            if (const int status = gdx__FacetLoopCloseAlongSeam(0, surface, u_seam, v_seam, i0, outer, &total,
                                                                a.counts, &a.xyz, &a.uv))
                return status;
    }
    // Has to come before the Pop: building an outer boundary draws iso curves into the current
    // workspace.
    if (choose_outer)
        if (const int status = gdx__FacetChooseOuterLoop(0, surface, &u_seam, &v_seam, &outer, &loops, &total,
                                                         &a.counts, &a.xyz, &a.uv))
            return status;
    nested.Pop();
    // Reached with odd counts only when the surface is not closed in both directions, as the
    // counts are otherwise cleared after each bound.
    if ((u_count % 2) || (v_count % 2))
        if (const int status = gdx__FacetLoopSeamInsert(0, surface, u_seam, v_seam, outer, loops, &total, a.counts,
                                                        &a.xyz, &a.uv))
            return status;

    if (total > 0) {
        mth_UpdateBox(0, 2, total, a.uv, uv_min, uv_max);
        for (int k = 0; k < 2; ++k)
            uv_extent[k] = uv_max[k] - uv_min[k];
    }
    const double zero = gdx_Tolerances->ZERO_TOL;
    // Without points the extents are still 0.0, so a positive tolerance rejects an empty result
    // here too. The arrays are freed and the output pointers stay null.
    if (uv_extent[0] < zero || uv_extent[1] < zero)
        return mpm_IssueMessage(0, GDX_ZEROAREASURFACE, MPM_ERROR);

    *num_loops = loops;
    *total_out = total;
    *outer_out = outer;
    *u_seam_out = u_seam;
    *v_seam_out = v_seam;
    *deviation = worst;
    *counts_out = a.counts;
    *uv_out = a.uv;
    *xyz_out = a.xyz;
    // Ownership has moved to the caller; without these resets the destructor would free the arrays
    // just handed out.
    a.counts = nullptr;
    a.uv = nullptr;
    a.xyz = nullptr;
    return 0;
}
