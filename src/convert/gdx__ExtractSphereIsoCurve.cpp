// gdx__ExtractSphereIsoCurve - the iso curve of a sphere: a parallel (a pole a point)
// along u, a meridian half circle along v.
#include "gcv_private.h"

// Takes the curve's frame and size from an evaluated surface point. Along v, the equator point at
// the fixed u gives the arc's x direction; along u, the point's distance from the axis gives the
// circle's radius.
int gdx__ExtractSphereIsoCurve(int flags, const gdx_sphere *rec, int model, double value, void **result)
{
    double axis[3];
    mth_Normalize(3, rec->axis_vec, axis);
    if (flags & GDX_CONV_ISO_ALONG_V) {
        double P[3], x[3], z[3];
        if (const int status = gdx__SphereSurfPoint(0, rec, value, 0.0, P))
            return status;
        mth_Sub(3, P, rec->center, x);
        mth_Normalize(3, x, x);
        // With the axis as the arc's y direction, the angle runs from the pole opposite the axis
        // vector at -pi/2, through the equator point at 0, to the other pole at pi/2.
        mth_Cross(x, rec->axis_vec, z);
        mth_Normalize(3, z, z);
        return gcv__IsoArc(flags, rec->header.origin, x, rec->axis_vec, z, rec->center, rec->radius,
                           -1.5707963267948966, 1.5707963267948966, model, result);
    }
    double P[3], foot[3], rho = 0.0, y[3];
    if (const int status = gdx__SphereSurfPoint(0, rec, 0.0, value, P))
        return status;
    mth_FootOnLine(rec->center, axis, P, &rho, foot);
    // Near a pole the circle's radius falls below the point tolerance, and a point curve replaces
    // it.
    if (rho < gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL))
        return gcv__IsoPoint(flags, rec->header.origin, foot, model, result);
    mth_Cross(rec->axis_vec, rec->ref_vec, y);
    mth_Normalize(3, y, y);
    return gcv__IsoArc(flags, rec->header.origin, rec->ref_vec, y, rec->axis_vec, foot, rho, 0.0, 6.283185307179586,
                       model, result);
}
