// mda_private.h - internals of the model database: the model record and its tables,
// the entity cache, number allocation, paged arrays, type lists and paging.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mda.h"

struct otm_Tree;

// One cache entry: the status word of the cached entity and its number; an empty
// entry points at mda_EmptyStatus and has number 0.
struct mda_CacheEntry {
    uint32_t *status;
    int32_t number;
};

// Node of an entity-event callback list.
struct mda_CallbackNode {
    mda_EntityEventCB function;
    mda_CallbackNode *next;
};

// One model slot.
struct mda_Model {
    int32_t in_use; // 1 while open (set at the end of the open, cleared first at close)
    char name[MDA_NAME_SIZE];
    char keep_backptrs;
    char paging_stats;
    int32_t page_buffers;
    int32_t block_size;
    mda_PagedArray *backptrs; // mda_BackPtr per entity number, or null
    const DDF *ddf;
    void *user_data;
    mda_EntityEntry **pages;  // the page directory of the entity table
    int32_t last_covered;     // highest entity number that has a table page
    int32_t next_number;      // the next never-used entity number
    int32_t dir_capacity;     // pages the directory can hold
    mda_CacheEntry *cache;
    int32_t cache_size;       // 32; 0 in a memory model
    int32_t free_head;        // most recently deleted number, 0 for none
    dof_File *paging_file;    // none in a memory model
    mda_TypeLists *type_lists;
    int32_t live_count;
    int32_t open_flags;
    double default_parm;
    otm_Tree *parms;          // mda_ModelParm by name
    intptr_t user_words[2];
    mda_OpenCB open_cb;
    mda_RestoreCB before_restore_cb;
    mda_RestoreCB after_restore_cb;
    mda_CloseCB close_cb;
    mda_SetCurrentCB set_current_cb;
    intptr_t user_word;
    mda_CallbackNode *callbacks[4]; // entity event lists; nothing adds to them
    // Chains of entities that were deleted while locked and whose number was taken
    // again before the last holder unlocked them; freed when the model closes.
    void **retired;
    int32_t retired_count;
    int32_t retired_capacity;
};

// Slots 1..16; slot 0 is never used.
extern mda_Model mda_Models[MDA_MAX_MODELS + 1];
// The status word every empty cache entry points at.
extern uint32_t mda_EmptyStatus;
// The hand that chooses cache entries, shared by all models.
extern int32_t mda_CacheClock;

// The record of a model number whose slot holds a model (also while it is being opened
// or closed); null otherwise.
inline mda_Model *mda__ModelRec(int model)
{
    if (model < 1 || model > MDA_MAX_MODELS || !mda_Models[model].pages)
        return nullptr;
    return &mda_Models[model];
}

// The table entry of a number that has a table page (number <= last covered).
inline mda_EntityEntry *mda__Entry(const mda_Model *m, int32_t number)
{
    return &m->pages[number >> MDA_TABLE_PAGE_SHIFT][number & MDA_TABLE_SLOT_MASK];
}

// The entry of a handle whose number was handed out (below the next number), or null.
inline mda_EntityEntry *mda__HandleEntry(db_ptr handle, mda_Model **model = nullptr)
{
    mda_Model *m = mda__ModelRec(mda_PtrModel(handle));
    const int32_t number = mda_PtrNumber(handle);
    if (!m || number >= m->next_number)
        return nullptr;
    if (model)
        *model = m;
    return mda__Entry(m, number);
}

inline bool mda__IsMemoryModel(const mda_Model *m) { return (m->open_flags & MDA_OPEN_MEMORY_MODEL) != 0; }

// The "no disk copy" value of a disk word: -1, or 0 (no kept chain) in a memory model.
inline intptr_t mda__NoDisk(const mda_Model *m) { return mda__IsMemoryModel(m) ? 0 : -1; }

// Status of an entry that was deleted (or reserved) while locked: its memory stays in
// place until the last holder unlocks it.
inline bool mda__IsRetiredLocked(uint32_t status)
{
    return (status & (MDA_DELETED | MDA_RESERVED)) && (status & MDA_RWLOCK) && mda_LockCount(status) > 0;
}

// ---- numbers ----

// Hands out an entity number: the free-list head, else the next number (growing the
// table); *handle gets model << 27 | number. 0, NO_MORE_PTR, REALLOC_ERR or MALLOC_ERR.
int mda__NewNumber(int model, db_ptr *handle);
// Gives the table a page for number (growing the directory as needed). 0, NO_MORE_PTR,
// REALLOC_ERR or MALLOC_ERR; nothing changes on failure.
int mda__CoverNumber(mda_Model *m, int32_t number);
// Marks number (at most the next number; the next number grows when it is equal)
// RESERVED with an empty entry. 0 or the codes of mda__NewNumber.
int mda__ReserveNullPtr(int model, int32_t number);
// Gives number back to the free list: the entry becomes DELETED and heads the list.
void mda__FreeNumber(mda_Model *m, int32_t number);

// ---- paged arrays ----

int mda__CreatePagedArray(int flags, int element_size, mda_PagedArray **array);
int mda__PagedArrayAddPage(mda_PagedArray *array, int32_t page);
// *element gets the address of the element of number (its page created first).
int mda__PagedArrayGet(mda_PagedArray *array, int32_t number, void **element);
// Copies element into the slot of number (its page created first); number 0 is ignored.
int mda__PagedArrayPut(mda_PagedArray *array, int32_t number, const void *element);
// The element of number when its page exists, else null; creates nothing.
void *mda__PagedArrayPeek(const mda_PagedArray *array, int32_t number);
int mda__FreePagedArray(mda_PagedArray *array);

// ---- type lists ----

int mda__CreateTypeLists(int flags, int num_types, mda_TypeLists **lists);
int mda__TypeListAppend(mda_TypeLists *lists, int entity_index, db_ptr handle);
int mda__TypeListRemove(mda_TypeLists *lists, int entity_index, db_ptr handle);
int mda__FreeTypeLists(mda_TypeLists *lists);

// ---- records, cache and paging ----

// An independent zeroed record of the type with its header {tf, index, model << 27,
// model << 27}; MDA_UNKNOWN_TYPE (not issued) for a type the definition lacks.
int mda__AllocEntityRecord(int model, TF tf, void **record);
// The entity index of a type form in the model's definition, or -1.
int mda__EntityIndex(const mda_Model *m, TF tf);
// The entity index of a record's type in ddf: the one its header keeps while that still
// names the header's type form there, else looked up; -1 for a type ddf lacks.
int mda__RecordTypeIndex(const DDF *ddf, const mda_EntityHeader *header);
// Gives the entity of number a cache entry (evicting an unlocked one); CACHE_FULL (not
// issued) when every entry belongs to a locked entity.
int mda__TakeCacheSlot(int model, int32_t number);
// Empties the cache entry of an INCACHE entity and clears INCACHE.
void mda__DropCacheSlot(mda_Model *m, mda_EntityEntry *entry);
// Writes the entity's memory chain to the paging file (memory model: keeps the chain in
// the disk word). keep 1 keeps the memory in place, 0 frees it. On failure the memory and
// MODIFIED stay as they were.
int mda__WriteEntity(int keep, db_ptr handle);
// Reads the entity from the paging file into memory (memory model: copies the kept
// chain) and tries to give it a cache entry; the record, or null with *status set.
void *mda__ReadEntity(int flags, db_ptr handle, int *status = nullptr);
struct ddf_FieldDesc;
// Field callback of mda_MoveEntity: moves the children's back-references of the moving
// entity to its new handle.
int mda__MoveParentCB(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc);
// Frees a memory chain from its first block's user pointer (nothing for null).
void mda__FreeChain(void *record);
// Keeps a chain that may still be in use until the model closes.
void mda__RetireChain(mda_Model *m, void *record);

// Image of a memory chain as the paging file holds it (the chain's blocks one after
// another, pointers replaced by offsets and block indices). base is the file offset of
// the image, used for the next fields of the headers.
int mda__BuildChainImage(db_ptr handle, void *record, intptr_t base, char **image, int32_t *size);
// Rebuilds a chain from an image made with base; *record gets its first block's user
// pointer.
int mda__LoadChainImage(db_ptr handle, const char *image, int32_t size, intptr_t base, void **record);
// A copy of the memory chain of record in one pass (see mda_CopyEntityMem), its first
// block heading a chain of its own; the header is copied as it is. MDA_BAD_MBLOCK,
// MDA_DBG_BADMEMREF (naming owner), MDA_MALLOC_ERR, MDA_REALLOC_ERR (ERROR), with
// nothing allocated.
int mda__CopyChain(db_ptr owner, const void *record, void **copy);

// ---- back-reference services ----

// The entity life cycle calls the back-reference services through this table (filled in
// mda_BackPtrOps.cpp); an entry that is null is skipped.
struct mda_BackPtrServices {
    // Records handle as parent of every entity it references (mda_AddEntity flag 2).
    int (*record_children)(int flags, db_ptr handle);
    // Removes handle from the parents of every entity it references (deletion).
    int (*drop_as_parent)(int flags, db_ptr handle);
    // Records parent in child's entry, storing child in field when one is given.
    int (*add_ptr)(db_ptr parent, db_ptr child, db_ptr *field);
    // Removes parent from child's entry.
    int (*delete_ptr)(db_ptr parent, db_ptr child);
    // Frees every list of a model's table, then the table.
    int (*free_backptrs)(int flags, int model);
};
extern mda_BackPtrServices mda_BackPtrOps;

// The back-reference entry of an entity, or null when the model has no table or the
// entry's page was never touched.
mda_BackPtr *mda__ParentEntry(const mda_Model *m, int32_t number);
// Frees a parent list (kind 2) and empties the entry.
void mda__ClearParentEntry(mda_BackPtr *entry);
// The number of parents recorded in an entry.
int32_t mda__ParentCount(const mda_BackPtr *entry);

// Chains of up to this many blocks are written and read without a heap table.
constexpr int32_t MDA__FIXED_BLOCKS = 32;

// Images are packed: a block starts where the previous one ends, so words in them are
// read and written bytewise.
inline void mda__PutWord(char *at, intptr_t value) { std::memcpy(at, &value, sizeof value); }
inline intptr_t mda__GetWord(const char *at)
{
    intptr_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
inline void mda__PutInt(char *at, int32_t value) { std::memcpy(at, &value, sizeof value); }
inline int32_t mda__GetInt(const char *at)
{
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A process-wide buffer of at least size bytes, valid until the next call; null when
// it cannot grow.
char *mda__ImageBuffer(size_t size);

// While a saved-model text is read into the entity's model: ends the read with
// FILE_READ_ERR at the line of the entity's statement ("Line n: entity k <detail>.") and
// returns the code; 0 when no read of that model is under way.
int mda__RestoreRefuseEntity(db_ptr entity, const char *detail);

// The format extensions of the model database's values, which mda_Init registers with
// the formatter: %<PTR>, %<PTR2>, %<TF>, %<DTF>, %<ModelList> and %<OrigDesc>.
struct fmt_Directive;
int fmt__PTR(int flags, fmt_Directive *directive, va_list *args);
int fmt__PTR2(int flags, fmt_Directive *directive, va_list *args);
int fmt__TF(int flags, fmt_Directive *directive, va_list *args);
int fmt__DTF(int flags, fmt_Directive *directive, va_list *args);
int fmt__ModelList(int flags, fmt_Directive *directive, va_list *args);
int fmt__OrigDesc(int flags, fmt_Directive *directive, va_list *args);
