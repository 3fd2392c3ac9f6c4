// mda__PagedArray - arrays addressed by entity number whose pages of 2048 elements are
// allocated on first touch; the directory of pages doubles as needed.
#include <cstdlib>
#include <cstring>

#include "mda_private.h"
#include "mpm.h"

namespace {
// Implements a sparse array indexed by number: the upper bits select a page in a directory, the
// lower bits a slot in that page. Get and Put allocate a missing page through
// mda__PagedArrayAddPage, while Peek only looks. Growth reallocates the directory and leaves the
// pages where they are, so element pointers stay valid until mda__FreePagedArray.
constexpr int32_t kMaxPages = 65536; // 2^27 numbers
}

int mda__CreatePagedArray(int flags, int element_size, mda_PagedArray **array)
{
    *array = nullptr;
    // The upper bound keeps page_bytes, the element size times the entries per page, within
    // int32_t.
    if (element_size <= 0 || element_size > INT32_MAX / MDA_TABLE_PAGE_ENTRIES)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    auto *a = static_cast<mda_PagedArray *>(std::calloc(1, sizeof(mda_PagedArray)));
    if (!a)
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    a->pages = static_cast<char **>(std::calloc(MDA_INITIAL_DIRECTORY, sizeof(char *)));
    if (!a->pages) {
        std::free(a);
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
    // No page exists yet; -1 makes loops up to last_page run zero times.
    a->last_page = -1;
    a->capacity = MDA_INITIAL_DIRECTORY;
    a->flags = flags;
    a->per_page = MDA_TABLE_PAGE_ENTRIES;
    a->element_size = element_size;
    a->page_bytes = element_size * MDA_TABLE_PAGE_ENTRIES;
    a->model = mda_CurrentModel;
    *array = a;
    return 0;
}

int mda__PagedArrayAddPage(mda_PagedArray *array, int32_t page)
{
    if (page < 0 || page >= kMaxPages)
        return mpm_IssueMessage(0, MDA_NO_MORE_PTR, MPM_ERROR);
    if (page >= array->capacity) {
        int32_t capacity = array->capacity;
        // Doubles until the page fits: from a capacity of 16, page 40 gives 64.
        while (page >= capacity)
            capacity *= 2;
        auto *pages = static_cast<char **>(std::realloc(array->pages, static_cast<size_t>(capacity) * sizeof(char *)));
        if (!pages)
            return mpm_IssueMessage(0, MDA_REALLOC_ERR, MPM_ERROR);
        // The new directory slots must be null, since null is what marks a page as not allocated.
        std::memset(static_cast<void *>(pages + array->capacity), 0,
                    static_cast<size_t>(capacity - array->capacity) * sizeof(char *));
        array->pages = pages;
        array->capacity = capacity;
    }
    if (!array->pages[page]) {
        const size_t bytes = static_cast<size_t>(array->page_bytes);
        // Without MDA_PAGED_ZERO a new page holds indeterminate bytes, so its elements must be
        // written before they are read.
        void *data = (array->flags & MDA_PAGED_ZERO) ? std::calloc(1, bytes) : std::malloc(bytes);
        if (!data)
            return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
        array->pages[page] = static_cast<char *>(data);
        if (page > array->last_page)
            array->last_page = page;
    }
    return 0;
}

int mda__PagedArrayGet(mda_PagedArray *array, int32_t number, void **element)
{
    *element = nullptr;
    if (number < 0)
        return mpm_IssueMessage(0, MDA_NO_MORE_PTR, MPM_ERROR);
    // For 2048 entries to a page, number 5000 lies in page 2, slot 904.
    const int32_t page = number >> MDA_TABLE_PAGE_SHIFT;
    if (page >= array->capacity || !array->pages[page])
        if (const int status = mda__PagedArrayAddPage(array, page))
            return status;
    *element = array->pages[page] + static_cast<size_t>(number & MDA_TABLE_SLOT_MASK) * array->element_size;
    return 0;
}

int mda__PagedArrayPut(mda_PagedArray *array, int32_t number, const void *element)
{
    // Number 0 is accepted but stores nothing and allocates no page.
    if (number == 0)
        return 0;
    void *slot;
    if (const int status = mda__PagedArrayGet(array, number, &slot))
        return status;
    std::memcpy(slot, element, static_cast<size_t>(array->element_size));
    return 0;
}

void *mda__PagedArrayPeek(const mda_PagedArray *array, int32_t number)
{
    if (!array || number < 0)
        return nullptr;
    const int32_t page = number >> MDA_TABLE_PAGE_SHIFT;
    // Null means the page is absent; a non-null result does not prove that the element was ever
    // written.
    if (page >= array->capacity || !array->pages[page])
        return nullptr;
    return array->pages[page] + static_cast<size_t>(number & MDA_TABLE_SLOT_MASK) * array->element_size;
}

int mda__FreePagedArray(mda_PagedArray *array)
{
    if (!array)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    // Pages may have been added out of order, leaving null gaps, which free ignores.
    for (int32_t page = 0; page <= array->last_page; ++page)
        std::free(array->pages[page]);
    std::free(array->pages);
    std::free(array);
    return 0;
}
