// mda_DbgCheckAllModels - the back-reference check of every open model.
#include "mda_dbg_private.h"

int mda_DbgCheckAllModels(int flags)
{
    if (flags & MDA_DBG_DISABLE)
        return 0;
    int result = 0;
    for (int number = 1; number <= MDA_MAX_MODELS; ++number) {
        const mda_Model *m = mda__DbgOpenModel(number);
        if (!m)
            continue;
        if (flags & MDA_DBG_VERBOSE) {
            // Numbers on the free list (which runs through the disk words of deleted
            // entries); a list that does not end is not followed further than the table.
            long deleted = 0;
            for (int32_t n = m->free_head; n > 0 && n < m->next_number && deleted < m->next_number;) {
                const mda_EntityEntry *entry = mda__Entry(m, n);
                if (!(entry->status & MDA_DELETED))
                    break;
                ++deleted;
                n = static_cast<int32_t>(entry->disk);
            }
            std::fprintf(mda__DbgOut(), "Checking model %d \"%.*s\" (%ld ents, %ld deleted, %ld locked)\n", number,
                         MDA_NAME_SIZE - 1, m->name[0] ? m->name : "*** Not Named ***", static_cast<long>(m->live_count), deleted,
                         static_cast<long>(mda_DbgCountLocked(0, number)));
        }
        const int status = mda_DbgCheckBackPtrs(flags & ~MDA_DBG_ALL_MODELS, number);
        if (status != 0 && result == 0)
            result = status;
    }
    return result;
}
