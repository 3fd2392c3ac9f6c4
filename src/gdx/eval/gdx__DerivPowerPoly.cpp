// gdx__DerivPowerPoly - the coefficients of the derivative of a power-basis polynomial
// with 3-vector coefficients.
#include "gdx_eval_private.h"

void gdx__DerivPowerPoly(int degree, const double coef[][3], double dcoef[][3])
{
    for (int i = 0; i < degree; ++i)
        for (int c = 0; c < 3; ++c)
            dcoef[i][c] = (i + 1) * coef[i + 1][c];
}
