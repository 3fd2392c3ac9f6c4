// gdx__ApproxCBS - the curve-bounded-surface branch of the surface approximation: a prepared copy, meshed and iso-lined piece by piece.
#include <algorithm>
#include <cstdlib>

#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "gdx_private.h"
#include "topology_private.h"

namespace {

constexpr const char *kName = "gdx__ApproxCBS";
constexpr int kCleanupLine = 264;

// The passes of one piece, locked for their length.
int approximate_piece(db_ptr piece, double *deviation, bool *unlock_failed)
{
    // Comes before the lock, so a failure here can return at once with nothing to unlock.
    if (const int status = gdx__CBSChangeModPrefFlag(0, 0, piece))
        return status;
    void *record = nullptr;
    if (const int status = mda_Lock(0, piece, &record))
        return status;
    const auto *cbs = static_cast<const gdx_curve_bounded_surf *>(record);
    int status = 0;
    double d = 0.0;
    if (gdx_ApproxWorkspaceStack->settings && gdx_ApproxWorkspaceStack->settings->mesh_flag == 1) {
        status = gdx__ApproxCBSMesh(0, cbs, &d);
        *deviation = std::max(*deviation, d);
    }
    // The iso lines are skipped once the mesh has failed, but control still reaches the unlock
    // below.
    if (status == 0) {
        status = gdx__ApproxCBSIsoLines(0, cbs, &d);
        *deviation = std::max(*deviation, d);
    }
    // Unlocking follows failed passes too. Its own failure is kept apart from the pass status, so
    // the caller goes on with the next piece and reports it at the end.
    if (mda_Unlock(0, piece) != 0)
        *unlock_failed = true;
    return status;
}

} // namespace

int gdx__ApproxCBS(int /*flags*/, const gdx_curve_bounded_surf *cbs, double *deviation)
{
    *deviation = 0.0;
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    const db_ptr self = cbs->header.self;

    db_ptr copy = MDA_NULL_PTR;
    if (const int status = gdx_CopyEntity(0, mda_PtrModel(self), self, &copy))
        return status;
    db_ptr *pieces = nullptr;
    int count = 0;
    bool cleanup_failed = false;
    int status = gdx_CBSGenerateParmCurves(0x100000, tol, 10, 3, copy);
    if (status == 0) {
        void *record = nullptr;
        status = mda_Lock(0, copy, &record);
        // Read while the record is locked and kept as a plain value, because the record pointer is
        // not used after the unlock.
        const bool implicit = status == 0 && static_cast<const gdx_curve_bounded_surf *>(record)->implicit_outer;
        if (status == 0 && mda_Unlock(0, copy) != 0)
            cleanup_failed = true;
        if (status == 0 && implicit) {
            status = gdx_CBSRemoveImplicit(0, copy);
        } else if (status == 0) {
            int all_closed = 0;
            // Takes the address of the key, so the copy may be a different entity afterwards; the
            // later steps, the deletion included, must use the updated key.
            status = gdx__CBSImproveModelCECCont(0, &copy, &all_closed);
            if (status == 0 && !all_closed)
                status = mpm_IssueMessage(0, GDX_UNCLOSED_LOOP, MPM_ERROR);
            if (status == 0) {
                int prepared = 0;
                status = gdx__CBSPrepareLoops(0, copy, tol, 10, 3, &prepared, &pieces, &count);
            }
        }
    }
    if (status == 0) {
        // Without pieces the prepared copy is drawn itself: count 0 gives n = 1 and the copy,
        // count 3 gives pieces 0 to 2.
        const int n = count > 0 ? count : 1;
        for (int i = 0; i < n && status == 0; ++i)
            status = approximate_piece(count > 0 ? pieces[i] : copy, deviation, &cleanup_failed);
    }

    if (gdx_DeleteEntityTree(0, copy) != 0)
        cleanup_failed = true;
    // The list may name the copy, which has just been deleted above and must not be deleted twice.
    for (int i = 0; i < count; ++i)
        if (pieces[i] != copy && gdx_DeleteEntityTree(0, pieces[i]) != 0)
            cleanup_failed = true;
    std::free(pieces);
    // Checked last, so a cleanup failure replaces whatever status the preparation or the passes
    // left.
    if (cleanup_failed)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, kName, kCleanupLine);
    return status;
}
