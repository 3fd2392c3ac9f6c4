// gdx__SurfaceMeanParmLengths - the mean model-space lengths of a surface's iso lines in u and in v, from a 9 x 9 grid.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

int gdx__SurfaceMeanParmLengths(int /*flags*/, db_ptr surface, double *u_length, double *v_length)
{
    gdx_SurfRange r;
    if (int status = gdx_GetSurfaceRange(0, surface, r))
        return status;
    const bool u_open = !(std::fabs(r[0]) < FLT_MAX && std::fabs(r[1]) < FLT_MAX);
    const bool v_open = !(std::fabs(r[2]) < FLT_MAX && std::fabs(r[3]) < FLT_MAX);
    if (u_open || v_open) {
        *u_length = u_open ? -1.0 : 1.0;
        *v_length = v_open ? -1.0 : 1.0;
        return 0;
    }
    constexpr int K = 9;
    double grid[K][K][3]; // grid[j][i]: u index i, v index j
    for (int j = 0; j < K; ++j) {
        const double v = j == K - 1 ? r[3] : r[2] + j * (r[3] - r[2]) / (K - 1);
        for (int i = 0; i < K; ++i) {
            const double u = i == K - 1 ? r[1] : r[0] + i * (r[1] - r[0]) / (K - 1);
            if (int status = gdx_EvalSurfPoint(0, surface, u, v, grid[j][i]))
                return status;
        }
    }
    double lu = 0.0, lv = 0.0;
    for (int j = 0; j < K; ++j)
        for (int i = 1; i < K; ++i) {
            lu += mth_Distance(3, grid[j][i - 1], grid[j][i]);
            lv += mth_Distance(3, grid[i - 1][j], grid[i][j]);
        }
    *u_length = lu / K;
    *v_length = lv / K;
    return 0;
}
