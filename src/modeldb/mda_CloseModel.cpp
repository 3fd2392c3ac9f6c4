// mda_CloseModel - closes a model: the close callback first, then the back-reference
// table, the cache (modified entities written), every entity's memory, the table, the
// parameters, the type lists and the paging file (which is removed).
#include <cstdlib>
#include <cstring>

#include "dof.h"
#include "mda_private.h"
#include "mpm.h"
#include "otm.h"

namespace {
// Writes the modified cached entities and frees the memory of every cached one; every
// entry is emptied.
void mda__FlushCache(int model)
{
    mda_Model *m = mda__ModelRec(model);
    if (!m || !m->cache)
        return;
    for (int32_t i = 0; i < m->cache_size; ++i) {
        mda_CacheEntry &slot = m->cache[i];
        if (slot.number != 0) {
            mda_EntityEntry *entry = mda__Entry(m, slot.number);
            if ((entry->status & MDA_MODIFIED) && !(entry->status & MDA_RWLOCK))
                mda__WriteEntity(0, mda_MakePtr(model, slot.number));
            // A failed write, or a locked entity, still holds its memory.
            mda__FreeChain(entry->mem);
            entry->mem = nullptr;
            entry->status &= ~(MDA_INCACHE | MDA_CACHE_INDEX_MASK);
        }
        slot = {&mda_EmptyStatus, 0};
    }
}
} // namespace

int mda_CloseModel(int flags, int model)
{
    mda_Model *m = mda__ModelRec(model);
    if (!m || !m->in_use)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    m->in_use = 0;
    if (m->close_cb)
        m->close_cb(flags, model);

    if (m->backptrs && mda_BackPtrOps.free_backptrs)
        mda_BackPtrOps.free_backptrs(0, model);
    if (m->backptrs) { // the service did not take it
        mda__FreePagedArray(m->backptrs);
        m->backptrs = nullptr;
    }

    mda__FlushCache(model);

    for (mda_CallbackNode *&list : m->callbacks)
        while (list) {
            mda_CallbackNode *next = list->next;
            std::free(list);
            list = next;
        }

    // Every memory chain still held: locked entities (also those deleted while locked)
    // and, in a memory model, the chains kept in the disk words.
    const bool memory_model = mda__IsMemoryModel(m);
    for (int32_t number = 0; number < m->next_number; ++number) {
        mda_EntityEntry *entry = mda__Entry(m, number);
        if (entry->mem && (entry->status & (MDA_RWLOCK | MDA_INCACHE)))
            mda__FreeChain(entry->mem);
        entry->mem = nullptr;
        if (memory_model && !(entry->status & MDA_DELETED) && entry->disk != 0)
            mda__FreeChain(reinterpret_cast<void *>(entry->disk));
        entry->disk = 0;
    }
    for (int32_t i = 0; i < m->retired_count; ++i)
        mda__FreeChain(m->retired[i]);
    std::free(m->retired);

    m->next_number = 0;
    std::free(m->cache);
    for (int32_t page = 0; page <= (m->last_covered >> MDA_TABLE_PAGE_SHIFT); ++page)
        std::free(m->pages[page]);
    std::free(m->pages);
    if (m->parms)
        otm_Delete(0, m->parms);
    if (m->type_lists)
        mda__FreeTypeLists(m->type_lists);
    int status = 0;
    if (m->paging_file)
        status = dof_Close(0, m->paging_file);

    if (mda_CurrentModel == model) {
        mda_CurrentModel = 0;
        mda_CurrentModelRec = nullptr;
    }
    std::memset(static_cast<void *>(m), 0, sizeof *m);
    return status;
}
