// ddf_TypeIndex - the entity index of a type form in a definition.
#include "ddf_private.h"

int ddf_TypeIndex(const DDF *ddf, TF tf)
{
    if (ddf == nullptr || ddf->num_types <= 0 || tf == MDA_NO_TYPE)
        return -1;
    const bool current = ddf == ddf_CurDDF;
    if (current && tf == ddf_CachedTF)
        return ddf_CachedIndex;
    const int index = mda__BinarySearch(ddf->typeforms, ddf->num_types, tf);
    if (current) {
        ddf_CachedTF = tf;
        ddf_CachedIndex = index;
    }
    return index;
}
