// gdx__RotationMatrixAboutAxis - the right-handed rotation by an angle about the axis
// through a point along a direction.
#include <cmath>

#include "gdx_xform_private.h"
#include "mth.h"

int gdx__RotationMatrixAboutAxis(int /*flags*/, const double point[3], const double direction[3], double angle,
                                 mth_Matrix34 *out)
{
    if (!out)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *out = gdx_IdentityTransform;
    const double tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    if (std::fabs(angle) <= tol)
        return 0;
    // A rotation needs an axis: without a point or a direction of some length there is
    // none, and the identity stays in out.
    double d[3];
    if (!point || !direction || mth_Normalize(3, direction, d) != 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    // T moves the point to the origin; R1 (about x) takes d into the x-z plane, R2 onto +z.
    mth_Matrix34 t = gdx_IdentityTransform;
    mth_Matrix34 t_inv = gdx_IdentityTransform;
    for (int i = 0; i < 3; ++i) {
        gdx__M34(t, i, 3) = -point[i];
        gdx__M34(t_inv, i, 3) = point[i];
    }
    const double l = std::sqrt(d[1] * d[1] + d[2] * d[2]);
    mth_Matrix34 r1 = gdx_IdentityTransform;
    if (l > tol) {
        const double c = d[2] / l;
        const double s = d[1] / l;
        gdx__M34(r1, 1, 1) = c;
        gdx__M34(r1, 1, 2) = -s;
        gdx__M34(r1, 2, 1) = s;
        gdx__M34(r1, 2, 2) = c;
    }
    mth_Matrix34 r2 = gdx_IdentityTransform;
    gdx__M34(r2, 0, 0) = l;
    gdx__M34(r2, 0, 2) = -d[0];
    gdx__M34(r2, 2, 0) = d[0];
    gdx__M34(r2, 2, 2) = l;
    mth_Matrix34 rz;
    gdx__TransformFromAngles(0, 0.0, 0.0, angle, 0.0, 0.0, 0.0, &rz);
    mth_Matrix34 r1_inv, r2_inv;
    gdx__InvertRigidTransform(0, &r1, &r1_inv);
    gdx__InvertRigidTransform(0, &r2, &r2_inv);

    // out = T^-1 R1^-1 R2^-1 Rz R2 R1 T, built from the right.
    mth_Matrix34 acc = t;
    gdx__ComposePlacement(0, &r1, &acc, &acc);
    gdx__ComposePlacement(0, &r2, &acc, &acc);
    gdx__ComposePlacement(0, &rz, &acc, &acc);
    gdx__ComposePlacement(0, &r2_inv, &acc, &acc);
    gdx__ComposePlacement(0, &r1_inv, &acc, &acc);
    gdx__ComposePlacement(0, &t_inv, &acc, out);
    return 0;
}
