// gdx__ApproxTrimCurve - the linear approximation of the piece t0..t1 of a base curve,
// through an in-memory curve of the base's own type that covers just that piece.
#include "gcv.h"
#include "gdx_approx_private.h"
#include "zox.h"

int gdx__ApproxTrimCurve(int flags, const void *base, int sense, double t0, double t1)
{
    if (!gdx_ApproxWorkspaceStack)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (base == nullptr)
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    const db_ptr handle = static_cast<const mda_EntityHeader *>(base)->self;
    void *piece = nullptr;
    int status = gdx__ConvertTrimCurve(0, handle, t0, t1, sense, mda_PtrModel(handle), &piece);
    if (status == 0)
        status = gdx__ApproxCurve(flags, piece);
    if (piece != nullptr && gdx__FreeEntityRecordTree(0, piece) != 0)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gdx__ApproxTrimCurve", 109);
    return status;
}
