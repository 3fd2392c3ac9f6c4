// mda_DbgSaveEntity - saves one entity, and what it references, as text, overwriting
// the file.
#include "mda_dbg_private.h"

int mda_DbgSaveEntity(int flags, const char *path, db_ptr handle)
{
    if (!path || handle == MDA_NULL_PTR)
        return 0;
    return mda_SaveEntities(flags | MDA_SAVE_OVERWRITE, path, 1, &handle);
}
