// mda_OpenModel - opens a model in the lowest free slot: parameters, entity table, cache
// and paging file, type lists, back-reference table; then the open callback.
#include <cstdlib>
#include <cstring>

#include "ddf.h"
#include "dof.h"
#include "mda_private.h"
#include "mpm.h"
#include "otm.h"

namespace {
// Frees what an open has made so far and gives the slot back.
void undo_open(mda_Model *m)
{
    // Each member is tested or may be null, because the open zeroes the record first. So this can
    // run after a failure at any stage.
    if (m->backptrs)
        mda__FreePagedArray(m->backptrs);
    if (m->type_lists)
        mda__FreeTypeLists(m->type_lists);
    if (m->paging_file)
        dof_Close(0, m->paging_file); // removes the temporary file
    std::free(m->cache);
    if (m->pages) {
        // While dir_capacity is still 0, as when the first page could not be allocated, the loop
        // frees nothing. Otherwise unused directory entries are null from calloc, and freeing them
        // does nothing.
        for (int32_t page = 0; page < m->dir_capacity; ++page)
            std::free(m->pages[page]);
        std::free(m->pages);
    }
    if (m->parms)
        otm_Delete(0, m->parms);
    // Clears in_use and pages together, the two members the slot search tests.
    std::memset(static_cast<void *>(m), 0, sizeof *m);
}
} // namespace

int mda_OpenModel(int flags, const mda_ModelParms *parms, int *model)
{
    // Set first, so a failed open leaves 0, which is no slot number: slots start at 1.
    if (model)
        *model = 0;
    if (!parms || !parms->ddf)
        return mpm_IssueMessage(0, MDA_NO_DDF, MPM_ERROR);
    int slot = 0;
    // pages is tested too, because in_use is set only at the very end: an open made from the open
    // callback must not take this slot. With slots 1 and 3 taken, slot 2 is chosen.
    for (int i = 1; i <= MDA_MAX_MODELS; ++i)
        if (!mda_Models[i].in_use && !mda_Models[i].pages) {
            slot = i;
            break;
        }
    if (slot == 0)
        return mpm_IssueMessage(0, MDA_NO_MORE_MODEL, MPM_ERROR);

    mda_Model *m = &mda_Models[slot];
    std::memset(static_cast<void *>(m), 0, sizeof *m);
    std::memcpy(m->name, parms->name, MDA_NAME_SIZE);
    m->name[MDA_NAME_SIZE - 1] = '\0';
    // Only the pointer is kept, so the descriptor must outlive the open model.
    m->ddf = parms->ddf;
    m->user_data = parms->user_data;
    m->user_words[0] = parms->user_words[0];
    m->user_words[1] = parms->user_words[1];
    m->user_word = parms->user_word;
    m->open_cb = parms->open_cb;
    m->before_restore_cb = parms->before_restore_cb;
    m->after_restore_cb = parms->after_restore_cb;
    m->close_cb = parms->close_cb;
    m->set_current_cb = parms->set_current_cb;
    m->keep_backptrs = parms->keep_backptrs ? 1 : 0;
    m->paging_stats = parms->paging_stats ? 1 : 0;
    m->page_buffers = parms->page_buffers;
    m->block_size = parms->block_size;
    m->cache_size = MDA_CACHE_ENTRIES;

    // Parameters by name (the name is the record's first member).
    m->parms = otm_Create(0, sizeof(mda_ModelParm), mpm__CompareName, 0);
    if (!m->parms) {
        undo_open(m);
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
    m->default_parm = MDA_DEFAULT_PARM;

    // The entity table: the directory and its first page.
    m->pages = static_cast<mda_EntityEntry **>(std::calloc(MDA_INITIAL_DIRECTORY, sizeof(mda_EntityEntry *)));
    if (m->pages)
        m->pages[0] = static_cast<mda_EntityEntry *>(std::malloc(MDA_TABLE_PAGE_ENTRIES * sizeof(mda_EntityEntry)));
    if (!m->pages || !m->pages[0]) {
        undo_open(m);
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
    m->dir_capacity = MDA_INITIAL_DIRECTORY;
    // The highest entity number that has a table page: with 1024 entries to a page it would be
    // 1023.
    m->last_covered = MDA_TABLE_PAGE_ENTRIES - 1;
    m->next_number = 0;
    m->free_head = 0;
    m->live_count = 0;

    // A memory model has neither cache nor paging file; both pointers stay null.
    if (flags & MDA_OPEN_MEMORY_MODEL) {
        m->cache_size = 0;
    } else {
        m->cache = static_cast<mda_CacheEntry *>(std::malloc(MDA_CACHE_ENTRIES * sizeof(mda_CacheEntry)));
        if (!m->cache) {
            undo_open(m);
            return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
        }
        // An unused slot points at a shared status word, not null.
        for (int i = 0; i < MDA_CACHE_ENTRIES; ++i)
            m->cache[i] = {&mda_EmptyStatus, 0};
        const int dof_flags = DOF_TEMPORARY | DOF_FREE_SPACE | (m->paging_stats ? DOF_STATISTICS : 0);
        if (const int status = dof_Open(dof_flags, nullptr, m->page_buffers, m->block_size, &m->paging_file)) {
            // Keeps undo_open from closing a file that did not open.
            m->paging_file = nullptr;
            undo_open(m);
            return status;
        }
    }

    m->open_flags = flags;
    const int previous = mda_CurrentModel;
    mda_SetCurrentModel(slot);

    int status = mda__CreateTypeLists(0, m->ddf->num_types, &m->type_lists);
    if (status == 0 && m->keep_backptrs)
        status = mda__CreatePagedArray(MDA_PAGED_ZERO, sizeof(mda_BackPtr), &m->backptrs);
    // Takes number 0 for the null handle, so entities start at 1.
    if (status == 0)
        status = mda__ReserveNullPtr(slot, 0);
    if (status != 0) {
        // The current model must not point at the record while it is wiped; the previous one is
        // selected afterwards.
        if (mda_CurrentModel == slot) {
            mda_CurrentModel = 0;
            mda_CurrentModelRec = nullptr;
        }
        undo_open(m);
        mda_SetCurrentModel(previous);
        return status;
    }

    if (model)
        *model = slot;
    if (m->open_cb)
        m->open_cb(flags, slot); // its result is not the open's
    // With no previous model, the new one stays current despite the flag.
    if ((flags & MDA_OPEN_KEEP_CURRENT) && previous != 0)
        mda_SetCurrentModel(previous);
    // Until here mda_RestoreModel and mda_RebuildBackPtrs refuse this slot as invalid, even when
    // called from the open callback.
    m->in_use = 1;
    return 0;
}
