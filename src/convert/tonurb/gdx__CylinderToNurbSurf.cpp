// gdx__CylinderToNurbSurf - the rational NURB cylinder between two circle centres.
#include "gcv_private.h"

int gdx__CylinderToNurbSurf(int flags, int model, const double ref[3], double radius, const double bottom[3],
                            const double top[3], void *out)
{
    return gcv__CircularNurbSurf(flags, model, GDX_NSURF_CYLINDER, ref, radius, radius, bottom, top, out);
}
