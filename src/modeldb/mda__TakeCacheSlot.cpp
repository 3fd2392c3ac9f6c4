// mda__TakeCacheSlot - gives an entity a cache entry. The process-wide clock advances
// over the model's entries; an empty entry is taken, or the entry of an entity that is
// not locked, which is evicted (written first when modified). Entries of locked entities
// are passed over; when every entry is locked the entity does without (CACHE_FULL, not
// issued).
#include "mda_private.h"

int mda__TakeCacheSlot(int model, int32_t number)
{
    mda_Model *m = mda__ModelRec(model);
    if (!m || !m->cache || m->cache_size <= 0)
        return MDA_CACHE_FULL;
    mda_EntityEntry *entry = mda__Entry(m, number);
    if (entry->status & MDA_INCACHE)
        return 0;
    const int32_t n = m->cache_size;
    for (int32_t tries = 0; tries < n; ++tries) {
        if (++mda_CacheClock >= n)
            mda_CacheClock = 0;
        mda_CacheEntry &slot = m->cache[mda_CacheClock];
        if (slot.number != 0) {
            if (*slot.status & MDA_RWLOCK)
                continue;
            mda_EntityEntry *victim = mda__Entry(m, slot.number);
            if (victim->status & MDA_MODIFIED) {
                // A victim that cannot be written keeps its entry and its changes.
                if (const int status = mda__WriteEntity(0, mda_MakePtr(model, slot.number)))
                    return status;
            } else {
                mda__FreeChain(victim->mem);
                victim->mem = nullptr;
                mda__DropCacheSlot(m, victim);
            }
        }
        slot = {&entry->status, number};
        entry->status = (entry->status & ~MDA_CACHE_INDEX_MASK) | static_cast<uint32_t>(mda_CacheClock) | MDA_INCACHE;
        return 0;
    }
    return MDA_CACHE_FULL;
}
