// gcc__GDXCECToCCO - the curve chain of a composite edge curve, in model space or in the
// parameter space of a surface.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
// Turns each entry of a composite edge curve into a cell with its curve, edge curve, senses and
// end points, then builds one chain from the cells. The composite's record stays locked while
// cell_of fills the cells, and each edge curve is locked briefly in turn when model curves are
// wanted. The output stays empty until every cell has succeeded.
constexpr const char *kSource = "gcc__GDXCECToCCO";
constexpr int kCleanupLine = 242;

// Model space wins when both kind bits are set. The sense starts at 1 because the ends are stored
// in running order; gcc__CCOReverse toggles it later.
int cell_of(int kind, const gdx_surf_curve &entry, db_ptr surface, CCO_CELL *cell)
{
    *cell = CCO_CELL{};
    cell->sense = 1;
    cell->edge_curve = entry.edge_curve;
    cell->cec_sense = entry.sense;
    db_ptr curve = MDA_NULL_PTR;
    bool swap = false;
    if (kind & GCC_MODEL_CHAIN) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, entry.edge_curve, &record))
            return status;
        curve = static_cast<const gdx_edge_curve *>(record)->mod_curve;
        if (int status = lock.Release(0, 0, kSource, kCleanupLine))
            return status;
        if (curve == MDA_NULL_PTR)
            return mpm_IssueMessage(0, GCC_NO_ECMODEL, MPM_ERROR);
        // An entry of sense 0 runs against the model curve, so its ends change places: the point
        // at 0.0 becomes the cell's end.
        swap = entry.sense == 0;
    } else {
        // Here the sense goes into the lookup instead, and the ends of the curve it returns are
        // used without a swap.
        int index = -1;
        if (int status = gdx_ECGetParmCurve(0, surface, entry.sense, entry.edge_curve, &curve, &index))
            return status;
        if (curve == MDA_NULL_PTR)
            return mpm_IssueMessage(0, GCC_NO_ECPARM, MPM_ERROR);
    }
    cell->curve = curve;
    double p[1][3];
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, 0.0, 0, p))
        return status;
    std::memcpy(swap ? cell->end : cell->start, p[0], sizeof p[0]);
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve, 1.0, 0, p))
        return status;
    std::memcpy(swap ? cell->start : cell->end, p[0], sizeof p[0]);
    // Chain ends are compared in three coordinates, so the third is zeroed to let u and v alone
    // decide.
    if (kind & GCC_PARM_CHAIN && !(kind & GCC_MODEL_CHAIN)) {
        cell->start[2] = 0.0;
        cell->end[2] = 0.0;
    }
    return 0;
}
} // namespace

int gcc__GDXCECToCCO(int kind, db_ptr comp_edge_curve, db_ptr surface, CCO *out)
{
    *out = CCO{};
    if (!(kind & (GCC_MODEL_CHAIN | GCC_PARM_CHAIN)))
        return mpm_IssueMessage(0, GCC_INVALID_OPTION, MPM_ERROR);
    db_ptr owner = MDA_NULL_PTR;
    if (int status = mda_GetOrigPtr(0, comp_edge_curve, &owner))
        return status;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, comp_edge_curve, &record))
        return status;
    const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
    const int n = cec->num_of_edge_curves;
    if (n <= 0 || cec->surf_curves == nullptr)
        return lock.Release(mpm_IssueMessage(0, GCC_EMPTY_GDX_CEC, MPM_ERROR), 0, kSource, kCleanupLine);
    std::unique_ptr<CCO_CELL[]> cells(new (std::nothrow) CCO_CELL[static_cast<size_t>(n)]);
    if (!cells)
        return lock.Release(mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL), 0, kSource, kCleanupLine);
    for (int i = 0; i < n; ++i) {
        const gdx_surf_curve &entry = cec->surf_curves[i];
        // The code above takes any nonzero sense as forward, so an unset value has to be stopped
        // here.
        if (entry.sense != 0 && entry.sense != 1)
            return lock.Release(mpm_IssueMessage(0, GCC_CEC_SENSE_NOT_SET, MPM_ERROR), 0, kSource, kCleanupLine);
        if (int status = cell_of(kind, entry, surface, &cells[i]))
            return lock.Release(status, 0, kSource, kCleanupLine);
    }
    // The cells hold copies of what they need, so the record can be released before the chain is
    // built.
    if (int status = lock.Release(0, 0, kSource, kCleanupLine))
        return status;
    return gcc__CCOFromCells(0, owner, n, cells.get(), out);
}
