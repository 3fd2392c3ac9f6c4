// gcv__IsoRuling - a ruling of a cylinder or cone: the polyline of its two end points.
#include "gcr.h"
#include "gcv_private.h"

int gcv__IsoRuling(int flags, db_ptr origin, const double a[3], const double b[3], int model, void **result)
{
    const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    gdx_polyline *rec = nullptr;
    if (const int status = gdx__CreatePolylineFromPoints(0, MDA_NULL_PTR, 2, 0, pts, model,
                                                         gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), &rec))
        return status;
    gcv__Record<void> record(rec);
    return gcv__IsoHandBack(flags, record, origin, result);
}
