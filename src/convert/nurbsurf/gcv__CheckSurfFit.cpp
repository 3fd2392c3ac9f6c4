// gcv__CheckSurfFit - the check of a surface fit against every point of its sample grid.
#include <cmath>
#include <vector>

#include "gcv_private.h"
#include "gpj.h"

// Counts the grid samples farther than tol from a fitted surface and finds the u column and v row
// with the most misses, so that a caller knows where to refine. The grid holds nv rows of nu
// points, three doubles each. Misses are a normal result: they go into failures and the function
// still returns 0.
int gcv__CheckSurfFit(const gdx_nurb_surf *fit, const double *grid, const double *u, int nu, const double *v, int nv,
                      double tol, int retry, int *failures, double *worst_u, double *worst_v)
{
    std::vector<int> column_fails, row_fails;
    try {
        column_fails.assign(nu, 0);
        row_fails.assign(nv, 0);
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    const double point_tol = gdx__Tol(&gdx_TolRecord::PNT_PROJ_TOL);
    const double cos_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    const double tol2 = tol * tol;
    int count = 0;
    for (int i = 0; i < nv; ++i) {
        for (int j = 0; j < nu; ++j) {
            const double *X = grid + 3 * (static_cast<size_t>(i) * nu + j);
            // Y starts at infinity, so an inversion that leaves it unwritten counts as a miss.
            double su = u[j], sv = v[i], Y[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
            auto dist2 = [&] {
                return (X[0] - Y[0]) * (X[0] - Y[0]) + (X[1] - Y[1]) * (X[1] - Y[1]) + (X[2] - Y[2]) * (X[2] - Y[2]);
            };
            int code = gdx__InvertPointNurbSurf(0, fit, X, su, sv, 2, point_tol, cos_tol, &su, &sv, Y);
            // A positive code rules out the second call, even for a point that is too far.
            if (dist2() > tol2 && code <= 0) {
                // Not converged (or diverging, or singular): go on from the best iterate.
                gdx__InvertPointNurbSurf(0, fit, X, su, sv, retry, point_tol, cos_tol, &su, &sv, Y);
            }
            if (dist2() > tol2) {
                ++column_fails[j];
                ++row_fails[i];
                ++count;
            }
        }
    }
    *failures = count;
    // Ties go to the lowest index: misses of 0, 3, 3 give u[1], and no misses give u[0].
    int best = 0;
    *worst_u = u[0];
    for (int j = 0; j < nu; ++j)
        if (column_fails[j] > best) {
            best = column_fails[j];
            *worst_u = u[j];
        }
    best = 0;
    *worst_v = v[0];
    for (int i = 0; i < nv; ++i)
        if (row_fails[i] > best) {
            best = row_fails[i];
            *worst_v = v[i];
        }
    return 0;
}
