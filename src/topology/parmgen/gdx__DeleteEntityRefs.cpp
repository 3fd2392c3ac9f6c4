// gdx__DeleteEntityRefs - takes an entity out of every entity that refers to it, and
// deletes it on request.
#include <cstdlib>

#include "gdx.h"
#include "gdx_private.h"
#include "topology_private.h"

int gdx__DeleteEntityRefs(int flags, db_ptr entity)
{
    if (entity == MDA_NULL_PTR)
        return 0;
    if (!(flags & (GDX_REFS_DELETE | GDX_REFS_DETACH)))
        return mpm_IssueMessage(0, GDX_INVALID_OPTION, MPM_ERROR);
    if (!gdx__IsGdxModel(mda_PtrModel(entity)))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    int count = 0;
    db_ptr *parents = nullptr;
    if (int status = mda_GetParents(0, entity, &count, &parents))
        return status;
    // A parent that holds the entity in several fields is listed once for each, and each
    // listing clears one more field.
    int status = mda_ReplaceChildPtr(0, count, parents, entity, MDA_NULL_PTR);
    if (status == MDA_CHILD_NOT_FOUND)
        status = 0;
    std::free(parents);
    if (status == 0 && (flags & GDX_REFS_DELETE))
        status = gdx_DeleteEntityTree(0, entity);
    return status;
}
