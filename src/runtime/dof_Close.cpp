// dof_Close.cpp - closes a block file.
#include "dof_private.h"

#include <cstdio>
#include <cstdlib>
#include "mpm.h"
#include "plt.h"

namespace {

// Ends the life of a block file and, if asked, prints its counters first. dof_Close prints before
// it writes back dirty pages, so those last writes are not in the tables. Pages must go out while
// the descriptor is open, and the path must outlive the close message and the removal of a
// temporary file. A failing step does not stop the later ones; the first error is what the caller
// gets.
void rule(char c, int n)
{
    for (int i = 0; i < n; ++i)
        std::putchar(c);
    std::putchar('\n');
}

// A zero whole gives 0 instead of a division by zero, as in a file that had no page requests.
double percent(double part, double whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

} // namespace

void dof__PrintStats(const dof_File *f)
{
    std::printf("\n\nStatistics for file %s:\n", dof__Path(f));
    rule('=', 64);
    std::printf("Page Buffer Stats:\n");
    std::printf("  buffer  buffer    read   write   total    phsy    phsy   total\n");
    std::printf("   count    size   rqsts   rqsts   rqsts   reads  writes     r/w\n");
    rule('-', 64);
    std::printf("%8d%8ld%8ld%8ld%8ld%8ld%8ld%8ld\n", f->buffer_count, static_cast<long>(f->page_size),
                static_cast<long>(f->read_requests), static_cast<long>(f->write_requests),
                static_cast<long>(f->read_requests) + f->write_requests, static_cast<long>(f->physical_reads),
                static_cast<long>(f->physical_writes), static_cast<long>(f->physical_reads) + f->physical_writes);
    rule('=', 64);
    std::printf("    page    page     hit    file\n");
    std::printf("   rqsts    hits   ratio    size\n");
    rule('-', 64);
    // The size shown is in whole pages: 3 pages of 512 bytes print 1536, even if the last one was
    // only partly filled.
    std::printf("%8ld%8ld  %6.2f%8ld\n", static_cast<long>(f->page_requests), static_cast<long>(f->page_hits),
                percent(f->page_hits, f->page_requests), static_cast<long>(f->pages) * f->page_size);
    if (!(f->open_flags & DOF_FREE_SPACE) || f->lists == nullptr)
        return;
    rule('=', 64);
    std::printf("Free List Stats:\n");
    std::printf("   entry   alloc    free     avg  %%space   total    free    free  %%slots  total\n");
    std::printf("    size   rqsts   rqsts    size  wasted   slots  blocks   slots    used    mem\n");
    rule('-', 79);
    long allocations = 0, frees = 0;
    double requested = 0, wasted = 0;
    int capacity = 0, entries = 0, unused = 0, memory = 0;
    // The bound is inclusive because the overflow list sits at index list_count, after the others.
    for (int i = 0; i <= f->list_count; ++i) {
        const dof_FreeList &l = f->lists[i];
        int free_slots = 0;
        // The count limit ends the walk after capacity + 1 steps, should the chain ever loop.
        for (int32_t s = l.unused; s >= 0 && free_slots <= l.capacity; s = l.entries[s].next)
            ++free_slots;
        const double average = l.allocations > 0 ? l.requested / l.allocations : 0.0;
        const bool overflow = i == f->list_count;
        // Waste is the unused share of the class size: an average request of 75 in a class of 100
        // gives 25%. The overflow list has no fixed size, so it shows 0.
        const double waste = overflow || l.class_size <= 0 ? 0.0 : 100.0 - percent(average, l.class_size);
        const int bytes = l.capacity * static_cast<int>(sizeof(dof_FreeEntry));
        if (overflow)
            std::printf("Overflow");
        else
            std::printf("%8d", l.class_size);
        std::printf("%8ld%8ld  %6.1f  %6.2f%8d%8d%8d  %6.2f%7d\n", static_cast<long>(l.allocations),
                    static_cast<long>(l.frees), average, waste, l.capacity, l.count, free_slots,
                    percent(l.count, l.capacity), bytes);
        allocations += l.allocations;
        frees += l.frees;
        requested += l.requested;
        wasted += waste;
        capacity += l.capacity;
        entries += l.count;
        unused += free_slots;
        memory += bytes;
    }
    rule('-', 79);
    // The average size is weighted by requests, while the waste is the plain mean over the lists,
    // overflow included.
    std::printf("Totals: %8ld%8ld  %6.1f  %6.2f%8d%8d%8d  %6.2f%7d\n", allocations, frees,
                allocations > 0 ? requested / static_cast<double>(allocations) : 0.0, wasted / (f->list_count + 1),
                capacity, entries, unused, percent(entries, capacity), memory);
}

int dof_Close(int /*flags*/, dof_File *file)
{
    if (file == nullptr)
        return 0;
    int status = 0;
    if (file->open_flags & DOF_STATISTICS)
        dof__PrintStats(file);
    // A temporary file is about to be removed, and dof__Transfer refuses writes to a read-only
    // one, so neither has pages worth saving.
    if (!(file->open_flags & (DOF_TEMPORARY | DOF_READ_ONLY))) {
        for (int i = 0; i < file->buffer_count; ++i) {
            dof_PageBuffer *b = &file->buffers[i];
            if (b->dirty && b->page >= 0) {
                const int rc = dof__WritePage(file, b);
                // Keeps the first error but goes on, so that one bad page does not cost the
                // others.
                if (rc != 0 && status == 0)
                    status = rc;
            }
        }
    }
    // Whatever failed, the descriptor, the temporary file and the memory are released:
    // nothing could use them afterwards.
    if (file->descriptor >= 0 && plt_CloseFile(file->descriptor) != 0) {
        const int rc = mpm_IssueMessage(0, DOF_CLOSE_ERR, MPM_ERROR, dof__Path(file));
        if (status == 0)
            status = rc;
    }
    // Removal comes after the close, since some platforms refuse to delete an open file.
    if ((file->open_flags & DOF_TEMPORARY) && file->path != nullptr)
        plt_RemoveFile(file->path);
    if (file->lists != nullptr) {
        for (int i = 0; i <= file->list_count; ++i)
            std::free(file->lists[i].entries);
        std::free(file->lists);
    }
    // All buffers share one allocation that starts at the first buffer's data; the other data
    // pointers lie inside it and must not be freed.
    std::free(file->buffers[0].data);
    std::free(file->buffers);
    std::free(file->path);
    std::free(file);
    return status;
}
