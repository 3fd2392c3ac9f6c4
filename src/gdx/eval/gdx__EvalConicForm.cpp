// gdx__EvalConicForm - the point of a curve given by coefficients in a conic form: a
// power-basis polynomial, or a parabola, ellipse or hyperbola in the conic's plane.
#include <cmath>

#include "gdx_eval_private.h"
#include "mth.h"

int gdx__EvalConicForm(const double *coef, int degree, double t, double point[3], int form)
{
    const double *c = coef;
    switch (form) {
    case GDX_CONIC_POLYNOMIAL: {
        const int m = degree + 1; // coefficients per block: x, then y, then z
        double v[3] = {0.0, 0.0, 0.0};
        for (int k = 0; k <= degree; ++k) {
            const double tk = std::pow(t, k);
            for (int d = 0; d < 3; ++d)
                v[d] += tk * c[d * m + k];
        }
        point[0] = v[0];
        point[1] = v[1];
        point[2] = v[2];
        break;
    }
    case GDX_CONIC_PARABOLA:
        point[0] = c[2] * t * t / 2 + c[0];
        point[1] = c[2] * t + c[1];
        point[2] = c[4];
        break;
    case GDX_CONIC_ELLIPSE: {
        double s, co;
        mth_SinCos(t, &s, &co);
        point[0] = c[0] * co + c[2];
        point[1] = c[1] * s + c[3];
        point[2] = c[4];
        break;
    }
    case GDX_CONIC_HYPERBOLA:
        point[0] = c[0] / std::cos(t) + c[2];
        point[1] = c[1] * std::tan(t) + c[3];
        point[2] = c[4];
        break;
    default:
        break;
    }
    return 0;
}
