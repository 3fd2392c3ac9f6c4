// gdx__RepairNurbCurveKnots - the knot repair of a new NURB curve in the creators' order,
// each repair that changes the record reported with MODIFIED_KNOTS.
#include "bsp_private.h"
#include "gcr.h"

int gdx__RepairNurbCurveKnots(int, gdx_nurb_curve *rec)
{
    if (int rc = bsp__CheckCurve(rec))
        return rc;
    if (int rc = bsp__CheckKnotValues(rec->num_of_knots, rec->knots, rec->bounds))
        return rc;
    auto report = [](int modified) {
        // A report, not a failure: the creation goes on whatever the issue returns.
        if (modified)
            mpm_IssueMessage(0, GCR_MODIFIED_KNOTS, MPM_ERROR);
    };
    int modified = 0;
    gdx__SnapKnotsToRange(0, rec->num_of_knots, rec->knots, rec->bounds, gdx__Tol(&gdx_TolRecord::KNOT_TOL), &modified);
    report(modified);
    if (int rc = gdx__RestrictNurbCurveToRange(0, rec, &modified)) {
        report(modified);
        return rc;
    }
    report(modified);
    const int rc = gdx__LimitNurbCurveKnotMult(0, rec, &modified);
    report(modified);
    return rc;
}
