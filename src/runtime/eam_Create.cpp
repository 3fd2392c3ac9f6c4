// eam_Create - a list that carries a copy of its descriptor.
#include <cstdlib>

#include "eam.h"
#include "mpm.h"

// Builds a list from a checked descriptor, with a heap copy of it as the list's user pointer,
// which eam_Free later frees; on failure the copy is released and null returned.
olm_List *eam_Create(int /*flags*/, const eam_Desc *desc)
{
    if (!desc || !desc->callback || !desc->initial) {
        mpm_IssueMessage(0, EAM_NULLPOINTER, MPM_ERROR);
        return nullptr;
    }
    if (desc->element_size <= 0) {
        mpm_IssueMessage(0, EAM_INVALIDSIZE, MPM_ERROR, static_cast<int>(desc->element_size));
        return nullptr;
    }
    // The copy is shallow: what callback and initial point to is not duplicated.
    auto *copy = static_cast<eam_Desc *>(std::malloc(sizeof(eam_Desc)));
    if (!copy) {
        mpm_IssueMessage(0, EAM_NOMEMORY, MPM_ERROR);
        return nullptr;
    }
    *copy = *desc;
    olm_List *list = olm_Create(0, copy->element_size, 10, copy);
    if (!list) {
        std::free(copy);
        return nullptr;
    }
    if (!olm_Insert(0, list, OLM_HEAD, copy->initial)) {
        // The list goes first, since it still refers to the copy.
        olm_Delete(0, list);
        std::free(copy);
        return nullptr;
    }
    return list;
}
