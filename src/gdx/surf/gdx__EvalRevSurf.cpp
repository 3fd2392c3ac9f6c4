// gdx__EvalRevSurf - the point and partial derivatives of a revolved surface: the
// generatrix C(u) turned by the angle v about the axis through revolve_pnt along
// revolve_vec (right-handed).
#include <algorithm>
#include <cmath>

#include "gdx_eval_private.h"
#include "gdx_swept_private.h"
#include "mth.h"

int gdx__EvalRevSurf(int flags, const gdx_rev_surf *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    // The rotation needs a unit axis; a stored direction of another length is scaled.
    double a[3];
    if (mth_Normalize(3, rec->revolve_vec, a) != 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    gdx_CurveRange range;
    if (int status = gdx_GetCurveRange(0, rec->gen_curve, range))
        return status;
    const double a0 = std::min(rec->start_angle, rec->end_angle);
    const double a1 = std::max(rec->start_angle, rec->end_angle);
    if (int status = gdx__CheckUV(flags, &u, &v, std::min(range[0], range[1]), std::max(range[0], range[1]), a0, a1))
        return status;

    const int nd = order < GDX__SWEPT_MAX_ORDER ? order : GDX__SWEPT_MAX_ORDER;
    double C[GDX__SWEPT_MAX_ORDER + 1][3] = {};
    if (int status = gdx_EvalCurveDerivs(flags & (GDX_NORMALISED | GDX_LEFT_U), rec->gen_curve, u, nd, C))
        return status;

    const double theta =
        (flags & GDX_NORMALISED) ? rec->start_angle + std::fabs(rec->end_angle - rec->start_angle) * v : v;
    const double c = std::cos(theta), s = std::sin(theta);

    gdx__SweptDerivs d = {};
    // The point: the foot F of C on the axis, and C - F turned about it.
    double foot[3], dist, r[3], ar[3];
    mth_FootOnLine(rec->revolve_pnt, a, C[0], &dist, foot);
    mth_Sub(3, C[0], foot, r);
    mth_Cross(a, r, ar);
    for (int k = 0; k < 3; ++k)
        d[0][0][k] = foot[k] + c * r[k] + s * ar[k];

    // Rot(theta) = (1 - c) a a^T + c I + s [a]x and its derivatives in theta:
    // Rot' = s a a^T - s I + c [a]x, Rot'' = c a a^T - c I - s [a]x, Rot''' = -Rot'.
    const double aa[9] = {a[0] * a[0], a[0] * a[1], a[0] * a[2], a[1] * a[0], a[1] * a[1],
                          a[1] * a[2], a[2] * a[0], a[2] * a[1], a[2] * a[2]};
    const double ax[9] = {0.0, -a[2], a[1], a[2], 0.0, -a[0], -a[1], a[0], 0.0};
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double rot[4][9];
    for (int m = 0; m < 9; ++m) {
        rot[0][m] = (1.0 - c) * aa[m] + c * id[m] + s * ax[m];
        rot[1][m] = s * aa[m] - s * id[m] + c * ax[m];
        rot[2][m] = c * aa[m] - c * id[m] - s * ax[m];
        rot[3][m] = -rot[1][m];
    }
    double D[3];
    mth_Sub(3, C[0], rec->revolve_pnt, D);
    // Entry (i, j) = Rot^(j) C^(i) for i >= 1, and Rot^(j) (C - p0) for i = 0.
    for (int j = 0; j <= GDX__SWEPT_MAX_ORDER; ++j) {
        for (int i = 0; i + j <= GDX__SWEPT_MAX_ORDER; ++i) {
            if (i == 0 && j == 0)
                continue;
            mth_Mat3Vec(0, rot[j], i == 0 ? D : C[i], d[i][j]);
        }
    }
    gdx__StoreSurfDerivs(order, GDX__SWEPT_MAX_ORDER, d, out);
    return 0;
}
