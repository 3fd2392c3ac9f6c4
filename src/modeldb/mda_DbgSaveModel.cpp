// mda_DbgSaveModel - saves an open model as text, overwriting the file.
#include "mda_dbg_private.h"

int mda_DbgSaveModel(int flags, const char *path, int model)
{
    if (!path || model == 0)
        return 0;
    if (!mda__DbgOpenModel(model))
        return mda__DbgReport(MDA_INVALID_MODEL, MPM_ERROR);
    return mda_SaveModel(flags | MDA_SAVE_OVERWRITE, path, 0, model);
}
