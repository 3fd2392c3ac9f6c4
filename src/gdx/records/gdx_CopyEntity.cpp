// gdx_CopyEntity - copies an entity with everything it references into a model and
// stores the copy.
#include "gdx_private.h"
#include "gdx_xform_private.h"
#include "mda_lock.h"

int gdx_CopyEntity(int /*flags*/, int model, db_ptr entity, db_ptr *out)
{
    if (!out)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *out = MDA_NULL_PTR;
    // GDX records mean something only under the GDX definition, on both sides.
    if (!gdx__IsGdxModel(model) || (entity != MDA_NULL_PTR && !gdx__IsGdxModel(mda_PtrModel(entity))))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);

    void *source = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, entity, &source))
        return status;
    void *copy = nullptr;
    int status = mda_CopyEntity(0, model, nullptr, source, &copy);
    if (status == 0) {
        status = mda_AddEntity(MDA_ADD_BACKPTRS, copy, out);
        if (status != 0) {
            // The copied sub-entities are referenced by the unstored copy alone.
            *out = MDA_NULL_PTR;
            gdx__FreeEntityRecordTree(0, copy);
        }
    }
    return lock.Release(status);
}
