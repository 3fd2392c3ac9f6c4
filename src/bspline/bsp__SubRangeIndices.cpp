// bsp__SubRangeIndices - where the knots of a sub-range begin and end in a clamped
// knot vector whose range ends have full multiplicity.
#include <cmath>

#include "bsp_private.h"

int bsp__SubRangeIndices(const double *U, int num_of_knots, int degree, double s0, double s1, int *b, int *e)
{
    const double tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    const int p = degree;
    int a = 1;
    while (a < num_of_knots && !(std::fabs(s0 - U[a]) <= tol))
        ++a;
    if (a + p >= num_of_knots)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // p + 1 occurrences (the clamped start): the kept run starts one further on.
    *b = std::fabs(s0 - U[a + p]) <= tol ? a + 1 : a;
    int k = *b + p;
    while (k < num_of_knots && !(std::fabs(s1 - U[k]) <= tol))
        ++k;
    // The end run needs p knots from e on, and e - 1 must name a control point.
    if (k > num_of_knots - p - 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *e = k;
    return 0;
}
