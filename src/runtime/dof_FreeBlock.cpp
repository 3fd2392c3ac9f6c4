// dof_FreeBlock.cpp - returns a block of a block file to its free list.
#include "dof_private.h"

#include <cstdlib>
#include "mpm.h"

namespace {

// Makes sure the list has an unused entry slot.
int grow_entries(dof_FreeList *list)
{
    if (list->unused != -1)
        return 0;
    const int32_t capacity = list->capacity + DOF_ENTRY_CHUNK;
    // The result goes to its own variable, so a failed realloc leaves the old entries in place and
    // still owned by the list.
    void *grown = std::realloc(list->entries, static_cast<size_t>(capacity) * sizeof(dof_FreeEntry));
    if (grown == nullptr)
        return mpm_IssueMessage(0, DOF_REALLOC_ERR, MPM_ERROR);
    // The array may have moved: pointers or references to entries taken before this call are no
    // longer valid.
    list->entries = static_cast<dof_FreeEntry *>(grown);
    for (int32_t i = list->capacity; i < capacity; ++i) {
        list->entries[i].offset = 0;
        list->entries[i].capacity = 0;
        list->entries[i].next = i + 1 < capacity ? i + 1 : -1;
    }
    // The first new slot has the old capacity as its index; the chain was empty, so nothing is
    // lost by overwriting its head.
    list->unused = list->capacity;
    list->capacity = capacity;
    return 0;
}

// Takes an unused slot (there is one) for {offset, capacity}.
int32_t new_entry(dof_FreeList *list, int32_t offset, int32_t capacity)
{
    const int32_t slot = list->unused;
    list->unused = list->entries[slot].next;
    // This overwrites the slot's link in the unused chain, so the head must have moved on before.
    // The caller links the entry into the list.
    list->entries[slot] = {offset, capacity, -1};
    ++list->count;
    return slot;
}

} // namespace

int dof_FreeBlock(dof_File *file, int32_t offset)
{
    if (file == nullptr)
        return mpm_IssueMessage(0, DOF_BAD_OFFSET, MPM_ERROR, "");
    if (offset < 0 || offset >= file->end)
        return mpm_IssueMessage(0, DOF_BAD_OFFSET, MPM_ERROR, dof__Path(file));
    // Blocks have no headers in this mode, so their space is not reclaimed and the call simply
    // succeeds.
    if (!(file->open_flags & DOF_FREE_SPACE))
        return 0;
    dof_BlockHeader header;
    int rc = dof__ReadHeader(file, offset, &header);
    if (rc != 0)
        return rc;
    dof_FreeList *list = file->overflow;
    // Entries store header offsets while callers pass data offsets; h is the block's position in
    // the entries' terms.
    const int32_t h = offset - DOF_HEADER_SIZE;
    const int32_t c = header.capacity;
    // A block that overlaps free space was freed already (or is not a block at all).
    for (int32_t i = list->head; i != -1; i = list->entries[i].next) {
        const dof_FreeEntry &e = list->entries[i];
        // The list is in offset order, so once an entry starts at or past the block's end, no
        // later one can overlap.
        if (static_cast<int64_t>(e.offset) >= static_cast<int64_t>(offset) + c)
            break;
        if (static_cast<int64_t>(e.offset) + DOF_HEADER_SIZE + e.capacity > h)
            return mpm_IssueMessage(0, DOF_BAD_OFFSET, MPM_ERROR, dof__Path(file));
    }
    // A slot is secured before the block is marked free, so running out of memory leaves the block
    // in use.
    rc = grow_entries(list);
    if (rc != 0)
        return rc;
    rc = dof__WriteHeader(file, h, &header, DOF__MARK_FREE);
    if (rc != 0)
        return rc;
    ++list->frees;

    int32_t previous = -1;
    for (int32_t i = list->head; i != -1; previous = i, i = list->entries[i].next) {
        dof_FreeEntry &e = list->entries[i];
        // A preceding neighbour needs no check here: it comes earlier in the list and would have
        // been merged below already.
        if (static_cast<int64_t>(offset) + c == e.offset) {
            // The block ends where e's header starts.
            e.offset = h;
            e.capacity += c + DOF_HEADER_SIZE;
            return 0;
        }
        // Two headers lie between: with 16-byte headers, an entry at 100 with capacity 84 ends at
        // 200, and an adjoining block has its data at 216.
        if (offset == static_cast<int64_t>(e.offset) + e.capacity + 2 * DOF_HEADER_SIZE) {
            // The block's header starts where e's data ends; e may now reach the next.
            e.capacity += c + DOF_HEADER_SIZE;
            const int32_t n = e.next;
            // The block filled the gap exactly, so the next entry is absorbed, header included,
            // and its slot goes back to the unused chain.
            if (n != -1 && list->entries[n].offset - e.offset - e.capacity == DOF_HEADER_SIZE) {
                e.capacity += list->entries[n].capacity + DOF_HEADER_SIZE;
                e.next = list->entries[n].next;
                list->entries[n].next = list->unused;
                list->unused = n;
                --list->count;
            }
            return 0;
        }
        // Inserting before the first entry that lies further on keeps the offset order that the
        // overlap check and the merging rely on.
        if (e.offset >= h) {
            const int32_t slot = new_entry(list, h, c);
            list->entries[slot].next = i;
            if (previous == -1)
                list->head = slot;
            else
                list->entries[previous].next = slot;
            return 0;
        }
    }
    // Reached when the list is empty or the block lies after the last entry without touching it.
    const int32_t slot = new_entry(list, h, c);
    if (previous == -1)
        list->head = slot;
    else
        list->entries[previous].next = slot;
    return 0;
}
