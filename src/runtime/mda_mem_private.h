// mda_mem_private.h - internals of the memory blocks, shared by the block operations,
// the field walker and the paging and copy code of the model database.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mda.h"

// The heap behind every block (one call per block). Tests may replace them to count
// or refuse allocations; mda__HeapAlloc need not zero.
extern void *(*mda__HeapAlloc)(std::size_t bytes);
extern void (*mda__HeapFree)(void *memory);

// The header of a block from its user pointer, plain or array block; null when the
// pointer is null or the header is not a block's. Issues nothing.
MBlock *mda__BlockOf(const void *user);
// As mda__BlockOf, issuing NULL_MEMPTR for a null pointer and BAD_MBLOCK (with the
// header address) for a pointer without a block header.
int mda__CheckBlock(const void *user, MBlock **block);
// User bytes of a block (its size less the header, rounding included).
inline int32_t mda__UserBytes(const MBlock *block) { return block->size - MDA_MBLOCK_SIZE; }

// A zeroed heap block of size user bytes (rounded up to 4) with size and magic set;
// kind, flags and links are left to the caller. MALLOC_ERR when the heap refuses or the
// size cannot be represented; INVALID_ARG for a negative size.
int mda__AllocBlock(int flags, int32_t size, MBlock **block);
// Returns one block to the heap (its followers are not touched).
void mda__FreeBlock(MBlock *block);
// Inserts block, held in *var, directly behind owner and clears its independent flag.
void mda__ChainBehind(MBlock *owner, MBlock *block, void **var);
// The block whose next is block in the chain that starts at head, or null.
MBlock *mda__FindPred(MBlock *head, const MBlock *block);
// True when a link word of the chain from head points into [lo, hi).
bool mda__LinksInto(const MBlock *head, const char *lo, const char *hi);

// Puts new_block in old_block's place: its predecessor in the owner's chain (owner null:
// old_block heads its own chain) now leads to new_block, whose next and link are
// old_block's, and every link word of the chain that pointed into old_block's user area
// is moved to the same offset in new_block's. old_block is left as it was.
int mda__SpliceRealloc(MBlock *owner, void *old_user, MBlock *old_block, void *new_user, MBlock *new_block);

// Array block of ndims (2 to 4) extents, chained like mda_AllocMem. ZERO_DIM when an
// extent is 0 or fewer than two dimensions are given; INVALID_ARG for a negative extent
// or element size, or more than 4 dimensions.
int mda__AllocArrayBlock(int flags, void *owner, int32_t elem_size, int ndims, const int32_t *extents,
                         void **array);
// New shape for an array block (see mda_ReallocArray). ARRAY_MISMATCH when ndims or the
// element size differ from the old array's.
int mda__ReallocArrayBlock(int flags, void *owner, void *array, int32_t elem_size, int ndims,
                           const int32_t *extents, void **new_array);
// Kind 1: the user bytes of a plain block; any other kind: the element bytes of an array
// block (rounding included). 0 for a null pointer. A block of the other kind, or no
// block at all, gives 0 and a code (INVALID_ARG, BAD_MBLOCK).
int mda__ArraySize(int kind, const void *user, int32_t *size);
// The array header of an array block's user pointer.
inline mda_ArrayHeader *mda__ArrayHeaderOf(const void *array)
{
    return reinterpret_cast<mda_ArrayHeader *>(const_cast<char *>(static_cast<const char *>(array)) -
                                               MDA_ARRAY_HEADER_SIZE);
}
// First element of an array block.
inline char *mda__ArrayData(mda_ArrayHeader *header) { return reinterpret_cast<char *>(header) + header->data_offset; }
