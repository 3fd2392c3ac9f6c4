// gdx__ComposePlacement - the placement a after b.
#include "gdx.h"

int gdx__ComposePlacement(int /*flags*/, const mth_Matrix34 *a, const mth_Matrix34 *b, mth_Matrix34 *out)
{
    if (!out)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // A null operand counts as the identity. The product is gathered in c, so out may be the same
    // matrix as a or b.
    const double *ra = (a ? *a : gdx_IdentityTransform).m;
    const double *rb = (b ? *b : gdx_IdentityTransform).m;
    mth_Matrix34 c;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            c.m[4 * i + j] = ra[4 * i] * rb[j] + ra[4 * i + 1] * rb[4 + j] + ra[4 * i + 2] * rb[8 + j];
        // The translation is Ra tb + ta: a half turn about x after a shift (1, 2, 3) gives (1, -2,
        // -3).
        c.m[4 * i + 3] = ra[4 * i] * rb[3] + ra[4 * i + 1] * rb[7] + ra[4 * i + 2] * rb[11] + ra[4 * i + 3];
    }
    *out = c;
    return 0;
}
