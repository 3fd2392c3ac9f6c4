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

olm_List *olm_Create(int flags, int data_size, int nodes_per_block, void *user);
void *olm_Insert(int flags, olm_List *list, int position, const void *data);
int olm_Remove(int flags, olm_List *list, int position);
void *olm_Get(int flags, olm_List *list, int position);
// Note: lookups, inserts and removes move the cursor and reset the cycle count, so a
// pass of olm_Cycle must not be interleaved with other operations on the same list.
void *olm_Cycle(int flags, olm_List *list);
int olm_Clear(int flags, olm_List *list);
int olm_Delete(int flags, olm_List *list);
int olm_Register(int flags);
