// gdx__IsStraightProjPiece - whether the unwrapped uv points of a projected piece run along one straight line in parameter space.
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

int gdx__IsStraightProjPiece(const gdx__ProjPieceFrame &f, int n, const double (*uv)[2], const int jumps[2],
                             double *tu, double *tv)
{
    double a[2], dir[2];
    if (n < 2 || mth_FitLine2D(0x2, &uv[0][0], n, 2, 10.0 * f.seam_tol, a, dir) != 0)
        return 1; // all points within the fit tolerance of each other

    // The thresholds of each direction, ten times wider after many seam jumps, for a
    // surface whose iso lines across that direction are much shorter, and for a line
    // along a bound.
    double tol[2] = {10.0 * f.near[0], 10.0 * f.near[1]};
    for (int d = 0; d < 2; ++d) {
        const int short_mode = d == 0 ? 2 : 1;
        const bool along_bound = std::fabs(dir[d]) <= 10.0 * tol[d] &&
                                 (std::fabs(a[d] - f.range[2 * d]) <= 10.0 * tol[d] ||
                                  std::fabs(a[d] - f.range[2 * d + 1]) <= 10.0 * tol[d]);
        if (jumps[d] > 2 || f.mode == short_mode || along_bound)
            tol[d] *= 10.0;
    }
    *tu = tol[0];
    *tv = tol[1];

    // Long steps run along the line, all one way: a piece that turns back along its line
    // is no straight run between its ends.
    const double dd = dir[0] * dir[0] + dir[1] * dir[1];
    int sense = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            const double step[2] = {uv[i][0] - uv[i - 1][0], uv[i][1] - uv[i - 1][1]};
            if (std::fabs(step[0]) > f.near[0] || std::fabs(step[1]) > f.near[1]) {
                const double c = mth_CosAngle(step, dir, 2);
                if (!(std::fabs(c) > 0.26))
                    return 0;
                const int s = c > 0 ? 1 : -1;
                if (sense != 0 && s != sense)
                    return 0;
                sense = s;
            }
        }
        const double s = ((uv[i][0] - a[0]) * dir[0] + (uv[i][1] - a[1]) * dir[1]) / dd;
        const double foot[2] = {a[0] + s * dir[0], a[1] + s * dir[1]};
        if (!(std::fabs(uv[i][0] - foot[0]) <= tol[0]) || !(std::fabs(uv[i][1] - foot[1]) <= tol[1]))
            return 0;
    }
    return 1;
}
