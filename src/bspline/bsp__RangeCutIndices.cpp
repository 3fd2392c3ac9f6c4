// bsp__RangeCutIndices - the first and last knot kept when a knot vector is cut to a
// range whose ends have been raised to multiplicity p.
#include "bsp_private.h"

void bsp__RangeCutIndices(double *U, int num_of_knots, int degree, double s0, int e, double s1, int f, int *H,
                          int *G)
{
    const int K = num_of_knots;
    const int p = degree;
    *H = 0;
    if (e > 0) {
        int last = K - 1;
        while (last > 0 && U[last] != s0)
            --last;
        *H = last - p < 0 ? 0 : last - p;
        if (e == p)
            U[*H] = s0;
    }
    *G = K - 1;
    if (f > 0) {
        int first = p;
        while (first < K - 1 && U[first] != s1)
            ++first;
        *G = first + p > K - 1 ? K - 1 : first + p;
        if (f == p)
            U[*G] = s1;
    }
}
