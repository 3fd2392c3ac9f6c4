// gdx__EvalConic - the point and derivatives of a parabola, ellipse or hyperbola in
// its plane, turned by the conic's angle and placed by its matrix.
#include <cmath>

#include "gdx_eval_private.h"
#include "mth.h"

// Rejects unknown forms, checks the parameter and maps a normalised one onto t0 to t1. The form
// then selects the formulas that fill the entries in the conic's plane. The angle turns them
// there, and the matrix comes last, with the point and the derivatives passed separately.
// Derivatives are taken by the raw parameter, not the normalised one.
int gdx__EvalConic(int flags, const gdx_conic *rec, double t, int n, gdx_CurveDerivs out)
{
    if (rec == nullptr || out == nullptr || n < 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int form = rec->crvtyp;
    // Conic records hold only these three forms; any other has no values to give.
    if (form != GDX_CONIC_PARABOLA && form != GDX_CONIC_ELLIPSE && form != GDX_CONIC_HYPERBOLA)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double t0 = rec->t0;
    const double t1 = rec->t1;
    // The check needs ascending bounds, but t0 may be the larger. The normalised map keeps the
    // given order: t0 = 3, t1 = 1 and s = 0.25 give 2.5.
    if (int status = gdx__CheckParm(flags, &t, t0 < t1 ? t0 : t1, t0 < t1 ? t1 : t0))
        return status;
    if (flags & GDX_NORMALISED)
        t = gdx__NormalisedParm(t, t0, t1);

    const double *c = rec->coeffs;
    // The parabola branch writes only its non-zero entries and relies on this clearing for the
    // rest.
    for (int k = 0; k <= n; ++k)
        out[k][0] = out[k][1] = out[k][2] = 0.0;
    if (form == GDX_CONIC_PARABOLA) {
        out[0][0] = c[2] * t * t / 2 + c[0];
        out[0][1] = c[2] * t + c[1];
        if (n >= 1) {
            out[1][0] = c[2] * t;
            out[1][1] = c[2];
        }
        if (n >= 2)
            out[2][0] = c[2];
    } else if (form == GDX_CONIC_ELLIPSE) {
        double s, co;
        mth_SinCos(t, &s, &co);
        for (int k = 0; k <= n; ++k) {
            double *e = out[k];
            switch (k % 4) {
            case 0: e[0] = c[0] * co; e[1] = c[1] * s; break;
            case 1: e[0] = -c[0] * s; e[1] = c[1] * co; break;
            case 2: e[0] = -c[0] * co; e[1] = -c[1] * s; break;
            default: e[0] = c[0] * s; e[1] = -c[1] * co; break;
            }
        }
        out[0][0] += c[2];
        out[0][1] += c[3];
    } else {
        const double sec = 1.0 / std::cos(t);
        const double tn = std::tan(t);
        const double sec2 = sec * sec;
        out[0][0] = c[0] * sec + c[2];
        out[0][1] = c[1] * tn + c[3];
        if (n >= 1) {
            out[1][0] = c[0] * sec * tn;
            out[1][1] = c[1] * sec2;
        }
        if (n >= 2) {
            out[2][0] = c[0] * (sec * tn * tn + sec2 * sec);
            out[2][1] = 2 * c[1] * sec2 * tn;
        }
        if (n >= 3) {
            out[3][0] = c[0] * (3 * (sec * tn * tn * tn + sec2 * sec * tn) + 2 * sec * tn);
            out[3][1] = 2 * c[1] * (2 * sec2 * tn * tn + sec2 * sec2);
        }
        // Here tan squared has been replaced by sec squared - 1. At t = 0 the x factor is 24 - 20
        // + 1 = 5.
        if (n >= 4) {
            out[4][0] = c[0] * (24 * sec2 * sec2 * sec - 20 * sec2 * sec + sec);
            out[4][1] = 8 * c[1] * sec2 * tn * (3 * sec2 - 1);
        }
    }
    out[0][2] = c[4];
    // The turn comes after the centre is added, so the centre turns too. Derivatives need the same
    // turn because it is linear.
    if (std::fabs(rec->angle) > gdx__Tol(&gdx_TolRecord::ANGLE_TOL))
        for (int k = 0; k <= n; ++k)
            mth_Rotate2D(rec->angle, out[k], out[k]);
    if (rec->matrix != nullptr) {
        gdx__TransformPoints(0, 1, rec->matrix, out, out);
        gdx__TransformPoints(GDX_XFORM_DIRECTION, n, rec->matrix, out + 1, out + 1);
    }
    return 0;
}
