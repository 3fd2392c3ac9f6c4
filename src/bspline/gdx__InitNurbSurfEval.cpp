// gdx__InitNurbSurfEval - a per-span evaluator for a locked NURB surface record.
#include "bsp_private.h"
#include "gdx_surf_private.h"

int gdx__InitNurbSurfEval(const gdx_nurb_surf *rec, gdx_NurbSurfEval *ev)
{
    if (rec == nullptr || ev == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    ev->rec = nullptr;
    ev->u.span = ev->v.span = -1;
    // The degrees index the knot arrays below, so the record is checked first; on failure ev keeps
    // its null rec.
    if (int status = gdx__CheckNurbSurfRecord(rec))
        return status;
    ev->rec = rec;
    // Stored as u start, u end, v start, v end: degree 2 with 8 knots ends at index 8 - 2 - 1 = 5.
    ev->domain[0] = rec->u_knots[rec->u_degree];
    ev->domain[1] = rec->u_knots[rec->num_of_u_knots - rec->u_degree - 1];
    ev->domain[2] = rec->v_knots[rec->v_degree];
    ev->domain[3] = rec->v_knots[rec->num_of_v_knots - rec->v_degree - 1];
    ev->u.degree = rec->u_degree;
    ev->v.degree = rec->v_degree;
    return 0;
}
