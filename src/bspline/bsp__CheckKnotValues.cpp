// bsp__CheckKnotValues - knots finite and non-decreasing, and a forward finite range.
#include <cmath>

#include "bsp_private.h"

int bsp__CheckKnotValues(int num_of_knots, const double *knots, const double range[2])
{
    for (int i = 0; i < num_of_knots; ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (!std::isfinite(range[0]) || !std::isfinite(range[1]) || !(range[0] < range[1]))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}
