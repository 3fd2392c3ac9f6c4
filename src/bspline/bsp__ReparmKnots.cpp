// bsp__ReparmKnots - the affine map of one knot direction and its bounds onto a new
// domain.
#include "bsp_private.h"

void bsp__ReparmKnots(double *knots, int num_of_knots, int degree, int num_of_ctrl_pts, double bounds[2],
                      double start, double end)
{
    double *U = knots;
    const double a = U[degree];
    const double b = U[num_of_ctrl_pts];
    if (a == start && b == end)
        return;
    const double f = (end - start) / (b - a);
    const double o = start - a * f;
    // The domain ends land exactly on start and end, and every knot equal to one of them
    // follows it, so multiplicities stay exact. The other knots, outside the domain too,
    // are mapped by the same affine map, which keeps the shape whether the ends are
    // clamped or not.
    auto map = [&](double x) { return x == a ? start : x == b ? end : o + f * x; };
    for (int i = 0; i < num_of_knots; ++i)
        U[i] = map(U[i]);
    bounds[0] = map(bounds[0]);
    bounds[1] = map(bounds[1]);
}
