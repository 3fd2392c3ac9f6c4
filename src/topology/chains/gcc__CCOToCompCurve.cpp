// gcc__CCOToCompCurve - a new composite curve of the curves of a curve chain.
#include <vector>

#include "gcr.h"
#include "gdx.h"
#include "topology_private.h"

// Gathers the curve and sense of each cell into parallel arrays, takes the continuity tolerances
// from the curves' model and hands it all to gcr_CompCurve2.
int gcc__CCOToCompCurve(int kind, CCO *chain, db_ptr *curve)
{
    *curve = MDA_NULL_PTR;
    if (chain->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    const int n = chain->count;
    std::vector<db_ptr> curves(static_cast<size_t>(n));
    std::vector<int> senses(static_cast<size_t>(n));
    int model = 0;
    for (int i = 0; i < n; ++i) {
        const CCO_CELL &cell = chain->cells[i];
        curves[i] = cell.curve;
        // A model chain combines two flags: equal values give 1, different ones 0, so a reversed
        // cell (sense 0) with cec_sense 1 yields 0.
        if (kind & GCC_MODEL_CHAIN)
            senses[i] = cell.sense ? cell.cec_sense : (cell.cec_sense ? 0 : 1);
        else
            senses[i] = cell.sense;
        if (model == 0 && cell.curve != MDA_NULL_PTR)
            model = mda_PtrModel(cell.curve);
    }
    gdx_ContTolerances tol{};
    // The position tolerance has to suit the space the curves lie in; the other three are the same
    // for both.
    tol.G0 = mda_GetModelParm(model, (kind & GCC_MODEL_CHAIN) ? "MODEL_SPACE_PNT_TOL" : "PARM_SPACE_PNT_TOL");
    tol.G1 = mda_GetModelParm(model, "TANGENT_TOL");
    tol.G2 = mda_GetModelParm(model, "CURVATURE_TOL");
    tol.Cn = mda_GetModelParm(model, "DERIVATIVE_TOL");
    return gcr_CompCurve2(0, chain->owner, &tol, n, curves.data(), senses.data(), nullptr, model, curve);
}
