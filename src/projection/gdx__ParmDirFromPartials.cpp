// gdx__ParmDirFromPartials - the parameter direction of a model-space vector from a surface's first partials.
#include "gdx_private.h"
#include "gpj_private.h"
#include "mth.h"

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

int gdx__ParmDirFromPartials(const double Su[3], const double Sv[3], const double q[3], double *du, double *dv)
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double e = tol * tol;
    const double uu = Dot(Su, Su), uv = Dot(Su, Sv), vv = Dot(Sv, Sv);
    const double a[4] = {uu, uv, uv, vv};
    const double b[2] = {Dot(q, Su), Dot(q, Sv)};
    double x[2];
    if (mth_Solve2x2(a, b, e, x) == 0) {
        *du = x[0];
        *dv = x[1];
        return 0;
    }
    // One tangent vanishes (a pole): the direction runs along the other.
    if (uu <= e && vv > e) {
        *du = 0.0;
        *dv = b[1] / vv;
        return 0;
    }
    if (vv <= e && uu > e) {
        *du = b[0] / uu;
        *dv = 0.0;
        return 0;
    }
    return GDX_SINGULAREQS;
}
