// mda_mem_private.h - internals of the memory blocks, shared by the block operations
// (the block-level services that the model database uses are in mda_mem.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "mda_mem.h"

// The heap behind every block (one call per block). Tests may replace them to count
// or refuse allocations; mda__HeapAlloc need not zero.
extern void *(*mda__HeapAlloc)(std::size_t bytes);
extern void (*mda__HeapFree)(void *memory);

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
