// gdx__DeleteRefCallback - the field callback of the tree deletion.
#include <cstring>

#include "ddf.h"
#include "gdx_xform_private.h"

int *gdx__DeleteRefStatus = nullptr;

int gdx__DeleteRefCallback(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc * /*desc*/)
{
    if (type == DDF_T_SUBENT)
        return MDA_WALK_SKIP;
    if (type != DDF_T_PTR || count <= 0 || !address)
        return 0;
    const db_ptr self = static_cast<const mda_EntityHeader *>(entity)->self;
    const bool stored = mda_PtrNumber(self) != 0;
    auto *elements = static_cast<char *>(address);
    for (int32_t i = 0; i < count; ++i) {
        // Reference fields are handles one after the other.
        auto *field = reinterpret_cast<db_ptr *>(elements + static_cast<size_t>(i) * sizeof(db_ptr));
        db_ptr child;
        std::memcpy(&child, field, sizeof child);
        // A reference that names no live entity has nothing left to delete.
        if (child == MDA_NULL_PTR || !mda_IsValidPtr(child))
            continue;
        int status = 0;
        int parents = 0;
        status = mda_GetParentCount(0, child, &parents);
        if (status == 0 && parents > 0 && stored)
            status = mda_ModifyPtr(self, MDA_NULL_PTR, field);
        if (status == 0)
            status = gdx_DeleteEntityTree(0, child);
        if (status != 0) {
            if (gdx__DeleteRefStatus)
                *gdx__DeleteRefStatus = status;
            return MDA_WALK_STOP;
        }
    }
    return 0;
}
