// gdx__ECDeleteParmCurves - deletes the parameter curves an edge curve holds on a surface.
#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

// Walks the edge curve's face entries under a write lock and removes the parameter curve of each
// one on the given surface, a null surface matching every entry. Finding no matching entry is an
// error, while a match without a parameter curve is not.
int gdx__ECDeleteParmCurves(int, db_ptr surface, db_ptr edge_curve)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(MDA_LOCK_WRITE, edge_curve, &record))
        return status;
    auto *ec = static_cast<gdx_edge_curve *>(record);
    bool matched = false, deleted = false;
    int status = 0;
    for (int i = 0; status == 0 && i < ec->num_faces && ec->faces; ++i) {
        gdx_edge_curve_face &face = ec->faces[i];
        if (surface != MDA_NULL_PTR && face.surf != surface)
            continue;
        matched = true;
        const db_ptr parm = face.parm;
        if (parm == MDA_NULL_PTR)
            continue;
        // The edge curve's own link goes first, so that it no longer counts as a reference when
        // the deletion below is tried.
        if ((status = mda_DeletePtr(edge_curve, parm)) != 0)
            break;
        face.parm = MDA_NULL_PTR;
        deleted = true;
        // Left in the model while something else still references it.
        status = gdx_DeleteEntityTree(0, parm);
    }
    if (status == 0 && !matched)
        status = mpm_IssueMessage(0, GDX_EC_SURF_NOT_FOUND_DEL_PARM, MPM_ERROR, surface, edge_curve);
    // Marked as modified even when a later step failed, since entries cleared before that have
    // already changed the record.
    return lock.Release(status, deleted ? MDA_UNLOCK_MODIFIED : 0, "gdx__ECDeleteParmCurves", 149);
}
