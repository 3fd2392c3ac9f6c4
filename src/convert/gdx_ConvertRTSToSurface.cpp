// gdx_ConvertRTSToSurface - a rectangular trimmed surface made stand-alone: the piece
// of its base over the trim rectangle, running as the trimmed surface runs.
#include "gcv_private.h"
#include "mda_lock.h"

int gdx_ConvertRTSToSurface(int /*flags*/, db_ptr rts, int model, double tol, int *reparametrized, db_ptr *result)
{
    if (result == nullptr || reparametrized == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *result = MDA_NULL_PTR;
    *reparametrized = 1;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, rts, &record))
        return status;
    if (gdx_RecordType(record) != GDX_RECT_TRIM_SURF)
        return lock.Release(mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR), 0, "gdx_ConvertRTSToSurface", 171);
    const auto *rec = static_cast<const gdx_rect_trim_surf *>(record);
    // A direction of sense 0 runs from u0 back to u1: its piece is taken from u1 to u0
    // along the base and then reversed.
    const double u0 = rec->u_sense ? rec->u0 : rec->u1, u1 = rec->u_sense ? rec->u1 : rec->u0;
    const double v0 = rec->v_sense ? rec->v0 : rec->v1, v1 = rec->v_sense ? rec->v1 : rec->v0;
    db_ptr piece = MDA_NULL_PTR;
    int status = gdx__ExtractSubSurface(0, rec->surface, model, u0, u1, v0, v1, tol, reparametrized, &piece);
    const int reverse = (rec->u_sense ? 0 : GDX_REVERSE_U) | (rec->v_sense ? 0 : GDX_REVERSE_V);
    if (status == 0 && reverse != 0) {
        status = gdx_ReverseSurface(reverse, piece);
        // A reversed direction no longer has the base's parameters.
        *reparametrized = 1;
    }
    status = lock.Release(status, 0, "gdx_ConvertRTSToSurface", 171);
    if (status != 0) {
        if (piece != MDA_NULL_PTR)
            gdx_DeleteEntityTree(0, piece);
        *reparametrized = 1;
        return status;
    }
    *result = piece;
    return 0;
}
