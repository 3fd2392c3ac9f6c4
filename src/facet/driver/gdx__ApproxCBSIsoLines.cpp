// gdx__ApproxCBSIsoLines - the iso lines of a curve-bounded surface clipped by its boundary loops, and the loops as chains.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {

// The values of the iso lines of one direction: n - 2 lines between the box's ends, or
// with the seam flag (and an extent that is not the whole period) n - 1 lines shifted by
// half a step.
void line_values(int n, double lo, double extent, bool seam, double values[], int *count)
{
    const double zero = gdx_Tolerances->ZERO_TOL;
    // The callers pass n above 2, so the divisor is at least 2.
    const double h = extent / (n - 1);
    *count = 0;
    // With n = 5, lo = 0.1, extent = 0.8 and the seam flag, h is 0.2 and the lines lie at 0.2,
    // 0.4, 0.6 and 0.8. Without the flag they lie at 0.3, 0.5 and 0.7, leaving out both ends of
    // the box.
    if (seam && std::fabs(extent - 1.0) >= zero) {
        for (int k = 0; k <= n - 2; ++k)
            values[(*count)++] = lo + h / 2.0 + k * h;
    } else {
        for (int k = 1; k <= n - 2; ++k)
            values[(*count)++] = lo + k * h;
    }
}

// The clipped lines of one direction (0: lines of constant u, 1: of constant v).
int direction_lines(db_ptr surface, int dir, int n, const gdx__FacetLoops &L, double snap)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double itol = gdx_Tolerances->INTERSECT_TOL;
    const int along = 1 - dir; // the coordinate that runs along the line
    // Room for n values is enough, since line_values writes at most n - 1.
    double *values = static_cast<double *>(gdx__HeapAlloc(static_cast<std::size_t>(n) * sizeof(double)));
    if (!values)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    int count = 0;
    line_values(n, L.min[dir], L.extent[dir], dir == 0 ? L.u_seam != 0 : L.v_seam != 0, values, &count);
    int status = 0;
    for (int l = 0; l < count && status == 0; ++l) {
        const double W = values[l];
        // The clipping uses W as it is, because loops across a seam hold values above 1, while the
        // surface is drawn at the folded value: 1.3 becomes 0.3 and -0.1 becomes 0.9.
        const double Ww = W > 1.0 ? W - 1.0 : (W < 0.0 ? W + 1.0 : W);
        double segment[4];
        segment[dir] = W;
        // The segment sticks out of the box by 0.01 at both ends, so that boundary points lying
        // exactly on the box fall inside it and not on its ends.
        segment[along] = L.min[along] - 0.01;
        segment[2 + dir] = W;
        segment[2 + along] = L.max[along] + 0.01;
        const double length = L.extent[along] + 0.02;
        int nhits = 0;
        double *hits = nullptr;
        if ((status = mth_SegPolylineInts(segment, L.nloops, L.counts, L.uv, &nhits, &hits)) != 0)
            break;
        // The pairing below relies on ascending hits: the line enters the region at an even index
        // and leaves it at the next odd one. Holes need no special case, and a last hit without a
        // partner is ignored.
        mth_SortDoubles(1, nhits, hits);
        for (int i = 0; i + 1 < nhits && status == 0; i += 2) {
            // The hits are fractions of the segment, so this drops intervals that are empty or too
            // short in that measure.
            if (!(hits[i + 1] - hits[i] > itol))
                continue;
            ws->chain_start = ws->num_points;
            // Turns a fraction back into a parameter, undoing the 0.01 overhang. With a box from
            // 0.2 to 0.8 the length is 0.62, and a hit at 0.5 gives 0.31 + 0.2 - 0.01 = 0.5.
            double a = hits[i] * length + L.min[along] - 0.01;
            double b = hits[i + 1] * length + L.min[along] - 0.01;
            if (dir == 0) {
                // Ends within one tolerance step of the square's border are put exactly on it, so
                // that rounding in the hits does not push them past the range test below.
                if (std::fabs(a - 1.0) <= snap)
                    a = 1.0;
                else if (std::fabs(a) <= snap)
                    a = 0.0;
                if (std::fabs(b - 1.0) <= snap)
                    b = 1.0;
                else if (std::fabs(b) <= snap)
                    b = 0.0;
            } else {
                if (std::fabs(a - 1.0) <= snap)
                    a = 1.0;
                else if (a > 2.0)
                    a = 2.0;
                else if (std::fabs(a) <= snap)
                    a = 0.0;
                if (std::fabs(b - 1.0) <= snap)
                    b = 1.0;
                else if (std::fabs(b - 2.0) <= snap)
                    b = 2.0;
                else if (std::fabs(b) <= snap)
                    b = 0.0;
            }
            if (a >= 0.0 && a <= 1.0 && b <= 1.0)
                status = gdx__ApproxSurfIsoCurve(GDX_NORMALISED, surface, dir, Ww, a, b);
            // Runs once for each interval kept, even if the range test drew no curve; an empty
            // chain is closed as well.
            if (status == 0)
                status = gdx__FacetEndChain(false);
        }
        std::free(hits);
    }
    std::free(values);
    return status;
}

} // namespace

int gdx__ApproxCBSIsoLines(int /*flags*/, const gdx_curve_bounded_surf *cbs, double *deviation)
{
    *deviation = 0.0;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int saved_aux = ws->aux_flag, saved_type = ws->point_type;
    // Owns the loop arrays and frees them on every return from here on.
    gdx__FacetLoops L;
    if (const int status = gdx__FacetApproxParmLoops(0, cbs, &L.nloops, &L.counts, &L.uv, &L.model, &L.total,
                                                     &L.outer, &L.u_seam, &L.v_seam, L.min, L.max, L.extent,
                                                     &L.deviation))
        return status;
    *deviation = L.deviation;
    if (ws->u_mesh_curves > 2 || ws->v_mesh_curves > 2) {
        double du = 0.0, dv = 0.0;
        gdx__FacetParmStepsForTol(0, cbs->surf, L.min, L.max, &du, &dv);
        // The steps are passed crosswise: a line of constant u runs along v, so its ends are
        // snapped with dv, and the lines of constant v use du.
        if (ws->u_mesh_curves > 2)
            if (const int status = direction_lines(cbs->surf, 0, ws->u_mesh_curves, L, dv))
                return status;
        if (ws->v_mesh_curves > 2)
            if (const int status = direction_lines(cbs->surf, 1, ws->v_mesh_curves, L, du))
                return status;
    }
    // Every loop as one chain.
    int first = 0;
    // The loops lie joined in one array, so first sums the counts of the loops already written:
    // with counts 5 and 4 the second loop starts at point 5. It must be advanced before k.
    for (int k = 0; k < L.nloops; first += L.counts[k], ++k) {
        const int n = L.counts[k];
        // Room is made before the target addresses are formed, since growing may move the arrays.
        if (const int status = gdx__ApproxEnsureCapacity(0, n))
            return status;
        std::memcpy(ws->points[ws->num_points], L.model + 3 * static_cast<std::ptrdiff_t>(first),
                    3 * sizeof(double) * static_cast<std::size_t>(n));
        if (ws->point_type == GDX_POINTS_AND_PARMS && ws->parms)
            std::memcpy(ws->parms[ws->num_points], L.uv + 2 * static_cast<std::ptrdiff_t>(first),
                        2 * sizeof(double) * static_cast<std::size_t>(n));
        // Counted only after both copies, which use the old count as their target index.
        ws->num_points += n;
        if (const int status = gdx__FacetEndChain(false))
            return status;
    }
    ws->aux_flag = saved_aux;
    ws->point_type = saved_type;
    return 0;
}
