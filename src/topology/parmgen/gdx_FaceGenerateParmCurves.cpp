// gdx_FaceGenerateParmCurves - gives every edge of a face its parameter curve on the
// face's surface, then splits the edges whose curves came out composite.
#include "gdx.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx_FaceGenerateParmCurves";
constexpr int kLine = 175;
} // namespace

int gdx_FaceGenerateParmCurves(int, double tol, int limit, int degree, db_ptr face)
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
            const char sense = loop->edges[e].sense == edge->sense ? 1 : 0;
            status = gdx__ECGenerateParmCurve(0, f->surf, sense, f->loops[l].sense, tol, limit, degree, edge->edge_curve);
            status = edge_lock.Release(status, 0, kSource, kLine);
        }
        status = loop_lock.Release(status, 0, kSource, kLine);
    }
    if ((status = face_lock.Release(status, 0, kSource, kLine)) != 0)
        return status;
    return gdx_FaceSplitCCParmCurves(0, face, tol, limit, degree);
}
