// gcr__DefaultKnots - the clamped knot vector a NURB surface gets when none is given.
#include "gcr_surf_private.h"

void gcr__DefaultKnots(int degree, int n, double *knots)
{
    const int order = degree + 1;
    const int count = n + order;
    int i = 0;
    for (; i < order; ++i)
        knots[i] = 0.0;
    // Each interior value degree times; the last group stops where the end knots begin.
    double value = 1.0;
    while (i < count - order) {
        for (int k = 0; k < degree && i < count - order; ++k)
            knots[i++] = value;
        value += 1.0;
    }
    for (; i < count; ++i)
        knots[i] = value;
}
