// ddf_testdef.h - a small data definition for the tests of the field walk: a curve with
// counts, a let, pointer-held and inline arrays; a mesh with a 3-D row-pointer member,
// scalar types with default keys and strings; a loop with a reference, a struct array
// held in a member and an inline struct array; a shell whose struct elements hold
// members of their own and an UNSIZED member; a grid of cells (struct array in a
// row-pointer block, each cell with a row-pointer member); a union; a subentity.
//
// The records are C++ structs and the descriptors' offsets, element and record sizes
// come from offsetof and sizeof, as in the library's own definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "ddf.h"
#include "mda.h"

namespace ddf_test {

// ---- the records ----

struct TCurve {
    // The header comes first in the record types, where the fixture writes the typeform and index.
    // It has no entry in fields, so a type's descriptors begin with the member behind it.
    mda_EntityHeader hdr;
    char type;
    int32_t degree;    // count, slot 1
    // The let reads slot 1, so degree has to be described ahead of this member. A degree of 3
    // gives an order of 4.
    int32_t order;     // let, slot 2: degree + 1
    int32_t num_knots; // count, slot 3
    int32_t num_ctrl;  // count, slot 4
    char planar;
    char closed;
    double *knots;     // [num_knots]
    double *ctrl_pts;  // [num_ctrl * 4]
    // One flat run of doubles whose length is a product in the descriptor: num_ctrl = 5 means 20
    // doubles.
    double bounds[2];
    double normal[3];
};

struct TMesh {
    mda_EntityHeader hdr;
    int32_t nu;        // slot 1
    int32_t nv;        // slot 2
    // Two levels of row pointers lead to the doubles, so points[u][v] is a run of three. With nu =
    // 2 and nv = 3 there are 2 * 3 * 3 = 18 doubles.
    double ***points;  // VARIABLE [nu][nv][3]
    int16_t s;         // default key 7
    float f;
    int32_t i;         // default key -3
    // Described as DDF_T_LONG but held in 32 bits, whatever the width of the platform's own long.
    int32_t l;         // long, default key 12
    char ch;           // default key 120
    // The first dimension counts the strings and the last is their width, so this member takes 16
    // bytes inside the record.
    char names[2][8];  // two fixed strings of 8
    char *label;       // vstring
};

struct TEdgeUse {
    char sense;
    // Two target types are allowed here, entries 1 and 2 of ptr_data: T_CURVE and T_MESH.
    db_ptr edge;
};
struct TPair {
    int32_t k;
    double x;
};
struct TLoop {
    mda_EntityHeader hdr;
    // A single target type, entry 0 of ptr_data: T_SHELL.
    db_ptr surf;         // reference
    int32_t num_edges;   // slot 1
    TEdgeUse *edges;     // struct PTRFIXED [num_edges]
    double weights[2];
    // The elements lie in the record itself, sizeof(TPair) apart; edges keeps only a pointer here
    // and has its elements elsewhere.
    TPair pair[2];       // inline struct array
};

// Each element brings its own count, so slot 2 holds a different value from one element to the
// next. With n = 2 and then n = 5, idx has two entries in the first element and five in the
// second.
struct TPoly {
    int32_t n;           // slot 2
    int32_t *idx;        // long PTRFIXED [polys.n]
};
struct TExtra {
    double v;
};
struct TShell {
    mda_EntityHeader hdr;
    int32_t num_polys;   // slot 1
    TPoly *polys;        // struct PTRFIXED [num_polys]
    // The descriptor's only dimension is the constant 0, so nothing in the record tells the
    // length; the same holds for extra.
    double *matrix;      // double PTRFIXED UNSIZED
    TExtra *extra;       // struct PTRFIXED UNSIZED
};

struct TCell {
    // The outer dimension is the constant 2 and the inner one comes from slot 3 of the enclosing
    // grid, so the cells of one grid share a shape. With nu = 2, ncoef is 3 and each cell holds 2
    // * 3 = 6 doubles.
    double **coefs;      // VARIABLE [2][ncoef]
};
struct TGrid {
    mda_EntityHeader hdr;
    int32_t nu;          // slot 1
    int32_t nv;          // slot 2
    int32_t ncoef;       // let, slot 3: nu + 1
    TCell **cells;       // struct VARIABLE [nu][nv]
};

// The tag values match the field numbers of the arms in fields, 1 for i and 2 for d. Reordering
// the arms there would break that match.
struct TChoice {
    int16_t tag;         // 1: i, 2: d, 0: none
    union {
        int32_t i;
        double d;
    } u;
};
struct TUnion {
    mda_EntityHeader hdr;
    TChoice choice;
    double after;
};

// Repeats the members of TPoint without the header; the two must keep the same order and types,
// since p in TSub is described through the point type's descriptors.
struct TPointFields {
    double x;
    double y;
};
struct TPoint {
    mda_EntityHeader hdr;
    double x;
    double y;
};
struct TSub {
    mda_EntityHeader hdr;
    char c;
    TPointFields p;      // subentity of the point form
    double z;
};

// The first arguments run from 1 to 8 in the order of Index, each one more than its type's index:
// T_LOOP is made from 3 and I_LOOP is 2.
constexpr TF T_CURVE = mda_MakeTF(1, 0);
constexpr TF T_MESH = mda_MakeTF(2, 0);
constexpr TF T_LOOP = mda_MakeTF(3, 0);
constexpr TF T_SHELL = mda_MakeTF(4, 0);
constexpr TF T_GRID = mda_MakeTF(5, 0);
constexpr TF T_UNION = mda_MakeTF(6, 0);
constexpr TF T_SUB = mda_MakeTF(7, 0);
constexpr TF T_POINT = mda_MakeTF(8, 0);

// Position in every per-type array below. A new type goes before NUM_TYPES and needs an entry at
// the same place in each of them.
enum Index { I_CURVE, I_MESH, I_LOOP, I_SHELL, I_GRID, I_UNION, I_SUB, I_POINT, NUM_TYPES };

// ---- field names ----

enum Name : int16_t {
    // Values are positions in names, so both lists must change together. N_NU and N_NV serve the
    // mesh and the grid alike.
    N_TYPE, N_DEGREE, N_ORDER, N_NUM_KNOTS, N_NUM_CTRL, N_PLANAR, N_CLOSED, N_KNOTS, N_CTRL_PTS, N_BOUNDS,
    N_NORMAL, N_NU, N_NV, N_POINTS, N_S, N_F, N_I, N_L, N_CH, N_NAMES, N_LABEL, N_SURF, N_NUM_EDGES, N_EDGES,
    N_EDGES_SENSE, N_EDGES_EDGE, N_WEIGHTS, N_PAIR, N_PAIR_K, N_PAIR_X, N_NUM_POLYS, N_POLYS, N_POLYS_N,
    N_POLYS_IDX, N_MATRIX, N_EXTRA, N_EXTRA_V, N_NCOEF, N_CELLS, N_CELLS_COEFS, N_CHOICE, N_CHOICE_I,
    N_CHOICE_D, N_AFTER, N_C, N_P, N_Z, N_X, N_Y, NUM_NAMES
};
// Members of struct elements carry the name of the member that holds them as a prefix. A string
// too many fails to compile, but one too few leaves a null pointer at the end.
inline const char *const names[NUM_NAMES] = {
    "type", "degree", "order", "num_knots", "num_ctrl", "planar", "closed", "knots", "ctrl_pts", "bounds",
    "normal", "nu", "nv", "points", "s", "f", "i", "l", "ch", "names", "label", "surf", "num_edges", "edges",
    "edges.sense", "edges.edge", "weights", "pair", "pair.k", "pair.x", "num_polys", "polys", "polys.n",
    "polys.idx", "matrix", "extra", "extra.v", "ncoef", "cells", "cells.coefs", "choice", "choice.i",
    "choice.d", "after", "c", "p", "z", "x", "y"};
inline const char *const descriptions[1] = {""};

// ---- descriptor builder ----

struct FD {
    // Value-initialised, so flags, key and modifiers stay zero unless a setter below changes them.
    ddf_FieldDesc d{};
    // Starts every descriptor as a scalar: one dimension of constant 1, with -1 for no let and no
    // span. The offset is the step from this member to the next, not its place in the record.
    constexpr FD(uint8_t type, int16_t name, uint8_t number, std::size_t offset)
    {
        d.type = type;
        d.name_index = name;
        d.desc_index = 0;
        d.let_index = -1;
        d.span = -1;
        d.field_number = number;
        // Eight bits hold the step, so two neighbouring members must start at most 255 bytes
        // apart; the cast would drop higher bits silently.
        d.offset = static_cast<uint8_t>(offset);
        d.ndims = 1;
        d.dims[0] = {1, 0, DDF_OP_VALUE};
    }
    // Replaces the flags rather than adding to them, so a combination has to be passed in one
    // call, as in ARR_PTR | DDF_UNSIZED.
    constexpr FD &flags(uint16_t f)
    {
        d.flags = f;
        return *this;
    }
    // Overwrites the constructor's single dimension. In the constexpr table a list longer than the
    // dims array fails to compile.
    constexpr FD &dims(std::initializer_list<ddf_DimTerm> terms)
    {
        d.ndims = static_cast<uint8_t>(terms.size());
        int i = 0;
        for (const ddf_DimTerm &t : terms)
            d.dims[i++] = t;
        return *this;
    }
    // For the end markers, which describe no data.
    constexpr FD &nodims()
    {
        d.ndims = 0;
        d.dims[0] = {};
        return *this;
    }
    // A negative term names a slot: slot(3) stores -3, and a later V(-3) refers to the same slot.
    // The cast is needed because -k is an int, which braces would not narrow.
    constexpr FD &slot(int16_t k) { return dims({{static_cast<int16_t>(-k), 0, DDF_OP_VALUE}}); }
    // Its meaning depends on the type: a default for scalars and counts, the element size for a
    // struct, a position in subent_tfis for a subentity, and -1 on DDF_T_ENDENT.
    constexpr FD &key(int16_t k)
    {
        d.key = k;
        return *this;
    }
    // For a struct, the number of descriptors from it to its DDF_T_ENDSTRUCT: edges is number 2
    // with span 3, and its end is number 5. For a subentity it is the size in bytes.
    constexpr FD &span(int16_t s)
    {
        d.span = s;
        return *this;
    }
    // For a let, the position of its first instruction in lets; the union uses the same field for
    // the padding between its tag and its arms.
    constexpr FD &let(int16_t first)
    {
        d.let_index = first;
        return *this;
    }
    // The targets are count consecutive entries of ptr_data starting at first.
    constexpr FD &ref(int16_t count, int16_t first)
    {
        d.modifiers = DDF_REFTYPE;
        d.target_count = count;
        d.first_target = first;
        return *this;
    }
    // Lets a chain of setters stand directly as an element of fields.
    constexpr operator ddf_FieldDesc() const { return d; }
};

// A positive argument is a constant and a negative one a slot: V(3) is three, V(-3) the value in
// slot 3.
constexpr ddf_DimTerm V(int16_t a) { return {a, 0, DDF_OP_VALUE}; }
constexpr ddf_DimTerm MUL(int16_t a, int16_t b) { return {a, b, DDF_OP_MUL}; }

constexpr uint16_t ARR_FIXED = DDF_ARRAY | DDF_FIXED;
constexpr uint16_t ARR_PTR = DDF_ARRAY | DDF_PTRFIXED;
constexpr uint16_t ARR_VAR = DDF_ARRAY | DDF_VARIABLE;

// Operands follow the same sign rule as dimension terms, and the third number names the slot that
// takes the result. Each let ends with its own DDF_OP_END, so the grid's starts at position 2, the
// number its descriptor passes to let().
inline constexpr ddf_LetInstr lets[] = {
    {-1, 1, -2, DDF_OP_ADD}, {0, 0, 0, DDF_OP_END}, // curve: order = degree + 1
    {-1, 1, -3, DDF_OP_ADD}, {0, 0, 0, DDF_OP_END}, // grid: ncoef = nu + 1
};

// First descriptors of the types.
constexpr uint16_t F_CURVE = 0, N_CURVE_FIELDS = 12;
// Each start is the previous start plus the previous count, giving 0, 12, 23, 35, 45, 52, 58 and
// 62. Counts include the end markers, so adding a descriptor means raising its type's count or all
// later types shift.
constexpr uint16_t F_MESH = F_CURVE + N_CURVE_FIELDS, N_MESH_FIELDS = 11;
constexpr uint16_t F_LOOP = F_MESH + N_MESH_FIELDS, N_LOOP_FIELDS = 12;
constexpr uint16_t F_SHELL = F_LOOP + N_LOOP_FIELDS, N_SHELL_FIELDS = 10;
constexpr uint16_t F_GRID = F_SHELL + N_SHELL_FIELDS, N_GRID_FIELDS = 7;
constexpr uint16_t F_UNION = F_GRID + N_GRID_FIELDS, N_UNION_FIELDS = 6;
constexpr uint16_t F_SUB = F_UNION + N_UNION_FIELDS, N_SUB_FIELDS = 4;
constexpr uint16_t F_POINT = F_SUB + N_SUB_FIELDS, N_POINT_FIELDS = 3;
constexpr uint16_t NUM_FIELDS = F_POINT + N_POINT_FIELDS;

// Descriptors stand in member order, with field numbers restarting at 0 for each type. The last
// member of a record carries the tail up to the record's end and DDF_T_ENDENT carries 0; in a
// struct element it is the reverse, the last member having 0 and DDF_T_ENDSTRUCT the tail. Counts
// and lets come before the arrays that use their slots. Both union arms have step 0 because they
// share an address, and with u at offset 8 the padding behind the two-byte tag is 6.
inline constexpr ddf_FieldDesc fields[NUM_FIELDS] = {
    // TCurve
    FD(DDF_T_CHAR, N_TYPE, 0, DDF_GAP(TCurve, type, degree)),
    FD(DDF_T_COUNT, N_DEGREE, 1, DDF_GAP(TCurve, degree, order)).slot(1),
    FD(DDF_T_LET, N_ORDER, 2, DDF_GAP(TCurve, order, num_knots)).slot(2).let(0),
    FD(DDF_T_COUNT, N_NUM_KNOTS, 3, DDF_GAP(TCurve, num_knots, num_ctrl)).slot(3),
    FD(DDF_T_COUNT, N_NUM_CTRL, 4, DDF_GAP(TCurve, num_ctrl, planar)).slot(4),
    FD(DDF_T_CHAR, N_PLANAR, 5, DDF_GAP(TCurve, planar, closed)),
    FD(DDF_T_CHAR, N_CLOSED, 6, DDF_GAP(TCurve, closed, knots)),
    FD(DDF_T_DOUBLE, N_KNOTS, 7, DDF_GAP(TCurve, knots, ctrl_pts)).flags(ARR_PTR).dims({V(-3)}),
    FD(DDF_T_DOUBLE, N_CTRL_PTS, 8, DDF_GAP(TCurve, ctrl_pts, bounds)).flags(ARR_PTR).dims({MUL(-4, 4)}),
    FD(DDF_T_DOUBLE, N_BOUNDS, 9, DDF_GAP(TCurve, bounds, normal)).flags(ARR_FIXED).dims({V(2)}),
    FD(DDF_T_DOUBLE, N_NORMAL, 10, DDF_TAIL(TCurve, normal)).flags(ARR_FIXED).dims({V(3)}),
    FD(DDF_T_ENDENT, -1, 11, 0).nodims().span(0).key(-1),
    // TMesh
    FD(DDF_T_COUNT, N_NU, 0, DDF_GAP(TMesh, nu, nv)).slot(1),
    FD(DDF_T_COUNT, N_NV, 1, DDF_GAP(TMesh, nv, points)).slot(2),
    FD(DDF_T_DOUBLE, N_POINTS, 2, DDF_GAP(TMesh, points, s)).flags(ARR_VAR).dims({V(-1), V(-2), V(3)}),
    FD(DDF_T_SHORT, N_S, 3, DDF_GAP(TMesh, s, f)).key(7),
    FD(DDF_T_FLOAT, N_F, 4, DDF_GAP(TMesh, f, i)),
    FD(DDF_T_INT, N_I, 5, DDF_GAP(TMesh, i, l)).key(-3),
    FD(DDF_T_LONG, N_L, 6, DDF_GAP(TMesh, l, ch)).key(12),
    FD(DDF_T_CHAR, N_CH, 7, DDF_GAP(TMesh, ch, names)).key(120),
    FD(DDF_T_FSTRING, N_NAMES, 8, DDF_GAP(TMesh, names, label)).flags(ARR_FIXED).dims({V(2), V(8)}),
    FD(DDF_T_VSTRING, N_LABEL, 9, DDF_TAIL(TMesh, label)),
    FD(DDF_T_ENDENT, -1, 10, 0).nodims().span(0).key(-1),
    // TLoop
    FD(DDF_T_PTR, N_SURF, 0, DDF_GAP(TLoop, surf, num_edges)).ref(1, 0),
    FD(DDF_T_COUNT, N_NUM_EDGES, 1, DDF_GAP(TLoop, num_edges, edges)).slot(1).key(1),
    FD(DDF_T_STRUCT, N_EDGES, 2, DDF_GAP(TLoop, edges, weights)).flags(ARR_PTR).dims({V(-1)}).key(sizeof(TEdgeUse)).span(3),
    FD(DDF_T_CHAR, N_EDGES_SENSE, 3, DDF_GAP(TEdgeUse, sense, edge)),
    FD(DDF_T_PTR, N_EDGES_EDGE, 4, 0).ref(2, 1),
    FD(DDF_T_ENDSTRUCT, -1, 5, DDF_TAIL(TEdgeUse, edge)).nodims(),
    FD(DDF_T_DOUBLE, N_WEIGHTS, 6, DDF_GAP(TLoop, weights, pair)).flags(ARR_FIXED).dims({V(2)}),
    FD(DDF_T_STRUCT, N_PAIR, 7, DDF_TAIL(TLoop, pair)).flags(ARR_FIXED).dims({V(2)}).key(sizeof(TPair)).span(3),
    FD(DDF_T_INT, N_PAIR_K, 8, DDF_GAP(TPair, k, x)),
    FD(DDF_T_DOUBLE, N_PAIR_X, 9, 0),
    FD(DDF_T_ENDSTRUCT, -1, 10, DDF_TAIL(TPair, x)).nodims(),
    FD(DDF_T_ENDENT, -1, 11, 0).nodims().span(0).key(-1),
    // TShell
    FD(DDF_T_COUNT, N_NUM_POLYS, 0, DDF_GAP(TShell, num_polys, polys)).slot(1).key(1),
    FD(DDF_T_STRUCT, N_POLYS, 1, DDF_GAP(TShell, polys, matrix)).flags(ARR_PTR).dims({V(-1)}).key(sizeof(TPoly)).span(3),
    FD(DDF_T_COUNT, N_POLYS_N, 2, DDF_GAP(TPoly, n, idx)).slot(2).key(1),
    FD(DDF_T_LONG, N_POLYS_IDX, 3, 0).flags(ARR_PTR).dims({V(-2)}),
    FD(DDF_T_ENDSTRUCT, -1, 4, DDF_TAIL(TPoly, idx)).nodims(),
    FD(DDF_T_DOUBLE, N_MATRIX, 5, DDF_GAP(TShell, matrix, extra)).flags(ARR_PTR | DDF_UNSIZED).dims({V(0)}),
    FD(DDF_T_STRUCT, N_EXTRA, 6, DDF_TAIL(TShell, extra)).flags(ARR_PTR | DDF_UNSIZED).dims({V(0)}).key(sizeof(TExtra)).span(2),
    FD(DDF_T_DOUBLE, N_EXTRA_V, 7, 0),
    FD(DDF_T_ENDSTRUCT, -1, 8, DDF_TAIL(TExtra, v)).nodims(),
    FD(DDF_T_ENDENT, -1, 9, 0).nodims().span(0).key(-1),
    // TGrid
    FD(DDF_T_COUNT, N_NU, 0, DDF_GAP(TGrid, nu, nv)).slot(1).key(2),
    FD(DDF_T_COUNT, N_NV, 1, DDF_GAP(TGrid, nv, ncoef)).slot(2).key(1),
    FD(DDF_T_LET, N_NCOEF, 2, DDF_GAP(TGrid, ncoef, cells)).slot(3).let(2),
    FD(DDF_T_STRUCT, N_CELLS, 3, DDF_TAIL(TGrid, cells)).flags(ARR_VAR).dims({V(-1), V(-2)}).key(sizeof(TCell)).span(2),
    FD(DDF_T_DOUBLE, N_CELLS_COEFS, 4, 0).flags(ARR_VAR).dims({V(2), V(-3)}),
    FD(DDF_T_ENDSTRUCT, -1, 5, DDF_TAIL(TCell, coefs)).nodims(),
    FD(DDF_T_ENDENT, -1, 6, 0).nodims().span(0).key(-1),
    // TUnion: two arms behind the 16-bit tag
    FD(DDF_T_STRUCT, N_CHOICE, 0, DDF_GAP(TUnion, choice, after)).flags(DDF_UNION).key(sizeof(TChoice)).span(3)
        .let(offsetof(TChoice, u) - sizeof(int16_t)),
    FD(DDF_T_INT, N_CHOICE_I, 1, 0),
    FD(DDF_T_DOUBLE, N_CHOICE_D, 2, 0),
    FD(DDF_T_ENDSTRUCT, -1, 3, 0).nodims(),
    FD(DDF_T_DOUBLE, N_AFTER, 4, DDF_TAIL(TUnion, after)),
    FD(DDF_T_ENDENT, -1, 5, 0).nodims().span(0).key(-1),
    // TSub
    FD(DDF_T_CHAR, N_C, 0, DDF_GAP(TSub, c, p)),
    FD(DDF_T_SUBENT, N_P, 1, DDF_GAP(TSub, p, z)).span(sizeof(TPointFields)).key(0),
    FD(DDF_T_DOUBLE, N_Z, 2, DDF_TAIL(TSub, z)),
    FD(DDF_T_ENDENT, -1, 3, 0).nodims().span(0).key(-1),
    // TPoint
    FD(DDF_T_DOUBLE, N_X, 0, DDF_GAP(TPoint, x, y)),
    FD(DDF_T_DOUBLE, N_Y, 1, DDF_TAIL(TPoint, y)),
    FD(DDF_T_ENDENT, -1, 2, 0).nodims().span(0).key(-1),
};


inline constexpr TF typeforms[NUM_TYPES] = {T_CURVE, T_MESH, T_LOOP, T_SHELL, T_GRID, T_UNION, T_SUB, T_POINT};
inline constexpr uint16_t fld_indices[NUM_TYPES] = {F_CURVE, F_MESH, F_LOOP, F_SHELL, F_GRID, F_UNION, F_SUB, F_POINT};
inline constexpr uint16_t fld_counts[NUM_TYPES] = {N_CURVE_FIELDS, N_MESH_FIELDS, N_LOOP_FIELDS, N_SHELL_FIELDS,
                                                   N_GRID_FIELDS, N_UNION_FIELDS, N_SUB_FIELDS, N_POINT_FIELDS};
// The fixture allocates records by these sizes. Braces refuse a narrowing constant, so a record
// above 65535 bytes would not compile.
inline constexpr uint16_t sizes[NUM_TYPES] = {sizeof(TCurve), sizeof(TMesh), sizeof(TLoop), sizeof(TShell),
                                              sizeof(TGrid), sizeof(TUnion), sizeof(TSub), sizeof(TPoint)};
inline const char *const ent_names[NUM_TYPES] = {"t_curve", "t_mesh", "t_loop", "t_shell",
                                                 "t_grid",  "t_union", "t_sub", "t_point"};
inline const char *const ent_titles[NUM_TYPES] = {"Curve", "Mesh", "Loop", "Shell", "Grid", "Union", "Sub", "Point"};
inline constexpr uint32_t uattrs[NUM_TYPES] = {};
// Must agree with the descriptors: the loop is the type with references and the shell the one with
// UNSIZED members.
inline constexpr uint8_t info[NUM_TYPES] = {0, 0, DDF_INFO_HAS_PTRS, DDF_INFO_HAS_UNSIZED, 0, 0, 0, 0};
// Entry 0 is the loop's surf target; entries 1 and 2 form the named group described by the count 2
// and start 1 below.
inline constexpr TF ptr_data[] = {T_SHELL, T_CURVE, T_MESH};
inline const char *const ptr_names[] = {"p_things"};
inline constexpr int16_t ptr_counts[] = {2};
inline constexpr int16_t ptr_indices[] = {1};
// Holds type indices, not typeforms; the key 0 of p in TSub picks this entry.
inline constexpr int16_t subent_tfis[] = {I_POINT};

// Filled by position, with counts set ahead of the arrays they measure. The 1 before ptr_data
// counts named groups, not its three entries. Being inline, it is one object with one address
// across all tests that include it.
inline const DDF definition = {
    "test",  2,       1,
    0,       nullptr, nullptr,
    1,       ptr_data, ptr_names, ptr_counts, ptr_indices,
    0,       nullptr,
    static_cast<int32_t>(sizeof lets / sizeof lets[0]), lets,
    NUM_TYPES, typeforms,
    NUM_NAMES, names,
    1,       descriptions,
    fields,  fld_indices, ent_names, fld_counts, ent_titles, uattrs, sizes, info,
    1,       subent_tfis,
    nullptr, nullptr, nullptr,
};

} // namespace ddf_test
