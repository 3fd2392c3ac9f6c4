// bsp__KnotSurplus - the knots and control points a knot vector loses when every
// multiplicity is capped at the order.
#include <cstdlib>

#include "bsp_private.h"

int bsp__KnotSurplus(const double *U, int num_of_knots, int degree, char *drop, int *dropped, int *interior)
{
    int count = 0;
    double *values = nullptr;
    int *mult = nullptr;
    if (int rc = gdx__DistinctKnots(0, num_of_knots, U, &count, &values, &mult))
        return rc;
    const int order = degree + 1;
    *dropped = 0;
    *interior = 0;
    std::memset(drop, 0, static_cast<std::size_t>(num_of_knots));
    for (int j = 0, first = 0; j < count; first += mult[j], ++j) {
        const int m = mult[j];
        if (m < order)
            continue;
        if (j != 0 && j != count - 1)
            *interior = 1;
        // Occurrences beyond the order, and the control points of the same indices,
        // whose basis functions vanish identically.
        for (int i = first; i < first + m - order; ++i)
            drop[i] = 1;
        *dropped += m - order;
    }
    std::free(values);
    std::free(mult);
    return 0;
}
