// gdx__CountKnotSpans - the number of non-empty knot spans that a parameter interval
// meets.
#include "bsp_private.h"

int gdx__CountKnotSpans(int, int num_of_knots, int degree, const double *knots, const double range[2])
{
    const int p = degree;
    if (knots == nullptr || range == nullptr || p < 0 || num_of_knots < 2 * (p + 1))
        return 1;
    const double *U = knots;
    const double t0 = range[0];
    const double t1 = range[1];
    // The first knot after t0, at most the domain end U[n + 1].
    const int domain_end = num_of_knots - p - 1;
    int i = p + 1;
    while (i < domain_end && t0 >= U[i])
        ++i;
    int count = 1;
    if (U[i] >= t1)
        return 1;
    for (;;) {
        if (i >= num_of_knots - p || i + 1 >= num_of_knots)
            break;
        if (U[i + 1] != U[i])
            ++count;
        ++i;
        if (U[i] >= t1)
            break;
    }
    return count;
}
