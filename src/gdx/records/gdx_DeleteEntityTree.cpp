// gdx_DeleteEntityTree - deletes an entity together with every sub-entity that nothing
// else references.
#include "gdx_private.h"
#include "gdx_xform_private.h"
#include "mda_lock.h"

int gdx_DeleteEntityTree(int flags, db_ptr entity)
{
    if (entity == MDA_NULL_PTR)
        return 0;
    if (!gdx__IsGdxModel(mda_PtrModel(entity)))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    if (!mda_IsValidPtr(entity))
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    // Still referenced: it stays, with everything below it.
    int parents = 0;
    if (const int status = mda_GetParentCount(0, entity, &parents))
        return status;
    if (parents > 0)
        return 0;

    if (!(flags & GDX_DELETE_NO_WALK) && gdx__HasRefFields(gdx_TypeCode(mda_GetEntityTF(entity)))) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (const int status = lock.Lock(0, entity, &record))
            return status;
        // The walk clears references even when it stops early: the record is written.
        if (const int status = lock.Release(gdx__WalkDeleteRefs(record), MDA_UNLOCK_MODIFIED))
            return status;
    }
    return mda_DeleteEntity(0, entity);
}
