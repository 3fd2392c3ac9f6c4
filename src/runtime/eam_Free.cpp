// eam_Free - free a descriptor list.
#include <cstdlib>

#include "eam.h"

int eam_Free(int /*flags*/, olm_List *list)
{
    if (!list)
        return 0;
    std::free(list->user);
    list->user = nullptr;
    return olm_Delete(0, list);
}
