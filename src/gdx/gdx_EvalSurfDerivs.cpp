// gdx_EvalSurfDerivs - the point and partial derivatives of a surface entity at (u, v).
#include "gdx.h"

int gdx_EvalSurfDerivs(int flags, db_ptr surface, double u, double v, int order, gdx_SurfDerivs out)
{
    if (out == nullptr || order < 0 || order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    void *record = nullptr;
    if (int status = mda_Lock(0, surface, &record))
        return status;
    const int status = gdx__EvalSurfDerivsByType(flags, record, u, v, order, out);
    // The record was only read; the unlock's status is not reported.
    mda_Unlock(0, surface);
    return status;
}
