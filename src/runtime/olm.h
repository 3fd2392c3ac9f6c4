// olm.h - the list manager: doubly linked lists of fixed-size records with a cursor,
// addressed by position codes, nodes carved from blocks.
#pragma once

#include <cstdint>

constexpr int32_t OLM_MODULE_ID = 2;
constexpr int32_t OLM_NOMEMORY = 0x20001;
constexpr int32_t OLM_INVALIDSIZE = 0x20002;
constexpr int32_t OLM_NULLPOINTER = 0x20003;
constexpr int32_t OLM_INVALIDPOSITION = 0x20004;
constexpr int32_t OLM_SIZENOTEQ = 0x20005;

// Position codes; n > 0 is the n-th node from the head.
constexpr int OLM_HEAD = -1;
constexpr int OLM_TAIL = -2;
constexpr int OLM_CURSOR = 0;

// A node; its user data follows the node header (8-byte aligned).
struct olm_Node {
    olm_Node *next;
    olm_Node *prev;
};

// One block of nodes, chained newest first.
struct olm_Block {
    olm_Block *next;
    void *nodes;
};

struct olm_List {
    olm_Block *blocks;
    olm_Node *head;
    olm_Node *tail;
    olm_Node *free;
    olm_Node *cursor;
    int32_t data_size;
    int32_t nodes_per_block;
    int32_t stride; // data size + node header, rounded up to 8; fixed with the first block
    int32_t count;
    int32_t cycle;  // olm_Cycle calls in the current pass; 0: the next call starts at the head
    void *user;     // a word kept for the owner
};

// The user data of a node.
inline void *olm_NodeData(olm_Node *node) { return reinterpret_cast<char *>(node) + sizeof(olm_Node); }

// New empty list with its first block of nodes; null (and a message) on failure.
olm_List *olm_Create(int flags, int data_size, int nodes_per_block, void *user);
// Copies data_size bytes from data (zeroes when data is null) into a new node and
// makes it the cursor: -1 before the head, -2 after the tail, 0 before the cursor
// (at the head when there is none), n > 0 after the node olm_Get(n - 1) would give
// (at the head of an empty list). Returns the new node's data, null on failure.
void *olm_Insert(int flags, olm_List *list, int position, const void *data);
// Unlinks the node at the position and keeps it for reuse. The cursor stays, or moves
// to the removed node's next (else previous) node when it was the removed one.
// Returns 0, OLM_NULLPOINTER for a null list (issued) or OLM_INVALIDPOSITION when no
// node is there (issued only for n > 0 beyond the list).
int olm_Remove(int flags, olm_List *list, int position);
// The data of the node at the position, which becomes the cursor; null when there is
// none (OLM_INVALIDPOSITION is issued for n > 0 beyond the list).
void *olm_Get(int flags, olm_List *list, int position);
// Successive calls give the first, second, ... node's data and make it the cursor;
// the call after the last node gives null and the next call starts at the head again.
// Note: every operation is a modification. olm_Get, olm_Remove and inserts at a
// position n > 0 reset the cycle count (the next olm_Cycle starts at the head); inserts
// at -1, -2 and 0 leave it, so a pass continues from the inserted node. A pass must
// therefore not be interleaved with other operations on the same list.
void *olm_Cycle(int flags, olm_List *list);
// Puts every node on the free chain; the blocks stay for reuse.
int olm_Clear(int flags, olm_List *list);
// Frees every block and the descriptor (not what the user word points to).
int olm_Delete(int flags, olm_List *list);
// Registers the list manager's catalog.
int olm_Register(int flags);

struct zox_MsgCatalog;
extern const zox_MsgCatalog olm_Catalog;
