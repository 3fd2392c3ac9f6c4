// gdx__RemoveNurbCurveKnots - removes every interior knot of a NURB curve whose removal
// keeps the curve within a tolerance.
#include "bsp_private.h"
#include "gdx_private.h"

// Copies the curve into a removal set, strips knots there, and writes the result back only when
// something was removed.
int gdx__RemoveNurbCurveKnots(int /*flags*/, gdx_nurb_curve *rec, double tol, int *removed)
{
    *removed = 0;
    if (const int status = bsp__CheckCurve(rec))
        return status;
    const int n = rec->num_of_ctrl_pts;
    // With n points the smallest curve has n equal to the order: a cubic with 4 points gives 4 > 3
    // and returns.
    if (rec->order > n - 1)
        return 0; // no interior knot
    bsp__RemovalSet set{std::vector<double>(rec->knots, rec->knots + rec->num_of_knots),
                        rec->degree,
                        1,
                        n,
                        n,
                        std::vector<double>(rec->ctrl_pts, rec->ctrl_pts + 4 * n),
                        rec->rational != 0,
                        rec->ctrl_pts[3]};
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    // The tolerance is handed over squared, so the sign of tol has no effect here.
    const int total = bsp__RemoveAllKnots(set, tol * tol, zero, 1);
    if (total == 0)
        return 0;
    if (const int status = bsp__SetCurveArrays(rec, set.knots.data(), static_cast<int>(set.knots.size()),
                                               set.pts.data(), set.count))
        return status;
    *removed = total;
    return 0;
}
