// gdx_ConvertCurveToNurbCurve - the NURB form of a stored curve.
#include "gcv_private.h"

// Locks the stored curve to get at its record, converts that record while the lock is held, and
// passes the conversion's status through the lock's release.
int gdx_ConvertCurveToNurbCurve(int flags, db_ptr curve, int model, double tol, int degree, int limit, void *out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, curve, &record))
        return status;
    return lock.Release(gdx__ConvertCurveToNurbCurve(flags, record, model, tol, degree, limit, out), 0,
                        "gdx_ConvertCurveToNurbCurve", __LINE__);
}
