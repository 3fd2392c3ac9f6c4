// gdx__FindSplinePatch - the patch of a spline surface record that holds (u, v).
#include "gdx_eval_private.h"

int gdx__FindSplinePatch(int flags, const gdx_spline_surf *rec, double u, double v, int *i, int *j)
{
    *i = gdx__FindBreakpoint(flags & GDX_LEFT_U, rec->nusegs + 1, rec->ubrkpt, u);
    *j = gdx__FindBreakpoint(flags & GDX_LEFT_V, rec->nvsegs + 1, rec->vbrkpt, v);
    if (*i < 0 || *j < 0)
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    if (rec->poly_surf[*i] == nullptr || rec->poly_surf[*i][*j].patches == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}
