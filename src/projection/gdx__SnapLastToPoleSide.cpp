// gdx__SnapLastToPoleSide - the last sample of a run put onto the pole side it has just come close to.
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

void gdx__SnapLastToPoleSide(const gdx__PoleFrame &f, int n, double uv[][2])
{
    if (n < 2)
        return;
    const double *prev = uv[n - 2];
    double *last = uv[n - 1];
    for (int d = 0; d < 2; ++d) {
        if (f.lo_side[d] == 1 && std::fabs(last[d] - f.lo[d]) <= f.tol[d] && !(std::fabs(prev[d] - f.lo[d]) <= f.tol[d]))
            last[d] = f.lo[d];
        else if (f.hi_side[d] == 1 && std::fabs(last[d] - f.hi[d]) <= f.tol[d] &&
                 !(std::fabs(prev[d] - f.hi[d]) <= f.tol[d]))
            last[d] = f.hi[d];
    }
}
