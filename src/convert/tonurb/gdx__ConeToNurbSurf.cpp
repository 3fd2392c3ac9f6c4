// gdx__ConeToNurbSurf - the rational NURB cone between a bottom and a top circle.
#include "gcv_private.h"

int gdx__ConeToNurbSurf(int flags, int model, const double ref[3], double r0, double r1, const double bottom[3],
                        const double top[3], void *out)
{
    return gcv__CircularNurbSurf(flags, model, GDX_NSURF_CONE, ref, r0, r1, bottom, top, out);
}
