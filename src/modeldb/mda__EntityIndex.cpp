// mda__EntityIndex - the entity index of a stored type form in its model's definition.
#include "ddf.h"
#include "mda_private.h"

int mda__EntityIndex(const mda_Model *m, TF tf)
{
    return m && m->ddf ? ddf_TypeIndex(m->ddf, tf) : -1;
}
