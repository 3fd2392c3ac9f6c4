// gdx_ExtractSubCurve - the piece of a stored curve between two of its parameters.
#include "gcv_private.h"

int gdx_ExtractSubCurve(int flags, db_ptr curve, int model, double s0, double s1, double tol, void *out)
{
    if (!gdx__IsGdxModel(model))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, curve, &record))
        return status;
    return lock.Release(gdx__ExtractSubCurve(flags, record, model, s0, s1, tol, out), 0, "gdx_ExtractSubCurve",
                        __LINE__);
}
