// gdx__OffsetPointRevSurf - the offset point of a revolved surface base.
#include "gdx_offset_private.h"

int gdx__OffsetPointRevSurf(int flags, const gdx_rev_surf *rec, double d, double u, double v, double point[3])
{
    double local[GDX__OFFSET_WORK_ENTRIES][3];
    const gdx_SurfDerivs work = gdx__WorkspaceOr(gdx_OffsetDerivWork, local);
    if (int status = gdx__EvalRevSurf(flags, rec, 1, u, v, work))
        return status;
    gdx__OffsetFromPartials(GDX__OFFSET_PLAIN, work[0], work[1], work[GDX_SURF_STRIDE], d, point);
    return 0;
}
