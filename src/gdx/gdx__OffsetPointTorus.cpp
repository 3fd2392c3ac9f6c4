// gdx__OffsetPointTorus - the offset point of a torus base.
#include "gdx_offset_private.h"

int gdx__OffsetPointTorus(int flags, const gdx_torus *rec, double d, double u, double v, double point[3])
{
    double local[GDX__OFFSET_WORK_ENTRIES][3];
    const gdx_SurfDerivs work = gdx__WorkspaceOr(gdx_OffsetDerivWork, local);
    if (int status = gdx__EvalTorus(flags, rec, 1, u, v, work))
        return status;
    gdx__OffsetFromPartials(GDX__OFFSET_ANALYTIC, work[0], work[1], work[GDX_SURF_STRIDE], d, point);
    return 0;
}
