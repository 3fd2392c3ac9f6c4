// gdx__SplineCurveContinuityDb - the continuity order of a stored spline curve.
#include "gdx_cont_private.h"

// Runs gdx__SplineCurveContinuity on the read-only record that gdx__ScanLocked supplies for the
// stored curve; the order goes straight to the caller's variable.
int gdx__SplineCurveContinuityDb(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order)
{
    return gdx__ScanLocked<const gdx_spline_curve>(curve, "gdx__SplineCurveContinuityDb",
                                                   [&](const gdx_spline_curve *rec) {
                                                       return gdx__SplineCurveContinuity(flags, rec, tol, order);
                                                   });
}
