// gdx__CompCurveJointContinuityDb - the continuity order of a stored composite curve.
#include "gdx_cont_private.h"

int gdx__CompCurveJointContinuityDb(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order)
{
    return gdx__ScanLocked<gdx_comp_curve>(
        curve, "gdx__CompCurveJointContinuityDb",
        [&](gdx_comp_curve *rec) { return gdx__CompCurveJointContinuity(flags, rec, tol, order); },
        (flags & GDX_CONT_JOINT_CODES) ? MDA_UNLOCK_MODIFIED : 0);
}
