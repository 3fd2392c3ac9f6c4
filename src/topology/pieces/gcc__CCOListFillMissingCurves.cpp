// gcc__CCOListFillMissingCurves - straight curves and new edge curves for the cells of
// curve chains that have none.

#include "gcr.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
// Null means that no cell of the chain has an edge curve, which is also the answer for a chain
// without cells.
db_ptr first_edge_curve(const CCO &chain)
{
    for (int k = 0; k < chain.count; ++k)
        if (chain.cells[k].edge_curve != MDA_NULL_PTR)
            return chain.cells[k].edge_curve;
    return MDA_NULL_PTR;
}
} // namespace

// Works in two passes: the first only checks, so that a missing parent is reported before an
// entity is made; the second fills the cells. If a later cell fails, the cells filled before it
// keep their new curves.
int gcc__CCOListFillMissingCurves(int mode, db_ptr surface, CCO_LIST *list)
{
    if (mode != GCC_MODEL_CHAIN && mode != GCC_PARM_CHAIN)
        return mpm_IssueMessage(0, GCC_INVALID_OPTION, MPM_ERROR);
    bool missing = false;
    for (int i = 0; i < list->count; ++i) {
        const CCO &chain = list->ccos[i];
        bool has_missing = false;
        for (int k = 0; k < chain.count; ++k)
            has_missing = has_missing || chain.cells[k].curve == MDA_NULL_PTR;
        if (surface == MDA_NULL_PTR && first_edge_curve(chain) == MDA_NULL_PTR)
            return mpm_IssueMessage(0, GCC_NOPARENT, MPM_ERROR);
        missing = missing || has_missing;
    }
    // An empty list leaves here too, so below this point the list has at least one chain.
    if (!missing)
        return 0;

    // The new curves go into the model of the surface; without a surface, into that of
    // the first chain's first edge curve, on its first surface.
    db_ptr surf = surface;
    if (surf == MDA_NULL_PTR) {
        // Not null: without a surface, the first pass has turned away any chain that has no edge
        // curve.
        const db_ptr ec = list->count > 0 ? first_edge_curve(list->ccos[0]) : MDA_NULL_PTR;
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, ec, &record))
            return status;
        const auto *rec = static_cast<const gdx_edge_curve *>(record);
        if (rec->num_faces > 0 && rec->faces)
            surf = rec->faces[0].surf;
        if (int status = lock.Release(0))
            return status;
        if (surf == MDA_NULL_PTR)
            return mpm_IssueMessage(0, GCC_NOPARENT, MPM_ERROR);
    }
    const int model = mda_PtrModel(surf);
    for (int i = 0; i < list->count; ++i) {
        CCO &chain = list->ccos[i];
        for (int k = 0; k < chain.count; ++k) {
            CCO_CELL &cell = chain.cells[k];
            if (cell.curve != MDA_NULL_PTR)
                continue;
            // The line is drawn from the cell's start to its end, so it runs with the cell and
            // both senses are 1.
            cell.sense = 1;
            cell.cec_sense = 1;
            const double points[2][3] = {{cell.start[0], cell.start[1], cell.start[2]},
                                         {cell.end[0], cell.end[1], cell.end[2]}};
            db_ptr line = MDA_NULL_PTR;
            if (int status = gcr_Polyline2(0, MDA_NULL_PTR, 2, points, model, &line))
                return status;
            db_ptr ec = MDA_NULL_PTR;
            // The line becomes the model curve in a model chain; in a parameter chain it is the
            // one parameter curve on surf, and the edge curve is made without a model curve.
            const int status = mode == GCC_MODEL_CHAIN
                                   ? gcr_EdgeCurve2(0, MDA_NULL_PTR, line, 1, &surf, 0, nullptr, 1, model, &ec)
                                   : gcr_EdgeCurve2(0, MDA_NULL_PTR, MDA_NULL_PTR, 1, &surf, 1, &line, 0, model, &ec);
            // No cell refers to the line yet, so it is deleted here; the cell is written only once
            // both entities exist.
            if (status) {
                gdx_DeleteEntityTree(0, line);
                return status;
            }
            cell.curve = line;
            cell.edge_curve = ec;
        }
    }
    return 0;
}
