// gdx__EvalPowerPoly - the value of a power-basis polynomial with 3-vector
// coefficients (Horner's rule).
#include "gdx_eval_private.h"

void gdx__EvalPowerPoly(const double coef[][3], double t, int degree, double out[3])
{
    double v[3] = {coef[degree][0], coef[degree][1], coef[degree][2]};
    for (int k = degree - 1; k >= 0; --k)
        for (int c = 0; c < 3; ++c)
            v[c] = v[c] * t + coef[k][c];
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}
