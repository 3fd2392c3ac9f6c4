// gdx__ApproxRTSExtSurfIso - one iso curve of a trimmed piece of an extruded surface, in
// the base's parameters: a line along the extrusion at u = value, or the generatrix
// moved to the height value, drawn at the parameters of its own approximation. The
// points come from the surface's point function, so they lie where its evaluation puts
// them.
#include <vector>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

int gdx__ApproxRTSExtSurfIso(int flags, const gdx_ext_surf *rec, const double rect[4], int direction, double value,
                             double start, double end)
{
    (void)flags;
    double p[3];
    if (direction == 0) {
        int n = 0;
        if (int status = gdx__IsoLineCount(&n))
            return status;
        if (int status = gdx__IsoMakeRoom(n))
            return status;
        for (int k = 0; k < n; ++k) {
            const double v = gdx__IsoStep(start, end, k, n);
            if (int status = gdx__ExtSurfPoint(0, rec, value, v, p))
                return status;
            gdx__IsoWritePoint(p);
            if (int status = gdx__ApproxStoreSurfParm(gdx__IsoNormalise(value, rect[0], rect[1]),
                                                      gdx__IsoNormalise(v, rect[2], rect[3]), 0.0, 0.0, 1.0, 1.0))
                return status;
        }
        return 0;
    }

    // An unbounded extrusion takes the generatrix's own parameter as u; the walk runs over
    // normalised parameters.
    const bool own_parameter = !(rec->v_parm > 0.0);
    gdx_CurveRange range = {0.0, 1.0};
    if (own_parameter) {
        if (int status = gdx_GetCurveRange(0, rec->gen_curve, range))
            return status;
        start = gdx__IsoMapUnit(gdx__IsoNormalise(start, range[0], range[1]), 0.0, 1.0);
        end = gdx__IsoMapUnit(gdx__IsoNormalise(end, range[0], range[1]), 0.0, 1.0);
    }
    std::vector<double> list, walk;
    if (int status = gdx__IsoCurveParms(rec->gen_curve, false, &list))
        return status;
    if (int status = gdx__IsoListWalk(list, start, end, &walk))
        return status;
    if (int status = gdx__IsoMakeRoom(static_cast<int>(walk.size())))
        return status;
    for (double t : walk) {
        const double u = own_parameter ? gdx__IsoMapUnit(t, range[0], range[1]) : t;
        if (int status = gdx__ExtSurfPoint(0, rec, u, value, p))
            return status;
        gdx__IsoWritePoint(p);
        if (int status = gdx__ApproxStoreSurfParm(gdx__IsoNormalise(u, rect[0], rect[1]),
                                                  gdx__IsoNormalise(value, rect[2], rect[3]), 0.0, 0.0, 1.0, 1.0))
            return status;
    }
    return 0;
}
