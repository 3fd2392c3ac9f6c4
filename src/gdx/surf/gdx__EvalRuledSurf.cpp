// gdx__EvalRuledSurf - the point and partial derivatives of a ruled surface,
// S(u, v) = (1 - v) A(u) + v B(u), the rails A and B taken at the normalised parameter
// u (A at 1 - u when end_flag is set).
#include "gdx_eval_private.h"
#include "gdx_swept_private.h"

int gdx__EvalRuledSurf(int flags, const gdx_ruled_surf *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    if (int status = gdx__CheckSweptArgs(rec, order, out))
        return status;
    if (int status = gdx__CheckParm(0, &u, 0.0, 1.0))
        return status;
    if (int status = gdx__CheckParm(0, &v, 0.0, 1.0))
        return status;

    // Rail derivatives beyond the third never reach the surface's entries.
    const int nd = order < GDX__SWEPT_MAX_ORDER ? order : GDX__SWEPT_MAX_ORDER;
    const bool reversed = rec->end_flag != 0;
    const int side = flags & GDX_LEFT_U;
    // A runs against the surface's u when end_flag is set: the piece that ends at u on
    // the surface is the one that starts at 1 - u on A.
    const int a_flags = GDX_NORMALISED | (reversed ? gdx__MirrorSideFlags(side) & GDX_LEFT_U : side);
    const int b_flags = GDX_NORMALISED | side;
    double A[GDX__SWEPT_MAX_ORDER + 1][3] = {};
    double B[GDX__SWEPT_MAX_ORDER + 1][3] = {};
    if (int status = gdx_EvalCurveDerivs(a_flags, rec->first_curve, reversed ? 1.0 - u : u, nd, A))
        return status;
    if (int status = gdx_EvalCurveDerivs(b_flags, rec->second_curve, u, nd, B))
        return status;
    if (reversed) {
        for (int k = 0; k < 3; ++k) {
            A[1][k] = -A[1][k];
            A[3][k] = -A[3][k];
        }
    }

    // The rails' derivatives are with respect to their own parameters.
    gdx_CurveRange ra, rb;
    if (int status = gdx_GetCurveRange(0, rec->first_curve, ra))
        return status;
    if (int status = gdx_GetCurveRange(0, rec->second_curve, rb))
        return status;
    const double dA = ra[1] - ra[0], dB = rb[1] - rb[0];
    const double fa[4] = {1.0, dA, dA * dA, dA * dA * dA};
    const double fb[4] = {1.0, dB, dB * dB, dB * dB * dB};

    gdx__SweptDerivs d = {};
    for (int i = 0; i <= GDX__SWEPT_MAX_ORDER; ++i) {
        for (int k = 0; k < 3; ++k) {
            const double a = fa[i] * A[i][k], b = fb[i] * B[i][k];
            d[i][0][k] = (1.0 - v) * a + v * b;
            if (i < GDX__SWEPT_MAX_ORDER)
                d[i][1][k] = b - a;
        }
    }
    gdx__StoreSurfDerivs(order, GDX__SWEPT_MAX_ORDER, d, out);
    return 0;
}
