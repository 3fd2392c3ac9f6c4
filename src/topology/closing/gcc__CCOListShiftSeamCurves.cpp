// gcc__CCOListShiftSeamCurves - moves the seam cells of parameter chains to the seam
// side that fits the running direction of their loops.
#include <cstring>

#include "gdx.h"
#include "topology_private.h"

// Looks for seam cells in each chain and lets gdx__ShiftSeamParmCurve decide, from the cell's
// sense, whether to move the curve. Ends stored in a moved cell are evaluated afresh, and the
// chain's own ends are then taken from its first and last cells. The curves themselves are
// changed, so a later failure does not undo earlier moves.
int gcc__CCOListShiftSeamCurves(int, CCO_LIST *list, db_ptr surface, double tol, int *changed)
{
    *changed = 0;
    if (list->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    for (int i = 0; i < list->count; ++i) {
        CCO &chain = list->ccos[i];
        for (int k = 0; k < chain.count; ++k) {
            CCO_CELL &cell = chain.cells[k];
            int side = 0, seam = 0, pole = 0, full = 0;
            if (int status = gcc__CellSeamPoleTest(0, &cell, surface, tol, &side, &seam, &pole, &full))
                return status;
            if (!seam || cell.curve == MDA_NULL_PTR)
                continue;
            int moved = 0;
            if (int status = gdx__ShiftSeamParmCurve(0, cell.curve, surface, cell.sense, &moved))
                return status;
            if (!moved)
                continue;
            double p[1][3];
            if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, cell.curve, 0.0, 0, p))
                return status;
            // Cell ends follow the chain's direction, so with sense 0 the curve's point at 0.0 is
            // the cell's end.
            std::memcpy(cell.sense ? cell.start : cell.end, p[0], sizeof p[0]);
            if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, cell.curve, 1.0, 0, p))
                return status;
            std::memcpy(cell.sense ? cell.end : cell.start, p[0], sizeof p[0]);
            cell.start[2] = cell.end[2] = 0.0;
            *changed = 1;
        }
        if (chain.count > 0) {
            std::memcpy(chain.start, chain.cells[0].start, sizeof chain.start);
            std::memcpy(chain.end, chain.cells[chain.count - 1].end, sizeof chain.end);
        }
    }
    // A moved cell may no longer meet its old neighbours, so the list is split and joined again;
    // this can change the number and order of chains.
    return *changed ? gcc__CCOListFormContCCO(0, list, tol) : 0;
}
