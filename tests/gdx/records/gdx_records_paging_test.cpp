// Tests of the "gdx" records in a model: every type is allocated, given its defaults,
// filled field by field through the definition, stored, paged out and read back (from
// the paging file, and from the kept chain of a memory model), and read again field by
// field with its values and member arrays intact; references inside records and struct
// arrays are seen by the back-reference walks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ddf.h"
#include "gdx_records.h"
#include "mda.h"
#include "mda_private.h"
#include "mpm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace {

// Drives records of the types in the gdx definition through a fill, store, page-out and read-back
// cycle, once per kind of model. One callback, FillOrCheck, serves both the filling and the
// checking walk; each expected value is computed from type code, field number, struct element and
// index, so the test keeps no copy of the data. The walks share the global g, which StartWalk must
// reset before each of them. CheckDirectly then reads chosen members through the C++ structs,
// independently of the definition. GdxReferences reuses the fixture with back pointers kept,
// building a small topology from the bottom up and deleting it from the top down.
struct ModelKind {
    // Becomes the last part of the test name, so it must be unique within a suite and hold only
    // letters, digits or underscores, as gtest requires.
    const char *what;
    int open_flags;
    // 0 for the paging tests, whose references are made-up handles; 1 for GdxReferences, which
    // counts parents.
    char keep_backptrs;
};

class GdxPaging : public testing::TestWithParam<ModelKind> {
protected:
    // Each test gets a model of its own. A failed assertion here keeps gtest from running the test
    // body, so the tests can rely on model_ being open.
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        std::snprintf(parms.name, sizeof parms.name, "GDX");
        parms.ddf = gdx_Definition();
        parms.keep_backptrs = GetParam().keep_backptrs;
        ASSERT_EQ(mda_OpenModel(GetParam().open_flags, &parms, &model_), 0);
    }
    // Undoes SetUp in reverse: the models are closed before zox is terminated. gtest calls this
    // after a failed test as well, so tests need not delete the entities they leave behind.
    void TearDown() override
    {
        mda_CloseAllModels(0);
        zox_Terminate(0);
    }
    bool Memory() const { return (GetParam().open_flags & MDA_OPEN_MEMORY_MODEL) != 0; }

    // A fixture's members are destroyed after TearDown, so the folder object outlives the closing
    // of the model.
    zolqa_test::ScratchFolder folder_{"gdx_paging"};
    int model_ = 0;
};

// ---- the values written into every field ----

// Counts by field name; counts of struct-array elements grow by one per element.
int32_t CountValue(const std::string &name, int occurrence)
{
    // The keys must match the definition's field names exactly, including the struct prefix as in
    // "polygons.num_polygon_pnts". The NURB numbers agree with each other: 7 knots = 4 points +
    // degree 2 + 1, and for the surface 6 = 3 + 2 + 1 in u and 4 = 2 + 1 + 1 in v. A changed count
    // also changes the totals in kElements and the indices in CheckDirectly.
    static const std::map<std::string, int32_t> counts = {
        {"degree", 2},          {"num_of_knots", 7},       {"num_of_ctrl_pts", 4},       {"nsegs", 2},
        {"num_of_pnts", 5},     {"num_of_curves", 3},      {"u_degree", 2},              {"v_degree", 1},
        {"num_of_u_knots", 6},  {"num_of_v_knots", 4},     {"num_of_u_ctrl_pts", 3},     {"num_of_v_ctrl_pts", 2},
        {"nusegs", 2},          {"nvsegs", 3},             {"num_surf_curves", 2},       {"num_u_points", 3},
        {"num_v_points", 2},    {"num_facet_points", 4},   {"num_facet_segs", 2},        {"facet_seg.num_facet_edges", 1},
        {"num_points", 4},      {"num_polygons", 3},       {"polygons.num_polygon_pnts", 3}, {"num_faces", 2},
        {"num_of_edge_curves", 3}, {"num_of_edges", 4},    {"num_of_bounds", 2},         {"num_of_loops", 2},
        {"num_of_faces", 3},    {"num_of_shells", 2},
    };
    const auto it = counts.find(name);
    // -1 marks an unknown name, which FillOrCheck reports as an error; a count field added to the
    // definition therefore fails the test until it gets an entry here.
    return it == counts.end() ? -1 : it->second + occurrence;
}

// The fraction 0.25 is exact in binary, so the value can be compared with == after storage.
// Example: field 4, element 0, index 14 gives code * 10000 + 414.25.
double DoubleValue(int code, int field, int element, int i) { return code * 10000.0 + field * 100.0 + element * 10.0 + i + 0.25; }
// For nonnegative inputs the result lies between 1 and 120: it fits a char whether signed or not,
// and it is never 0, so a byte left at zero is noticed.
char CharValue(int code, int field, int element, int i) { return static_cast<char>((code + field * 3 + element * 5 + i) % 120 + 1); }
int32_t IntValue(int code, int field, int element, int i) { return code * 100000 + field * 1000 + element * 100 + i; }
// The handle is computed, not obtained by storing an entity, with an index from 1 to 5000 for
// nonnegative inputs. The paging tests only compare these handles and never lock them.
db_ptr PtrValue(int model, int code, int field, int element, int i)
{
    return mda_MakePtr(model, 1 + (code * 7 + field * 3 + element + i) % 5000);
}

// The walk in progress: the record's type code, the number of the struct element opened
// last (fields behind a struct array keep the number of its last element), the
// counts met by name, and what went wrong.
struct WalkState {
    bool fill = false;
    int model = 0;
    int code = 0;
    // -1 means that no struct element has been opened yet, so the first one opened becomes number
    // 0.
    int element = -1;
    // How often each count name has been met in this walk. Starting empty for each walk is what
    // makes a checking walk expect the same growing counts that the filling walk wrote.
    std::map<std::string, int> occurrences;
    std::vector<std::string> errors;
    int64_t elements = 0; // elements of every kind seen
};
// Global because the walk is handed a plain function, FillOrCheck, which has no other way to reach
// the test's state. Only one walk can be in progress at a time.
WalkState g;

const char *NameOf(const ddf_FieldDesc *desc)
{
    return desc != nullptr && desc->name_index >= 0 ? gdx_Definition()->fld_names[desc->name_index] : "";
}

// Called by the traversal for each field. When filling, it writes the expected value and then runs
// the same comparison on it; when checking, it only compares. Errors are collected in g rather
// than reported here, so callers must look at g.errors after the walk.
int FillOrCheck(void *, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    if (type == DDF_T_STRUCT) {
        // Only a call with a count of 1 is taken as the opening of a single element; a call with
        // another count leaves the number alone.
        if (count == 1)
            ++g.element;
        return 0;
    }
    if (type == DDF_T_ENDSTRUCT || type == DDF_T_ENDENT)
        return 0;
    const std::string name = NameOf(desc);
    const int field = desc->field_number;
    // Fields met before any struct element count as element 0, the same number as the fields of
    // the first element.
    const int element = g.element < 0 ? 0 : g.element;
    if (type == DDF_T_COUNT) {
        // The post-increment passes 0 at the first meeting of a name. The three polygons thus get
        // 3 + 0, 3 + 1 and 3 + 2 corners, which gives the member arrays different lengths.
        const int32_t expected = CountValue(name, g.occurrences[name]++);
        if (expected < 0) {
            g.errors.push_back("no count value for " + name);
            return MDA_WALK_STOP;
        }
        int32_t *value = static_cast<int32_t *>(address);
        // A wrong count is noted but does not stop the walk, unlike a wrong value further down.
        // Count fields return before g.elements is raised, so they are not part of the totals in
        // kElements.
        if (g.fill)
            *value = expected;
        else if (*value != expected)
            g.errors.push_back(name + ": count " + std::to_string(*value));
        return 0;
    }
    // An empty array may come without an address; one with elements may not, as the loop below
    // would go through the null pointer.
    if (count > 0 && address == nullptr) {
        g.errors.push_back(name + ": elements without an address");
        return MDA_WALK_STOP;
    }
    // Added before the values are looked at, so the total shows how many elements the walk
    // presented. Comparing it with kElements catches a field that the definition skips or sizes
    // wrongly, which value checks alone would not notice.
    g.elements += count;
    for (int32_t i = 0; i < count; ++i) {
        bool ok = true;
        switch (type) {
        case DDF_T_DOUBLE: {
            double *v = static_cast<double *>(address) + i;
            if (g.fill)
                *v = DoubleValue(g.code, field, element, i);
            ok = *v == DoubleValue(g.code, field, element, i);
            break;
        }
        case DDF_T_CHAR: {
            char *v = static_cast<char *>(address) + i;
            if (g.fill)
                *v = CharValue(g.code, field, element, i);
            ok = *v == CharValue(g.code, field, element, i);
            break;
        }
        case DDF_T_INT:
        case DDF_T_LONG: {
            int32_t *v = static_cast<int32_t *>(address) + i;
            if (g.fill)
                *v = IntValue(g.code, field, element, i);
            ok = *v == IntValue(g.code, field, element, i);
            break;
        }
        case DDF_T_PTR: {
            db_ptr *v = static_cast<db_ptr *>(address) + i;
            if (g.fill)
                *v = PtrValue(g.model, g.code, field, element, i);
            ok = *v == PtrValue(g.model, g.code, field, element, i);
            break;
        }
        default:
            // A field type without a value function stops the walk, so that it cannot pass
            // unchecked.
            g.errors.push_back(name + ": unexpected field type " + std::to_string(type));
            return MDA_WALK_STOP;
        }
        if (!ok) {
            g.errors.push_back(name + ": element " + std::to_string(i));
            return MDA_WALK_STOP;
        }
    }
    return 0;
}

// Must precede each traversal: the assignment clears the element number, the occurrences, the
// errors and the total left by the walk before.
void StartWalk(bool fill, int model, int code)
{
    g = WalkState{};
    g.fill = fill;
    g.model = model;
    g.code = code;
}

// Element totals of one record filled with the counts above (in-record fields count
// their elements too): per type, independently of the definition.
const std::map<int, int64_t> kElements = {
    // conic: crvtyp 1, coeffs 5, t0, t1, angle, matrix 12
    {GDX_CONIC, 1 + 5 + 3 + 12},
    // nurb curve: type, 5 flags, knots 7, ctrl_pts 16, bounds 2, plane_normal 3
    {GDX_NURB_CURVE, 1 + 5 + 7 + 16 + 2 + 3},
    {GDX_ARC, 2 + 4 + 12},
    // spline curve, degree 2 (order 3), 2 segments: t 3, xyz_coefs 2 x 9
    {GDX_SPLINE_CURVE, 2 + 3 + 18},
    {GDX_POLYLINE, 3 + 15 + 3},
    {GDX_COMP_CURVE, 4 + 3 * 4 + 3},
    {GDX_OFFSET_CURVE, 3 + 3 + 1},
    {GDX_TRIM_CURVE, 1 + 2 + 1},
    // nurb surf 3 x 2: type, 5 flags, u_knots 6, v_knots 4, ctrl_pts 2 x 12, bounds 4
    {GDX_NURB_SURF, 1 + 5 + 6 + 4 + 24 + 4},
    // spline surf, orders 3 and 2, 2 x 3 patches of 2 x 3 x 3: type, ubrkpt 3, vbrkpt 4
    {GDX_SPLINE_SURF, 1 + 3 + 4 + 6 * 18},
    {GDX_RULED_SURF, 3},
    {GDX_REV_SURF, 6 + 2 + 1},
    {GDX_EXT_SURF, 3 + 1 + 1},
    {GDX_PLANE, 9 + 2},
    {GDX_CYLINDER, 9 + 2},
    {GDX_CONE, 9 + 3},
    {GDX_SPHERE, 9 + 1},
    {GDX_TORUS, 9 + 2},
    {GDX_OFFSET_SURF, 2},
    {GDX_RECT_TRIM_SURF, 2 + 4 + 1},
    {GDX_CURVE_MESH, 2 + 2},
    {GDX_RECT_MESH, 18 + 12},
    // facet shell: 4 points x 3, x 2, segments of 1 and 2 edge pairs
    {GDX_FACET_SHELL, 12 + 8 + 2 + 4},
    // poly shell: 4 points x 3, x 2, polygons of 3, 4 and 5 corners
    {GDX_POLY_SHELL, 12 + 8 + 3 + 4 + 5},
    {GDX_VERTEX, 3},
    {GDX_EDGE, 4},
    {GDX_EDGE_CURVE, 1 + 2 * 2 + 1 + 1},
    {GDX_COMP_EDGE_CURVE, 1 + 3 * 2},
    {GDX_LOOP, 4 * 2},
    {GDX_CURVE_BOUNDED_SURF, 4 + 2},
    {GDX_FACE, 3 + 2 * 2},
    {GDX_SHELL, 3 * 2},
    {GDX_SOLID, 1 + 2 * 2},
};

// A record of the type, given its defaults and then filled through the definition.
void *MakeFilled(int model, int code)
{
    // EXPECT rather than ASSERT is used in this function because gtest's ASSERT macros need a
    // function returning void. A failed allocation is handed on as null, which the callers assert
    // against.
    void *record = nullptr;
    EXPECT_EQ(mda_AllocEntityMem(0, model, gdx_MakeTF(code), &record), 0);
    if (record == nullptr)
        return nullptr;
    EXPECT_EQ(mda_InitEntityDefaults(0, record), 0);
    // The placement block is UNSIZED: the walk takes its length from the block.
    if (code == GDX_CONIC) {
        // Has to happen before the filling walk: with no block the walk would have no length to
        // present, and the 12 matrix values counted in kElements would be absent.
        EXPECT_EQ(mda_AllocMem(0, record, sizeof(mth_Matrix34), &static_cast<gdx_conic *>(record)->matrix), 0);
    }
    if (code == GDX_ARC) {
        EXPECT_EQ(mda_AllocMem(0, record, sizeof(mth_Matrix34), &static_cast<gdx_arc *>(record)->matrix), 0);
    }
    StartWalk(true, model, code);
    // The flag 1 sets this walk apart from the one in CheckValues, which passes 0: here the member
    // arrays have to come into being as the callback writes their counts.
    EXPECT_EQ(mda_TraverseEntity(1, record, FillOrCheck), 0);
    // The message is evaluated only if the expectation fails, that is when the list has an entry,
    // so front() is never called on an empty list.
    EXPECT_TRUE(g.errors.empty()) << g.errors.front();
    return record;
}

// Checks a record's values through the definition; the element total is returned.
int64_t CheckValues(int model, int code, void *record)
{
    StartWalk(false, model, code);
    EXPECT_EQ(mda_TraverseEntity(0, record, FillOrCheck), 0);
    for (const std::string &e : g.errors)
        ADD_FAILURE() << e;
    return g.elements;
}

// A few fields read directly from the records, at the positions the fill gave them.
void CheckDirectly(int model, int code, const void *record)
{
    switch (code) {
    case GDX_CONIC: {
        const auto *c = static_cast<const gdx_conic *>(record);
        ASSERT_NE(c->matrix, nullptr);
        EXPECT_EQ(c->matrix->m[11], DoubleValue(code, 5, 0, 11));
        EXPECT_EQ(c->coeffs[4], DoubleValue(code, 1, 0, 4));
        break;
    }
    case GDX_NURB_CURVE: {
        const auto *c = static_cast<const gdx_nurb_curve *>(record);
        // FillOrCheck never writes an order: the value has to follow from the degree count, 2 + 1
        // = 3.
        EXPECT_EQ(c->order, 3);
        EXPECT_EQ(c->knots[6], DoubleValue(code, 10, 0, 6));
        EXPECT_EQ(c->ctrl_pts[15], DoubleValue(code, 11, 0, 15));
        EXPECT_EQ(c->plane_normal[2], DoubleValue(code, 13, 0, 2));
        break;
    }
    case GDX_SPLINE_CURVE: {
        const auto *c = static_cast<const gdx_spline_curve *>(record);
        EXPECT_EQ(c->order, 3);
        // The two rows are walked as one run of 18 values. With 3 coordinates x order 3 = 9 to a
        // row, [1][8] is number 1 * 9 + 8 = 17.
        EXPECT_EQ(c->xyz_coefs[1][8], DoubleValue(code, 6, 0, 17));
        break;
    }
    case GDX_POLYLINE: {
        const auto *p = static_cast<const gdx_polyline *>(record);
        // Points are walked as x, y, z triples: 4 * 3 + 2 = 14, the last of 15 values.
        EXPECT_EQ(p->points[4][2], DoubleValue(code, 4, 0, 14));
        break;
    }
    case GDX_COMP_CURVE: {
        const auto *c = static_cast<const gdx_comp_curve *>(record);
        EXPECT_EQ(c->curves[2], PtrValue(model, code, 5, 0, 2));
        EXPECT_EQ(c->sense[1], CharValue(code, 6, 0, 1));
        EXPECT_EQ(c->trans_code[2], IntValue(code, 7, 0, 2));
        break;
    }
    case GDX_NURB_SURF: {
        const auto *s = static_cast<const gdx_nurb_surf *>(record);
        // Not written by the callback either: 4 coordinates for each of the 3 u points give 12,
        // the length of one net row.
        EXPECT_EQ(s->u_coords, 12);
        EXPECT_EQ(s->u_order, 3);
        EXPECT_EQ(s->v_order, 2);
        // Row 1 follows row 0 in the walk, so this is value 12 + 11 = 23, the last of the net.
        EXPECT_EQ(s->ctrl_pts[1][11], DoubleValue(code, 15, 0, 23));
        EXPECT_EQ(s->ctrl_pts[0][4], DoubleValue(code, 15, 0, 4));
        break;
    }
    case GDX_SPLINE_SURF: {
        const auto *s = static_cast<const gdx_spline_surf *>(record);
        EXPECT_EQ(s->u_order, 3);
        EXPECT_EQ(s->v_order, 2);
        // patch (1, 2) is the sixth element; [v 1][u 2][z] the last of 2 x 3 x 3
        EXPECT_EQ(s->poly_surf[1][2].patches[1][2][2], DoubleValue(code, 10, 5, 17));
        // The second v segment of the first u segment is element 1, which shows that the v segment
        // runs fastest. By the same rule patch (1, 2) above is 1 * 3 + 2 = 5.
        EXPECT_EQ(s->poly_surf[0][1].patches[0][0][0], DoubleValue(code, 10, 1, 0));
        break;
    }
    case GDX_RECT_MESH: {
        const auto *m = static_cast<const gdx_rect_mesh *>(record);
        // For 3 x 2 points of 3 coordinates the index is 2 * 6 + 1 * 3 + 2 = 17; for the 2
        // parameters of each point below it is 1 * 4 + 0 * 2 + 1 = 5.
        EXPECT_EQ(m->mesh_points[2][1][2], DoubleValue(code, 2, 0, 17));
        EXPECT_EQ(m->mesh_parms[1][0][1], DoubleValue(code, 3, 0, 5));
        break;
    }
    case GDX_FACET_SHELL: {
        const auto *f = static_cast<const gdx_facet_shell *>(record);
        // Asserted first because the next line indexes the second edge pair, which exists only if
        // this count is 2. That pair's second point is value 1 * 2 + 1 = 3 of struct element 1.
        ASSERT_EQ(f->facet_seg[1].num_facet_edges, 2);
        EXPECT_EQ(f->facet_seg[1].facet_edge_points[1][1], IntValue(code, 6, 1, 3));
        EXPECT_EQ(f->facet_parms[3][1], DoubleValue(code, 2, 0, 7));
        break;
    }
    case GDX_POLY_SHELL: {
        const auto *p = static_cast<const gdx_poly_shell *>(record);
        // The third polygon has 3 + 2 = 5 corners, so index 4 below is its last one.
        ASSERT_EQ(p->polygons[2].num_polygon_pnts, 5);
        EXPECT_EQ(p->polygons[2].polygon_pnts[4], IntValue(code, 6, 2, 4));
        break;
    }
    case GDX_EDGE_CURVE: {
        const auto *e = static_cast<const gdx_edge_curve *>(record);
        EXPECT_EQ(e->faces[1].parm, PtrValue(model, code, 4, 1, 0));
        EXPECT_EQ(e->approx_curv, PtrValue(model, code, 7, 1, 0)) << "behind the struct: the last element's number";
        break;
    }
    case GDX_SOLID: {
        const auto *s = static_cast<const gdx_solid *>(record);
        EXPECT_EQ(s->shells[1].sense, CharValue(code, 3, 1, 0));
        EXPECT_EQ(s->shells[1].shell, PtrValue(model, code, 4, 1, 0));
        break;
    }
    default: break;
    }
}

// Fills, checks and stores one record of each type in the definition, pushes them all out of the
// cache, then locks each one and repeats the same checks. Checking before storing as well tells a
// fault in the filling from one in the paging.
TEST_P(GdxPaging, EveryTypeRoundTrips)
{
    const DDF &d = *gdx_Definition();
    std::vector<db_ptr> handles;
    for (int t = 0; t < d.num_types; ++t) {
        const int code = gdx_TypeCode(d.typeforms[t]);
        SCOPED_TRACE(d.ent_names[t]);
        void *record = MakeFilled(model_, code);
        ASSERT_NE(record, nullptr);
        // at() throws if the type has no entry in kElements, so a type added to the definition
        // cannot pass without a total.
        EXPECT_EQ(CheckValues(model_, code, record), kElements.at(code)) << "filled in memory";
        CheckDirectly(model_, code, record);
        db_ptr handle = MDA_NULL_PTR;
        ASSERT_EQ(mda_AddEntity(0, record, &handle), 0);
        // One handle is added for each type in definition order, so handles[k] below belongs to
        // typeforms[k]. From here on the record is reached through its handle, not the old
        // pointer.
        handles.push_back(handle);
    }
    // Enough further entities to push every record out of the cache.
    for (int i = 0; i < 2 * MDA_CACHE_ENTRIES; ++i) {
        void *record = nullptr;
        ASSERT_EQ(mda_AllocEntityMem(0, model_, gdx_MakeTF(GDX_VERTEX), &record), 0);
        db_ptr handle = MDA_NULL_PTR;
        ASSERT_EQ(mda_AddEntity(0, record, &handle), 0);
    }
    for (size_t k = 0; k < handles.size(); ++k) {
        const db_ptr handle = handles[k];
        const int code = gdx_TypeCode(d.typeforms[k]);
        SCOPED_TRACE(d.ent_names[k]);
        const mda_EntityEntry *entry = mda__HandleEntry(handle);
        ASSERT_NE(entry, nullptr);
        // Must come before the lock, which brings the record back. If it were still cached, the
        // later checks would only see the memory that was filled above and prove nothing about
        // paging.
        EXPECT_EQ(entry->status & (MDA_INCACHE | MDA_RWLOCK), 0u) << "paged out";
        EXPECT_EQ(mda_GetEntityTF(handle), d.typeforms[k]);
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(0, handle, &record), 0);
        const auto *header = static_cast<const mda_EntityHeader *>(record);
        EXPECT_EQ(header->tf, d.typeforms[k]);
        EXPECT_EQ(header->self, handle);
        EXPECT_EQ(CheckValues(model_, code, record), kElements.at(code)) << "read back";
        CheckDirectly(model_, code, record);
        EXPECT_EQ(mda_Unlock(0, handle), 0);
    }
}

// A record changed under a read/write lock is written again and read back changed,
// its members grown by the walk's reallocation.
TEST_P(GdxPaging, ChangedRecordIsWrittenAgain)
{
    void *record = MakeFilled(model_, GDX_POLYLINE);
    ASSERT_NE(record, nullptr);
    db_ptr handle = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(0, record, &handle), 0);
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, handle, &record), 0);
    auto *p = static_cast<gdx_polyline *>(record);
    // The order matters: raise the count, let the walk enlarge the members to match, and only then
    // write to the new elements. With 5 points allocated, points[6] lies outside the array until
    // the walk has run.
    p->num_of_pnts = 7;
    ASSERT_EQ(mda_TraverseEntity(1 | 4, p, nullptr), 0) << "members reallocated, contents kept";
    p->points[6][0] = -1.5;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, handle), 0);
    for (int i = 0; i < 2 * MDA_CACHE_ENTRIES; ++i) {
        void *v = nullptr;
        ASSERT_EQ(mda_AllocEntityMem(0, model_, gdx_MakeTF(GDX_VERTEX), &v), 0);
        db_ptr h = MDA_NULL_PTR;
        ASSERT_EQ(mda_AddEntity(0, v, &h), 0);
    }
    ASSERT_EQ(mda_Lock(0, handle, &record), 0);
    // The pointer is taken anew from this lock; the one from before the unlock must not be used
    // after the record has been paged out.
    p = static_cast<gdx_polyline *>(record);
    EXPECT_EQ(p->num_of_pnts, 7);
    EXPECT_EQ(p->points[4][2], DoubleValue(GDX_POLYLINE, 4, 0, 14)) << "kept by the reallocation";
    EXPECT_EQ(p->points[6][0], -1.5);
    EXPECT_EQ(p->points[5][1], 0.0) << "new elements are zero";
    EXPECT_EQ(mda_Unlock(0, handle), 0);
}

// Both kinds run without back pointers, since the filled records refer to handles that belong to
// no stored entity by design.
INSTANTIATE_TEST_SUITE_P(Models, GdxPaging,
                         testing::Values(ModelKind{"PagingFile", 0, 0}, ModelKind{"MemoryModel", MDA_OPEN_MEMORY_MODEL, 0}),
                         [](const testing::TestParamInfo<ModelKind> &info) { return std::string(info.param.what); });

// ---- references through the definition ----

class GdxReferences : public GdxPaging {};

template <class R>
R *NewRecord(int model, int code)
{
    void *record = nullptr;
    EXPECT_EQ(mda_AllocEntityMem(0, model, gdx_MakeTF(code), &record), 0);
    return static_cast<R *>(record);
}
// Stores with back pointers, so the references must already be set in the record when it is passed
// in. Entities referred to have to be stored first, as only storing yields their handles.
db_ptr Store(void *record)
{
    db_ptr handle = MDA_NULL_PTR;
    EXPECT_EQ(mda_AddEntity(MDA_ADD_BACKPTRS, record, &handle), 0);
    return handle;
}
int Parents(db_ptr handle)
{
    // Starts at -1 so that a failed call cannot be mistaken for an entity without parents.
    int count = -1;
    EXPECT_EQ(mda_GetParentCount(0, handle, &count), 0);
    return count;
}

// A small topology: the references in plain fields, in struct-array elements and in
// handle arrays are found by the back-reference walks; a null REFNONE reference is
// no parent link.
TEST_P(GdxReferences, TopologyReferencesAreParentLinks)
{
    auto *v1 = NewRecord<gdx_vertex>(model_, GDX_VERTEX);
    auto *v2 = NewRecord<gdx_vertex>(model_, GDX_VERTEX);
    const db_ptr hv1 = Store(v1), hv2 = Store(v2);
    auto *plane = NewRecord<gdx_plane>(model_, GDX_PLANE);
    const db_ptr hs = Store(plane);
    auto *poly = NewRecord<gdx_polyline>(model_, GDX_POLYLINE);
    const db_ptr hp = Store(poly);

    auto *ec = NewRecord<gdx_edge_curve>(model_, GDX_EDGE_CURVE);
    ec->num_faces = 1;
    ASSERT_EQ(mda_AllocMem(0, ec, sizeof(gdx_edge_curve_face), &ec->faces), 0);
    // The surface is referenced and the parm is left null. Only the first may add a parent, which
    // the count of 2 for hs further down confirms.
    ec->faces[0] = {hs, MDA_NULL_PTR};
    ec->approx_curv = hp;
    const db_ptr hec = Store(ec);

    auto *edge = NewRecord<gdx_edge>(model_, GDX_EDGE);
    edge->start_vertex = hv1;
    edge->end_vertex = hv2;
    edge->edge_curve = hec;
    edge->sense = 1;
    const db_ptr he = Store(edge);

    auto *loop = NewRecord<gdx_loop>(model_, GDX_LOOP);
    loop->num_of_edges = 1;
    ASSERT_EQ(mda_AllocMem(0, loop, sizeof(gdx_loop_edge), &loop->edges), 0);
    loop->edges[0] = {1, he};
    const db_ptr hl = Store(loop);

    auto *cec = NewRecord<gdx_comp_edge_curve>(model_, GDX_COMP_EDGE_CURVE);
    cec->num_of_edge_curves = 1;
    ASSERT_EQ(mda_AllocMem(0, cec, sizeof(gdx_surf_curve), &cec->surf_curves), 0);
    cec->surf_curves[0] = {1, hec};
    const db_ptr hcec = Store(cec);

    auto *cbs = NewRecord<gdx_curve_bounded_surf>(model_, GDX_CURVE_BOUNDED_SURF);
    cbs->surf = hs;
    cbs->num_of_bounds = 1;
    // The array holds plain handles rather than structs, the third way of holding a reference that
    // this test covers.
    ASSERT_EQ(mda_AllocMem(0, cbs, sizeof(db_ptr), &cbs->comp_edge_curve), 0);
    cbs->comp_edge_curve[0] = hcec;
    const db_ptr hcbs = Store(cbs);

    EXPECT_EQ(Parents(hv1), 1);
    EXPECT_EQ(Parents(hv2), 1);
    EXPECT_EQ(Parents(hs), 2) << "the edge curve's surface use and the bounded surface";
    EXPECT_EQ(Parents(hp), 1);
    EXPECT_EQ(Parents(hec), 2) << "the edge and the composite edge curve";
    EXPECT_EQ(Parents(he), 1);
    EXPECT_EQ(Parents(hcec), 1);
    EXPECT_EQ(Parents(hl), 0);
    EXPECT_EQ(Parents(hcbs), 0);

    // A referenced entity cannot be deleted; once its parents are gone it can.
    EXPECT_EQ(mda_DeleteEntity(0, hs), MDA_HAS_PARENTS);
    EXPECT_EQ(mda_DeleteEntity(0, he), MDA_HAS_PARENTS);
    mpm_DiscardPending(0);
    // Deletion runs from the top down. Removing the loop frees the edge; removing the edge takes
    // one parent from each vertex and from the edge curve, which falls from 2 to 1 because the
    // composite edge curve still uses it.
    EXPECT_EQ(mda_DeleteEntity(0, hl), 0);
    EXPECT_EQ(Parents(he), 0);
    EXPECT_EQ(mda_DeleteEntity(0, he), 0);
    EXPECT_EQ(Parents(hv1), 0);
    EXPECT_EQ(Parents(hec), 1);
    // Removing the bounded surface takes hs from 2 parents to 1 and leaves the composite edge
    // curve with none, so that one can go next, and after it the edge curve.
    EXPECT_EQ(mda_DeleteEntity(0, hcbs), 0);
    EXPECT_EQ(Parents(hs), 1);
    EXPECT_EQ(Parents(hcec), 0);
    EXPECT_EQ(mda_DeleteEntity(0, hcec), 0);
    EXPECT_EQ(mda_DeleteEntity(0, hec), 0);
    EXPECT_EQ(Parents(hs), 0);
    EXPECT_EQ(Parents(hp), 0);
    // The same call was refused above; it succeeds now that both users of the surface are gone.
    EXPECT_EQ(mda_DeleteEntity(0, hs), 0);
}

// The derived fixture needs its own instantiation, here with back pointers kept, since the parent
// counts depend on them.
INSTANTIATE_TEST_SUITE_P(Models, GdxReferences,
                         testing::Values(ModelKind{"PagingFile", 0, 1}, ModelKind{"MemoryModel", MDA_OPEN_MEMORY_MODEL, 1}),
                         [](const testing::TestParamInfo<ModelKind> &info) { return std::string(info.param.what); });

} // namespace
