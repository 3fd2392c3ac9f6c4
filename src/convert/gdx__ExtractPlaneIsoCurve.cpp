// gdx__ExtractPlaneIsoCurve - the iso line of a plane: a polyline across its extent.
#include <cfloat>

#include "gcv_private.h"

int gdx__ExtractPlaneIsoCurve(int flags, const gdx_plane *rec, int model, double value, void **result)
{
    const bool along_v = (flags & GDX_CONV_ISO_ALONG_V) != 0;
    // A negative u_parm leaves the plane unbounded both ways (as its range says); a
    // negative v_parm the v direction.
    const double extent = along_v ? rec->v_parm : rec->u_parm;
    const bool unbounded = rec->u_parm < 0.0 || extent < 0.0;
    const double s0 = unbounded ? -static_cast<double>(FLT_MAX) : 0.0;
    const double s1 = unbounded ? static_cast<double>(FLT_MAX) : extent;
    double y[3];
    mth_Cross(rec->axis_vec, rec->ref_vec, y);
    mth_Normalize(3, y, y);
    auto point = [&](double s, double p[3]) {
        const double u = along_v ? value : s, v = along_v ? s : value;
        for (int c = 0; c < 3; ++c)
            p[c] = rec->center[c] + u * rec->ref_vec[c] + v * y[c];
    };
    double a[3], b[3];
    point(s0, a);
    point(s1, b);
    return gcv__IsoPolyline(flags, rec->header.origin, a, b, model, result);
}
