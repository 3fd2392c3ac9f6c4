// gdx_CBSGenerateModelCurves - model-space curves for every edge curve of the loops of a
// curve-bounded surface.
#include <cstdlib>

#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
// What one call changed: the edge curves that got a new model curve and the model curve
// each had before (null for none), so that a failure can put everything back.
struct Change {
    db_ptr edge_curve;
    db_ptr old_curve;
    db_ptr new_curve;
};

struct Journal {
    Change *p = nullptr;
    int n = 0, capacity = 0;
    ~Journal() { std::free(p); }
    int Add(const Change &c)
    {
        if (n == capacity) {
            const int grown = capacity ? 2 * capacity : 16;
            auto *q = static_cast<Change *>(std::realloc(p, sizeof(Change) * static_cast<std::size_t>(grown)));
            if (q == nullptr)
                return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            p = q;
            capacity = grown;
        }
        p[n++] = c;
        return 0;
    }
};

int model_curve_of(db_ptr edge_curve, db_ptr *curve)
{
    void *record = nullptr;
    if (int status = mda_Lock(0, edge_curve, &record))
        return status;
    *curve = static_cast<const gdx_edge_curve *>(record)->mod_curve;
    return mda_Unlock(0, edge_curve);
}

// Puts the old model curve back in place of the new one.
void undo(const Change &c)
{
    void *record = nullptr;
    if (mda_Lock(0, c.edge_curve, &record) != 0)
        return;
    auto *ec = static_cast<gdx_edge_curve *>(record);
    if (ec->mod_curve == c.new_curve) {
        mda_DeletePtr(c.edge_curve, c.new_curve);
        ec->mod_curve = MDA_NULL_PTR;
        gdx_DeleteEntityTree(0, c.new_curve);
        if (c.old_curve != MDA_NULL_PTR)
            mda_AddPtr(c.edge_curve, c.old_curve, &ec->mod_curve);
    }
    mda_Unlock(MDA_UNLOCK_MODIFIED, c.edge_curve);
}

// One member of a loop, journalled.
int generate(int flags, db_ptr surface, const gdx_surf_curve &member, double tol, int limit, int degree, int *known,
             double end[3], Journal &journal)
{
    db_ptr before = MDA_NULL_PTR, after = MDA_NULL_PTR, replaced = MDA_NULL_PTR;
    if (int status = model_curve_of(member.edge_curve, &before))
        return status;
    int status = gdx__ECGenerateModelCurve(flags, surface, member.sense, tol, limit, degree, known, end,
                                           member.edge_curve, &replaced);
    if (int rc = model_curve_of(member.edge_curve, &after); rc != 0 && status == 0)
        status = rc;
    if (after != before && after != MDA_NULL_PTR)
        if (int rc = journal.Add({member.edge_curve, replaced, after}); rc != 0 && status == 0)
            status = rc;
    return status;
}
} // namespace

int gdx_CBSGenerateModelCurves(int flags, double tol, int limit, int degree, db_ptr cbs)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, cbs, &record))
        return status;
    const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
    Journal journal;
    int status = 0;
    for (int l = 0; status == 0 && l < rec->num_of_bounds; ++l) {
        void *loop_record = nullptr;
        mda_LockGuard loop_lock;
        if ((status = loop_lock.Lock(0, rec->comp_edge_curve[l], &loop_record)) != 0)
            break;
        const auto *loop = static_cast<const gdx_comp_edge_curve *>(loop_record);
        // Each loop starts afresh; a seam edge curve met before any end point is known is
        // taken again once the walk has come round the loop to it.
        int known = 0;
        double end[3] = {0.0, 0.0, 0.0};
        int skipped = 0;
        for (int m = 0; status == 0 && m < loop->num_of_edge_curves; ++m) {
            const int was_known = known;
            status = generate(flags, rec->surf, loop->surf_curves[m], tol, limit, degree, &known, end, journal);
            if (status == 0 && !was_known && !known && skipped == m)
                ++skipped;
        }
        for (int m = 0; status == 0 && known && m < skipped && m < loop->num_of_edge_curves; ++m)
            status = generate(flags, rec->surf, loop->surf_curves[m], tol, limit, degree, &known,
                              end, journal);
        status = loop_lock.Release(status);
    }
    if (status != 0) {
        for (int i = journal.n - 1; i >= 0; --i)
            undo(journal.p[i]);
    } else {
        for (int i = 0; i < journal.n; ++i)
            if (journal.p[i].old_curve != MDA_NULL_PTR)
                gdx_DeleteEntityTree(0, journal.p[i].old_curve);
    }
    return lock.Release(status, 0, "gdx_CBSGenerateModelCurves", 163);
}
