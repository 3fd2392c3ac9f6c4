// gdx__EvalArc - the point and derivatives of a circular arc, parametrised by its angle.
#include "gdx_eval_private.h"
#include "mth.h"

// Checks the parameter, fills the entries in the arc's own plane from one sine and cosine, then
// places them. Derivatives are taken by the angle, also when t came in normalised.
int gdx__EvalArc(int flags, const gdx_arc *rec, double t, int n, gdx_CurveDerivs out)
{
    if (rec == nullptr || out == nullptr || n < 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int status = gdx__CheckParm(flags, &t, rec->start_angle, rec->end_angle))
        return status;
    if (flags & GDX_NORMALISED)
        t = gdx__NormalisedParm(t, rec->start_angle, rec->end_angle);

    double s, c;
    mth_SinCos(t, &s, &c);
    const double r = rec->radius;
    const double rc = r * c;
    const double rs = r * s;
    // Each derivative is the one before turned by 90 degrees, so four cases serve every order: k =
    // 5 repeats case 1.
    for (int k = 0; k <= n; ++k) {
        double *e = out[k];
        switch (k % 4) {
        case 0: e[0] = rc; e[1] = rs; break;
        case 1: e[0] = -rs; e[1] = rc; break;
        case 2: e[0] = -rc; e[1] = -rs; break;
        default: e[0] = rs; e[1] = -rc; break;
        }
        e[2] = 0.0;
    }
    // Centre and depth are constants, so they enter the point but no derivative.
    out[0][0] += rec->center[0];
    out[0][1] += rec->center[1];
    out[0][2] = rec->z_depth;
    if (rec->matrix != nullptr) {
        gdx__TransformPoints(0, 1, rec->matrix, out, out);
        gdx__TransformPoints(GDX_XFORM_DIRECTION, n, rec->matrix, out + 1, out + 1);
    }
    return 0;
}
