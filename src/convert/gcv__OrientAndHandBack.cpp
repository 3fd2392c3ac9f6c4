// gcv__OrientAndHandBack - the last step of every trim-conversion worker: the piece is
// stored when it must be reversed or kept, reversed, and handed back.
#include "gcv_private.h"

int gcv__OrientAndHandBack(int flags, gcv__Record<void> &piece, bool mark, bool backptrs, void *out)
{
    if (!mark && !(flags & GDX_CONV_STORE)) {
        *static_cast<void **>(out) = piece.release();
        return 0;
    }
    db_ptr handle = MDA_NULL_PTR;
    if (const int status = mda_AddEntity(backptrs ? MDA_ADD_BACKPTRS : 0, piece.get(), &handle)) {
        gdx__FreeEntityRecordTree(0, piece.release());
        return status;
    }
    piece.release();
    if (mark)
        if (const int status = gdx_ReverseCurve(0, handle)) {
            gdx_DeleteEntityTree(0, handle);
            return status;
        }
    return gcv__HandBackStored(flags, handle, out);
}
