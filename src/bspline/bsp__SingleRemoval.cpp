// bsp__SingleRemoval - where and how one knot value is removed by the single-value
// routines of curves and surfaces.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "bsp_private.h"

bool bsp__SingleRemoval(const double *U, int num_of_knots, int degree, double u, int times, double tol, int rational,
                        bsp__SingleRemovalSite *site)
{
    const int p = degree, k = p + 1, m = num_of_knots - 1;
    if (times < 1 || !std::isfinite(u) || u <= U[p] || u >= U[m - p])
        return false;
    const int r = gdx__FindKnotSpanLinear(U, m, k, u, 1);
    if (U[r] != u)
        return false;
    int s = 1;
    while (r - s >= 0 && U[r - s] == u)
        ++s;
    if (s > p) // a break of the curve itself is not removed
        return false;
    site->r = r;
    site->s = s;
    site->num = std::min(times, s);
    site->rule = bsp__RemovalRule{};
    site->rule.bound = tol > std::sqrt(1.7976931348623158e307) ? DBL_MAX : (tol * tol) / (double(times) * times);
    site->rule.average = true;
    site->rule.weight_floor = rational ? gdx__Tol(&gdx_TolRecord::ZERO_TOL) * 1e4 : -1.0;
    return true;
}
