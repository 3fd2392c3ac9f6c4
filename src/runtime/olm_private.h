// olm_private.h - internals of the list manager.
#pragma once

#include <cstddef>

#include "olm.h"

// The heap behind every list record and node block: zeroed bytes, freed with free.
// Tests may replace it to refuse allocations.
extern void *(*olm__HeapAlloc)(std::size_t bytes);

// olm__Find flag: a position beyond the list gives null without a message.
constexpr int OLM__FIND_SILENT = 0x1;

// Node at a position code, made the cursor; resets the cycle count. Null when there
// is none; OLM_INVALIDPOSITION is issued for n > 0 beyond the list.
olm_Node *olm__Find(int flags, olm_List *list, int position);
// Allocates a block of nodes and makes its nodes the free chain; 0 or OLM_NOMEMORY.
int olm__NewBlock(int flags, olm_List *list);

// Bytes per node for a data size; 0 when it does not fit an int32.
inline int32_t olm__Stride(int32_t data_size)
{
    constexpr int64_t header = static_cast<int64_t>(sizeof(olm_Node));
    int64_t stride = (static_cast<int64_t>(data_size) + header + 7) & ~static_cast<int64_t>(7);
    return stride > INT32_MAX ? 0 : static_cast<int32_t>(stride);
}
