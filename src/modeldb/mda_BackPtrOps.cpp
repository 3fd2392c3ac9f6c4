// mda_BackPtrOps - the back-reference services that the entity life cycle calls, and the
// small helpers on a model's back-reference table that it needs itself.
#include "mda_backptr_private.h"
#include "mda_private.h"
#include "olm.h"

// The back-reference module's walks over an entity's pointer fields and its pointer
// operations.
mda_BackPtrServices mda_BackPtrOps = {mda__RecordChildren, mda__DropAsParent, mda_AddPtr, mda_DeletePtr,
                                      mda__FreeBackPtrs};

mda_BackPtr *mda__ParentEntry(const mda_Model *m, int32_t number)
{
    if (!m || !m->backptrs)
        return nullptr;
    return static_cast<mda_BackPtr *>(mda__PagedArrayPeek(m->backptrs, number));
}

void mda__ClearParentEntry(mda_BackPtr *entry)
{
    if (!entry)
        return;
    if (entry->kind == 2 && entry->value != 0)
        olm_Delete(0, reinterpret_cast<olm_List *>(entry->value));
    entry->value = 0;
    entry->kind = 0;
}

int32_t mda__ParentCount(const mda_BackPtr *entry)
{
    if (!entry)
        return 0;
    switch (entry->kind) {
    case 1:
        return 1;
    case 2:
        return entry->value ? reinterpret_cast<const olm_List *>(entry->value)->count : 0;
    default:
        return 0;
    }
}
