// dof__Transfer.cpp - moves bytes between a caller's buffer and a block file through the
// page buffers.
#include "dof_private.h"

#include <climits>
#include <cstring>
#include "mpm.h"
#include "plt.h"

namespace {

// A buffer that failed to take a page holds nothing valid any more.
void empty_buffer(dof_PageBuffer *b)
{
    b->page = -1;
    b->dirty = 0;
    b->priority = 0;
}

} // namespace

int dof__GetPage(dof_File *file, int32_t page, dof_PageBuffer **result)
{
    dof__Count(file->tick);
    dof__Count(file->page_requests);
    const uint32_t tick = static_cast<uint32_t>(file->tick);
    if (tick % 16 == 0) {
        for (int i = 0; i < file->buffer_count; ++i)
            file->buffers[i].priority >>= 1;
    }
    if (page < file->pages) {
        for (int i = 0; i < file->buffer_count; ++i) {
            dof_PageBuffer *b = &file->buffers[i];
            if (b->page == page) {
                b->priority += 128;
                b->last_use = file->tick;
                dof__Count(file->page_hits);
                *result = b;
                return 0;
            }
        }
    }
    // Victim: the oldest among the buffers whose priority is not above that of the
    // choice so far.
    dof_PageBuffer *victim = nullptr;
    int32_t chosen_priority = 32767;
    uint32_t chosen_age = 0;
    for (int i = 0; i < file->buffer_count; ++i) {
        dof_PageBuffer *b = &file->buffers[i];
        const uint32_t age = tick - static_cast<uint32_t>(b->last_use);
        if (b->priority <= chosen_priority && age > chosen_age) {
            victim = b;
            chosen_priority = b->priority;
            chosen_age = age;
        }
    }
    if (victim == nullptr) {
        // Only reachable with priorities beyond the usual bounds: take the lowest.
        victim = &file->buffers[0];
        for (int i = 1; i < file->buffer_count; ++i)
            if (file->buffers[i].priority < victim->priority)
                victim = &file->buffers[i];
    }
    // A victim whose page cannot be written keeps its page and its data.
    if (victim->dirty && victim->page >= 0) {
        const int rc = dof__WritePage(file, victim);
        if (rc != 0)
            return rc;
    }
    const int64_t at = static_cast<int64_t>(page) * file->page_size;
    const size_t size = static_cast<size_t>(file->page_size);
    if (page < file->pages) {
        size_t done = 0;
        if (plt_ReadAt(file->descriptor, victim->data, size, at, &done) != 0) {
            empty_buffer(victim);
            return mpm_IssueMessage(0, DOF_READ_ERR, MPM_ERROR, dof__Path(file));
        }
        // The last page of a file need not be whole.
        if (done < size)
            std::memset(victim->data + done, 0, size - done);
        dof__Count(file->physical_reads);
    } else {
        std::memset(victim->data, 0, size);
        if (plt_WriteAt(file->descriptor, victim->data, size, at) != 0) {
            empty_buffer(victim);
            return mpm_IssueMessage(0, DOF_WRITE_ERR, MPM_ERROR, dof__Path(file));
        }
        dof__Count(file->physical_writes);
        file->pages = page + 1;
    }
    const int64_t position = at + file->page_size;
    file->position = position > INT32_MAX ? INT32_MAX : static_cast<int32_t>(position);
    victim->dirty = 0;
    victim->priority = 128;
    victim->last_use = file->tick;
    victim->page = page;
    *result = victim;
    return 0;
}

int dof__Transfer(int write, dof_File *file, int size, int32_t offset, void *buffer)
{
    if (size < 0)
        return mpm_IssueMessage(0, DOF_BAD_SIZE, MPM_ERROR, dof__Path(file));
    if (size == 0)
        return 0;
    if (buffer == nullptr || offset < 0 || offset > INT32_MAX - size)
        return mpm_IssueMessage(0, DOF_BAD_OFFSET, MPM_ERROR, dof__Path(file));
    // Bytes written to a read-only file could never reach it.
    if (write && (file->open_flags & DOF_READ_ONLY))
        return mpm_IssueMessage(0, DOF_WRITE_ERR, MPM_ERROR, dof__Path(file));
    char *bytes = static_cast<char *>(buffer);
    int32_t at = offset;
    int remaining = size;
    while (remaining > 0) {
        const int32_t page = at / file->page_size;
        const int32_t within = at % file->page_size;
        const int chunk = remaining < file->page_size - within ? remaining : file->page_size - within;
        dof_PageBuffer *b = nullptr;
        const int rc = dof__GetPage(file, page, &b);
        if (rc != 0)
            return rc;
        if (write) {
            std::memcpy(b->data + within, bytes, static_cast<size_t>(chunk));
            b->dirty = 1;
        } else {
            std::memcpy(bytes, b->data + within, static_cast<size_t>(chunk));
        }
        bytes += chunk;
        at += chunk;
        remaining -= chunk;
    }
    return 0;
}
