// gdx__ApproxProjLoopUnwrapSeam - unwraps a projected loop's parameters around its newest point and inserts seam jumps.
#include <cmath>
#include <cstring>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mpm.h"

namespace {

// Inserts a copy of point k of the current workspace right after it; the points up to
// the newest one (last) move up one place. The copy's value in direction dir gets + 1
// when shift_copy, else the original's.
void DuplicatePoint(gdx_ApproxWorkspace *ws, int k, int last, int dir, bool shift_copy)
{
    const size_t moved = static_cast<size_t>(last - k + 1);
    std::memmove(ws->points[k + 1], ws->points[k], moved * sizeof ws->points[0]);
    std::memmove(ws->parms[k + 1], ws->parms[k], moved * sizeof ws->parms[0]);
    ws->parms[shift_copy ? k + 1 : k][dir] += 1.0;
}

} // namespace

int gdx__ApproxProjLoopUnwrapSeam(int /*flags*/, int u_closed, int v_closed, int cross_u, int cross_v, int start,
                                  int *num_points, int *u_wrap, int *v_wrap)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->parms)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);

    for (int dir = 0; dir < 2; ++dir) {
        if (!(dir == 0 ? u_closed : v_closed))
            continue;
        // The newest point, read again for v: an insertion for u has moved it.
        const int d = *num_points;
        if (d <= start)
            return 0;
        // Read through ws: a growth moves the arrays.
        auto b = [ws, dir](int k) -> double & { return ws->parms[k][dir]; };

        const double x = b(d - 1), y = b(d);
        if (y <= 0.0 && x > 0.5)
            b(d) = 1.0;
        else if (x <= 0.0 && y > 0.5)
            b(d - 1) = 1.0;
        else if (std::fabs(x - y) > 0.5 && x >= 1.0)
            b(d) = y + 1.0;

        if (!(dir == 0 ? cross_u : cross_v) || !(start < d - 1))
            continue;

        // l: the first point of the run behind the newest step that lies below 1; h the
        // point before it, g the step's end on the seam.
        int l = d - 1;
        while (l > start && b(l - 1) < 1.0)
            --l;
        const int h = (l == start || (l == d - 1 && b(d) == 1.0)) ? l : l - 1;
        const int g = b(d - 1) == 1.0 ? d - 1 : d;
        const double m = b(g), o = b(h);

        bool insert = false;
        if (std::fabs(m - o) < 1.0 && !((h == start && m == 1.0 && b(g - 1) < 0.5) ||
                                        (m == o && (std::fabs(m - b(g - 1)) > 0.5 || std::fabs(o - b(h + 1)) > 0.5)) ||
                                        (g - h == 1 && m == 1.0 && o > 1.0)))
            continue;
        if (g - h <= 1 && o - 1.0 > 0.5) {
            insert = true;
        } else {
            if (o != 0.0 && !(m == 1.0 && o < 0.5) && !(o == 1.0 && b(g - 1) < 0.5) &&
                !(g != d && m == 1.0 && b(g - 1) < 0.5 && b(g + 1) > 0.5))
                continue;
            const bool both_on_one_end = (o == 1.0 && m == 1.0) || (o == 0.0 && m == 0.0);
            insert = (o == 0.0 && m == 1.0 && b(g - 1) > 0.5) || (o == 1.0 && m == 0.0 && b(h + 1) > 0.5) ||
                     (both_on_one_end &&
                      ((b(h + 1) < 0.5 && b(g - 1) > 0.5) || (b(h + 1) > 0.5 && b(g - 1) < 0.5)));
            for (int k = l; k < g; ++k)
                b(k) += 1.0;
        }
        if (!insert)
            continue;

        *(dir == 0 ? u_wrap : v_wrap) = 1;
        // Room for the newest point and the inserted one.
        while (ws->capacity < *num_points + 2) {
            if (const int status = gdx__ApproxGrowPoints())
                return status;
        }
        if (b(g - 1) < 1.5)
            DuplicatePoint(ws, h, d, dir, true);
        else
            DuplicatePoint(ws, g, d, dir, false);
        ++*num_points;
    }
    return 0;
}
