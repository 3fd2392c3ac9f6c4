// mda_SaveEntities - writes a selection of entities with everything they reference.
#include <cstring>
#include <vector>

#include "mda_backptr_private.h"
#include "mda_private.h"
#include "mda_text_private.h"
#include "mpm.h"
#include "otm.h"

namespace {

// Orders the selection by handle, as unsigned numbers.
int mda__CompareSelected(const void *key, const void *record)
{
    const db_ptr a = *static_cast<const db_ptr *>(key);
    const db_ptr b = *static_cast<const db_ptr *>(record);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Adds handle to the selection; a new member goes on the list of entities to walk.
int select_entity(otm_Tree *tree, db_ptr handle, std::vector<db_ptr> &pending)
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
int close_selection(otm_Tree *tree, std::vector<db_ptr> &pending)
{
    std::vector<db_ptr> found;
    while (!pending.empty()) {
        const db_ptr handle = pending.back();
        pending.pop_back();
        void *record = nullptr;
        if (int rc = mda_Lock(0, handle, &record))
            return rc;
        const int walked = mda__CollectChildren(record, found);
        const int unlocked = mda_Unlock(0, handle);
        if (walked != 0) {
            if (unlocked != 0)
                return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "mda_SaveEntities", __LINE__);
            return walked;
        }
        if (unlocked != 0)
            return unlocked;
        // Handles that name no entity of the saved model are left to the writer, which
        // writes them as NULL.
        for (db_ptr child : found)
            if (mda_PtrModel(child) == mda_PtrModel(handle) && mda_IsValidPtr(child))
                if (int rc = select_entity(tree, child, pending))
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
        status = select_entity(tree, handles[i], pending);
    if (status == 0)
        status = close_selection(tree, pending);
    if (status == 0) {
        mda__SaveSelection = tree;
        status = mda_SaveModel(flags, path, 0, mda_PtrModel(handles[0]));
        mda__SaveSelection = nullptr;
    }
    if (otm_Delete(0, tree) != 0 && status == 0)
        status = mpm_IssueMessage(0, MDA_TREE_ERR, MPM_ERROR);
    return status;
}
