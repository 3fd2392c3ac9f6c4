// mda__DropCacheSlot - empties the cache entry of an entity and clears INCACHE.
#include "mda_private.h"

void mda__DropCacheSlot(mda_Model *m, mda_EntityEntry *entry)
{
    if (!(entry->status & MDA_INCACHE))
        return;
    const uint32_t index = entry->status & MDA_CACHE_INDEX_MASK;
    if (m->cache && index < static_cast<uint32_t>(m->cache_size) && m->cache[index].status == &entry->status)
        m->cache[index] = {&mda_EmptyStatus, 0};
    entry->status &= ~(MDA_INCACHE | MDA_CACHE_INDEX_MASK);
}
