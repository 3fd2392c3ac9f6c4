// gdx__ApproxCurveEntity - approximates a stored curve into the current workspace and
// closes its chain.
#include "gdx_approx_private.h"

namespace {
// The curve-type dispatcher's place.
int approx_curve(int /*flags*/, void * /*curve*/)
{
    return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
}
} // namespace

int gdx__ApproxCurveEntity(int flags, db_ptr curve)
{
    void *record = nullptr;
    if (const int status = mda_Lock(0, curve, &record))
        return status;
    const int status = approx_curve(flags, record);
    const int unlocked = mda_Unlock(0, curve);
    // The chain is closed whatever the approximation gave.
    const int closed = gdx__ApproxEndChain();
    if (status != 0)
        return status;
    return unlocked != 0 ? unlocked : closed;
}
