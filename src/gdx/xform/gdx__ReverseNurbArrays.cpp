// gdx__ReverseNurbArrays - mirrors one knot direction of a NURB record and reverses its
// points.
#include <utility>

#include "gdx.h"

int gdx__ReverseNurbArrays(double *knots, int n_knots, int degree, double *points, int n_points, int doubles_per_point,
                           double *extra, int n_extra, double range[2])
{
    // A degree of zero or less leaves every array and the range untouched.
    if (degree <= 0)
        return 0;
    const int last = n_knots - 1;
    const double s = knots[0] + knots[last];
    // Each knot k becomes s - k in reversed order, which keeps the end values: 0, 0, 1, 3, 3 with
    // s = 3 becomes 0, 0, 2, 3, 3. The <= lets a middle knot be mapped too.
    for (int i = 0, j = last; i <= j; ++i, --j) {
        const double a = s - knots[j];
        const double b = s - knots[i];
        knots[i] = a;
        knots[j] = b;
    }
    const double r0 = range[0];
    // The bounds swap roles, so [0, 1] becomes [2, 3] for s = 3.
    range[0] = s - range[1];
    range[1] = s - r0;
    for (int i = 0, j = n_points - 1; i < j; ++i, --j)
        for (int k = 0; k < doubles_per_point; ++k)
            std::swap(points[i * doubles_per_point + k], points[j * doubles_per_point + k]);
    if (extra != nullptr)
        for (int i = 0, j = n_extra - 1; i < j; ++i, --j)
            std::swap(extra[i], extra[j]);
    return 0;
}
