// mda_MoveEntity - gives an entity the number of a RESERVED entry of its model (the
// caller reserves it, usually by deleting the entity it replaces with flags 0x8000a so
// that the parents' references reach the moved entity). The children's back-references
// follow the move; the old number is freed.
#include "ddf.h"
#include "mda_private.h"
#include "mpm.h"
#include "zox.h"

namespace {
// The move in progress, for the field callback.
struct MoveContext {
    db_ptr from;
    db_ptr to;
    int status;
};
MoveContext *move_context = nullptr;
} // namespace

// For every child in a pointer field: the old handle leaves its parents, the new one
// joins them.
int mda__MoveParentCB(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc * /*desc*/)
{
    if (type != DDF_T_PTR || !address || count <= 0 || !move_context)
        return 0;
    const auto *children = static_cast<const db_ptr *>(address);
    for (int32_t i = 0; i < count; ++i) {
        const db_ptr child = children[i];
        // A child that no longer exists has no parents to move.
        const mda_EntityEntry *entry = mda_PtrNumber(child) != 0 ? mda__HandleEntry(child) : nullptr;
        if (!entry || (entry->status & MDA_DELETED))
            continue;
        int status = mda_BackPtrOps.delete_ptr(move_context->from, child);
        if (status == 0)
            status = mda_BackPtrOps.add_ptr(move_context->to, child, nullptr);
        if (status != 0) {
            move_context->status = status;
            return MDA_WALK_STOP;
        }
    }
    return 0;
}

int mda_MoveEntity(int /*flags*/, db_ptr old_handle, db_ptr new_handle)
{
    if (!mda_IsValidPtr(old_handle))
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    mda_Model *m = nullptr;
    mda_EntityEntry *from = mda__HandleEntry(old_handle, &m);
    mda_EntityEntry *to = mda__HandleEntry(new_handle);
    if (!to || mda_PtrModel(new_handle) != mda_PtrModel(old_handle) || mda_PtrNumber(new_handle) == 0 ||
        !(to->status & MDA_RESERVED))
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    // The entity's own parents would keep its old number, which is freed and reused.
    if (m->keep_backptrs && mda__ParentCount(mda__ParentEntry(m, mda_PtrNumber(old_handle))) > 0)
        return mpm_IssueMessage(0, MDA_HAS_PARENTS, MPM_ERROR);

    void *record = nullptr;
    if (const int status = mda_Lock(0, old_handle, &record))
        return status;
    const int index = mda__EntityIndex(m, from->tf);
    if (m->backptrs && mda_BackPtrOps.delete_ptr && mda_BackPtrOps.add_ptr && index >= 0 &&
        (m->ddf->ent_info[index] & DDF_INFO_HAS_PTRS)) {
        MoveContext context{old_handle, new_handle, 0};
        MoveContext *outer = move_context;
        move_context = &context;
        const int walk = mda_TraverseEntity(0, record, mda__MoveParentCB);
        move_context = outer;
        if (walk != 0) {
            if (mda_Unlock(0, old_handle) != 0)
                return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "mda_MoveEntity", __LINE__);
            return context.status ? context.status : walk;
        }
    }
    auto *header = static_cast<mda_EntityHeader *>(record);
    header->self = new_handle;
    if (header->origin == old_handle)
        header->origin = new_handle;
    if (const int status = mda_Unlock(MDA_UNLOCK_MODIFIED, old_handle))
        return status;

    mda__TypeListRemove(m->type_lists, index, old_handle);
    mda__DropCacheSlot(m, to);
    if (mda__IsRetiredLocked(to->status))
        mda__RetireChain(m, to->mem);
    *to = *from;
    mda__FreeNumber(m, mda_PtrNumber(old_handle));
    if (to->status & MDA_INCACHE)
        m->cache[to->status & MDA_CACHE_INDEX_MASK] = {&to->status, mda_PtrNumber(new_handle)};
    mda__TypeListAppend(m->type_lists, index, new_handle);
    return 0;
}
