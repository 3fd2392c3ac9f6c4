// gdx__ApproxConicRec - the linear approximation of a conic: chordal or per segment
// through gdx__ApproxConic, or a fixed number of points evenly spaced in the parameter.
#include <cmath>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "mth.h"

int gdx__ApproxConicRec(int /*flags*/, const gdx_conic *rec)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // A conic record holds a parabola, an ellipse or a hyperbola; its five coefficients
    // have nothing to give for other forms.
    if (rec->crvtyp != GDX_CONIC_PARABOLA && rec->crvtyp != GDX_CONIC_ELLIPSE && rec->crvtyp != GDX_CONIC_HYPERBOLA)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (ws->method == GDX_TOLERANCE || ws->method == GDX_NUM_OF_POINTS_PER_SEG)
        return gdx__ApproxConic(rec);

    const int n = ws->settings->num_u_points < 2 ? 2 : ws->settings->num_u_points;
    if (int status = gdx__ApproxEnsureCapacity(0, n))
        return status;
    const int first = ws->num_points;
    for (int i = 0; i < n; ++i) {
        const double s = i == n - 1 ? 1.0 : static_cast<double>(i) / (n - 1);
        const double t = i == 0 ? rec->t0 : i == n - 1 ? rec->t1 : (1 - s) * rec->t0 + s * rec->t1;
        double p[3];
        gdx__EvalConicForm(rec->coeffs, 2, t, p, rec->crvtyp);
        if (int status = gdx__ApproxPutCurvePoint(p, s, 0.0, 1.0))
            return status;
    }
    if (rec->angle != 0.0)
        for (int i = first; i < ws->num_points; ++i)
            mth_Rotate2D(rec->angle, ws->points[i], ws->points[i]);
    if (rec->matrix != nullptr)
        return gdx__TransformPoints(0, ws->num_points - first, rec->matrix, ws->points + first, ws->points + first);
    return 0;
}
