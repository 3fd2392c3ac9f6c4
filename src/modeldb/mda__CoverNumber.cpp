// mda__CoverNumber - growth of a model's entity table so that a number has a page.
#include <cstdlib>
#include <cstring>

#include "mda_private.h"
#include "mpm.h"

// Adds entry pages in ascending order until last_covered reaches the number, doubling the page
// directory when it is full. A number already covered costs nothing. Pages added before a failure
// stay in the table, because last_covered advances only once its page is stored.
int mda__CoverNumber(mda_Model *m, int32_t number)
{
    while (number > m->last_covered) {
        // With 2048 entries to a page, last_covered 2047 gives first 2048 and page 1.
        const int64_t first = static_cast<int64_t>(m->last_covered) + 1;
        const int64_t page = first >> MDA_TABLE_PAGE_SHIFT;
        if (page >= m->dir_capacity) {
            if (m->dir_capacity >= MDA_MAX_DIRECTORY)
                return mpm_IssueMessage(0, MDA_NO_MORE_PTR, MPM_ERROR);
            const int32_t capacity = m->dir_capacity * 2;
            auto *pages = static_cast<mda_EntityEntry **>(
                std::realloc(m->pages, static_cast<size_t>(capacity) * sizeof(mda_EntityEntry *)));
            if (!pages)
                return mpm_IssueMessage(0, MDA_REALLOC_ERR, MPM_ERROR);
            std::memset(static_cast<void *>(pages + m->dir_capacity), 0,
                        static_cast<size_t>(capacity - m->dir_capacity) * sizeof(mda_EntityEntry *));
            // Stored only after realloc succeeds; on failure the old directory is still valid and
            // still owned by the model.
            m->pages = pages;
            m->dir_capacity = capacity;
        }
        // Entries are written when their numbers are handed out.
        auto *entries = static_cast<mda_EntityEntry *>(
            std::malloc(static_cast<size_t>(MDA_TABLE_PAGE_ENTRIES) * sizeof(mda_EntityEntry)));
        if (!entries)
            return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
        m->pages[page] = entries;
        m->last_covered += MDA_TABLE_PAGE_ENTRIES;
    }
    return 0;
}
