// mda__FreeNumber - puts an entity number at the head of its model's free list.
#include "mda_private.h"

void mda__FreeNumber(mda_Model *m, int32_t number)
{
    mda_EntityEntry *entry = mda__Entry(m, number);
    entry->mem = nullptr;
    entry->status = MDA_DELETED;
    entry->disk = m->free_head;
    m->free_head = number;
}
