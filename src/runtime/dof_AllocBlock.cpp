// dof_AllocBlock.cpp - allocates a block of a block file.
#include "dof_private.h"

#include <climits>
#include "mpm.h"

// Hands out blocks in one of two ways. Without DOF_FREE_SPACE a block is bare bytes appended at
// the file's end; with it, each block has a header, and the first free entry large enough is used
// before the file grows. In that mode the list, the end and the counters change only once the
// header is written, so a failed write leaves them as they were.
int dof__TakeFree(dof_File *file, dof_FreeList *list, int32_t entry, int32_t size, int32_t *offset)
{
    dof_FreeEntry *e = &list->entries[entry];
    dof_BlockHeader header = {size, size, static_cast<int16_t>(file->list_count), {}};
    if (e->capacity - size > DOF_SPLIT_SURPLUS) {
        // Split: the block takes the front, the entry keeps the rest.
        const int rc = dof__WriteHeader(file, e->offset, &header, DOF__MARK_IN_USE);
        if (rc != 0)
            return rc;
        *offset = e->offset + DOF_HEADER_SIZE;
        // With 16-byte headers, splitting 80 bytes off an entry at 100 with capacity 500 puts the
        // data at 116 and leaves the entry at 196 with capacity 404.
        e->offset += size + DOF_HEADER_SIZE;
        e->capacity -= size + DOF_HEADER_SIZE;
        return 0;
    }
    // The whole free block is used.
    int32_t previous = -1;
    int32_t i = list->head;
    // The list is singly linked, so unlinking the entry needs its predecessor.
    while (i != -1 && i != entry) {
        previous = i;
        i = list->entries[i].next;
    }
    if (i == -1)
        return mpm_IssueMessage(0, DOF_BAD_SLOT, MPM_ERROR);
    // The header records the whole capacity, so that a later dof_FreeBlock gives back the surplus
    // too.
    header.capacity = e->capacity;
    const int rc = dof__WriteHeader(file, e->offset, &header, DOF__MARK_IN_USE);
    if (rc != 0)
        return rc;
    *offset = e->offset + DOF_HEADER_SIZE;
    if (previous == -1)
        list->head = e->next;
    else
        list->entries[previous].next = e->next;
    e->next = list->unused;
    list->unused = entry;
    --list->count;
    return 0;
}

int dof_AllocBlock(dof_File *file, int size, int32_t *offset)
{
    if (file == nullptr || offset == nullptr)
        return mpm_IssueMessage(0, DOF_BAD_SIZE, MPM_ERROR, dof__Path(file));
    if (size <= 0)
        return mpm_IssueMessage(0, DOF_BAD_SIZE, MPM_ERROR, dof__Path(file));
    if (!(file->open_flags & DOF_FREE_SPACE)) {
        // Subtracting from INT32_MAX keeps the check itself from overflowing.
        if (file->end > INT32_MAX - size)
            return mpm_IssueMessage(0, DOF_BAD_SIZE, MPM_ERROR, dof__Path(file));
        *offset = file->end;
        file->end += size;
        return 0;
    }
    dof_FreeList *list = file->overflow;
    int32_t found = -1;
    // dof_FreeBlock keeps the list in offset order, so the first fit is the one nearest the file's
    // start.
    for (int32_t i = list->head; i != -1; i = list->entries[i].next) {
        if (list->entries[i].capacity >= size) {
            found = i;
            break;
        }
    }
    int32_t result = 0;
    if (found != -1) {
        const int rc = dof__TakeFree(file, list, found, size, &result);
        if (rc != 0)
            return rc;
    } else {
        // 32-bit offsets: the file cannot grow past 2 GB.
        if (file->end > INT32_MAX - DOF_HEADER_SIZE - size)
            return mpm_IssueMessage(0, DOF_BAD_SIZE, MPM_ERROR, dof__Path(file));
        const dof_BlockHeader header = {size, size, static_cast<int16_t>(file->list_count), {}};
        const int rc = dof__WriteHeader(file, file->end, &header, DOF__MARK_IN_USE);
        if (rc != 0)
            return rc;
        result = file->end + DOF_HEADER_SIZE;
        file->end += size + DOF_HEADER_SIZE;
    }
    ++list->allocations;
    list->requested += static_cast<float>(size);
    *offset = result;
    return 0;
}
