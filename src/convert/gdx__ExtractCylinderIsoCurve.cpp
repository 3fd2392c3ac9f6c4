// gdx__ExtractCylinderIsoCurve - the iso curve of a cylinder: a circle along u, a ruling
// along v.
#include <cfloat>

#include "gcv_private.h"

// Builds the curve from points evaluated on the surface. Along v, the two ends of the height range
// at the fixed u are joined by a ruling; along u, one point at the fixed v is dropped onto the
// axis to find the centre of a full circle.
int gdx__ExtractCylinderIsoCurve(int flags, const gdx_cylinder *rec, int model, double value, void **result)
{
    if (flags & GDX_CONV_ISO_ALONG_V) {
        // A negative top_parm means no height limit, so the ruling runs between minus and plus
        // FLT_MAX instead of from 0 to top_parm.
        const bool unbounded = rec->top_parm < 0.0;
        double a[3], b[3];
        if (const int status =
                gdx__CylinderSurfPoint(0, rec, value, unbounded ? -static_cast<double>(FLT_MAX) : 0.0, a))
            return status;
        if (const int status =
                gdx__CylinderSurfPoint(0, rec, value, unbounded ? static_cast<double>(FLT_MAX) : rec->top_parm, b))
            return status;
        return gcv__IsoRuling(flags, rec->header.origin, a, b, model, result);
    }
    double P[3], foot[3], dist = 0.0, y[3];
    if (const int status = gdx__CylinderSurfPoint(0, rec, 0.0, value, P))
        return status;
    double axis[3];
    mth_Normalize(3, rec->axis_vec, axis);
    mth_FootOnLine(rec->center, axis, P, &dist, foot);
    mth_Cross(rec->axis_vec, rec->ref_vec, y);
    mth_Normalize(3, y, y);
    return gcv__IsoArc(flags, rec->header.origin, rec->ref_vec, y, rec->axis_vec, foot, rec->radius, 0.0,
                       6.283185307179586, model, result);
}
