// mda_backptr_private.h - internals of the back-references and the entity copy, shared
// with the entity life cycle (adding with back-references, deletion).
#pragma once

#include <cstdint>
#include <vector>

#include "ddf.h"
#include "mda_private.h"

// Records handle as parent of every entity that its pointer fields reference (mda_AddEntity
// with flag 2, the rebuild). Children that no longer exist (deleted numbers, numbers never
// handed out, closed models) are passed over. On failure nothing stays recorded.
int mda__RecordChildren(int flags, db_ptr handle);
// Removes handle from the parents of every entity that its pointer fields reference
// (deletion); children that no longer exist are passed over. 0 when the model has no
// table or the type no pointer fields. On failure every parent entry is as it was.
int mda__DropAsParent(int flags, db_ptr handle);
// Frees every parent list of a model's table, then the table.
int mda__FreeBackPtrs(int flags, int model);

// The non-null handles in the pointer fields of a record, in definition order (a handle
// held in n elements appears n times). 0, MALLOC_ERR or the walk's failure.
int mda__CollectChildren(void *record, std::vector<db_ptr> &children);

// Locks handle, collects its children (mda__CollectChildren) and unlocks it, then calls
// op(handle, child) for every child that still exists (mda__ChildEntry). When op fails,
// undo(handle, child) goes back over the children done before and op's status is
// returned. 0, the lock's, the collection's or op's failure, or CLEANUP_ERR.
int mda__ForEachChild(db_ptr handle, int (*op)(db_ptr parent, db_ptr child),
                      int (*undo)(db_ptr parent, db_ptr child));

// The entity-table entry of a child that still exists (live or RESERVED), or null.
inline mda_EntityEntry *mda__ChildEntry(db_ptr child)
{
    if (mda_PtrNumber(child) == 0)
        return nullptr;
    mda_EntityEntry *entry = mda__HandleEntry(child);
    return entry && !(entry->status & MDA_DELETED) ? entry : nullptr;
}

// True when the type tf has pointer fields in the model's definition.
inline bool mda__HasPointerFields(const mda_Model *m, TF tf)
{
    if (!m || !m->ddf || !m->ddf->ent_info)
        return false;
    const int index = ddf_TypeIndex(m->ddf, tf);
    return index >= 0 && (m->ddf->ent_info[index] & DDF_INFO_HAS_PTRS) != 0;
}
