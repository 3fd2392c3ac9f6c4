// gdx__ProjectPointSurfGridFree - one point projection onto a stored surface with a
// private grid cache.
#include "gpj.h"
#include "mda.h"

int gdx__ProjectPointSurfGridFree(int flags, db_ptr surface, const double P[3], double u, double v, int limit,
                                  double out_point[3], double *out_u, double *out_v)
{
    gdx_rect_mesh *cache = nullptr;
    const int model = mda_PtrModel(surface);
    const int status = gdx__ProjectPointSurfaceDb(flags, model, surface, &cache, P, u, v, limit, out_point, out_u, out_v);
    if (cache != nullptr)
        mda_FreeMem(0, cache);
    return status;
}
