// gdx__PolylineContinuityDb - the continuity order of a stored polyline.
#include "gdx_cont_private.h"

int gdx__PolylineContinuityDb(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order)
{
    return gdx__ScanLocked<const gdx_polyline>(curve, "gdx__PolylineContinuityDb", [&](const gdx_polyline *rec) {
        return gdx__PolylineContinuity(flags, rec, tol, order);
    });
}
