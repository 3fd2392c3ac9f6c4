// otm_private.h - internals of the tree manager.
#pragma once

#include <cstddef>

#include "otm.h"

// The heap behind every record and node of a tree: zeroed bytes, freed with free. Tests
// may replace it to refuse allocations.
extern void *(*otm__HeapAlloc)(std::size_t bytes);

// A node holding a heap copy of record (balance 0, no children); null on failure.
otm_Node *otm__NewNode(int flags, otm_Tree *tree, const void *record);
// Links the nodes of a subtree through their thread fields in key order (reverse
// order with OTM_DESCENDING), the last one to null; returns the first node.
otm_Node *otm__Thread(int flags, otm_Node *root);
// Frees a subtree's nodes and their records.
void otm__FreeNodes(otm_Node *root);
