// gdx__UnwrapProjPiece - the uv points of a projected piece with its seam jumps taken out, by whole periods of each closed direction.
#include <cmath>

#include "gpj_private.h"

void gdx__UnwrapProjPiece(const gdx__ProjPieceFrame &f, int n, const double (*uv)[2], double (*out)[2], int jumps[2])
{
    jumps[0] = jumps[1] = 0;
    for (int i = 0; i < n; ++i) {
        out[i][0] = uv[i][0];
        out[i][1] = uv[i][1];
        if (i == 0)
            continue;
        for (int d = 0; d < 2; ++d) {
            if (!f.closed[d])
                continue;
            const double period = f.range[2 * d + 1] - f.range[2 * d];
            const double prev = out[i - 1][d];
            const double x = uv[i][d];
            if (!(std::fabs(x - prev) > f.jump[d]) || !(period > 0.0))
                continue;
            // The whole number of periods that brings x nearest to its predecessor, and at
            // least one.
            double k = std::nearbyint((prev - x) / period);
            if (k == 0.0)
                k = prev > x ? 1.0 : -1.0;
            out[i][d] = x + k * period;
            ++jumps[d];
        }
    }
}
