// gdx__RepairNurbSurfKnots - the knot repair of a new NURB surface in the creators'
// order, each repair that changes the record reported with MODIFIED_KNOTS.
#include "bsp_private.h"
#include "gcr.h"

int gdx__RepairNurbSurfKnots(int, gdx_nurb_surf *rec)
{
    if (int rc = bsp__CheckSurf(rec))
        return rc;
    if (int rc = bsp__CheckKnotValues(rec->num_of_u_knots, rec->u_knots, rec->u_bounds))
        return rc;
    if (int rc = bsp__CheckKnotValues(rec->num_of_v_knots, rec->v_knots, rec->v_bounds))
        return rc;
    auto report = [](int modified) {
        if (modified)
            mpm_IssueMessage(0, GCR_MODIFIED_KNOTS, MPM_ERROR);
    };
    const double tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    int modified = 0;
    gdx__SnapKnotsToRange(0, rec->num_of_u_knots, rec->u_knots, rec->u_bounds, tol, &modified);
    report(modified);
    gdx__SnapKnotsToRange(0, rec->num_of_v_knots, rec->v_knots, rec->v_bounds, tol, &modified);
    report(modified);
    if (int rc = gdx__RestrictNurbSurfToRange(0, rec, &modified)) {
        report(modified);
        return rc;
    }
    report(modified);
    const int rc = gdx__LimitNurbSurfKnotMult(0, rec, &modified);
    report(modified);
    return rc;
}
