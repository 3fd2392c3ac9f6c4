// gdx__FacetSurfPointWrapped - the surface point at normalised parameters folded back into 0..1, and the fold itself.
#include "gdx_facet_private.h"
#include "gdx_private.h"

double gdx__FacetWrapParm(double t)
{
    if (t < 0.0)
        return t + 1.0;
    if (t > 1.0)
        return t - 1.0;
    return t;
}

int gdx__FacetSurfPointWrapped(db_ptr surface, double u, double v, double p[3])
{
    return gdx_EvalSurfPoint(GDX_NORMALISED, surface, gdx__FacetWrapParm(u), gdx__FacetWrapParm(v), p);
}
