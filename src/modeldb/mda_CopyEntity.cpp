// mda_CopyEntity - deep copy of an entity record: its memory chain, and every entity
// that its pointer fields reference (as a filter decides), each copied once however
// often it is referenced, added to the target model and referenced by the copies in
// place of the original. The top-level copy is returned without a number.
#include <cstring>

#include "ddf.h"
#include "mda_backptr_private.h"
#include "mpm.h"
#include "otm.h"
#include "zox.h"

namespace {

// One entry of the copy map: a copied entity and its copy.
struct MapEntry {
    db_ptr old_handle;
    db_ptr new_handle;
};

// Orders map entries by the old handle as an unsigned number.
int mda__CompareHandles(const void *key, const void *record)
{
    const db_ptr a = static_cast<const MapEntry *>(key)->old_handle;
    const db_ptr b = static_cast<const MapEntry *>(record)->old_handle;
    return a < b ? -1 : a > b ? 1 : 0;
}

// One copy from its top-level call to its end.
struct CopyRun {
    otm_Tree *map;
    int model;
    mda_CopyFilter filter;
};

// The copy whose pointer fields are being walked. While clearing, the elements after
// the first `done` ones are set to null: they still name the source's children, which
// the copy was never recorded as parent of.
struct CopyLevel {
    CopyRun *run;
    db_ptr copy;   // the copy's handle; 0 at the top level
    bool nested;
    bool clearing;
    int32_t done;  // pointer elements handled
    int status;
};
CopyLevel *current = nullptr; // the walk in progress; saved and restored around each walk

int copy_record(CopyRun &run, bool nested, const void *source, void **copy, db_ptr *handle);

// A referenced child, copied by a nested call: *replacement gets the copy's handle.
int copy_child(CopyRun &run, db_ptr child, db_ptr *replacement)
{
    void *source = nullptr;
    if (const int status = mda_Lock(0, child, &source))
        return status;
    void *copy = nullptr;
    db_ptr handle = MDA_NULL_PTR;
    int status = copy_record(run, true, source, &copy, &handle);
    // The nested copy, added as NEW, is written by this unlock.
    if (handle != MDA_NULL_PTR && mda_Unlock(0, handle) != 0 && status == 0)
        status = mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "mda_CopyEntity", __LINE__);
    if (mda_Unlock(0, child) != 0 && status == 0)
        status = mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "mda_CopyEntity", __LINE__);
    if (status == 0)
        *replacement = handle;
    return status;
}

// Every element of every pointer field of the copy: replaced by its copy (or by what
// the filter wrote), recording the back-reference in a nested copy.
int mda__CopyChildrenCB(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc * /*desc*/)
{
    if (type != DDF_T_PTR || count <= 0 || !address || !current)
        return 0;
    CopyLevel &level = *current;
    auto *elements = static_cast<char *>(address);
    for (int32_t i = 0; i < count; ++i) {
        char *element = elements + static_cast<size_t>(i) * sizeof(db_ptr);
        if (level.clearing) {
            if (level.done > 0) {
                --level.done;
            } else {
                std::memset(element, 0, sizeof(db_ptr));
            }
            continue;
        }
        db_ptr child;
        std::memcpy(&child, element, sizeof child);
        db_ptr replacement = MDA_NULL_PTR;
        const bool copy_it = level.run->filter ? level.run->filter(child, &replacement) != 0 : true;
        if (child != MDA_NULL_PTR && copy_it) {
            const MapEntry key{child, MDA_NULL_PTR};
            if (const auto *known = static_cast<const MapEntry *>(otm_Find(OTM_SILENT, level.run->map, &key))) {
                replacement = known->new_handle;
            } else if (const int status = copy_child(*level.run, child, &replacement)) {
                level.status = status;
                return MDA_WALK_STOP;
            }
        }
        if (level.nested) {
            if (const int status = mda_AddPtr(level.copy, replacement, reinterpret_cast<db_ptr *>(element))) {
                level.status = status;
                return MDA_WALK_STOP;
            }
        } else {
            std::memcpy(element, &replacement, sizeof replacement);
        }
        ++level.done;
    }
    return 0;
}

// Walks the copy's pointer fields with the level made current.
int walk_copy(CopyLevel &level, void *copy)
{
    CopyLevel *outer = current;
    current = &level;
    const int walk = mda_TraverseEntity(0, copy, mda__CopyChildrenCB);
    current = outer;
    return walk;
}

// Copies source into the run's model; a nested copy is added (locked and NEW) and
// entered into the map before its children are copied, so that a child referenced
// again, also from below, maps to it.
int copy_record(CopyRun &run, bool nested, const void *source, void **copy, db_ptr *handle)
{
    *copy = nullptr;
    void *made = nullptr;
    if (const int status = mda_CopyEntityMem(0, run.model, source, &made))
        return status;
    db_ptr self = MDA_NULL_PTR;
    if (nested) {
        if (const int status = mda_AddEntity(MDA_ADD_KEEP_LOCKED, made, &self)) {
            mda_FreeMem(0, made);
            return status;
        }
        const MapEntry entry{static_cast<const mda_EntityHeader *>(source)->self, self};
        if (!otm_Insert(0, run.map, &entry)) {
            mda_Unlock(0, self);
            mda_DeleteEntity(MDA_DELETE_WITH_PARENTS, self);
            return mpm_IssueMessage(0, MDA_TREE_ERR, MPM_ERROR);
        }
        *handle = self;
    }
    const mda_Model *m = mda__ModelRec(run.model);
    if (mda__HasPointerFields(m, static_cast<const mda_EntityHeader *>(made)->tf)) {
        CopyLevel level{&run, self, nested, false, 0, 0};
        const int walk = walk_copy(level, made);
        if (walk != 0) {
            const int status = level.status != 0 ? level.status : walk;
            if (nested) {
                // The elements not handled still name the source's children.
                CopyLevel clear{&run, self, nested, true, level.done, 0};
                walk_copy(clear, made);
            } else {
                mda_FreeMem(0, made);
            }
            return status;
        }
    }
    *copy = made;
    return 0;
}

} // namespace

int mda_CopyEntity(int /*flags*/, int model, mda_CopyFilter filter, const void *record, void **copy)
{
    if (!copy)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    *copy = nullptr;
    if (!record)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    if (!mda__ModelRec(model))
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    CopyRun run{otm_Create(0, sizeof(MapEntry), mda__CompareHandles, 0), model, filter};
    if (!run.map)
        return mpm_IssueMessage(0, MDA_TREE_ERR, MPM_ERROR);

    void *top = nullptr;
    db_ptr unused = MDA_NULL_PTR;
    int status = copy_record(run, false, record, &top, &unused);
    if (status != 0) {
        // The copies already added go again: nothing of a failed copy stays behind. (The
        // deletions do not touch the map, so it can be cycled meanwhile.)
        for (auto *entry = static_cast<const MapEntry *>(otm_Cycle(0, run.map)); entry;
             entry = static_cast<const MapEntry *>(otm_Cycle(0, run.map)))
            mda_DeleteEntity(MDA_DELETE_WITH_PARENTS, entry->new_handle);
    }
    if (otm_Delete(0, run.map) != 0 && status == 0) {
        mda_FreeMem(0, top);
        top = nullptr;
        status = mpm_IssueMessage(0, MDA_TREE_ERR, MPM_ERROR);
    }
    *copy = top;
    return status;
}
