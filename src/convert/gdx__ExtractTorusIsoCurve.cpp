// gdx__ExtractTorusIsoCurve - the iso curve of a torus: a tube circle along u, a parallel
// (a point where the tube touches the axis) along v.
#include "gcv_private.h"

// Builds a full circle in either direction by evaluating one torus point and deriving the circle's
// frame, centre and radius from it. With GDX_CONV_ISO_ALONG_V the value is the fixed u, otherwise
// it is the fixed v. Both branches hand a right-handed frame to gcv__IsoArc.
int gdx__ExtractTorusIsoCurve(int flags, const gdx_torus *rec, int model, double value, void **result)
{
    double axis[3];
    mth_Normalize(3, rec->axis_vec, axis);
    if (flags & GDX_CONV_ISO_ALONG_V) {
        double P[3], foot[3], rho = 0.0, y[3], z[3], minus[3];
        if (const int status = gdx__TorusSurfPoint(0, rec, value, 0.0, P))
            return status;
        // The foot on the axis is the parallel's centre and rho its radius; a radius below
        // tolerance gives a point instead of a collapsed circle.
        mth_FootOnLine(rec->center, axis, P, &rho, foot);
        if (rho < gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL))
            return gcv__IsoPoint(flags, rec->header.origin, foot, model, result);
        // The circle's normal is the negated axis because v turns about that direction.
        mth_Scale(3, rec->axis_vec, -1.0, minus);
        mth_Cross(minus, rec->ref_vec, y);
        mth_Normalize(3, y, y);
        std::copy(minus, minus + 3, z);
        return gcv__IsoArc(flags, rec->header.origin, rec->ref_vec, y, z, foot, rho, 0.0, 6.283185307179586, model,
                           result);
    }
    // The point at u = 0 fixes the radial direction d; with centre (0,0,0), major radius 5 and d =
    // (1,0,0) the tube circle is centred at (5,0,0).
    double P[3], d[3], z[3], centre[3];
    if (const int status = gdx__TorusSurfPoint(0, rec, 0.0, value, P))
        return status;
    mth_Sub(3, P, rec->center, d);
    mth_Normalize(3, d, d);
    mth_Cross(d, rec->axis_vec, z);
    mth_Normalize(3, z, z);
    for (int c = 0; c < 3; ++c)
        centre[c] = rec->center[c] + rec->maj_radius * d[c];
    return gcv__IsoArc(flags, rec->header.origin, d, rec->axis_vec, z, centre, rec->min_radius, 0.0,
                       6.283185307179586, model, result);
}
