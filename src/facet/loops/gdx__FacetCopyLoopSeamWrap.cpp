// gdx__FacetCopyLoopSeamWrap - the current workspace's loop stored in the joined loop arrays, turned to begin at the seam and merged into the seam loop when it runs around it.
#include <cmath>
#include <cstring>
#include <vector>

#include "gdx_approx.h"
#include "gdx_facet_private.h"
#include "mpm.h"

namespace {

// The order in which the loop's points are written, or empty when the loop has no seam
// point with a way back.
std::vector<int> SeamOrder(const double (*uv)[2], int n, int d)
{
    const double tol = gdx_Tolerances->INTERSECT_TOL;
    auto p = [&](int k) { return uv[k][d]; };
    std::vector<int> order;
    for (int i = 0; i < n; ++i) {
        const bool seam = p(i) >= 2.0 - tol || (i + 1 < n && std::fabs(p(i + 1) - p(i)) == 1.0 && p(i) != 2.0);
        if (!seam)
            continue;
        bool below_before = false;
        int k = -1;
        for (int m = 0; m < i; ++m)
            if (p(m) < 1.0 + tol) {
                below_before = true;
                k = m;
            }
        if (i == n - 1 && below_before) {
            for (int m = 0; m < n; ++m)
                order.push_back(m);
            return order;
        }
        int j = -1;
        for (int m = i + 1; m < n && j < 0; ++m)
            if (p(m) < 1.0 + tol)
                j = m;
        if (j < 0)
            continue;
        if (j > i + 1) {
            for (int m = i; m <= j; ++m)
                order.push_back(m);
            for (int m = j; m <= n - 2; ++m)
                order.push_back(m);
            for (int m = 0; m < i; ++m)
                order.push_back(m);
        } else if (k >= 0) {
            for (int m = i + 1; m <= n - 2; ++m)
                order.push_back(m);
            for (int m = 0; m <= i; ++m)
                order.push_back(m);
        } else {
            for (int m = i + 1; m <= n - 1; ++m)
                order.push_back(m);
            const bool skip_first = std::fabs(p(n - 1) - p(0)) <= gdx_Tolerances->ZERO_TOL;
            for (int m = skip_first ? 1 : 0; m <= i; ++m)
                order.push_back(m);
        }
        return order;
    }
    return order;
}

} // namespace

int gdx__FacetCopyLoopSeamWrap(int /*flags*/, int u_closed, int v_closed, int count, int *total, int counts[],
                               double *xyz, double *uv, int *num_loops, int *seam_loop, int *u_seam, int *v_seam)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->parms)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const int n = count;
    if (n <= 0)
        return 0;
    if (!u_closed && !v_closed) {
        std::memcpy(xyz + 3 * *total, ws->points, static_cast<size_t>(n) * 3 * sizeof(double));
        std::memcpy(uv + 2 * *total, ws->parms, static_cast<size_t>(n) * 2 * sizeof(double));
        counts[*num_loops] = n;
        ++*num_loops;
        *total += n;
        return 0;
    }
    // A loop around both seams is turned at the u seam only, so that it is stored once.
    const int d = u_closed ? 0 : 1;
    std::vector<int> order;
    try {
        order = SeamOrder(ws->parms, n, d);
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    const int m = static_cast<int>(order.size());
    if (m == 0)
        return 0;

    int at = *total; // where the loop's points go
    const bool first = !*u_seam && !*v_seam;
    if (!first) {
        int end = 0;
        for (int k = 0; k <= *seam_loop; ++k)
            end += counts[k];
        const size_t behind = static_cast<size_t>(*total - end);
        std::memmove(xyz + 3 * (end + m), xyz + 3 * end, behind * 3 * sizeof(double));
        std::memmove(uv + 2 * (end + m), uv + 2 * end, behind * 2 * sizeof(double));
        at = end;
    }
    for (int k = 0; k < m; ++k) {
        std::memcpy(xyz + 3 * (at + k), ws->points[order[k]], 3 * sizeof(double));
        std::memcpy(uv + 2 * (at + k), ws->parms[order[k]], 2 * sizeof(double));
    }
    *total += m;
    if (first) {
        (d == 0 ? *u_seam : *v_seam) = 1;
        *seam_loop = *num_loops;
        counts[*num_loops] = m;
        ++*num_loops;
    } else {
        counts[*seam_loop] += m;
    }
    return 0;
}
