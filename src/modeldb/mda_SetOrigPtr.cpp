// mda_SetOrigPtr - sets the origin handle of a record: always with flag 1, otherwise
// only while it still equals the record's own handle.
#include "mda.h"

int mda_SetOrigPtr(int flags, void *record, db_ptr origin)
{
    if (!record)
        return 0;
    auto *header = static_cast<mda_EntityHeader *>(record);
    if ((flags & 1) || header->origin == header->self)
        header->origin = origin;
    return 0;
}
