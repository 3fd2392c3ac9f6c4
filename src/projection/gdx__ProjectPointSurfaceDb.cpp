// gdx__ProjectPointSurfaceDb - point projection onto a stored surface with a grid cache
// kept by the caller.
#include "gpj.h"
#include "mda.h"

int gdx__ProjectPointSurfaceDb(int flags, int model, db_ptr surface, gdx_rect_mesh **cache, const double P[3],
                               double u, double v, int limit, double out_point[3], double *out_u, double *out_v)
{
    void *record = nullptr;
    if (int status = mda_Lock(0, surface, &record))
        return status;
    const int status =
        gdx__ProjectPointSurfaceGrid(flags, model, record, cache, P, u, v, limit, out_point, out_u, out_v);
    mda_Unlock(0, surface);
    return status;
}
