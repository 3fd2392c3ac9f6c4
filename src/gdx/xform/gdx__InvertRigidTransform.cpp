// gdx__InvertRigidTransform - the inverse [R^T | -R^T t] of a rigid placement.
#include "gdx.h"

int gdx__InvertRigidTransform(int /*flags*/, const mth_Matrix34 *a, mth_Matrix34 *out)
{
    if (!out)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double *r = (a ? *a : gdx_IdentityTransform).m;
    mth_Matrix34 c;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            c.m[4 * i + j] = r[4 * j + i];
        c.m[4 * i + 3] = -(r[i] * r[3] + r[4 + i] * r[7] + r[8 + i] * r[11]);
    }
    *out = c;
    return 0;
}
