// gcv__IsoPoint - an iso line that collapses to a point: a polyline of one point.
#include "gcr.h"
#include "gcv_private.h"

int gcv__IsoPoint(int flags, db_ptr origin, const double p[3], int model, void **result)
{
    gdx_polyline *rec = nullptr;
    if (const int status = gdx__CreatePolylineFromPoints(0, MDA_NULL_PTR, 1, 0, p, model,
                                                         gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), &rec))
        return status;
    gcv__Record<void> record(rec);
    return gcv__IsoHandBack(flags, record, origin, result);
}
