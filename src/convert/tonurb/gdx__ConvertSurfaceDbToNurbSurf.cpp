// gdx__ConvertSurfaceDbToNurbSurf - the NURB form of a stored surface.
#include "gcv_private.h"

int gdx__ConvertSurfaceDbToNurbSurf(int flags, db_ptr surface, int model, double tol, int u_degree, int v_degree,
                                    int limit, void *out)
{
    void *rec = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, surface, &rec))
        return status;
    gcv__HeldResult result(flags);
    const int status = gdx__ConvertSurfaceToNurbSurf(flags, rec, model, tol, u_degree, v_degree, limit, result.Out());
    // The record stays locked until the conversion has finished reading it. The conversion's
    // status goes through Release, and a nonzero answer returns before GiveTo, so out receives a
    // result only when both steps succeeded.
    if (const int released = lock.Release(status); released != 0)
        return released;
    result.GiveTo(out);
    return 0;
}
