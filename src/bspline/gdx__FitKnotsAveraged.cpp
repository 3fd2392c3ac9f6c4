// gdx__FitKnotsAveraged - clamped knots placed by averaging fit parameters.
#include "bsp_private.h"

// Repeats the end parameters degree + 1 times and interpolates the ni interior knots between
// neighbouring parameters. The second half looks one index back to mirror the first: with count =
// 10 and ni = 3, the knots average params 2 and 3, equal params[4], and average params 6 and 7.
int gdx__FitKnotsAveraged(int /*flags*/, const double *params, int count, int nknots, int degree, double *knots)
{
    if (nknots - degree >= count + 2 || degree < 0 || count < 2 || nknots < 2 * (degree + 1))
        return GDX_BADDATA;
    for (int i = 0; i <= degree; ++i) {
        knots[i] = params[0];
        knots[nknots - 1 - i] = params[count - 1];
    }
    const int ni = nknots - 2 * (degree + 1);
    const double delta = static_cast<double>(count) / (ni + 1);
    const int half = ni / 2;
    for (int j = 1; j <= ni; ++j) {
        const double x = j * delta;
        const int i = std::min(static_cast<int>(x), count - 1);
        const double a = x - i;
        if (j <= half)
            knots[degree + j] = (1.0 - a) * params[i] + a * params[std::min(i + 1, count - 1)];
        else
            knots[degree + j] = (1.0 - a) * params[std::max(i - 1, 0)] + a * params[i];
    }
    return 0;
}
