// gdx__OffsetPointNurbSurf - the offset point of a NURB surface base.
#include "gdx_eval_private.h"
#include "gdx_offset_private.h"

int gdx__OffsetPointNurbSurf(int flags, const gdx_nurb_surf *rec, double d, double u, double v, double point[3])
{
    double local[GDX__OFFSET_WORK_ENTRIES][3];
    const gdx_SurfDerivs work = gdx__WorkspaceOr(gdx_OffsetDerivWork, local);
    // The checked evaluator maps normalised parameters onto the bounds and refuses an
    // inconsistent record before any control point is read; the parameters have been
    // checked against the bounds already, so its own check passes for them.
    if (int status = gdx__EvalNurbSurf(flags & ~GDX_SNAP_TO_ENDS, rec, 1, 1, u, v, work))
        return status;
    gdx__OffsetFromPartials(GDX__OFFSET_UNIT_PARTIALS, work[0], work[1], work[GDX_SURF_STRIDE], d, point);
    return 0;
}
