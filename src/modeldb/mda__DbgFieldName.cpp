// mda__DbgFieldName - the name the dumps print for a field.
#include "mda_dbg_private.h"

const char *mda__DbgFieldName(const ddf_FieldDesc *desc)
{
    const DDF *ddf = ddf_CurDDF;
    if (!desc || !ddf || !ddf->fld_names || desc->name_index < 0 || desc->name_index >= ddf->num_fld_names ||
        !ddf->fld_names[desc->name_index])
        return "**No name**";
    return ddf->fld_names[desc->name_index];
}
