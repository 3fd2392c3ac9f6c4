// ddf.h - data definitions: the entity types a model can hold, their field descriptors
// and the let programs of computed counts; the current definition and its type lookup;
// descriptor dumps. The field walk itself is mda_TraverseEntity (mda.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "mda.h"

constexpr int32_t DDF_MODULE_ID = 8;
// The DDF catalog. The binary definition-file reader these belong to is not part of the
// library; the walk refuses bad counts with INVALID_ARG.
constexpr int32_t DDF_NULL_MEMPTR = 0x80001;
constexpr int32_t DDF_INVALID_ARG = 0x80002;
constexpr int32_t DDF_FIELD_NOT_FOUND = 0x80003;
constexpr int32_t DDF_MALLOC_ERR = 0x80004;
constexpr int32_t DDF_OPEN_ERR = 0x80005;
constexpr int32_t DDF_READ_ERR = 0x80006;
constexpr int32_t DDF_VERSION_ERR = 0x80007;
constexpr int32_t DDF_ID_ERR = 0x80008;
constexpr int32_t DDF_NOT_UNION_TYPE = 0x80009;

struct zox_MsgCatalog;
extern const zox_MsgCatalog ddf_Catalog;

// Field type codes.
constexpr uint8_t DDF_T_NONE = 0;
constexpr uint8_t DDF_T_SHORT = 1;     // int16
constexpr uint8_t DDF_T_INT = 2;       // int32
constexpr uint8_t DDF_T_LONG = 3;      // int32 as well
constexpr uint8_t DDF_T_FLOAT = 4;
constexpr uint8_t DDF_T_DOUBLE = 5;
constexpr uint8_t DDF_T_CHAR = 6;      // one byte
constexpr uint8_t DDF_T_FSTRING = 7;   // fixed string; the last dimension term's constant is its length
constexpr uint8_t DDF_T_VSTRING = 8;   // char *
constexpr uint8_t DDF_T_PTR = 9;       // db_ptr
constexpr uint8_t DDF_T_COUNT = 10;    // int32 that other fields' dimensions refer to
constexpr uint8_t DDF_T_STRUCT = 11;
constexpr uint8_t DDF_T_ENDSTRUCT = 12;
constexpr uint8_t DDF_T_LET = 13;      // int32 computed by a let program
constexpr uint8_t DDF_T_UNION = 14;    // reported for the opening of a struct with DDF_UNION
constexpr uint8_t DDF_T_ENDUNION = 15;
constexpr uint8_t DDF_T_SUBENT = 16;
constexpr uint8_t DDF_T_DERIVED = 17;  // the stored fields end before it
constexpr uint8_t DDF_T_METHOD = 18;
constexpr uint8_t DDF_T_ENDENT = 19;
constexpr int DDF_NUM_FIELD_TYPES = 20;

// The field types' printed names, declaration spellings and element sizes on this
// platform (fstring and struct sizes come from the descriptor).
struct ddf_FieldType {
    const char *name;
    const char *decl;
    int32_t size;
};
extern const ddf_FieldType ddf_FieldTypes[DDF_NUM_FIELD_TYPES];

// Descriptor modifiers (carried and printed; only DDF_REFTYPE is set by definitions).
constexpr uint32_t DDF_ATTR = 0x01;
constexpr uint32_t DDF_DEFAULT = 0x02;
constexpr uint32_t DDF_FUNCTION = 0x04;
constexpr uint32_t DDF_RANGE = 0x08;
constexpr uint32_t DDF_REFTYPE = 0x10;
constexpr uint32_t DDF_LENGTH = 0x20;
constexpr uint32_t DDF_MAXLENGTH = 0x40;
constexpr uint32_t DDF_METHOD = 0x80;

// Descriptor flags.
constexpr uint16_t DDF_ARRAY = 0x01;
constexpr uint16_t DDF_FIXED = 0x02;    // array held inline in the record
constexpr uint16_t DDF_PTRFIXED = 0x04; // array in a plain member block the field points to
constexpr uint16_t DDF_VARIABLE = 0x08; // array in a row-pointer array block the field points to
constexpr uint16_t DDF_REFANY = 0x10;
constexpr uint16_t DDF_REFNONE = 0x20;  // a pointer field that may hold no reference
constexpr uint16_t DDF_UNION = 0x40;    // on a struct: its first 16 bits are a tag t that picks the t-th
                                       // descriptor after it (0: none) as the one arm walked
constexpr uint16_t DDF_UNSIZED = 0x80;  // the element count is taken from the member block's size

// Dimension-term and let operations.
constexpr uint16_t DDF_OP_END = 100;
constexpr uint16_t DDF_OP_VALUE = 101; // a
constexpr uint16_t DDF_OP_ADD = 102;   // a + b
constexpr uint16_t DDF_OP_SUB = 103;   // a - b
constexpr uint16_t DDF_OP_MUL = 104;   // a * b
constexpr uint16_t DDF_OP_DIV = 105;   // a / b, integer division
// In terms and let instructions a negative a or b is the value of counting slot -a
// (-b); a non-negative one is the constant itself.

// One dimension term.
struct ddf_DimTerm {
    int16_t a;
    int16_t b;
    uint16_t op;
};

// One let instruction (6 bytes): the result goes to counting slot -dest.
struct ddf_LetInstr {
    int16_t a;
    int16_t b;
    int8_t dest;
    uint8_t op;
};
static_assert(sizeof(ddf_LetInstr) == 6);

// One field descriptor.
//
// Layout on this platform, matching a C++ record struct of the same fields: a field
// takes its stored size - element size for a scalar, count x element size for a FIXED
// array, the structure size times the element count for an inline struct, one pointer
// (sizeof(void *)) for a PTRFIXED or VARIABLE member - followed by `offset` bytes up to
// the start of the next field (offsetof(next) - offsetof(this) - stored size). A struct
// descriptor's key is the size of one element (sizeof the element struct); the members
// start at the element's start, and the endstruct's offset is the element's tail padding
// (structure size - end of its last member), its first_target extra bytes after the
// struct field (normally 0). The type's record size (ent_sizes) is the sizeof of the
// record struct, mda_EntityHeader included. DDF_GAP and DDF_TAIL give these numbers.
struct ddf_FieldDesc {
    uint32_t modifiers;
    int16_t name_index;   // into fld_names; -1 for an unnamed descriptor
    int16_t desc_index;   // into fld_descs
    int16_t let_index;    // let: first instruction in opcodes; union: bytes between tag and arms; else -1
    int16_t span;         // struct: descriptors up to and including its endstruct; subent: its bytes; else -1 (endent 0)
    int16_t target_count; // ptr: number of ptr_data entries the field may reference
    int16_t first_target; // ptr: first of them; endstruct: bytes added after the struct field
    int16_t key;          // struct, union: structure size; subent: index into subent_tfis;
                          // count: referencing fields; derived, endent: fld_methods index;
                          // others: default value key
    uint8_t type;         // DDF_T_...
    uint8_t field_number; // ordinal within its type, from 0
    uint16_t flags;       // DDF_ARRAY ...
    uint8_t ndims;        // dimension terms in use, 0 to 4
    uint8_t offset;       // bytes between the end of this field and the start of the next
    ddf_DimTerm dims[4];
};

// The offset byte of field f of struct S followed by field next, and of the last field f.
#define DDF_GAP(S, f, next) (offsetof(S, next) - offsetof(S, f) - sizeof(S::f))
#define DDF_TAIL(S, f) (sizeof(S) - offsetof(S, f) - sizeof(S::f))

// ent_info bits.
constexpr uint8_t DDF_INFO_HAS_PTRS = 0x04;    // the type has db_ptr fields
constexpr uint8_t DDF_INFO_HAS_UNSIZED = 0x08; // the type has an UNSIZED member

// A data definition: constant tables built into the program.
struct DDF {
    char name[128];
    int32_t version;
    int32_t release;
    int32_t num_attrs;
    const char *const *attr_names;
    const uint32_t *attr_masks;
    int32_t num_ptr_sets;
    const TF *ptr_data;
    const char *const *ptr_names;
    const int16_t *ptr_counts;
    const int16_t *ptr_indices;
    int32_t num_vdescs;
    const void *vdescs;
    int32_t num_opcodes;
    const ddf_LetInstr *opcodes;
    int32_t num_types;
    const TF *typeforms;         // ascending; a type's position is its entity index
    int32_t num_fld_names;
    const char *const *fld_names;
    int32_t num_fld_descs;
    const char *const *fld_descs;
    const ddf_FieldDesc *fld_data;
    const uint16_t *fld_indices; // per entity index: its first descriptor in fld_data
    const char *const *ent_names;
    const uint16_t *ent_fldcnts; // descriptors of the type, its endent included
    const char *const *ent_descs;
    const uint32_t *ent_uattrs;
    const uint16_t *ent_sizes;   // record bytes, the entity header included
    const uint8_t *ent_info;
    int32_t num_subents;
    const int16_t *subent_tfis;  // entity index of each subentity form
    const void *sub_super_data;
    const TF *supertype_tfs;
    const TF *subtype_tfs;
};

// The current definition (null for none): set from the current model, and switched by
// mda_TraverseEntity for the length of a walk.
extern const DDF *ddf_CurDDF;
// The address of the pointer-held field being walked (for callbacks that allocate the
// member of an UNSIZED field themselves).
extern void *ddf_CurFieldAddr;

// Registers the DDF catalog, clears the current definition and the type cache.
int ddf_Init(int flags);
// Makes ddf the current definition; the type cache is emptied when it changes.
void ddf_SetCurDDF(const DDF *ddf);
// The entity index of tf in ddf, or -1. Lookups in the current definition go through a
// one-entry cache.
int ddf_TypeIndex(const DDF *ddf, TF tf);

// Descriptor dumps to standard output. ddf_DbgPrintTypeFields prints every descriptor of
// the type of tf in the current definition (nothing for MDA_NO_TYPE or an unknown type).
int ddf_DbgPrintField(int flags, const ddf_FieldDesc *desc);
int ddf_DbgPrintTypeFields(int flags, TF tf);
