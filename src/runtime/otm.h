// otm.h - the tree manager: height-balanced (AVL) search trees of fixed-size records
// ordered by a caller's compare function, with find-or-insert and in-order cycling.
#pragma once

#include <cstdint>

constexpr int32_t OTM_MODULE_ID = 3;
constexpr int32_t OTM_NOMEMORY = 0x30001;
constexpr int32_t OTM_INVALIDSIZE = 0x30002;
constexpr int32_t OTM_NULLPOINTER = 0x30003;
constexpr int32_t OTM_LOGICERROR = 0x30004;
constexpr int32_t OTM_INVALIDCOMPARE = 0x30005;
constexpr int32_t OTM_NOTFOUND = 0x30006;
constexpr int32_t OTM_INVALIDOPTION = 0x30007;
constexpr int32_t OTM_SIZENOTEQ = 0x30008;
constexpr int32_t OTM_FUNCTIONNOTEQ = 0x30009;

constexpr int OTM_SILENT = 0x1;     // otm_Find: a miss issues nothing
constexpr int OTM_DESCENDING = 0x4; // otm_Cycle: descending key order

// Compare: the key (or new record) first, a stored record second; <0, 0, >0.
using otm_Compare = int (*)(const void *key, const void *record);

struct otm_Node {
    int32_t balance; // -1 left subtree higher, 0 equal, 1 right subtree higher
    otm_Node *left;
    otm_Node *right;
    otm_Node *thread; // next node in key order during a cycling pass
    void *data;       // heap copy of the record
};

struct otm_Tree {
    otm_Node *root;
    otm_Node *last; // node of the last find or insert; the cycling position
    int32_t data_size;
    int32_t count;
    otm_Compare compare;
    int32_t cycle;
    intptr_t user; // a word kept for the owner
};

// New empty tree; null (and a message) on failure.
otm_Tree *otm_Create(int flags, int data_size, otm_Compare compare, intptr_t user);
// Find-or-insert: the stored record that compares equal to record (nothing is copied
// or changed), else a copy of record in a new node. The node becomes the last node;
// a new node also resets the cycle count. Null on failure.
void *otm_Insert(int flags, otm_Tree *tree, const void *record);
// The stored record that compares equal to key, or null (OTM_NOTFOUND is issued
// unless OTM_SILENT). The found node becomes the last node, so a pass of otm_Cycle
// continues after it; a miss clears the last node.
void *otm_Find(int flags, otm_Tree *tree, const void *key);
// Successive calls give the records in ascending key order (OTM_DESCENDING on the
// first call of a pass: descending); the call after the last gives null and resets.
// Note: finds and inserts move the cycling position, and an insert restarts the pass;
// do not insert or look up while cycling.
void *otm_Cycle(int flags, otm_Tree *tree);
// Frees every node with its record, then the descriptor; a null tree is accepted.
int otm_Delete(int flags, otm_Tree *tree);
// Registers the tree manager's catalog.
int otm_Register(int flags);

struct zox_MsgCatalog;
extern const zox_MsgCatalog otm_Catalog;

// Compare helpers: the first int32 of both records; a NUL-terminated name at the
// start of both records (unsigned bytes). Both return -1, 0 or 1.
int mpm__CompareInt(const void *key, const void *record);
int mpm__CompareName(const void *key, const void *record);
