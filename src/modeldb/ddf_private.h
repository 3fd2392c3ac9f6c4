// ddf_private.h - internals of the data definitions and the field walk, shared with the
// model database's own walkers (saved-model text, dumps).
#pragma once

#include <cstdint>
#include <cstring>

#include "ddf.h"

// Counting slots of the walk in progress: slot k (from 1) holds the value of the k-th
// count or let field of the entity walked. Each walk saves and restores the table.
constexpr int DDF_MAX_SLOTS = 64;
extern int32_t ddf_CountSlots[DDF_MAX_SLOTS];

// The one-entry cache of ddf_TypeIndex on the current definition.
extern TF ddf_CachedTF;
extern int ddf_CachedIndex;

// Index of key in the ascending array sorted[0..n), or -1.
int mda__BinarySearch(const int32_t *sorted, int n, int32_t key);

// The value of operation op on the operands a and b (a negative operand is the value of
// its slot). Returns 0, or -1 for an unknown operation, a slot out of range or a
// division by zero.
int ddf__TermValue(int16_t a, int16_t b, uint16_t op, int64_t *value);

// Bytes of one element of the field: the string length for fstring, the structure size
// for struct, the type's size otherwise (0 for an unknown type).
int32_t ddf__ElemSize(const ddf_FieldDesc *desc);
// Element count of the field at field (the record's field, which holds the member
// pointer for pointer-held arrays): FIXED with one term its constant, UNSIZED the member
// block's bytes over the element size (0 without a member), otherwise the product of the
// term values (the last term of an fstring excluded). -1 when the count cannot be given:
// a negative factor, a division by zero, a slot out of range, an overflow, a member that
// is not a block of the field's kind.
int32_t ddf__FieldCount(const ddf_FieldDesc *desc, void *field);
// The extents of the field's terms (terms whose operation is not 101-105 give none);
// for UNSIZED the first extent follows from the member's bytes (0 without one). The
// extents of an fstring end with its length. Returns 0, or -1 as ddf__FieldCount.
int ddf__FieldDims(const ddf_FieldDesc *desc, void *member, int32_t extents[4], int *ndims);
// Runs the let program from first up to its end instruction (never at or past end):
// every result goes to its slot, the last one also into let_field. Returns 0, or -1 for
// a program that runs off its table, uses a slot out of range, divides by zero or
// overflows.
int ddf__RunLet(const ddf_LetInstr *first, const ddf_LetInstr *end, void *let_field);

// The arm that tag picks in the union whose descriptor is u and whose endstruct is
// endstruct: 1 the first descriptor behind u (a struct arm with its endstruct), 0 or a tag
// past the last arm none. Gives [*arm, *arm_end), both null for none. Returns 0, or -1
// for an arm that overruns the union (the arms before the one picked are checked).
int ddf__UnionArm(const ddf_FieldDesc *u, const ddf_FieldDesc *endstruct, int tag, const ddf_FieldDesc **arm,
                  const ddf_FieldDesc **arm_end);
// Bytes from the start of a union element to its arms: the tag and the gap behind it.
inline int32_t ddf__UnionArmOffset(const ddf_FieldDesc *u) { return 2 + (u->let_index > 0 ? u->let_index : 0); }

// The field walk over the descriptors [first, end) of the entity's type at field, with
// the current definition; region_end bounds the record. mda_TraverseEntity sets up the
// definition and the walk state around it.
int ddf__WalkFields(int flags, void *entity, void *field, const ddf_FieldDesc *first, const ddf_FieldDesc *end,
                    char *region_end, mda_FieldCB callback);

// The field types that hold values (numbers, fixed and variable strings, handles): the
// walk reports each such field once, with its element count and its first element.
constexpr bool ddf__IsValueType(int type) { return type >= DDF_T_SHORT && type <= DDF_T_PTR; }

// Calls visit(element, i) for the count elements of a field from its first element on,
// ddf__ElemSize(desc) bytes apart, as a field callback receives them. Stops at the first
// non-zero answer and returns it; 0 when every element answered 0.
template <class Visit>
int ddf__ForEachElement(const ddf_FieldDesc *desc, int64_t count, void *first, Visit &&visit)
{
    const int64_t elem = ddf__ElemSize(desc);
    char *at = static_cast<char *>(first);
    for (int64_t i = 0; i < count; ++i)
        if (const int rc = visit(at + i * elem, i))
            return rc;
    return 0;
}

// Unaligned-safe access to record words.
template <class T>
inline T ddf__Load(const void *address)
{
    T value;
    std::memcpy(&value, address, sizeof value);
    return value;
}
template <class T>
inline void ddf__Store(void *address, T value)
{
    std::memcpy(address, &value, sizeof value);
}
