// gdx__EvalConicFormTan - the point and the unit tangent of a curve given by
// coefficients in a conic form.
#include <cmath>

#include "gdx_eval_private.h"
#include "mth.h"

int gdx__EvalConicFormTan(const double *coef, int degree, double t, double point[3], double unit_tangent[3],
                          int form)
{
    const double *c = coef;
    double tan[3] = {0.0, 0.0, 0.0};
    switch (form) {
    case GDX_CONIC_POLYNOMIAL: {
        const int m = degree + 1;
        for (int k = 1; k <= degree; ++k) {
            const double f = k * std::pow(t, k - 1);
            for (int d = 0; d < 3; ++d)
                tan[d] += f * c[d * m + k];
        }
        break;
    }
    case GDX_CONIC_PARABOLA:
        tan[0] = c[2] * t;
        tan[1] = c[2];
        break;
    case GDX_CONIC_ELLIPSE: {
        double s, co;
        mth_SinCos(t, &s, &co);
        tan[0] = -c[0] * s;
        tan[1] = c[1] * co;
        break;
    }
    case GDX_CONIC_HYPERBOLA: {
        const double sec = 1.0 / std::cos(t);
        tan[0] = c[0] * sec * std::tan(t);
        tan[1] = c[1] * sec * sec;
        break;
    }
    default:
        return 0;
    }
    gdx__EvalConicForm(coef, degree, t, point, form);
    // A tangent too short to have a direction is handed back as it is.
    mth_Normalize(3, tan, unit_tangent);
    return 0;
}
