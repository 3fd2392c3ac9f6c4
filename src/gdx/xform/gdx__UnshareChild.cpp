// gdx__UnshareChild - gives a parent a private copy of a child that other entities also
// reference, before the parent changes it in place.
#include "gdx.h"

int gdx__UnshareChild(db_ptr parent, db_ptr *field)
{
    if (*field == MDA_NULL_PTR || parent == MDA_NULL_PTR)
        return 0;
    int parents = 0;
    if (const int status = mda_GetParentCount(0, *field, &parents))
        return status;
    if (parents < 2)
        return 0;
    db_ptr copy = MDA_NULL_PTR;
    if (const int status = gdx_CopyEntity(0, mda_PtrModel(*field), *field, &copy))
        return status;
    if (const int status = mda_ModifyPtr(parent, copy, field)) {
        gdx_DeleteEntityTree(0, copy);
        return status;
    }
    return 0;
}
