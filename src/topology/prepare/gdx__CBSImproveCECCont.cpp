// gdx__CBSImproveCECCont - tests whether the loops of a curve-bounded surface close and
// rebuilds it from its loops put into running order.
#include <cstdlib>

#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx__CBSImproveCECCont";
constexpr int kCleanupLine = 180;

struct ListGuard {
    CCO_LIST list{};
    ~ListGuard() { gcc__CCOListFree(0, &list); }
};

// Every parent of old_cbs refers to new_cbs instead.
int repoint_parents(db_ptr old_cbs, db_ptr new_cbs)
{
    int count = 0;
    db_ptr *parents = nullptr;
    if (int status = mda_GetParents(0, old_cbs, &count, &parents))
        return status;
    int status = count > 0 ? mda_ReplaceChildPtr(0, count, parents, old_cbs, new_cbs) : 0;
    std::free(parents);
    return status;
}
} // namespace

int gdx__CBSImproveCECCont(int flags, db_ptr *cbs, int mode, int *all_closed)
{
    *all_closed = 1;
    if (mode != GDX_IMPROVE_MODEL && mode != GDX_IMPROVE_PARM)
        return mpm_IssueMessage(0, GCC_INVALID_OPTION, MPM_ERROR);
    db_ptr surface = MDA_NULL_PTR;
    {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, *cbs, &record))
            return status;
        surface = static_cast<const gdx_curve_bounded_surf *>(record)->surf;
        if (int status = lock.Release(0, 0, kSource, kCleanupLine))
            return status;
    }
    const bool model_space = mode == GDX_IMPROVE_MODEL;
    const double tol = model_space ? gdx_Tolerances->MODEL_SPACE_PNT_TOL : gdx_Tolerances->PARM_SPACE_PNT_TOL;
    ListGuard chains;
    if (int status = gcc__GDXCBSToCCOList(model_space ? GCC_MODEL_CHAIN : GCC_PARM_CHAIN, *cbs, &chains.list))
        return status;
    for (int c = 0; c < chains.list.count; ++c) {
        int closed = 0;
        if (int status = gcc__CCOClosedSenseOrder(0, &chains.list.ccos[c], tol, &closed))
            return status;
        if (!closed)
            *all_closed = 0;
    }
    // An open loop cannot bound a curve-bounded surface: it is left as it is for the
    // caller to report.
    if ((flags & GDX_IMPROVE_TEST_ONLY) || !*all_closed)
        return 0;
    db_ptr rebuilt = MDA_NULL_PTR;
    if (int status = gcc__CCOListToGDXCBS(1, &chains.list, surface, &rebuilt))
        return status;
    if (int status = repoint_parents(*cbs, rebuilt)) {
        repoint_parents(rebuilt, *cbs);
        gdx_DeleteEntityTree(0, rebuilt);
        return status;
    }
    const db_ptr old_cbs = *cbs;
    *cbs = rebuilt;
    if (gdx_DeleteEntityTree(0, old_cbs) != 0)
        return mda_CleanupError(kSource, kCleanupLine);
    return 0;
}
