// gdx__InitNurbSurfEval - a per-span evaluator for a locked NURB surface record.
#include "bsp_private.h"
#include "gdx_surf_private.h"

int gdx__InitNurbSurfEval(const gdx_nurb_surf *rec, gdx_NurbSurfEval *ev)
{
    if (rec == nullptr || ev == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    ev->rec = nullptr;
    ev->u.span = ev->v.span = -1;
    if (int status = gdx__CheckNurbSurfRecord(rec))
        return status;
    ev->rec = rec;
    ev->u.degree = rec->u_degree;
    ev->v.degree = rec->v_degree;
    return 0;
}
