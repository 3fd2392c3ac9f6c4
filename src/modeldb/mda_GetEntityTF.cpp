// mda_GetEntityTF - the type form of a stored entity, from its table entry.
#include "mda_private.h"

TF mda_GetEntityTF(db_ptr handle)
{
    // TF 0 is a real type, so a handle that names no entity gives the no-type value.
    if (!mda_IsValidPtr(handle))
        return MDA_NO_TYPE;
    return mda__HandleEntry(handle)->tf;
}
