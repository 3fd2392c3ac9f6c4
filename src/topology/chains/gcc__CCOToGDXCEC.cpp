// gcc__CCOToGDXCEC - a new composite edge curve from a curve chain, the edge curves
// turned to run with it.
#include <vector>

#include "gcr.h"
#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gcc__CCOToGDXCEC";

// Reverses the use of one cell's edge curve and sets its preference flag.
int prepare(const CCO_CELL &cell, bool model_chain)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(MDA_LOCK_WRITE, cell.edge_curve, &record))
        return status;
    auto *ec = static_cast<gdx_edge_curve *>(record);
    if (cell.sense == 0) {
        if (!model_chain) {
            if (int status = gdx_ReverseCurve(0, cell.curve))
                return lock.Release(status, MDA_UNLOCK_MODIFIED, kSource, __LINE__);
        } else {
            for (int i = 0; i < ec->num_faces && ec->faces; ++i)
                if (ec->faces[i].parm != MDA_NULL_PTR)
                    if (int status = gdx_ReverseCurve(0, ec->faces[i].parm))
                        return lock.Release(status, MDA_UNLOCK_MODIFIED, kSource, __LINE__);
        }
    }
    ec->mod_pref_flag = model_chain ? 1 : 0;
    return lock.Release(0, MDA_UNLOCK_MODIFIED, kSource, __LINE__);
}
} // namespace

int gcc__CCOToGDXCEC(int, CCO *chain, db_ptr *cec)
{
    *cec = MDA_NULL_PTR;
    if (chain->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    bool model_chain = false;
    {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, chain->cells[0].edge_curve, &record))
            return status;
        model_chain = chain->cells[0].curve == static_cast<const gdx_edge_curve *>(record)->mod_curve;
        if (int status = lock.Release(0, 0, kSource, __LINE__))
            return status;
    }
    const int n = chain->count;
    std::vector<db_ptr> edges(static_cast<size_t>(n));
    std::vector<int> senses(static_cast<size_t>(n));
    int model = 0;
    for (int i = 0; i < n; ++i) {
        const CCO_CELL &cell = chain->cells[i];
        if (int status = prepare(cell, model_chain))
            return status;
        edges[i] = cell.edge_curve;
        // A use that now runs against the direction it was taken in describes the model
        // curve the other way round.
        senses[i] = cell.sense ? cell.cec_sense : (cell.cec_sense ? 0 : 1);
        if (model == 0 && cell.curve != MDA_NULL_PTR)
            model = mda_PtrModel(cell.curve);
    }
    if (model == 0)
        model = mda_PtrModel(chain->cells[0].edge_curve);
    return gcr_CompEdgeCurve2(0, chain->owner, n, senses.data(), edges.data(), model, cec);
}
