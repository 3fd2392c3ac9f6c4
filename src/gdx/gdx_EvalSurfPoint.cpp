// gdx_EvalSurfPoint - the point of a surface entity at (u, v).
#include "gdx.h"

int gdx_EvalSurfPoint(int flags, db_ptr surface, double u, double v, double point[3])
{
    void *record = nullptr;
    if (int status = mda_Lock(0, surface, &record))
        return status;
    const int status = gdx__EvalSurfPointByType(flags, record, u, v, point);
    // The record was only read; the unlock's status is not reported.
    mda_Unlock(0, surface);
    return status;
}
