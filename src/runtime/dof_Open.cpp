// dof_Open.cpp - opens a block file.
#include "dof_private.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "mpm.h"
#include "plt.h"
#include "ugn.h"

namespace {

// Frees what an open has built so far (the descriptor is the caller's).
void free_file(dof_File *f)
{
    if (f == nullptr)
        return;
    if (f->lists != nullptr) {
        // The lists come zeroed from calloc, so one that init_list never reached has null entries,
        // which free accepts.
        for (int i = 0; i <= f->list_count; ++i)
            std::free(f->lists[i].entries);
        std::free(f->lists);
    }
    if (f->buffers != nullptr) {
        std::free(f->buffers[0].data);
        std::free(f->buffers);
    }
    std::free(f->path);
    std::free(f);
}

// A list with DOF_ENTRY_CHUNK unused entry slots.
bool init_list(dof_FreeList *list)
{
    list->class_size = 0;
    list->capacity = DOF_ENTRY_CHUNK;
    list->head = -1;
    list->entries = static_cast<dof_FreeEntry *>(std::calloc(DOF_ENTRY_CHUNK, sizeof(dof_FreeEntry)));
    if (list->entries == nullptr)
        return false;
    // Chains the slots 0, 1, 2 and so on through their next fields; -1 ends the chain.
    for (int32_t i = 0; i < DOF_ENTRY_CHUNK; ++i)
        list->entries[i].next = i + 1 < DOF_ENTRY_CHUNK ? i + 1 : -1;
    list->unused = 0;
    return true;
}

// Creates a temporary file under a generated name; a name taken already is skipped.
int create_temporary(dof_File *f, int *descriptor)
{
    for (int attempt = 0; attempt < DOF__TEMP_ATTEMPTS; ++attempt) {
        const char *name = ugn_TempFileName();
        if (name == nullptr)
            return mpm_IssueMessage(0, DOF_OPEN_ERR, MPM_ERROR, "<temporary file>");
        char *copy = strdup(name);
        if (copy == nullptr)
            return mpm_IssueMessage(0, DOF_MALLOC_ERR, MPM_ERROR);
        // Each attempt replaces the path, so the file keeps the name that was created, or the last
        // one tried for the error message.
        std::free(f->path);
        f->path = copy;
        const int rc = plt_CreateFile(copy, descriptor);
        if (rc == 0)
            return 0;
        // Only a taken name is worth another attempt; another error would likely meet the next
        // name too.
        if (rc != EEXIST)
            break;
    }
    return mpm_IssueMessage(0, DOF_OPEN_ERR, MPM_ERROR, dof__Path(f));
}

} // namespace

// Builds the file in memory first, then opens or creates it on disk. The caller's pointer stays
// null until every step has succeeded, and each failure releases what was built up to then.
int dof_Open(int flags, const char *path, int buffer_count, int page_size, dof_File **file)
{
    if (file == nullptr)
        return mpm_IssueMessage(0, DOF_OPEN_ERR, MPM_ERROR, path != nullptr ? path : "");
    *file = nullptr;
    const bool temporary = (flags & DOF_TEMPORARY) != 0;
    if (!temporary && path == nullptr)
        return mpm_IssueMessage(0, DOF_OPEN_ERR, MPM_ERROR, "");
    if (buffer_count <= 0)
        buffer_count = DOF_DEFAULT_BUFFERS;
    if (page_size <= 0)
        page_size = DOF_DEFAULT_PAGE_SIZE;

    // Zeroed memory gives the counters, the end and the page count their starting values, and lets
    // free_file handle a half-built file.
    dof_File *f = static_cast<dof_File *>(std::calloc(1, sizeof(dof_File)));
    if (f == nullptr)
        return mpm_IssueMessage(0, DOF_MALLOC_ERR, MPM_ERROR);
    // 0 can be a real descriptor, so -1 stands for none.
    f->descriptor = -1;
    f->open_flags = flags;
    f->buffer_count = buffer_count;
    f->page_size = page_size;
    f->buffers = static_cast<dof_PageBuffer *>(std::calloc(static_cast<size_t>(buffer_count), sizeof(dof_PageBuffer)));
    char *pages = f->buffers == nullptr
                      ? nullptr
                      : static_cast<char *>(std::calloc(static_cast<size_t>(buffer_count), static_cast<size_t>(page_size)));
    // Covers both failures: when only the pages are missing, the first buffer's data is still null
    // and free_file copes with it.
    if (pages == nullptr) {
        free_file(f);
        return mpm_IssueMessage(0, DOF_MALLOC_ERR, MPM_ERROR);
    }
    for (int i = 0; i < buffer_count; ++i) {
        // -1 marks an empty buffer. Left at 0, dof__GetPage would take it for one that already
        // holds the first page.
        f->buffers[i].page = -1;
        // Each buffer gets its slice of the one allocation: with 512-byte pages, buffer 3 starts
        // at byte 1536.
        f->buffers[i].data = pages + static_cast<size_t>(i) * static_cast<size_t>(page_size);
    }
    if (flags & DOF_FREE_SPACE) {
        // Two lists are made, at 0 and 1; the last is the overflow list, which dof_AllocBlock and
        // dof_FreeBlock work on. The count must be set before a failure here, as free_file loops
        // by it.
        f->list_count = 1;
        f->lists = static_cast<dof_FreeList *>(std::calloc(2, sizeof(dof_FreeList)));
        if (f->lists == nullptr || !init_list(&f->lists[0]) || !init_list(&f->lists[1])) {
            free_file(f);
            return mpm_IssueMessage(0, DOF_MALLOC_ERR, MPM_ERROR);
        }
        f->overflow = &f->lists[f->list_count];
    }

    int descriptor = -1;
    if (temporary) {
        const int rc = create_temporary(f, &descriptor);
        if (rc != 0) {
            free_file(f);
            return rc;
        }
    } else {
        f->path = strdup(path);
        if (f->path == nullptr) {
            free_file(f);
            return mpm_IssueMessage(0, DOF_MALLOC_ERR, MPM_ERROR);
        }
        // A read-only open never creates or truncates.
        int mode = PLT_OPEN_CREATE;
        // Read-only is tested first and so wins when DOF_EXISTING is given as well.
        if (flags & DOF_READ_ONLY)
            mode = PLT_OPEN_READONLY;
        else if (flags & DOF_EXISTING)
            mode = PLT_OPEN_READWRITE;
        if (plt_OpenFile(f->path, mode, &descriptor) != 0) {
            // The message uses f->path, so it must be issued before the file is freed.
            const int rc = mpm_IssueMessage(0, DOF_OPEN_ERR, MPM_ERROR, f->path);
            free_file(f);
            return rc;
        }
    }
    f->descriptor = descriptor;

    // New and temporary files skip this and start with an end and a page count of 0.
    if (!temporary && (flags & (DOF_EXISTING | DOF_READ_ONLY))) {
        int64_t size = 0;
        // Offsets are 32-bit: a larger file cannot be addressed.
        if (plt_FileSize(descriptor, &size) != 0 || size > INT32_MAX) {
            const int rc = mpm_IssueMessage(0, DOF_OPEN_ERR, MPM_ERROR, f->path);
            // free_file does not close the descriptor, so it has to be done here.
            plt_CloseFile(descriptor);
            free_file(f);
            return rc;
        }
        // The check above ensures that the size fits in 32 bits. New blocks are appended from this
        // end on.
        f->end = static_cast<int32_t>(size);
        // A last partial page counts, so that it is read rather than overwritten.
        f->pages = static_cast<int32_t>((size + page_size - 1) / page_size);
    }
    *file = f;
    return 0;
}
