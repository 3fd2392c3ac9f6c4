// gdx__EvalSplinePatch - the point and partial derivatives of one power-basis patch of
// a spline surface: each row in su with its u derivatives, then each u derivative in sv.
#include "gdx_eval_private.h"

namespace {
constexpr int kN = GDX_SURF_STRIDE;
}

void gdx__EvalSplinePatch(double ***patch, int u_degree, int v_degree, int du, int dv, double su, double sv,
                          gdx_SurfDerivs out)
{
    // rowd[j][i]: the i-th u derivative of row j at su, the coefficient of sv^j of the
    // i-th u derivative.
    double rowd[kN][kN][3];
    double coef[kN][3];
    for (int j = 0; j <= v_degree; ++j) {
        for (int i = 0; i <= u_degree; ++i) {
            const double *c = patch[j][i];
            coef[i][0] = c[0];
            coef[i][1] = c[1];
            coef[i][2] = c[2];
        }
        gdx__EvalSplineSegment(coef, u_degree, su, du, rowd[j]);
    }
    double vd[kN][3];
    for (int i = 0; i <= du; ++i) {
        for (int j = 0; j <= v_degree; ++j) {
            coef[j][0] = rowd[j][i][0];
            coef[j][1] = rowd[j][i][1];
            coef[j][2] = rowd[j][i][2];
        }
        gdx__EvalSplineSegment(coef, v_degree, sv, dv, vd);
        for (int l = 0; l <= dv; ++l) {
            double *e = out[gdx_SurfIndex(i, l)];
            e[0] = vd[l][0];
            e[1] = vd[l][1];
            e[2] = vd[l][2];
        }
    }
}
