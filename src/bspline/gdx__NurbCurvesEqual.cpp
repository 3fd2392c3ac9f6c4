// gdx__NurbCurvesEqual - whether two NURB curves have the same degree, knots and control
// points within a tolerance.
#include "bsp_private.h"

// Checks run from cheap to costly and the first mismatch returns 0, so by the time the loops run,
// both curves share the counts they index with.
int gdx__NurbCurvesEqual(int flags, const gdx_nurb_curve *a, const gdx_nurb_curve *b, double tol)
{
    if (a == nullptr || b == nullptr)
        return 0;
    if ((a->rational != 0) != (b->rational != 0) || a->degree != b->degree)
        return 0;
    // Knots must match exactly; tol governs the control points alone.
    if (!(flags & GDX_EQUAL_SKIP_KNOTS)) {
        if (a->num_of_knots != b->num_of_knots)
            return 0;
        for (int i = 0; i < a->num_of_knots; ++i)
            if (a->knots[i] != b->knots[i])
                return 0;
    }
    if (a->num_of_ctrl_pts != b->num_of_ctrl_pts)
        return 0;
    // Points sit four doubles apart either way. A rational curve's fourth component counts in the
    // distance like a coordinate.
    const int dims = a->rational ? 4 : 3;
    const double tol2 = tol * tol;
    for (int i = 0; i < a->num_of_ctrl_pts; ++i) {
        double d2 = 0.0;
        for (int c = 0; c < dims; ++c) {
            const double d = a->ctrl_pts[4 * i + c] - b->ctrl_pts[4 * i + c];
            d2 += d * d;
        }
        // Written negated so that a NaN distance counts as unequal.
        if (!(d2 <= tol2))
            return 0;
    }
    return 1;
}
