// mda__RecordTypeIndex - the position of a record's type in a definition.
#include "ddf.h"
#include "mda_private.h"

int mda__RecordTypeIndex(const DDF *ddf, const mda_EntityHeader *header)
{
    const int index = header->ddf_index;
    if (index >= 0 && index < ddf->num_types && ddf->typeforms[index] == header->tf)
        return index;
    return ddf_TypeIndex(ddf, header->tf);
}
