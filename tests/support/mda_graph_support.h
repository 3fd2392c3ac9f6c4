// mda_graph_support.h - a small data definition whose types reference each other (scalar
// pointer fields, a pointer array, a struct array with pointers, member blocks of
// doubles and a row-pointer grid), with helpers to build entities of it, read their
// references straight from the records and start the library for one test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ddf.h"
#include "mda.h"
#include "mpm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace mda_graph {

// ---- the records ----

struct Leaf {
    mda_EntityHeader header;
    int32_t id;
    // Fills the four bytes between id and the 8-byte-aligned value; it has no descriptor of its
    // own, and the leaf's id field passes offset 4 in graph_fields instead.
    int32_t spare;
    double value;
};
struct Pair {
    mda_EntityHeader header;
    int32_t id;
    db_ptr a;
    db_ptr b;
};
// Not an entity: it carries no header and lives as an element of a bag's faces block, so its two
// handles count as references of the bag.
struct Face {
    db_ptr surf;
    db_ptr parm;
};
// The five counts stand in the order of the slots 1 to 5 that graph_fields gives them: num_items
// is slot 1, num_faces 2, num_values 3, rows 4 and cols 5. Reordering them means changing the
// descriptors too.
struct Bag {
    mda_EntityHeader header;
    int32_t id;
    int32_t num_items;
    int32_t num_faces;
    int32_t num_values;
    int32_t rows;
    int32_t cols;
    db_ptr *items;
    Face *faces;
    double *values;
    double **grid;
};
struct Label {
    mda_EntityHeader header;
    char text[16];
};
// These layouts pin the records to what the descriptor table describes. They imply a 16-byte
// header and 8-byte pointers: a leaf's id sits at 16, spare at 20 and value at 24. A change that
// moves a member stops the build here and needs a matching change in graph_fields.
static_assert(offsetof(Leaf, value) == 24 && sizeof(Leaf) == 32);
static_assert(offsetof(Pair, a) == 20 && offsetof(Pair, b) == 24 && sizeof(Pair) == 28);
static_assert(offsetof(Bag, items) == 40 && offsetof(Bag, faces) == 48 && offsetof(Bag, values) == 56 &&
              offsetof(Bag, grid) == 64 && sizeof(Bag) == 72);
static_assert(sizeof(Face) == 8 && sizeof(Label) == 32);

constexpr TF kLeafTF = mda_MakeTF(1, 0);
constexpr TF kPairTF = mda_MakeTF(2, 0);
constexpr TF kBagTF = mda_MakeTF(3, 0);
constexpr TF kLabelTF = mda_MakeTF(4, 0);

// ---- the definition ----

constexpr ddf_FieldDesc Scalar(uint8_t type, int16_t name, uint8_t number, uint8_t offset = 0)
{
    // The base that the other field builders adjust: one dimension of literal extent 1, with no
    // let and no span. A handle is additionally marked as a reference with one target type; other
    // types leave both at 0.
    ddf_FieldDesc d{};
    d.modifiers = type == DDF_T_PTR ? DDF_REFTYPE : 0;
    d.name_index = name;
    d.let_index = -1;
    d.span = -1;
    d.target_count = type == DDF_T_PTR ? 1 : 0;
    d.type = type;
    d.field_number = number;
    d.ndims = 1;
    d.offset = offset;
    d.dims[0] = {1, 0, DDF_OP_VALUE};
    return d;
}
// Declares a count that arrays can refer to by slot. The slot is stored negated, which tells it
// from a literal extent: slot 2 becomes -2, and an array whose dimension is -2 takes its length
// from this field.
constexpr ddf_FieldDesc Count(int16_t name, uint8_t number, int16_t slot)
{
    ddf_FieldDesc d = Scalar(DDF_T_COUNT, name, number);
    d.key = 1;
    d.dims[0] = {static_cast<int16_t>(-slot), 0, DDF_OP_VALUE};
    return d;
}
// An array in a member block, counted by a slot.
constexpr ddf_FieldDesc Held(uint8_t type, int16_t name, uint8_t number, int16_t slot)
{
    ddf_FieldDesc d = Scalar(type, name, number);
    d.flags = DDF_ARRAY | DDF_PTRFIXED;
    d.dims[0] = {static_cast<int16_t>(-slot), 0, DDF_OP_VALUE};
    return d;
}
// The descriptors of the struct's members must follow directly in the table. The span covers them
// and the closing one: faces uses 3, for surf, parm and the ENDSTRUCT entry. The element size goes
// into key, which Count uses differently.
constexpr ddf_FieldDesc HeldStruct(int16_t name, uint8_t number, int16_t slot, int16_t span, int16_t size)
{
    ddf_FieldDesc d = Held(DDF_T_STRUCT, name, number, slot);
    d.span = span;
    d.key = size;
    return d;
}
// Both extents are slot references, rows first, matching the grid[i][j] indexing in NewBag.
constexpr ddf_FieldDesc Grid(int16_t name, uint8_t number, int16_t rows, int16_t cols)
{
    ddf_FieldDesc d = Scalar(DDF_T_DOUBLE, name, number);
    d.flags = DDF_ARRAY | DDF_VARIABLE;
    d.ndims = 2;
    d.dims[0] = {static_cast<int16_t>(-rows), 0, DDF_OP_VALUE};
    d.dims[1] = {static_cast<int16_t>(-cols), 0, DDF_OP_VALUE};
    return d;
}
// The length is a positive literal, the full size of the char array, so it has to agree with
// Label::text (16).
constexpr ddf_FieldDesc Text(int16_t name, uint8_t number, int16_t length)
{
    ddf_FieldDesc d = Scalar(DDF_T_FSTRING, name, number);
    d.dims[0] = {length, 0, DDF_OP_VALUE};
    return d;
}
// Ends either a struct or an entity. It has no name, hence the -1 index, and the span differs: 0
// for an entity's end, -1 for a struct's.
constexpr ddf_FieldDesc Closing(uint8_t type)
{
    ddf_FieldDesc d{};
    d.name_index = -1;
    d.let_index = -1;
    d.span = type == DDF_T_ENDENT ? 0 : -1;
    d.key = -1;
    d.type = type;
    return d;
}

// The per-type tables below run parallel to this one: leaf, pair, bag, label. A new type needs an
// entry at the same position in each of them, and num_types in MakeDefinition raised.
inline const TF graph_typeforms[] = {kLeafTF, kPairTF, kBagTF, kLabelTF};
// Descriptors refer to these by position, so new names belong at the end; inserting one in the
// middle would shift the indices used in graph_fields.
inline const char *const graph_fld_names[] = {"id",    "value", "a",     "b",          "num_items",  "num_faces",
                                              "num_values", "rows", "cols", "items", "faces", "faces.surf",
                                              "faces.parm", "values", "grid", "text"};
inline const char *const graph_fld_descs[] = {""};
inline const ddf_FieldDesc graph_fields[] = {
    // tst_leaf
    Scalar(DDF_T_INT, 0, 0, 4), Scalar(DDF_T_DOUBLE, 1, 1), Closing(DDF_T_ENDENT),
    // tst_pair
    Scalar(DDF_T_INT, 0, 0), Scalar(DDF_T_PTR, 2, 1), Scalar(DDF_T_PTR, 3, 2), Closing(DDF_T_ENDENT),
    // tst_bag
    Scalar(DDF_T_INT, 0, 0), Count(4, 1, 1), Count(5, 2, 2), Count(6, 3, 3), Count(7, 4, 4), Count(8, 5, 5),
    Held(DDF_T_PTR, 9, 6, 1), HeldStruct(10, 7, 2, 3, sizeof(Face)), Scalar(DDF_T_PTR, 11, 0),
    Scalar(DDF_T_PTR, 12, 1), Closing(DDF_T_ENDSTRUCT), Held(DDF_T_DOUBLE, 13, 8, 3), Grid(14, 9, 4, 5),
    Closing(DDF_T_ENDENT),
    // tst_label
    Text(15, 0, 16), Closing(DDF_T_ENDENT),
};
// Start of each type's run in graph_fields. Each start is the previous start plus the previous
// count: 0, 0 + 3 = 3, 3 + 4 = 7, 7 + 14 = 21.
inline const uint16_t graph_fld_indices[] = {0, 3, 7, 21};
// Closing descriptors are counted as well: the bag's 14 are its id, five counts, items, faces with
// two members and their ENDSTRUCT, values, grid and the ENDENT.
inline const uint16_t graph_fld_counts[] = {3, 4, 14, 2};
inline const char *const graph_names[] = {"tst_leaf", "tst_pair", "tst_bag", "tst_label"};
inline const char *const graph_titles[] = {"Test leaf", "Test pair", "Test bag", "Test label"};
inline const uint16_t graph_sizes[] = {sizeof(Leaf), sizeof(Pair), sizeof(Bag), sizeof(Label)};
inline const uint8_t graph_info[] = {0, DDF_INFO_HAS_PTRS, DDF_INFO_HAS_PTRS, 0};

// Definitions made under different names share the same static tables, since just the pointers are
// stored.
inline DDF MakeDefinition(const char *name)
{
    DDF d{};
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.version = 1;
    d.num_types = 4;
    d.typeforms = graph_typeforms;
    d.num_fld_names = static_cast<int32_t>(std::size(graph_fld_names));
    d.fld_names = graph_fld_names;
    d.num_fld_descs = 1;
    d.fld_descs = graph_fld_descs;
    d.fld_data = graph_fields;
    d.fld_indices = graph_fld_indices;
    d.ent_names = graph_names;
    d.ent_fldcnts = graph_fld_counts;
    d.ent_descs = graph_titles;
    d.ent_sizes = graph_sizes;
    d.ent_info = graph_info;
    return d;
}
inline const DDF graph_ddf = MakeDefinition("tst");

// ---- the library for one test ----

class Library : public testing::Test {
protected:
    void SetUp() override
    {
        // Checked before the library starts, because paging needs the folder. A failed assertion
        // here skips the test body, but TearDown still runs.
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
    }
    void TearDown() override
    {
        // Models are closed while the library is still up. The folder is a member of the fixture,
        // so it outlives both calls and is removed last.
        mda_CloseAllModels(0);
        zox_Terminate(0);
    }
    // Opens a model of the definition; 0 on failure.
    static int Open(bool keep_backptrs, const DDF *ddf = &graph_ddf, int flags = 0)
    {
        mda_ModelParms parms;
        // Must come before the assignments, which override the defaults it fills in.
        mda_InitModelParms(0, &parms);
        std::snprintf(parms.name, sizeof parms.name, "graph");
        parms.ddf = ddf;
        parms.keep_backptrs = keep_backptrs ? 1 : 0;
        int model = 0;
        return mda_OpenModel(flags, &parms, &model) == 0 ? model : 0;
    }

    // A folder of its own for the paging files, named by ZOLLIB_TMP; removed at the end.
    zolqa_test::ScratchFolder folder_{"mda_graph"};
};

// ---- building entities ----

// Adds a record (freed when the add fails); the handle, or null.
inline db_ptr Store(void *record, int flags)
{
    db_ptr handle = MDA_NULL_PTR;
    if (mda_AddEntity(flags, record, &handle) != 0) {
        // The record is gone after a failed add, so callers must not touch or free it again.
        mda_FreeMem(0, record);
        return MDA_NULL_PTR;
    }
    return handle;
}

// No back-reference flag by default, as a leaf references nothing.
inline db_ptr AddLeaf(int model, int32_t id, double value = 0.0, int flags = 0)
{
    Leaf *leaf = nullptr;
    if (mda_AllocEntityMem(0, model, kLeafTF, reinterpret_cast<void **>(&leaf)) != 0)
        return MDA_NULL_PTR;
    leaf->id = id;
    leaf->value = value;
    return Store(leaf, flags);
}

// Either handle may be null. By default the pair is recorded as parent of what it references,
// which is what Parents reads back.
inline db_ptr AddPair(int model, int32_t id, db_ptr a, db_ptr b, int flags = MDA_ADD_BACKPTRS)
{
    Pair *pair = nullptr;
    if (mda_AllocEntityMem(0, model, kPairTF, reinterpret_cast<void **>(&pair)) != 0)
        return MDA_NULL_PTR;
    pair->id = id;
    pair->a = a;
    pair->b = b;
    return Store(pair, flags);
}

// An unstored bag record of the model with the given references and members.
inline Bag *NewBag(int model, int32_t id, const std::vector<db_ptr> &items, const std::vector<Face> &faces,
                   const std::vector<double> &values = {}, int32_t rows = 0, int32_t cols = 0)
{
    Bag *bag = nullptr;
    if (mda_AllocEntityMem(0, model, kBagTF, reinterpret_cast<void **>(&bag)) != 0)
        return nullptr;
    bag->id = id;
    bool ok = true;
    // An empty vector leaves both the count and the pointer as the allocation set them. After a
    // failure ok stays false and the later blocks are skipped.
    if (!items.empty()) {
        bag->num_items = static_cast<int32_t>(items.size());
        // Member blocks are allocated against the bag rather than on the general heap, so they
        // belong to that record.
        ok = ok && mda_AllocMem(0, bag, bag->num_items * static_cast<int32_t>(sizeof(db_ptr)), &bag->items) == 0;
        if (ok)
            std::copy(items.begin(), items.end(), bag->items);
    }
    if (ok && !faces.empty()) {
        bag->num_faces = static_cast<int32_t>(faces.size());
        ok = mda_AllocMem(0, bag, bag->num_faces * static_cast<int32_t>(sizeof(Face)), &bag->faces) == 0;
        if (ok)
            std::copy(faces.begin(), faces.end(), bag->faces);
    }
    if (ok && !values.empty()) {
        bag->num_values = static_cast<int32_t>(values.size());
        ok = mda_AllocMem(0, bag, bag->num_values * static_cast<int32_t>(sizeof(double)), &bag->values) == 0;
        if (ok)
            std::copy(values.begin(), values.end(), bag->values);
    }
    // The grid needs both extents positive. Cells get distinct values as long as cols is at most
    // 100: with 2 rows and 3 columns they are 0, 1, 2 and 100, 101, 102.
    if (ok && rows > 0 && cols > 0) {
        bag->rows = rows;
        bag->cols = cols;
        ok = mda_AllocArray(0, bag, static_cast<int32_t>(sizeof(double)), &bag->grid, 2, rows, cols) == 0;
        for (int32_t i = 0; ok && i < rows; ++i)
            for (int32_t j = 0; j < cols; ++j)
                bag->grid[i][j] = 100.0 * i + j;
    }
    if (!ok) {
        mda_FreeMem(0, bag);
        return nullptr;
    }
    return bag;
}

// Builds a bag without values or grid. When NewBag fails it has already released the record, and
// null is returned without calling Store.
inline db_ptr AddBag(int model, int32_t id, const std::vector<db_ptr> &items, const std::vector<Face> &faces,
                     int flags = MDA_ADD_BACKPTRS)
{
    Bag *bag = NewBag(model, id, items, faces);
    return bag ? Store(bag, flags) : MDA_NULL_PTR;
}

// ---- reading references ----

// The non-null handles that a record references, in definition order, read from the
// record itself.
inline std::vector<db_ptr> RecordChildren(const void *record)
{
    // Duplicates are kept: a pair with the same handle in a and b yields it twice. Items {A, null,
    // B} and one face {C, null} give {A, B, C}.
    std::vector<db_ptr> out;
    const auto *header = static_cast<const mda_EntityHeader *>(record);
    auto push = [&](db_ptr h) {
        if (h != MDA_NULL_PTR)
            out.push_back(h);
    };
    // The members are spelled out per type instead of using the library's field walk, which gives
    // tests an independent result to compare with. Other types yield an empty list, so a new type
    // with references needs a branch here.
    if (header->tf == kPairTF) {
        const auto *p = static_cast<const Pair *>(record);
        push(p->a);
        push(p->b);
    } else if (header->tf == kBagTF) {
        const auto *b = static_cast<const Bag *>(record);
        for (int32_t i = 0; i < b->num_items; ++i)
            push(b->items[i]);
        for (int32_t i = 0; i < b->num_faces; ++i) {
            push(b->faces[i].surf);
            push(b->faces[i].parm);
        }
    }
    return out;
}

// The same for a stored entity.
inline std::vector<db_ptr> Children(db_ptr handle)
{
    void *record = nullptr;
    // A failed lock gives the same empty result as an entity without references.
    if (mda_Lock(0, handle, &record) != 0)
        return {};
    // The handles are copied out while the lock is held; the record pointer is not used after the
    // unlock.
    std::vector<db_ptr> out = RecordChildren(record);
    mda_Unlock(0, handle);
    return out;
}

// The parents recorded for an entity, in recording order.
inline std::vector<db_ptr> Parents(db_ptr handle)
{
    int count = -1;
    db_ptr *parents = nullptr;
    std::vector<db_ptr> out;
    // A lone null handle marks failure, which keeps it apart from the empty list of an entity
    // without parents.
    if (mda_GetParents(0, handle, &count, &parents) != 0)
        return {MDA_NULL_PTR};
    out.assign(parents, parents + count);
    // The array is handed over to the caller and comes from malloc, so it is freed here once
    // copied.
    std::free(parents);
    return out;
}

// Takes its argument by value, leaving the caller's list in order. Use it where recording order
// does not matter; duplicates remain.
inline std::vector<db_ptr> Sorted(std::vector<db_ptr> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The live entities of a model, ascending.
inline std::vector<db_ptr> LiveEntities(int model)
{
    // The callback has no user argument, so the lambda cannot capture and reaches the result
    // through this static pointer. Calls must therefore not nest or run in parallel.
    static std::vector<db_ptr> *out = nullptr;
    std::vector<db_ptr> result;
    out = &result;
    mda_ForEachEntity(0, model, [](db_ptr h) {
        out->push_back(h);
        return 0;
    });
    // Cleared because result is a local that leaves scope on return.
    out = nullptr;
    return result;
}

} // namespace mda_graph
