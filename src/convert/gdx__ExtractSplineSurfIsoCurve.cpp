// gdx__ExtractSplineSurfIsoCurve - the iso curve of a spline surface, through its NURB form.
#include "gcv_private.h"

// Converts the surface to a NURB, cuts the iso curve from that and turns it back into a spline
// curve.
int gdx__ExtractSplineSurfIsoCurve(int flags, const gdx_spline_surf *rec, int model, double value, void **result)
{
    gdx_nurb_surf *nurb_raw = nullptr;
    if (const int status =
            gdx__ConvertSplineToNurbSurf(0, model, rec, gdx__Tol(&gdx_TolRecord::ZERO_TOL), &nurb_raw))
        return status;
    gcv__Record<gdx_nurb_surf> nurb(nurb_raw);
    gdx_nurb_curve *iso_raw = nullptr;
    // Only the direction flag is passed here; the full flags go to the last conversion, which
    // makes the result.
    if (const int status = gdx_NurbSurfIsoCurve(flags & GDX_CONV_ISO_ALONG_V, nurb.get(), model, value, &iso_raw))
        return status;
    gcv__Record<gdx_nurb_curve> iso(iso_raw);
    nurb.reset();
    return gdx__NurbToSplineCurve(flags, model, iso.get(), gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), result);
}
