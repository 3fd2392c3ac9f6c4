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

otm_Tree *otm_Create(int flags, int data_size, otm_Compare compare, intptr_t user);
void *otm_Insert(int flags, otm_Tree *tree, const void *record);
void *otm_Find(int flags, otm_Tree *tree, const void *key);
// Note: finds and inserts reset the cycle count; do not insert while cycling.
void *otm_Cycle(int flags, otm_Tree *tree);
int otm_Delete(int flags, otm_Tree *tree);
int otm_Register(int flags);

// Compare helpers: the first int32 of both records; a NUL-terminated name at the
// start of both records (unsigned bytes). Both return -1, 0 or 1.
int mpm__CompareInt(const void *key, const void *record);
int mpm__CompareName(const void *key, const void *record);
