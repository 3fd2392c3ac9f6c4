// gdx__ExtractRuledSurfIsoCurve - the iso curve of a ruled surface: a ruling along v; along
// u a rail at v = 0 or 1, between them a fitted curve (rational rails) or the iso curve of
// the surface's NURB form.
#include "gcv_private.h"

int gdx__ExtractRuledSurfIsoCurve(int flags, const gdx_ruled_surf *rec, int model, double value, void **result)
{
    if (flags & GDX_CONV_ISO_ALONG_V) {
        double a[3], b[3];
        if (const int status = gdx__RuledSurfPoint(0, rec, value, 0.0, a))
            return status;
        if (const int status = gdx__RuledSurfPoint(0, rec, value, 1.0, b))
            return status;
        return gcv__IsoPolyline(flags, rec->header.origin, a, b, model, result);
    }
    if (value == 0.0)
        return gcv__IsoCurveCopy(flags, rec->first_curve, rec->header.origin, nullptr, rec->end_flag != 0, model,
                                 result, "gdx__ExtractRuledSurfIsoCurve", 300);
    if (value == 1.0)
        return gcv__IsoCurveCopy(flags, rec->second_curve, rec->header.origin, nullptr, false, model, result,
                                 "gdx__ExtractRuledSurfIsoCurve", 300);
    int rational = 0;
    if (const int status = gdx__IsCurveRational(0, rec->first_curve, &rational))
        return status;
    if (!rational)
        if (const int status = gdx__IsCurveRational(0, rec->second_curve, &rational))
            return status;
    if (rational)
        return gdx__ExtractRuledSurfIsoFit(flags, rec, model, value, result);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    gdx_nurb_surf *nurb_raw = nullptr;
    if (const int status = gdx__ConvertRuledSurfToNurbSurf(0, rec, model, 100.0 * tol, 20, &nurb_raw))
        return status;
    gcv__Record<gdx_nurb_surf> nurb(nurb_raw);
    gdx_nurb_curve *iso_raw = nullptr;
    if (const int status = gdx_NurbSurfIsoCurve(0, nurb.get(), model, value, &iso_raw))
        return status;
    gcv__Record<void> iso(iso_raw);
    // The NURB form of a surface whose first rail runs backwards runs against its u: the
    // iso curve is turned to run with it.
    if (rec->end_flag)
        gdx__ReverseNurbArrays(iso_raw->knots, iso_raw->num_of_knots, iso_raw->degree, iso_raw->ctrl_pts,
                               iso_raw->num_of_ctrl_pts, 4, nullptr, 0, iso_raw->bounds);
    return gcv__StoreOrHandBack(flags, iso, result);
}
