// gdx_FaceDeleteParmCurves - deletes the parameter curves that the edges of a face hold on
// the face's surface.
#include "gdx.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx_FaceDeleteParmCurves";
constexpr int kLine = 138;
} // namespace

int gdx_FaceDeleteParmCurves(int, db_ptr face)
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
            const auto *edge = static_cast<const gdx_edge *>(edge_record);
            status = gdx__ECDeleteParmCurves(0, f->surf, edge->edge_curve);
            status = edge_lock.Release(status, 0, kSource, kLine);
        }
        status = loop_lock.Release(status, 0, kSource, kLine);
    }
    return face_lock.Release(status, 0, kSource, kLine);
}
