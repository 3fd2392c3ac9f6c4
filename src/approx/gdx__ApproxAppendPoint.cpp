// gdx__ApproxAppendPoint - appends a model point to the chain being written, through the
// filter of coincident and collinear points.
#include <cmath>
#include <cstddef>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {
bool same_point(const double a[3], const double b[3])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Distance of x from the segment a-b.
double segment_distance(const double x[3], const double a[3], const double b[3])
{
    double ab[3], ax[3];
    for (int i = 0; i < 3; ++i) {
        ab[i] = b[i] - a[i];
        ax[i] = x[i] - a[i];
    }
    const double len_sq = mth_Dot(3, ab, ab);
    double t = len_sq > 0.0 ? mth_Dot(3, ax, ab) / len_sq : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    double dist_sq = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double e = ax[i] - t * ab[i];
        dist_sq += e * e;
    }
    return std::sqrt(dist_sq);
}

// Whether the chord from `before` to `point` that would replace `last` stays within tol
// of `last` and of every point the run's earlier merges removed; when it does, the run is
// extended to end at `point`. A chord that bends a little at every merge would otherwise
// drift away from the points it swallowed long before.
bool chord_keeps_run(gdx_ApproxWorkspace *ws, const double before[3], const double last[3], const double point[3],
                     double tol)
{
    const int n = ws->num_points;
    if (ws->run_size != n || ws->run_chain_start != ws->chain_start || !same_point(ws->run_ends[0], before) ||
        !same_point(ws->run_ends[1], last)) {
        ws->run_size = 0;
        ws->run_count = 0;
        ws->run_bound = 0.0;
    }
    const double d_last = segment_distance(last, before, point);
    if (!(d_last < tol))
        return false;
    // Every removed point lies within run_bound of the old chord, whose points lie within
    // d_last of the new one (the distance to a segment is convex along a segment): the sum
    // bounds the new deviation. Only when that bound is too coarse are the points measured.
    double bound = ws->run_bound + d_last;
    if (!(bound < tol)) {
        bound = d_last;
        for (int i = 0; i < ws->run_count; ++i) {
            const double d = segment_distance(ws->run_points[i], before, point);
            if (!(d < tol))
                return false;
            bound = d > bound ? d : bound;
        }
    }
    if (ws->run_count == ws->run_capacity) {
        const int grown = ws->run_capacity ? 2 * ws->run_capacity : 64;
        void *block = gdx__HeapRealloc(ws->run_points, static_cast<std::size_t>(grown) * sizeof(double[3]));
        if (!block)
            return false; // without a record of the run, the points are kept
        ws->run_points = static_cast<double(*)[3]>(block);
        ws->run_capacity = grown;
    }
    for (int i = 0; i < 3; ++i) {
        ws->run_points[ws->run_count][i] = last[i];
        ws->run_ends[0][i] = before[i];
        ws->run_ends[1][i] = point[i];
    }
    ++ws->run_count;
    ws->run_bound = bound;
    ws->run_size = n;
    ws->run_chain_start = ws->chain_start;
    return true;
}
} // namespace

int gdx__ApproxAppendPoint(const double point[3], double tol)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!ws->points)
        if (const int status = gdx__ApproxAllocPoints())
            return status;
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const int n = ws->num_points;
    const int k = ws->chain_start <= n ? n - ws->chain_start : 0;
    double *last = n >= 1 ? ws->points[n - 1] : nullptr;

    // A point that continues a straight run replaces the middle point.
    if (k >= 2 && !(tol == 0.0 && ws->method == GDX_NUM_OF_POINTS_PER_SEG)) {
        const double *before = ws->points[n - 2];
        double a_vec[3];
        double b_vec[3];
        for (int i = 0; i < 3; ++i) {
            a_vec[i] = before[i] - last[i];
            b_vec[i] = last[i] - point[i];
        }
        if (mth_Dot(3, a_vec, b_vec) > GDX_MIN_APPROX_TOLERANCE) {
            double foot[3];
            double t = 0.0;
            const double d = mth_ClosestOnLine(0, 3, last, before, point, foot, &t);
            double mid[3];
            for (int i = 0; i < 3; ++i)
                mid[i] = 0.5 * (before[i] + point[i]);
            const double a = mth_Distance(3, point, mid);
            const double b = mth_Distance(3, foot, mid);
            if (a - b <= zero_tol)
                return 0;
            if (a * d / (a - b) < tol && chord_keeps_run(ws, before, last, point, tol)) {
                for (int i = 0; i < 3; ++i)
                    last[i] = point[i];
                return 0;
            }
        }
    }

    // Coincident points.
    if (k >= 1 && ws->settings && ws->settings->point_filter == 1) {
        if (mth_Distance(3, point, last) <= zero_tol) {
            if (k >= 2) {
                // The run, if any, now ends at the point that replaces its last one.
                if (ws->run_size == n && ws->run_chain_start == ws->chain_start && same_point(ws->run_ends[1], last)) {
                    ws->run_bound += mth_Distance(3, point, last);
                    for (int i = 0; i < 3; ++i)
                        ws->run_ends[1][i] = point[i];
                }
                for (int i = 0; i < 3; ++i)
                    last[i] = point[i];
            }
            return 0;
        }
        if (k == 2 && mth_Distance(3, last, ws->points[n - 2]) <= zero_tol)
            --ws->num_points;
    }

    if (ws->num_points >= ws->capacity)
        if (const int status = gdx__ApproxGrowPoints())
            return status;
    double *slot = ws->points[ws->num_points];
    for (int i = 0; i < 3; ++i)
        slot[i] = point[i];
    ++ws->num_points;
    return 0;
}
