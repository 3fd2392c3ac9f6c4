// gdx__NurbCurveContinuityDb - the continuity order of a stored NURB curve.
#include "gdx_cont_private.h"

int gdx__NurbCurveContinuityDb(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order)
{
    return gdx__ScanLocked<const gdx_nurb_curve>(curve, "gdx__NurbCurveContinuityDb", [&](const gdx_nurb_curve *rec) {
        return gdx__NurbCurveContinuity(flags, rec, tol, order);
    });
}
