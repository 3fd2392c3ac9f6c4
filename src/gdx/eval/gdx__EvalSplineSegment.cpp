// gdx__EvalSplineSegment - the value and derivatives of one power-basis polynomial
// segment with 3-vector coefficients.
#include <cstring>

#include "gdx_eval_private.h"

int gdx__EvalSplineSegment(const double coef[][3], int degree, double s, int nd, gdx_CurveDerivs out)
{
    if (degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    if (degree < 0 || nd < 0 || coef == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx__EvalPowerPoly(coef, s, degree, out[0]);
    // Each derivative polynomial is formed from the previous one; above the degree the
    // derivatives vanish.
    double work[2][GDX_MAX_DEG + 1][3];
    const double(*prev)[3] = coef;
    const int top = nd < degree ? nd : degree;
    for (int j = 1; j <= top; ++j) {
        double(*next)[3] = work[j & 1];
        gdx__DerivPowerPoly(degree - j + 1, prev, next);
        gdx__EvalPowerPoly(next, s, degree - j, out[j]);
        prev = next;
    }
    for (int j = top + 1; j <= nd; ++j)
        std::memset(out[j], 0, sizeof out[j]);
    return 0;
}
