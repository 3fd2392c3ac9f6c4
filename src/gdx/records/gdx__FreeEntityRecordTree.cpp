// gdx__FreeEntityRecordTree - frees a record that was never stored, deleting the
// entities it references that nothing else references.
#include "gdx_private.h"
#include "gdx_xform_private.h"

int gdx__FreeEntityRecordTree(int flags, void *record)
{
    if (!record)
        return 0;
    const auto *header = static_cast<const mda_EntityHeader *>(record);
    if (!gdx__IsGdxModel(mda_PtrModel(header->self)))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    int status = 0;
    if (!(flags & GDX_DELETE_NO_WALK) && gdx__HasRefFields(gdx_RecordType(record)))
        status = gdx__WalkDeleteRefs(record);
    // The record is the caller's no longer, whatever became of its references.
    const int freed = mda_FreeMem(0, record);
    return status != 0 ? status : freed;
}
