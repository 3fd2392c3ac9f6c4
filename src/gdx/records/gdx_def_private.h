// gdx_def_private.h - the field lists of the "gdx" records expanded into layout tables:
// per type and per struct-array element, every field's kind, definition type, name,
// flags, dimensions and reference target, with its offset and size taken from the C++
// struct. The definition's descriptors are built from these tables at compile time
// (gdx_Definition.cpp), and the start-up self-check compares a definition against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ddf.h"
#include "gdx_records.h"

// One dimension term before its count is resolved to a counting slot: the value of the
// count or let field named (plus or times the constant), or the constant alone.
struct gdx__Term {
    const char *count; // the count's name (a member's own name inside an element); null: constant
    int16_t constant;
    uint16_t op;       // DDF_OP_VALUE, DDF_OP_ADD, DDF_OP_MUL
};

#define GDX_N(count) gdx__Term{#count, 0, DDF_OP_VALUE}
#define GDX_NPLUS(count, k) gdx__Term{#count, k, DDF_OP_ADD}
#define GDX_NTIMES(count, k) gdx__Term{#count, k, DDF_OP_MUL}
#define GDX_K(k) gdx__Term{nullptr, k, DDF_OP_VALUE}

// Kinds of layout entries.
enum : uint8_t {
    GDX__FIELD = 1,  // a field of the record or of a struct-array element
    GDX__OPEN = 2,   // a struct-array field; its members follow, then a GDX__CLOSE
    GDX__CLOSE = 3,
};

// One layout entry.
struct gdx__RawField {
    uint8_t kind;
    uint8_t type;        // DDF_T_...
    uint16_t flags;      // DDF_ARRAY ... (DDF_REFNONE included)
    const char *name;    // as the definition names it ("faces.surf"); null for a close
    const char *member;  // the member's own name ("surf"); the name for record fields
    uint32_t offset;     // offsetof in the record or element
    uint32_t size;       // bytes the field takes there
    uint32_t elem_size;  // open and close: sizeof the element struct
    uint8_t ndims;
    gdx__Term dims[4];
    const char *target;  // reference fields: an entity type name, "p_curves" or "p_surfs"
    gdx__Term let;       // let fields: the operand, constant and operation
};

struct gdx__Dims {
    uint8_t n;
    gdx__Term t[4];
};
template <class... T>
constexpr gdx__Dims gdx__MakeDims(T... terms)
{
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 4);
    return gdx__Dims{static_cast<uint8_t>(sizeof...(T)), {terms...}};
}
#define GDX__DIMS(...) gdx__MakeDims(__VA_ARGS__)

constexpr gdx__RawField gdx__Field(uint8_t type, uint16_t flags, const char *name, const char *member,
                                   std::size_t offset, std::size_t size, gdx__Dims dims, const char *target = nullptr,
                                   gdx__Term let = {})
{
    gdx__RawField f{};
    f.kind = GDX__FIELD;
    f.type = type;
    f.flags = flags;
    f.name = name;
    f.member = member;
    f.offset = static_cast<uint32_t>(offset);
    f.size = static_cast<uint32_t>(size);
    f.ndims = dims.n;
    for (int i = 0; i < 4; ++i)
        f.dims[i] = dims.t[i];
    f.target = target;
    f.let = let;
    return f;
}
constexpr gdx__RawField gdx__Open(uint16_t flags, const char *name, std::size_t offset, std::size_t elem_size,
                                  gdx__Dims dims)
{
    gdx__RawField f = gdx__Field(DDF_T_STRUCT, flags, name, name, offset, sizeof(void *), dims);
    f.kind = GDX__OPEN;
    f.elem_size = static_cast<uint32_t>(elem_size);
    return f;
}
constexpr gdx__RawField gdx__Close(std::size_t elem_size)
{
    gdx__RawField f{};
    f.kind = GDX__CLOSE;
    f.type = DDF_T_ENDSTRUCT;
    f.offset = static_cast<uint32_t>(elem_size);
    f.elem_size = static_cast<uint32_t>(elem_size);
    return f;
}

// Record fields (R is the record struct in the scope of the expansion).
#define GDX__SCALAR1 GDX__DIMS(GDX_K(1))
#define GDX__RAW_CHAR(name) gdx__Field(DDF_T_CHAR, 0, #name, #name, offsetof(R, name), sizeof(R::name), GDX__SCALAR1),
#define GDX__RAW_DOUBLE(name) gdx__Field(DDF_T_DOUBLE, 0, #name, #name, offsetof(R, name), sizeof(R::name), GDX__SCALAR1),
#define GDX__RAW_COUNT(name) \
    gdx__Field(DDF_T_COUNT, 0, #name, #name, offsetof(R, name), sizeof(R::name), GDX__DIMS(GDX_N(name))),
#define GDX__RAW_LET(name, operand, op, k)                                                                      \
    gdx__Field(DDF_T_LET, 0, #name, #name, offsetof(R, name), sizeof(R::name), GDX__DIMS(GDX_N(name)), nullptr, \
               gdx__Term{#operand, k, op}),
#define GDX__RAW_FIXED(name, n)                                                                       \
    gdx__Field(DDF_T_DOUBLE, DDF_ARRAY | DDF_FIXED, #name, #name, offsetof(R, name), sizeof(R::name), \
               GDX__DIMS(GDX_K(n))),
#define GDX__RAW_REF(name, target, fl) \
    gdx__Field(DDF_T_PTR, fl, #name, #name, offsetof(R, name), sizeof(R::name), GDX__SCALAR1, #target),
#define GDX__RAW_REFS(name, target, dims)                                                              \
    gdx__Field(DDF_T_PTR, DDF_ARRAY | DDF_PTRFIXED, #name, #name, offsetof(R, name), sizeof(R::name), \
               GDX__DIMS dims, #target),
#define GDX__RAW_MEMBER(ctype, ftype, name, fl, dims) \
    gdx__Field(ftype, DDF_ARRAY | (fl), #name, #name, offsetof(R, name), sizeof(R::name), GDX__DIMS dims),
#define GDX__RAW_STRUCTS(elem, ctype, name, fl, dims)                          \
    gdx__Open(DDF_ARRAY | (fl), #name, offsetof(R, name), sizeof(elem), GDX__DIMS dims), \
        GDX_ELEM_##elem(GDX__RAWM, elem, name) gdx__Close(sizeof(elem)),

// Element members.
#define GDX__RAWM_CHAR(E, P, name) \
    gdx__Field(DDF_T_CHAR, 0, #P "." #name, #name, offsetof(E, name), sizeof(E::name), GDX__SCALAR1),
#define GDX__RAWM_COUNT(E, P, name) \
    gdx__Field(DDF_T_COUNT, 0, #P "." #name, #name, offsetof(E, name), sizeof(E::name), GDX__DIMS(GDX_N(name))),
#define GDX__RAWM_REF(E, P, name, target, fl) \
    gdx__Field(DDF_T_PTR, fl, #P "." #name, #name, offsetof(E, name), sizeof(E::name), GDX__SCALAR1, #target),
#define GDX__RAWM_MEMBER(E, P, ctype, ftype, name, fl, dims)                                                 \
    gdx__Field(ftype, DDF_ARRAY | (fl), #P "." #name, #name, offsetof(E, name), sizeof(E::name), \
               GDX__DIMS dims),

// The layout table of every type: gdx__Layout_<type>::fields.
#define GDX__LAYOUT(code, type, CODE, title)                                          \
    struct gdx__Layout_##type {                                                       \
        using R = type;                                                               \
        static_assert(std::is_standard_layout_v<R>);                                  \
        static constexpr gdx__RawField fields[] = {GDX_FIELDS_##type(GDX__RAW)};      \
    };
GDX_TYPES(GDX__LAYOUT)
#undef GDX__LAYOUT

// One type of the definition: its code, names and record layout.
struct gdx__RawType {
    int code;
    const char *name;
    const char *title;
    uint32_t size; // sizeof the record
    const gdx__RawField *fields;
    int num_fields; // layout entries, opens, members and closes included
};

#define GDX__RAW_TYPE(code, type, CODE, title)                                                            \
    gdx__RawType{code, #type, title, sizeof(type), gdx__Layout_##type::fields,                            \
                 static_cast<int>(sizeof gdx__Layout_##type::fields / sizeof gdx__Layout_##type::fields[0])},
inline constexpr gdx__RawType gdx__RawTypes[] = {GDX_TYPES(GDX__RAW_TYPE)};
#undef GDX__RAW_TYPE
static_assert(sizeof gdx__RawTypes / sizeof gdx__RawTypes[0] == GDX_NUM_TYPES);

// Lookups in the layout tables, shared by the definition's construction and its check.
// Two names, both given and equal.
constexpr bool gdx__SameName(const char *a, const char *b)
{
    return a != nullptr && b != nullptr && std::string_view(a) == std::string_view(b);
}
// The counting slot (from 1) of the type's count or let field named count; 0 for none.
constexpr int gdx__CountSlot(const gdx__RawType &type, const char *count)
{
    int slot = 0;
    for (int i = 0; i < type.num_fields; ++i) {
        const gdx__RawField &f = type.fields[i];
        if (f.type == DDF_T_COUNT || f.type == DDF_T_LET) {
            ++slot;
            if (gdx__SameName(f.member, count))
                return slot;
        }
    }
    return 0;
}
// The code of the entity type named type_name; -1 for none.
constexpr int gdx__TypeCodeOf(const char *type_name)
{
    for (const gdx__RawType &t : gdx__RawTypes)
        if (gdx__SameName(t.name, type_name))
            return t.code;
    return -1;
}

// The sizes the definition "gdx" has.
constexpr int GDX__NUM_DESCRIPTORS = 240;
constexpr int GDX__NUM_NAMES = 138;
constexpr int GDX__NUM_LETS = 14;
constexpr int GDX__NUM_TARGETS = 30;

// Compares the definition with the records: header values, the type table, every
// type's descriptors against its record's layout (offsets, sizes, names, shapes,
// counting slots, let programs, reference targets), the name table's order. 0 when
// they agree; otherwise MDA INTERNAL_ERR (FATAL) naming the first disagreement.
int gdx__CheckDefinition(const DDF *ddf);
