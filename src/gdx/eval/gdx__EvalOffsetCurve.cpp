// gdx__EvalOffsetCurve - the point and derivatives up to the third of a planar offset
// curve: O = C + d (n x T), T the unit tangent of the base curve C.
#include <cmath>

#include "gdx_eval_private.h"
#include "mth.h"

namespace {
constexpr double kMinTangent = 1e-13; // a base tangent shorter than this has no direction
}

int gdx__EvalOffsetCurve(int flags, const gdx_offset_curve *rec, double t, int n, gdx_CurveDerivs out)
{
    if (rec == nullptr || out == nullptr || n < 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int status = gdx__CheckParm(flags, &t, rec->t0, rec->t1))
        return status;
    if (flags & GDX_NORMALISED)
        t = gdx__NormalisedParm(t, rec->t0, rec->t1);

    const int nd = n < 3 ? n : 3;
    double C[5][3];
    if (int status = gdx_EvalCurveDerivs(flags & ~GDX_NORMALISED, rec->curve, t, nd + 1, C))
        return status;
    for (int k = nd + 2; k < 5; ++k)
        C[k][0] = C[k][1] = C[k][2] = 0.0;

    const double L = mth_Length(3, C[1]);
    if (!(L >= kMinTangent))
        return mpm_IssueMessage(0, GDX_OFFSETISPNT, MPM_ERROR);
    const double D = mth_Dot(3, C[1], C[2]);
    const double E = mth_Dot(3, C[2], C[2]) + mth_Dot(3, C[1], C[3]);
    const double F = 3 * mth_Dot(3, C[2], C[3]) + mth_Dot(3, C[1], C[4]);
    const double L2 = L * L;
    const double L4 = L2 * L2;
    double T[4][3];
    for (int c = 0; c < 3; ++c) {
        T[0][c] = C[1][c] / L;
        T[1][c] = (L * C[2][c] - D * T[0][c]) / L2;
        T[2][c] = (L2 * L * C[3][c] - 2 * D * L * C[2][c] + (3 * D * D - L2 * E) * T[0][c]) / L4;
        T[3][c] = C[4][c] / L - (3 * D / L2) * T[2][c] - (3 * (E * L2 - D * D) / L4) * T[1][c] +
                  ((3 * D * E * L2 - F * L4 - 3 * D * D * D) / (L4 * L2)) * T[0][c];
    }
    const double d = rec->off_distance;
    for (int k = 0; k <= nd; ++k) {
        double nxT[3];
        mth_Cross(rec->plane_normal, T[k], nxT);
        for (int c = 0; c < 3; ++c)
            out[k][c] = C[k][c] + d * nxT[c];
    }
    for (int k = nd + 1; k <= n; ++k)
        out[k][0] = out[k][1] = out[k][2] = 0.0;
    return 0;
}
