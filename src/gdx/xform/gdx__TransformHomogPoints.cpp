// gdx__TransformHomogPoints - apply a placement to homogeneous control points
// (w x, w y, w z, w); weights are kept.
#include "gdx.h"

int gdx__TransformHomogPoints(int flags, int n, const mth_Matrix34 *m, int rational, const double (*in)[4],
                              double (*out)[4])
{
    if (n <= 0)
        return 0;
    if (!in || !out)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const mth_Matrix34 &a = m ? *m : gdx_IdentityTransform;
    const bool direction = (flags & GDX_XFORM_DIRECTION) != 0;
    const bool translates = a.m[3] != 0.0 || a.m[7] != 0.0 || a.m[11] != 0.0;
    const int pass = flags & (GDX_XFORM_DIRECTION | GDX_XFORM_INVERSE);
    for (int k = 0; k < n; ++k) {
        const double w = in[k][3];
        double p[3] = {in[k][0], in[k][1], in[k][2]};
        // The weighted coordinates go straight through the map when the weight cannot
        // matter: a polynomial curve, a map without translation, a weight of 1. A weight
        // of 0 (a point at infinity) maps as a direction, which is the homogeneous image.
        if (!rational || (!translates && !direction) || w == 1.0) {
            gdx__TransformPoints(pass, 1, &a, &p, &p);
        } else if (w == 0.0) {
            gdx__TransformPoints(pass | GDX_XFORM_DIRECTION, 1, &a, &p, &p);
        } else {
            for (double &c : p)
                c /= w;
            gdx__TransformPoints(pass, 1, &a, &p, &p);
            for (double &c : p)
                c *= w;
        }
        out[k][0] = p[0];
        out[k][1] = p[1];
        out[k][2] = p[2];
        out[k][3] = w;
    }
    return 0;
}
