// gdx__CBSCloseParmLoops - the closed parameter loops of a curve-bounded surface as new
// curve-bounded surfaces, one per outer loop with its holes.
#include <cstdlib>

#include "mda_lock.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx__CBSCloseParmLoops";
constexpr int kCleanupLine = 188;
} // namespace

// A zero status with no pieces is a normal result: the outer boundary is implicit, or no loop came
// out closed. Otherwise a zero status leaves the caller owning both the array and the surfaces in
// it.
int gdx__CBSCloseParmLoops(int, db_ptr cbs, double tol, db_ptr **pieces, int *count)
{
    *pieces = nullptr;
    *count = 0;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, cbs, &record, kSource, kCleanupLine))
        return status;
    const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
    if (rec->implicit_outer)
        return lock.Release(0, 0, kSource, kCleanupLine);
    const db_ptr surface = rec->surf;

    // Empty from the start and declared before finish, which captures them by reference and may
    // run at any step.
    CCO_LIST chains{}, closed{};
    CCO_LIST *groups = nullptr;
    int ngroups = 0;
    db_ptr *made = nullptr;
    int nmade = 0;
    // The single way out from here on: it frees the lists and ends the lock on cbs, which is held
    // throughout the work. The release comes before the test of status, so a failed release also
    // deletes the pieces.
    auto finish = [&](int status) {
        gcc__CCOListFree(0, &chains);
        gcc__CCOListFree(0, &closed);
        for (int i = 0; i < ngroups; ++i)
            gcc__CCOListFree(0, &groups[i]);
        std::free(groups);
        status = lock.Release(status, 0, kSource, kCleanupLine);
        if (status) {
            // No piece is handed back unless all of them are.
            for (int i = 0; i < nmade; ++i)
                gdx_DeleteEntityTree(0, made[i]);
            std::free(made);
        } else {
            *pieces = made;
            *count = nmade;
        }
        return status;
    };
    if (int status = gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, cbs, &chains))
        return finish(status);
    if (int status = gcc__CCOListToUVClosedCCOList(0, &chains, surface, tol, &closed))
        return finish(status);
    if (closed.count == 0)
        return finish(0);
    // Done before grouping, so that the groups are built from cells that already have their
    // curves.
    if (int status = gcc__CCOListFillMissingCurves(GCC_PARM_CHAIN, surface, &closed))
        return finish(status);
    if (int status = gcc__CCOListGroupLoops(0, &closed, &groups, &ngroups))
        return finish(status);
    // At least one loop is closed here, so there is at least one group and the size is not zero.
    made = static_cast<db_ptr *>(std::malloc(sizeof(db_ptr) * static_cast<size_t>(ngroups)));
    if (made == nullptr)
        return finish(mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL));
    for (int i = 0; i < ngroups; ++i) {
        db_ptr piece = MDA_NULL_PTR;
        if (int status = gcc__CCOListToGDXCBS(1, &groups[i], surface, &piece))
            return finish(status);
        // Counted only once made, so finish deletes just the finished pieces.
        made[nmade++] = piece;
    }
    return finish(0);
}
