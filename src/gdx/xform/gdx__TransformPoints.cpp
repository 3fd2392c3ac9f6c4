// gdx__TransformPoints - apply a placement (or the inverse of a rigid one) to points or
// directions.
#include "gdx.h"

int gdx__TransformPoints(int flags, int n, const mth_Matrix34 *m, const double (*in)[3], double (*out)[3])
{
    if (n <= 0)
        return 0;
    if (!in || !out)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const mth_Matrix34 &a = m ? *m : gdx_IdentityTransform;
    const double *r = a.m;
    const bool direction = (flags & GDX_XFORM_DIRECTION) != 0;
    const bool inverse = (flags & GDX_XFORM_INVERSE) != 0;
    for (int k = 0; k < n; ++k) {
        // The copy lets in and out be the same array, since all three coordinates are read before
        // one is written.
        double p[3] = {in[k][0], in[k][1], in[k][2]};
        double q[3];
        // The transpose undoes R only when R is orthonormal. With R the identity and a translation
        // of (5, 0, 0), the point (5, 1, 0) goes back to (0, 1, 0).
        if (inverse) {
            // R^T (p - t)
            if (!direction)
                for (int i = 0; i < 3; ++i)
                    p[i] -= r[4 * i + 3];
            for (int j = 0; j < 3; ++j)
                q[j] = r[j] * p[0] + r[4 + j] * p[1] + r[8 + j] * p[2];
        } else {
            for (int i = 0; i < 3; ++i) {
                q[i] = r[4 * i] * p[0] + r[4 * i + 1] * p[1] + r[4 * i + 2] * p[2];
                // Directions skip the translation, so a difference of two points maps like the
                // points themselves.
                if (!direction)
                    q[i] += r[4 * i + 3];
            }
        }
        out[k][0] = q[0];
        out[k][1] = q[1];
        out[k][2] = q[2];
    }
    return 0;
}
