// gdx__VisitFaceEdges - every edge of every loop of a face, visited with the face, loop and edge records locked.
#include "gdx.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

// Walks the loops of a face and the edges of each loop, holding the face, loop and edge locks
// nested while visit runs, so the records it receives are valid only during the call. The first
// non-zero status, from a lock, a release or visit, ends both loops and is handed out through the
// releases. A null face, or one without loops, succeeds with no visit.
int gdx__VisitFaceEdges(db_ptr face, const char *source, int line, const gdx__FaceEdgeVisitFn &visit)
{
    if (face == MDA_NULL_PTR)
        return 0;
    if (!gdx__IsGdxModel(mda_PtrModel(face)))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    void *record = nullptr;
    mda_LockGuard face_lock;
    if (int status = face_lock.Lock(0, face, &record))
        return status;
    const auto *f = static_cast<const gdx_face *>(record);
    int status = 0;
    for (int l = 0; status == 0 && f->loops && l < f->num_of_loops; ++l) {
        void *loop_record = nullptr;
        mda_LockGuard loop_lock;
        if ((status = loop_lock.Lock(0, f->loops[l].loop, &loop_record)) != 0)
            break;
        const auto *loop = static_cast<const gdx_loop *>(loop_record);
        for (int e = 0; status == 0 && loop->edges && e < loop->num_of_edges; ++e) {
            void *edge_record = nullptr;
            mda_LockGuard edge_lock;
            if ((status = edge_lock.Lock(0, loop->edges[e].edge, &edge_record)) != 0)
                break;
            status = visit(*f, l, *loop, e, *static_cast<const gdx_edge *>(edge_record));
            // Releasing with 0 marks nothing as modified: the walk itself treats all three records
            // as read-only.
            status = edge_lock.Release(status, 0, source, line);
        }
        status = loop_lock.Release(status, 0, source, line);
    }
    return face_lock.Release(status, 0, source, line);
}
