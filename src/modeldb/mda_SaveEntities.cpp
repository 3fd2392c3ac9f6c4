// mda_SaveEntities - writes a selection of entities with everything they reference.
#include <cstring>
#include <vector>

#include "ddf_private.h"
#include "mda_private.h"
#include "mda_text_private.h"
#include "mpm.h"
#include "otm.h"

namespace {

// The handles found by the walk of one selected entity.
std::vector<db_ptr> *mda__Found = nullptr;
int mda__FoundModel = 0;

// Orders the selection by handle, as unsigned numbers.
int mda__CompareSelected(const void *key, const void *record)
{
    const db_ptr a = *static_cast<const db_ptr *>(key);
    const db_ptr b = *static_cast<const db_ptr *>(record);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Collects the entities of the saved model that a pointer field references; those that
// name no entity are left to the writer, which writes them as NULL.
int mda__SelectChildrenCB(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc * /*desc*/)
{
    if (type != DDF_T_PTR || address == nullptr)
        return 0;
    const char *at = static_cast<const char *>(address);
    for (int32_t i = 0; i < count; ++i) {
        const db_ptr child = ddf__Load<db_ptr>(at + static_cast<size_t>(i) * sizeof(db_ptr));
        if (child != MDA_NULL_PTR && mda_PtrModel(child) == mda__FoundModel && mda_IsValidPtr(child))
            mda__Found->push_back(child);
    }
    return 0;
}

// Adds handle to the selection; a new member goes on the list of entities to walk.
int mda__Select(otm_Tree *tree, db_ptr handle, std::vector<db_ptr> &pending)
{
    if (otm_Find(OTM_SILENT, tree, &handle))
        return 0;
    if (!otm_Insert(0, tree, &handle))
        return mpm_IssueMessage(0, MDA_TREE_ERR, MPM_ERROR);
    pending.push_back(handle);
    return 0;
}

// Walks the selected entities for the entities they reference, until the selection is
// closed under references.
int mda__CloseSelection(otm_Tree *tree, std::vector<db_ptr> &pending)
{
    std::vector<db_ptr> found;
    while (!pending.empty()) {
        const db_ptr handle = pending.back();
        pending.pop_back();
        void *record = nullptr;
        if (int rc = mda_Lock(0, handle, &record))
            return rc;
        found.clear();
        std::vector<db_ptr> *outer_found = mda__Found;
        const int outer_model = mda__FoundModel;
        mda__Found = &found;
        mda__FoundModel = mda_PtrModel(handle);
        const int walked = mda_TraverseEntity(0, record, mda__SelectChildrenCB);
        mda__Found = outer_found;
        mda__FoundModel = outer_model;
        const int unlocked = mda_Unlock(0, handle);
        if (walked != 0) {
            if (unlocked != 0)
                return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "mda_SaveEntities", 162);
            return walked;
        }
        if (unlocked != 0)
            return unlocked;
        for (db_ptr child : found)
            if (int rc = mda__Select(tree, child, pending))
                return rc;
    }
    return 0;
}

} // namespace

int mda_SaveEntities(int flags, const char *path, int count, const db_ptr *handles)
{
    if (flags & MDA_SAVE_DISABLE)
        return 0;
    if (count < 1 || handles == nullptr)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    otm_Tree *tree = otm_Create(0, sizeof(db_ptr), mda__CompareSelected, 0);
    if (!tree)
        return mpm_IssueMessage(0, MDA_TREE_ERR, MPM_ERROR);

    std::vector<db_ptr> pending;
    int status = 0;
    for (int i = 0; i < count && status == 0; ++i)
        status = mda__Select(tree, handles[i], pending);
    if (status == 0)
        status = mda__CloseSelection(tree, pending);
    if (status == 0) {
        mda__SaveSelection = tree;
        status = mda_SaveModel(flags, path, 0, mda_PtrModel(handles[0]));
        mda__SaveSelection = nullptr;
    }
    if (otm_Delete(0, tree) != 0 && status == 0)
        status = mpm_IssueMessage(0, MDA_TREE_ERR, MPM_ERROR);
    return status;
}
