// gdx__BSplineBasisFuns - the non-zero B-spline basis functions of one knot span by the
// triangular Cox-de Boor recurrence.
#include "gdx_approx.h"

// Raises the degree by one per pass of the outer loop and rewrites values in place, so no
// triangular table is kept. Degrees 0 and 1 are answered directly, without the work arrays.
void gdx__BSplineBasisFuns(const double *knots, int span, int degree, double t, double *values)
{
    const double *k = knots;
    if (degree <= 0) {
        values[0] = 1.0;
        return;
    }
    if (degree == 1) {
        const double d = k[span + 1] - k[span];
        values[0] = (k[span + 1] - t) / d;
        values[1] = (t - k[span]) / d;
        return;
    }
    double left[GDX_MAX_DEG + 1];
    double right[GDX_MAX_DEG + 1];
    values[0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[j] = t - k[span + 1 - j];
        right[j] = k[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // The denominator is k[span + r + 1] - k[span + 1 - j + r], an interval that contains
            // the span, so a span of non-zero length keeps it positive.
            const double temp = values[r] / (right[r + 1] + left[j - r]);
            values[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        values[j] = saved;
    }
}
