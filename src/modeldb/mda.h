// mda.h - the model database: handles and type forms, data-definition driven field
// walks, models, entities, locks, cache, paging and back-references (the memory blocks
// that records live in are the runtime's, in mda_mem.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "mda_mem.h" // the memory blocks, which the runtime keeps

constexpr int32_t MDA_MODULE_ID = 9;

// Entity handle: model number in the top 5 bits, entity number in the low 27 bits.
using db_ptr = uint32_t;
constexpr db_ptr MDA_NULL_PTR = 0;
constexpr int MDA_MODEL_SHIFT = 27;
constexpr db_ptr MDA_ENTITY_MASK = 0x7FFFFFF;
constexpr int mda_PtrModel(db_ptr p) { return static_cast<int>(p >> MDA_MODEL_SHIFT); }
constexpr int32_t mda_PtrNumber(db_ptr p) { return static_cast<int32_t>(p & MDA_ENTITY_MASK); }
constexpr db_ptr mda_MakePtr(int model, int32_t number) {
    return (static_cast<db_ptr>(model) << MDA_MODEL_SHIFT) | (static_cast<db_ptr>(number) & MDA_ENTITY_MASK);
}

// Type-form id: entity type << 16 | form (form signed 16 bits).
using TF = int32_t;
constexpr int32_t MDA_ANY = 16001;         // any type or any form
constexpr TF MDA_NO_TYPE = 0x3e803e80;     // 16000:16000, no type
constexpr TF mda_MakeTF(int type, int form) { return static_cast<TF>((static_cast<uint32_t>(type) << 16) | (static_cast<uint32_t>(form) & 0xFFFF)); }
constexpr int mda_TFType(TF tf) { return static_cast<int>(static_cast<uint32_t>(tf) >> 16); }
constexpr int mda_TFForm(TF tf) { return static_cast<int16_t>(static_cast<uint32_t>(tf) & 0xFFFF); }

// A data-definition name paired with a type form.
struct DTF {
    const char *name;
    TF tf;
};

// ---- data definitions and field walks ----

// Status code of the MDA catalog that the field walks raise besides the blocks' codes.
constexpr int32_t MDA_NO_DDF = 0x9000a;

// Walk statuses, returned and never issued.
constexpr int32_t MDA_WALK_STOP = 0x9fffe;
constexpr int32_t MDA_WALK_SKIP = 0x9fffd;
constexpr int32_t MDA_UNKNOWN_TYPE = 0x9fffb;

// The first fields of every entity record; the type's fields follow as its data
// definition lays them out.
struct mda_EntityHeader {
    TF tf;
    int32_t ddf_index; // position of the type in the definition's typeforms
    db_ptr self;       // own handle; model << 27 (number 0) until the entity is added
    db_ptr origin;     // the entity this one was made from; self when made from nothing
};
static_assert(sizeof(mda_EntityHeader) == 16);

struct ddf_FieldDesc;

// Field callback: (entity record, element count, field type code, address, descriptor).
// The address is the field in the record for scalars, counts and inline arrays, the
// first element of the member for pointer-held arrays (null with count 0 when there is
// none), the element for struct and union openings, null for closings; closings pass a
// null descriptor, except the closing of an empty struct array, which passes its
// endstruct. MDA_WALK_STOP stops the walk, which then returns MDA_WALK_STOP;
// MDA_WALK_SKIP at a subent field steps over the subentity; any other status lets the
// walk go on, so a callback that fails keeps its code and answers MDA_WALK_STOP.
using mda_FieldCB = int (*)(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc);

// Walks the fields of an entity record in definition order, with the definition of the
// record's model made current for the walk (the current definition for a record of no
// open model). Flags: 1 allocate members for the current counts, 2 free the old members
// first, 4 reallocate existing members (contents kept); 0 touches no member. A member
// that is replaced, or whose count drops to 0, is always freed (flag 2 or not), so no
// block stays chained to a field that no longer holds it; UNSIZED members are left as
// they are. Counts read from the record are checked against the blocks they describe: a
// negative count, or one beyond its member block, is refused (DDF INVALID_ARG). A null
// callback walks without calls. Returns 0, MDA_WALK_STOP, MDA_UNKNOWN_TYPE (not
// issued), or the code of a failure.
int mda_TraverseEntity(int flags, void *entity, mda_FieldCB callback);
// Gives every field of the record its default value (numbers the descriptor's default
// key, floating-point fields, strings, handles and counts zero), allocating members for
// the counts that result.
int mda_InitEntityDefaults(int flags, void *entity);

// ---- models, entities, cache, paging, back-references ----

#include <cstdio>

struct DDF;
struct dof_File;
struct zox_MsgCatalog;
struct mda_Model;

// The MDA catalog (module 9); the codes that the memory blocks raise are declared in
// mda_mem.h, that of the field walks above.
constexpr int32_t MDA_INVALID_MODEL = 0x90001;
constexpr int32_t MDA_INVALID_PTR = 0x90002;
constexpr int32_t MDA_REALLOC_ERR = 0x90005;
constexpr int32_t MDA_INVALID_OPTIONS = 0x90007;
constexpr int32_t MDA_CACHE_FULL = 0x90008;
constexpr int32_t MDA_NO_MORE_MODEL = 0x90009;
constexpr int32_t MDA_NOT_RWLOCKED = 0x9000b;
constexpr int32_t MDA_TOO_MANY_LOCKS = 0x9000c;
constexpr int32_t MDA_PAR_LIST_ERR = 0x9000d;
constexpr int32_t MDA_NO_BACKPTRS = 0x9000e;
constexpr int32_t MDA_PAR_NOT_FOUND = 0x9000f;
constexpr int32_t MDA_HAS_PARENTS = 0x90010;
constexpr int32_t MDA_CHILD_NOT_FOUND = 0x90013;
constexpr int32_t MDA_DBG_BADMEMREF = 0x90014;
constexpr int32_t MDA_DBG_BIGDBLOCK = 0x90015;
constexpr int32_t MDA_DBG_BADBLOCKNUM = 0x90016;
constexpr int32_t MDA_DBG_BADPTRNUM = 0x90017;
constexpr int32_t MDA_CALLBACK_NOT_FOUND = 0x90018;
constexpr int32_t MDA_TREE_ERR = 0x90019;
constexpr int32_t MDA_OPEN_ERR = 0x9001a;
constexpr int32_t MDA_INCORRECT_DBNAME = 0x9001b;
constexpr int32_t MDA_INCORRECT_DBVERSION = 0x9001c;
constexpr int32_t MDA_NEWER_DBRELEASE = 0x9001d;
constexpr int32_t MDA_OLDER_DBRELEASE = 0x9001e;
constexpr int32_t MDA_UNKNOWN_NAME = 0x9001f;
constexpr int32_t MDA_FILE_READ_ERR = 0x90020;
constexpr int32_t MDA_FILE_EXISTS = 0x90021;
constexpr int32_t MDA_INTERNAL_ERR = 0x90022;
constexpr int32_t MDA_MODEL_NOT_EMPTY = 0x90023;
constexpr int32_t MDA_CROSS_MODEL_PTR = 0x90024;
constexpr int32_t MDA_BAD_BACKPTRS = 0x90027;
constexpr int32_t MDA_NO_MORE_PTR = 0x90028;
constexpr int32_t MDA_DUPLICATE_ENTLIST_ENTRY = 0x90029;
constexpr int32_t MDA_PTR_ALREADY_CREATED = 0x9002a;

extern const zox_MsgCatalog mda_Catalog;

// Model slots 1..16 (slot 0 is never used).
constexpr int MDA_MAX_MODELS = 16;
constexpr int MDA_NAME_SIZE = 40;
constexpr int MDA_PARM_NAME_SIZE = 32; // 31 characters and the terminator
constexpr int MDA_CACHE_ENTRIES = 32;
constexpr int MDA_DEFAULT_PAGE_BUFFERS = 16;
constexpr int MDA_DEFAULT_BLOCK_SIZE = 4096;

// Entity table: pages of 2048 entries; page = number >> 11, slot = number & 0x7FF.
constexpr int MDA_TABLE_PAGE_SHIFT = 11;
constexpr int32_t MDA_TABLE_PAGE_ENTRIES = 1 << MDA_TABLE_PAGE_SHIFT;
constexpr int32_t MDA_TABLE_SLOT_MASK = MDA_TABLE_PAGE_ENTRIES - 1;
constexpr int32_t MDA_INITIAL_DIRECTORY = 1024; // pages the directory holds at open
constexpr int32_t MDA_MAX_DIRECTORY = 65536;    // pages: 2^27 numbers

// Status bits of an entity-table entry.
constexpr uint32_t MDA_CACHE_INDEX_MASK = 0xFF;
constexpr uint32_t MDA_INCACHE = 0x100;
constexpr uint32_t MDA_RWLOCK = 0x200;
constexpr uint32_t MDA_MODIFIED = 0x400;
constexpr uint32_t MDA_DELETED = 0x800;
constexpr uint32_t MDA_RESERVED = 0x1000;
constexpr uint32_t MDA_INVALID = 0x2000;
constexpr uint32_t MDA_NEW = 0x4000;
constexpr int MDA_LOCK_SHIFT = 16;
constexpr uint32_t MDA_LOCK_MASK = 0xFF0000;
constexpr int MDA_MAX_LOCKS = 255; // the lock count has 8 bits
constexpr uint32_t mda_LockCount(uint32_t status) { return (status & MDA_LOCK_MASK) >> MDA_LOCK_SHIFT; }

// One entity-table entry. The memory word is meaningful only while INCACHE or RWLOCK
// is set. The disk word holds the paging-file offset of the entity's disk block (-1:
// none written); in a memory model the kept memory chain (a record address, 0 for
// none); while DELETED the next number of the free list.
struct mda_EntityEntry {
    void *mem;
    intptr_t disk;
    TF tf;
    uint32_t status;
};

// Model callbacks: open and close get (flags, model), the restore pair (flags 0, model),
// set-current (model).
using mda_OpenCB = int (*)(int flags, int model);
using mda_CloseCB = int (*)(int flags, int model);
using mda_RestoreCB = int (*)(int flags, int model);
using mda_SetCurrentCB = int (*)(int model);
// Entity event callback: (event kind, address of the handle).
using mda_EntityEventCB = int (*)(int kind, db_ptr *handle);

// Model-creation record, filled by mda_InitModelParms and then by the model's owner.
struct mda_ModelParms {
    char name[MDA_NAME_SIZE];
    const DDF *ddf;
    char keep_backptrs; // 1: the model keeps a back-reference table
    char paging_stats;  // 1: the paging file prints statistics when closed
    int32_t page_buffers;
    int32_t block_size;
    void *user_data;
    intptr_t user_words[2];
    mda_OpenCB open_cb;
    mda_RestoreCB before_restore_cb;
    mda_RestoreCB after_restore_cb;
    mda_CloseCB close_cb;
    mda_SetCurrentCB set_current_cb;
    intptr_t user_word;
};

// A named double parameter of a model (node of the model's parameter tree).
struct mda_ModelParm {
    char name[MDA_PARM_NAME_SIZE];
    double value;
};

// The value of a parameter that is not defined: 2^-52.
constexpr double MDA_DEFAULT_PARM = 2.220446049250313e-16;

// An array addressed by entity number whose pages are allocated on first touch.
constexpr int32_t MDA_PAGED_ZERO = 0x10000; // flags: new pages are zeroed
struct mda_PagedArray {
    int32_t last_page;    // highest page index allocated, -1 for none
    int32_t capacity;     // pages the directory can hold
    int32_t flags;
    int32_t per_page;     // elements per page (2048)
    int32_t element_size;
    int32_t page_bytes;   // element size x elements per page
    int32_t model;        // the current model at creation
    char **pages;         // the directory
};

// Per-type doubly linked lists of a model's entities, by entity index.
struct mda_TypeLink {
    db_ptr next;
    db_ptr prev;
};
struct mda_TypeLists {
    mda_PagedArray *links; // mda_TypeLink per entity number, zeroed pages
    db_ptr *first;
    db_ptr *cursor;
    db_ptr *last_but_one;
    db_ptr *last;
    int32_t *count;
    int32_t num_types;
    int32_t flags;
};

// One back-reference entry: kind 0 no parent, 1 value is the parent's handle, 2 value
// holds an olm_List * of parent handles.
struct mda_BackPtr {
    intptr_t value;
    int32_t kind;
};

// Filled by mda_GetModelInfo.
struct mda_ModelInfo {
    char name[MDA_NAME_SIZE];
    const DDF *ddf;
    char ddf_name[MDA_NAME_SIZE];
    char keep_backptrs;
    int32_t ddf_version; // version x 100 + release
    void *user_data;
    int32_t live_count;
    mda_TypeLists *type_lists;
};

// The current model (0 for none) and its record; the debugging stream.
extern int mda_CurrentModel;
extern mda_Model *mda_CurrentModelRec;
extern FILE *mda_DbgStream;

// Flags of mda_OpenModel.
constexpr int MDA_OPEN_KEEP_CURRENT = 0x01;
constexpr int MDA_OPEN_MEMORY_MODEL = 0x02;
// Flags of mda_AddEntity and mda_NewEntity.
constexpr int MDA_ADD_KEEP_LOCKED = 0x01;  // mda_AddEntity: stays in memory, locked once
constexpr int MDA_ADD_BACKPTRS = 0x02;     // mda_AddEntity: record the entity as parent of its children
constexpr int MDA_NEW_WRITE = 0x01;        // mda_NewEntity: written at once, not locked
constexpr int MDA_NEW_NO_CACHE = 0x02;     // mda_NewEntity: no cache entry
constexpr int MDA_USE_HANDLE = 0x80000;    // the handle passed in (a RESERVED number) is used
// Flags of mda_Lock and mda_Unlock.
constexpr int MDA_LOCK_WRITE = 0x02;
constexpr int MDA_UNLOCK_MODIFIED = 0x01;
constexpr int MDA_UNLOCK_INVALID = 0x02;
constexpr int MDA_UNLOCK_DELETE = 0x04;
constexpr int MDA_UNLOCK_FORCE = 0x08;
// Flags of mda_DeleteEntity.
constexpr int MDA_DELETE_KEEP_MEMORY = 0x01;
constexpr int MDA_DELETE_WITH_PARENTS = 0x02;
constexpr int MDA_DELETE_LEAVE_BACKPTRS = 0x04;
constexpr int MDA_DELETE_KEEP_PARENT_ENTRY = 0x08;
constexpr int MDA_DELETE_RESERVE = 0x80000;
// Flag of mda_ForEachEntity.
constexpr int MDA_FOREACH_DESCENDING = 0x01;

// Starts the model database: its catalog, the format extensions of handles, type forms
// and entities (registered only when the message system has been started), the model
// table, the current model and the debugging stream. Returns 0.
int mda_Init(int flags);
int mda_InitModelParms(int flags, mda_ModelParms *parms);
int mda_OpenModel(int flags, const mda_ModelParms *parms, int *model);
int mda_CloseModel(int flags, int model);
int mda_CloseAllModels(int flags);
int mda_SetCurrentModel(int model);
double mda_GetModelParm(int model, const char *name);
mda_ModelParm *mda_DefineModelParm(int model, const char *name, double value);
int mda_GetModelInfo(int model, mda_ModelInfo *info);
int mda_IsValidPtr(db_ptr handle);
int mda_ForEachEntity(int flags, int model, int (*function)(db_ptr handle));
// The type form of a stored entity, read from its table entry without locking it;
// MDA_NO_TYPE for a null or invalid handle.
TF mda_GetEntityTF(db_ptr handle);

int mda_AllocEntityMem(int flags, int model, TF tf, void **record);
int mda_AddEntity(int flags, void *record, db_ptr *handle);
int mda_NewEntity(int flags, int model, TF tf, void **record, db_ptr *handle);
int mda_Lock(int flags, db_ptr handle, void **record);
int mda_Unlock(int flags, db_ptr handle);
int mda_DeleteEntity(int flags, db_ptr handle);
int mda_MoveEntity(int flags, db_ptr old_handle, db_ptr new_handle);
int mda_SetOrigPtr(int flags, void *record, db_ptr origin);
int mda_SetEntityOrigPtr(int flags, db_ptr handle, db_ptr origin);
int mda_GetOrigPtr(int flags, db_ptr handle, db_ptr *origin);

// -- back-references and entity copy --

// Filter of a deep copy: called for every element of a pointer field of a copied entity
// with the element's handle and the address of its replacement (null to begin with);
// answers non-zero when the child is to be copied. A child that it declines becomes
// whatever it wrote into the replacement: the child itself to share it, null otherwise.
using mda_CopyFilter = int (*)(db_ptr child, db_ptr *replacement);

// Flag of mda_RebuildBackPtrs: every open model.
constexpr int MDA_ALL_MODELS = 0x100000;

// Stores child in *field (when field is given) and records parent as a parent of child,
// in a model that keeps back-references; a parent referencing a child in n fields is
// recorded n times. Nothing is recorded for a null child or an unnumbered parent. A child
// of a model that is not open, and, in a model that keeps back-references, a number that
// names no entity (never handed out, or deleted), is refused with INVALID_PTR; the field
// is then unchanged, as on every failure.
int mda_AddPtr(db_ptr parent, db_ptr child, db_ptr *field);
// Removes the first record of parent from child's parents (the field is the caller's).
// PAR_NOT_FOUND when parent is not recorded; NO_BACKPTRS when a model that keeps
// back-references has no table. Nothing for a null child, an unnumbered parent, or a
// child in a model that keeps none.
int mda_DeletePtr(db_ptr parent, db_ptr child);
// mda_DeletePtr of the handle in *field, then mda_AddPtr of child into it. On failure
// the field and the back-references are as they were.
int mda_ModifyPtr(db_ptr parent, db_ptr child, db_ptr *field);
// The number of parents recorded for an entity (0 without a table).
int mda_GetParentCount(int flags, db_ptr handle, int *count);
// The parents of an entity in recording order, in a heap array that the caller frees
// with free(); count 0 and a null array without parents.
int mda_GetParents(int flags, db_ptr handle, int *count, db_ptr **parents);
// As mda_GetParents, keeping the parents whose type form equals tf.
int mda_GetParentsOfType(int flags, db_ptr handle, TF tf, int *count, db_ptr **parents);
// In each of count parents, the first pointer element (in definition order) that holds
// old_child is switched to new_child with mda_ModifyPtr. CHILD_NOT_FOUND, after all
// parents were handled, when some parent held no such element.
int mda_ReplaceChildPtr(int flags, int count, const db_ptr *parents, db_ptr old_child, db_ptr new_child);
// Throws away a model's back-reference table (MDA_ALL_MODELS: every open model's) and
// builds it again from the entities' pointer fields; the model keeps back-references
// from then on. Returns the first failure.
int mda_RebuildBackPtrs(int flags, int model);
// A copy of a record's whole memory chain, every member pointer, link word and array
// row pointer moved into the copy; handles in it still name the same entities. The copy
// is a record of the model without a number (self model << 27), keeping the source's
// origin handle.
int mda_CopyEntityMem(int flags, int model, const void *record, void **copy);
// Deep copy: as mda_CopyEntityMem, and every entity that the record references (as the
// filter decides; all without one) is copied once into the model, added to it with its
// back-references, and referenced by the copy in place of the original. The top-level
// copy is returned without a number; the caller adds it (flag 2 records its references).
// On failure nothing of the copy stays behind.
int mda_CopyEntity(int flags, int model, mda_CopyFilter filter, const void *record, void **copy);

template <class T>
    requires(!std::is_void_v<T>)
int mda_CopyEntityMem(int flags, int model, const void *record, T **copy)
{
    return mda_CopyEntityMem(flags, model, record, reinterpret_cast<void **>(copy));
}
template <class T>
    requires(!std::is_void_v<T>)
int mda_CopyEntity(int flags, int model, mda_CopyFilter filter, const void *record, T **copy)
{
    return mda_CopyEntity(flags, model, filter, record, reinterpret_cast<void **>(copy));
}

// ---- debugging and consistency ----

// Functions for a developer (a debugger or a test harness) to look into the model
// database. They print to mda_DbgStream (standard output after mda_Init) and print their
// findings at once instead of queuing them. Each returns 0 at once for a null handle,
// model 0 or a null pointer. Dumps lock entities for reading only, so that looking at an
// entity does not change its state.

// Flag of mda_DbgCheckAllModels: print a line on each model before checking it.
constexpr int MDA_DBG_VERBOSE = 0x01;
// Flag of mda_DbgCheckAllModels and the save dumps: return 0 at once.
constexpr int MDA_DBG_DISABLE = 0x40000;
// Flag of mda_DbgCheckBackPtrs: every open model (as for mda_RebuildBackPtrs).
constexpr int MDA_DBG_ALL_MODELS = MDA_ALL_MODELS;
// Longest answer line of mda_DbgEditEntity; longer lines are refused.
constexpr int MDA_DBG_EDIT_LINE = 512;

// The entity's handle, origin, type, every element of every field and its parents.
int mda_DbgPrintEntity(int flags, db_ptr handle);
// mda_DbgPrintEntity and a blank line pair for every live entity of the model.
int mda_DbgPrintModel(int flags, int model);
// The entity's table entry (memory and disk words, status, cache entry, lock count).
int mda_DbgPrintEntry(int flags, db_ptr handle);
// mda_DbgPrintEntry for every live entity of the model that is locked.
int mda_DbgPrintLocked(int flags, int model);
// The number of live entities of the model that are locked; prints nothing.
int mda_DbgCountLocked(int flags, int model);
// Every occupied cache entry of the model with its entity's entry, then the cache use.
int mda_DbgPrintCache(int flags, int model);
// The model's named parameters in name order.
int mda_DbgPrintModelParms(int flags, int model);
// Every call of the field walk over the entity, numbered from 1.
int mda_DbgTraceFields(int flags, db_ptr handle);
// Every block of a memory chain from the block of mem on, with its size, kind, extents
// and link word, and the chain's total size. DBG_BADMEMREF (not issued) when a link word
// names a variable that does not hold the next block, BAD_MBLOCK (not issued) when a
// block header is damaged (the walk stops there), else 0.
int mda_DbgPrintMemChain(int flags, void *mem);
// Checks the entity's paging-file copy, its table entry and its memory chain; returns
// the first finding's code (not issued again), or a lock failure.
int mda_DbgCheckEntity(db_ptr handle);
// mda_DbgCheckEntity for every live entity of an open model; the first finding's code.
int mda_DbgCheckModel(int flags, int model);
// Compares the model's recorded parents (MDA_DBG_ALL_MODELS: every open model's) with
// those rebuilt from the entities' pointer fields and prints every difference; the
// recorded tables are left as they were. BAD_BACKPTRS (not issued) when a difference
// was found.
int mda_DbgCheckBackPtrs(int flags, int model);
// mda_DbgCheckBackPtrs for every open model (MDA_DBG_VERBOSE: with a line on the model
// first); the first non-zero result.
int mda_DbgCheckAllModels(int flags);
// mda_SaveModel of an open model to path, overwriting the file.
int mda_DbgSaveModel(int flags, const char *path, int model);
// mda_SaveEntities of one entity (and what it references) to path, overwriting the file.
int mda_DbgSaveEntity(int flags, const char *path, db_ptr handle);
// mda_SaveEntities of the handles written in text (separated by blanks and commas,
// "0x" for hexadecimal), at most 32; invalid handles are reported and skipped.
int mda_DbgSaveEntityList(int flags, const char *path, const char *text);
// Edits the entity's field values from answers read from standard input, one line per
// element: a new value, an empty line (keep), "n" (next field), "d" (done, save) or "c"
// (cancel: the entity and its back-references are restored).
int mda_DbgEditEntity(int flags, db_ptr handle);

// ---- saved-model text ----

// A model, or a selection of its entities with everything they reference, as a text
// file: "BEGIN_MODEL <model> <definition> <version> <release>", one statement
// "#<number> = <entity name>(<values>);" per entity in ascending number, the values in
// the order of the field walk, then "END_MODEL <model>". Doubles are written with as
// many digits as reading them back bit for bit needs (16, or 17 where 16 do not do).
//
// Flags shared by the three functions.
constexpr int MDA_SAVE_DISABLE = 0x40000;   // return 0 at once
constexpr int MDA_SAVE_OVERWRITE = 0x200000; // mda_SaveModel, mda_SaveEntities: replace an existing file

// Writes every live entity of the model. FILE_EXISTS when the path exists, unless
// MDA_SAVE_OVERWRITE; OPEN_ERR when it cannot be created. A handle into another model
// is written as NULL (CROSS_MODEL_PTR, WARNING), and so is one that names no entity
// (INVALID_PTR, WARNING). On failure the file is removed. reserved: pass 0.
int mda_SaveModel(int flags, const char *path, int reserved, int model);
// Writes the count entities and, recursively, every entity of the same model that they
// reference, each once, into a file of the first handle's model.
int mda_SaveEntities(int flags, const char *path, int count, const db_ptr *handles);
// Reads a saved model into the model, which must hold no live entity (MODEL_NOT_EMPTY).
// Entity numbers are those of the file; numbers the file skips stay RESERVED; handles
// name the target model whatever model they were saved from. The file is checked as it
// is read (header, statement numbers, names, counts, values, references and their
// types); a fault gets its message with the line number in front of the text, and the
// model is then left as it was before the call. reserved: pass 0.
int mda_RestoreModel(int flags, const char *path, int reserved, int model);
// For a model type's after-restore check: refuses an entity that the read made, with
// FILE_READ_ERR naming the line of its statement and the detail ("Line n: entity k
// detail."); mda_RestoreModel then rolls the model back. The issued code (INVALID_ARG
// when no read is under way).
int mda_RefuseRestoredEntity(db_ptr entity, const char *detail);
