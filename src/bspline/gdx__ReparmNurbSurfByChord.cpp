// gdx__ReparmNurbSurfByChord - gives each position-continuous segment of a surface a share of
// the parameter range proportional to its control-polygon length, u first, then v.
#include <cmath>
#include <memory>

#include "bsp_private.h"

namespace {

// One position-continuous piece of a knot direction.
struct Segment {
    int start;     // knot position of its start joint's group
    int start_mult;
    int end;       // knot position of its end joint's group
    int end_mult;
    double value;  // its start knot before any mapping
    int first;     // first and last control index along the direction
    int last;
    double length; // mean control-polygon length over the sampled lines across
};

struct Direction {
    double *K;
    int count; // knots
    int d;     // degree
    int across; // control lines across the direction
};

// Reparametrises one direction; point(line, k, p) gives control point k along the direction
// on line `line` across. Returns 1 when the knots changed, 0 when left alone, or a negative
// value for a failed allocation.
template <class Point> int Reparm(const Direction &dir, Point point)
{
    double *K = dir.K;
    const int d = dir.d;
    const int L = dir.count - 1;
    if (d < 1 || K[d] != K[0] || K[L - d] != K[L])
        return 0;

    std::unique_ptr<Segment[], bsp__FreeDeleter> seg(
        static_cast<Segment *>(gdx__HeapAlloc(sizeof(Segment) * static_cast<std::size_t>(dir.count))));
    if (!seg)
        return -1;
    int count = 0;
    int start = 0, start_mult = d + 1, first = 0;
    for (int i = d + 1; i <= L;) {
        int m = 1;
        while (i + m <= L && K[i + m] == K[i])
            ++m;
        if (m >= d || i + m - 1 == L) {
            seg[count++] = {start, start_mult, i, m, K[start], first, i - 1, 0.0};
            start = i;
            start_mult = m;
            first = m - d + i - 1;
        }
        i += m;
    }
    if (count < 2)
        return 0;

    // The lines sampled across: all of up to five, else five spread over them.
    const int r = dir.across - 1;
    int lines[5];
    int nlines = 0;
    if (r <= 4) {
        for (int k = 0; k <= r; ++k)
            lines[nlines++] = k;
    } else {
        const int h = r / 2;
        const int picks[5] = {0, h / 2, h, h + (r - h) / 2, r};
        for (int k : picks)
            lines[nlines++] = k;
    }
    double total = 0.0;
    for (int s = 0; s < count; ++s) {
        double sum = 0.0;
        for (int l = 0; l < nlines; ++l) {
            double prev[3], cur[3];
            point(lines[l], seg[s].first, prev);
            for (int k = seg[s].first + 1; k <= seg[s].last; ++k) {
                point(lines[l], k, cur);
                sum += std::sqrt((cur[0] - prev[0]) * (cur[0] - prev[0]) + (cur[1] - prev[1]) * (cur[1] - prev[1]) +
                                 (cur[2] - prev[2]) * (cur[2] - prev[2]));
                prev[0] = cur[0], prev[1] = cur[1], prev[2] = cur[2];
            }
        }
        seg[s].length = sum / nlines;
        // A segment of no length cannot be given an empty interval: its joints would merge
        // into knots of too high a multiplicity.
        if (!(seg[s].length > 0.0))
            return 0;
        total += seg[s].length;
    }
    if (!std::isfinite(total))
        return 0;

    const double range = K[L] - K[0];
    for (int s = 0; s < count; ++s) {
        const Segment &g = seg[s];
        const double lambda = g.length / total * range;
        const double new_start = K[g.start];
        const double new_end = new_start + lambda;
        const double scale = lambda / (K[g.end] - g.value);
        const double offset = new_start - scale * g.value;
        for (int k = g.start + g.start_mult; k < g.end; ++k)
            K[k] = K[k] * scale + offset;
        if (s + 1 < count)
            for (int k = g.end; k < g.end + g.end_mult; ++k)
                K[k] = new_end;
    }
    return 1;
}

} // namespace

int gdx__ReparmNurbSurfByChord(int /*flags*/, gdx_nurb_surf *surf, int *changed)
{
    if (changed)
        *changed = 0;
    if (int rc = bsp__CheckSurf(surf))
        return rc;
    if (surf->u_bounds[0] != surf->u_knots[0] || surf->u_bounds[1] != surf->u_knots[surf->num_of_u_knots - 1] ||
        surf->v_bounds[0] != surf->v_knots[0] || surf->v_bounds[1] != surf->v_knots[surf->num_of_v_knots - 1])
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    int result = 0;
    const int u = Reparm(Direction{surf->u_knots, surf->num_of_u_knots, surf->u_degree, surf->num_of_v_ctrl_pts},
                         [&](int row, int k, double p[3]) { gdx__GetNurbSurfCtrlPoint(surf, k, row, p); });
    if (u < 0)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    result += u;
    const int v = Reparm(Direction{surf->v_knots, surf->num_of_v_knots, surf->v_degree, surf->num_of_u_ctrl_pts},
                         [&](int col, int k, double p[3]) { gdx__GetNurbSurfCtrlPoint(surf, col, k, p); });
    if (v < 0) {
        if (changed)
            *changed = result;
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    result += 2 * v;
    if (changed)
        *changed = result;
    return 0;
}
