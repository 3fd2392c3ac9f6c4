// gcv__IsoCurveCopy - an iso curve that is a stored copy of a surface's curve, moved.
#include "gcv_private.h"

int gcv__IsoCurveCopy(int flags, db_ptr curve, db_ptr origin, const mth_Matrix34 *move, bool reverse, int model,
                      void **result, const char *name, int line)
{
    void *source = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, curve, &source))
        return status;
    // The copy is made while the source is locked, since it reads the locked record. A failed copy
    // passes its code through Release, so the lock is dropped on that path too.
    void *copy = nullptr;
    if (const int status = mda_CopyEntity(0, model, nullptr, source, &copy))
        return lock.Release(status, 0, name, line);
    if (const int status = lock.Release(0, 0, name, line)) {
        gdx__FreeEntityRecordTree(0, copy);
        return status;
    }
    mda_SetOrigPtr(1, copy, origin);
    db_ptr handle = MDA_NULL_PTR;
    // Until this succeeds the copy is a loose record and is freed as a record tree. Afterwards the
    // model holds it, so later failures delete the entity by its handle.
    if (const int status = mda_AddEntity(MDA_ADD_BACKPTRS, copy, &handle)) {
        gdx__FreeEntityRecordTree(0, copy);
        return status;
    }
    if (move != nullptr)
        if (const int status = gdx_TransformCurve(0, handle, move)) {
            gdx_DeleteEntityTree(0, handle);
            return status;
        }
    if (reverse)
        if (const int status = gdx_ReverseCurve(0, handle)) {
            gdx_DeleteEntityTree(0, handle);
            return status;
        }
    return gcv__HandBackStored(flags & GDX_CONV_STORE, handle, result);
}
