// ddf_DbgPrintTypeFields - dump every field descriptor of a type to standard output.
#include "ddf_private.h"

int ddf_DbgPrintTypeFields(int flags, TF tf)
{
    const DDF *ddf = ddf_CurDDF;
    const int index = ddf_TypeIndex(ddf, tf);
    if (index < 0)
        return 0;
    const ddf_FieldDesc *first = ddf->fld_data + ddf->fld_indices[index];
    for (int i = 0; i < ddf->ent_fldcnts[index]; ++i)
        ddf_DbgPrintField(flags, first + i);
    return 0;
}
