// gdx__ExtractExtSurfIsoCurve - the iso curve of a surface of extrusion: the generatrix
// moved along u, a ruling along v.
#include "gcv_private.h"

// Along v, joins two evaluated surface points by a polyline; along u, copies the generatrix with a
// translation of value times the extrusion vector.
int gdx__ExtractExtSurfIsoCurve(int flags, const gdx_ext_surf *rec, int model, double value, void **result)
{
    if (flags & GDX_CONV_ISO_ALONG_V) {
        double a[3], b[3];
        if (const int status = gdx__ExtSurfPoint(0, rec, value, 0.0, a))
            return status;
        // Without a positive v_parm the ruling ends at v = 1, so a v_parm of 0 or -2 gives the
        // range 0 to 1.
        if (const int status = gdx__ExtSurfPoint(0, rec, value, rec->v_parm > 0.0 ? rec->v_parm : 1.0, b))
            return status;
        return gcv__IsoPolyline(flags, rec->header.origin, a, b, model, result);
    }
    double d[3];
    mth_Scale(3, rec->extrude_vec, value, d);
    mth_Matrix34 move = gdx_IdentityTransform;
    move.m[3] = d[0];
    move.m[7] = d[1];
    move.m[11] = d[2];
    // A shift within the zero tolerance passes no matrix, as for value 0.
    const bool moves = mth_Length(3, d) > gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    return gcv__IsoCurveCopy(flags, rec->gen_curve, rec->header.origin, moves ? &move : nullptr, false, model, result,
                             "gdx__ExtractExtSurfIsoCurve", __LINE__);
}
