// Tests of the "gdx" data definition and its records: the definition's tables against
// the published type, name, target and let tables; the field walk of representative
// records built by hand; let fields; default fill; the start-up self-check on the real
// definition and on corrupted copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ddf.h"
#include "gdx_records.h"
#include "gdx_def_private.h"
#include "mda.h"
#include "mpm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The struct rows further down expect a {count, pointer} element of 16 bytes and a {pointer}
// element of 8. With 4-byte pointers those numbers would be wrong, so such a build stops here
// instead of failing test by test.
static_assert(sizeof(void *) == 8, "the expected element sizes below are those of LP64");

// ---- library, model and folder for one test ----

class GdxRecords : public testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once, and the framework then skips the test body but still
    // runs TearDown. TearDown can therefore meet a library that was not started or a model that
    // was not opened.
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
        mda_ModelParms parms;
        // The parameters are initialised as a whole first; setting name and ddf before this call
        // would risk having them overwritten by the initial values.
        mda_InitModelParms(0, &parms);
        std::snprintf(parms.name, sizeof parms.name, "GDX");
        parms.ddf = gdx_Definition();
        ASSERT_EQ(mda_OpenModel(0, &parms, &model_), 0);
    }
    // Undoes SetUp in reverse order: the models are closed while the library is still running, and
    // the library is terminated last.
    void TearDown() override
    {
        mda_CloseAllModels(0);
        zox_Terminate(0);
    }
    // Uses EXPECT because the ASSERT macros need a function that returns void. After a failed
    // allocation the test goes on, and the result is null unless the call stored something, so a
    // crash right after such a failure has its cause here. The caller frees the record with
    // mda_FreeMem. R must be the struct that belongs to the code, as the cast is not checked.
    template <class R>
    R *Alloc(int code)
    {
        void *record = nullptr;
        EXPECT_EQ(mda_AllocEntityMem(0, model_, gdx_MakeTF(code), &record), 0);
        return static_cast<R *>(record);
    }
    static std::string FlushedText()
    {
        CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        std::string text = GetCapturedStderr();
        for (char &c : text) // the printed text is wrapped at blanks
            if (c == '\n')
                c = ' ';
        return text;
    }

    // Built together with the fixture object, so it exists before SetUp checks its path and it
    // outlives TearDown.
    zolqa_test::ScratchFolder folder_{"gdx_records"};
    int model_ = 0;
};

// The one shared, constant definition. Tests that need to change a table work on a DefinitionCopy
// instead.
const DDF &Def() { return *gdx_Definition(); }

// A plain linear scan that does not go through ddf_TypeIndex, so the other tests do not depend on
// the binary search under test. It compares the whole type form with form 0 and returns -1 for an
// unknown code. Callers that use the result directly as a table index must pass a code the
// definition has.
int IndexOf(int code)
{
    for (int i = 0; i < Def().num_types; ++i)
        if (Def().typeforms[i] == mda_MakeTF(code, 0))
            return i;
    return -1;
}

// ---- the definition's tables ----

struct TypeRow {
    // The type form is this code shifted left by 16 bits, with the form number 0 in the low part.
    int code;
    const char *name;
    const char *title;
};
// Rows stand in ascending code order, because row t is compared with entry t of the definition's
// tables and with entry t of the constants list below. A new type must be inserted at its place by
// code, not appended. The codes have gaps, such as 8 to 9 and 22 to 29.
const TypeRow kTypes[] = {
    {0, "gdx_conic", "Parametric Conic Arc"},
    {1, "gdx_nurb_curve", "General Rational B-Spline Curve"},
    {2, "gdx_arc", "Parametric Circular Arc"},
    {3, "gdx_spline_curve", "Parametric Spline Curve"},
    {4, "gdx_polyline", "Polyline Curve"},
    {5, "gdx_comp_curve", "Composite Curve"},
    {6, "gdx_offset_curve", "Offset Curve"},
    {7, "gdx_trim_curve", "Trim Curve"},
    {10, "gdx_nurb_surf", "General Rational B-Spline Surface"},
    {11, "gdx_spline_surf", "Parametric Spline Surface"},
    {12, "gdx_ruled_surf", "Ruled Surface"},
    {13, "gdx_rev_surf", "Revolved Surface"},
    {14, "gdx_ext_surf", "Extruded Surface"},
    {15, "gdx_plane", "Plane Surface"},
    {16, "gdx_cylinder", "Cylindrical Surface"},
    {17, "gdx_cone", "Conical Surface"},
    {18, "gdx_sphere", "Spherical Surface"},
    {19, "gdx_torus", "Toroidal Surface"},
    {20, "gdx_offset_surf", "Offset Surface"},
    {21, "gdx_rect_trim_surf", "Rectangular Trimmed Surface"},
    {30, "gdx_curve_mesh", "Curve Mesh Surface"},
    {31, "gdx_rect_mesh", "Rectangular Surface Point Mesh"},
    {32, "gdx_facet_shell", "Facet Shell Surface"},
    {33, "gdx_poly_shell", "Polygon Shell Surface"},
    {40, "gdx_vertex", "Vertex"},
    {41, "gdx_edge", "Edge"},
    {42, "gdx_edge_curve", "Edge Curve"},
    {43, "gdx_comp_edge_curve", "Composite Edge Curve"},
    {44, "gdx_loop", "Loop"},
    {45, "gdx_curve_bounded_surf", "Curve Bounded Surface"},
    {46, "gdx_face", "Face"},
    {47, "gdx_shell", "Shell"},
    {48, "gdx_solid", "Solid"},
};

TEST(GdxDefinition, HeaderValues)
{
    const DDF &d = Def();
    EXPECT_STREQ(d.name, "gdx");
    EXPECT_EQ(d.version, 3);
    EXPECT_EQ(d.release, 0);
    EXPECT_EQ(d.num_attrs, 0);
    EXPECT_EQ(d.num_vdescs, 0);
    EXPECT_EQ(d.num_subents, 0);
    EXPECT_EQ(d.num_opcodes, 14);
    EXPECT_EQ(d.num_types, 33);
    EXPECT_EQ(d.num_fld_names, 138);
    // Fatal, because the next line reads entry 0 of this table.
    ASSERT_EQ(d.num_fld_descs, 1);
    EXPECT_STREQ(d.fld_descs[0], "");
    // The per-type counts include the closing descriptors. Of the 240, 33 are endents, one for
    // each type, and 9 close a struct, which leaves 198 others. They share 138 names, since one
    // name can serve several types.
    int descriptors = 0;
    for (int t = 0; t < d.num_types; ++t)
        descriptors += d.ent_fldcnts[t];
    EXPECT_EQ(descriptors, 240);
}

TEST(GdxDefinition, TypesInAscendingCodeOrderWithTheirTitles)
{
    const DDF &d = Def();
    // Fatal, because the loop indexes kTypes by the definition's own type count and would run past
    // the array if the two differed.
    ASSERT_EQ(d.num_types, static_cast<int>(std::size(kTypes)));
    // Running sum of the descriptor counts, which is where the next type has to begin. If the
    // first type has n descriptors, the second must start at index n, so a gap or an overlap
    // between two types shows up at the later one.
    int16_t next_first = 0;
    for (int t = 0; t < d.num_types; ++t) {
        SCOPED_TRACE(kTypes[t].name);
        EXPECT_EQ(d.typeforms[t], kTypes[t].code << 16);
        EXPECT_STREQ(d.ent_names[t], kTypes[t].name);
        EXPECT_STREQ(d.ent_descs[t], kTypes[t].title);
        EXPECT_EQ(d.ent_uattrs[t], 0u);
        EXPECT_EQ(d.fld_indices[t], next_first) << "the types' descriptors follow one another";
        next_first = static_cast<int16_t>(next_first + d.ent_fldcnts[t]);
        // The count includes the endent, so the type's last descriptor is at first index + count -
        // 1.
        const ddf_FieldDesc &last = d.fld_data[d.fld_indices[t] + d.ent_fldcnts[t] - 1];
        EXPECT_EQ(last.type, DDF_T_ENDENT);
        EXPECT_EQ(last.key, -1);
        // The bound i + 1 < count leaves out the last descriptor, which was just checked to be the
        // endent.
        for (int i = 0; i + 1 < d.ent_fldcnts[t]; ++i)
            EXPECT_NE(d.fld_data[d.fld_indices[t] + i].type, DDF_T_ENDENT) << "one endent, at the end";
    }
}

// The search relies on the ascending order of the type forms, which the test above establishes. If
// both fail, look at the order first.
TEST(GdxDefinition, TypeLookupByBinarySearch)
{
    for (int t = 0; t < static_cast<int>(std::size(kTypes)); ++t)
        EXPECT_EQ(ddf_TypeIndex(gdx_Definition(), gdx_MakeTF(kTypes[t].code)), t) << kTypes[t].name;
    // These codes probe the edges of the gaps: 8 and 9 lie between 7 and 10, 22 and 29 bound the
    // next gap, 34 and 39 the one after. 49 is just past the last type and 1000 far beyond it.
    for (int missing : {8, 9, 22, 29, 34, 39, 49, 1000})
        EXPECT_EQ(ddf_TypeIndex(gdx_Definition(), gdx_MakeTF(missing)), -1) << missing;
    // Type 1 exists with form 0, so this lookup must miss although the code matches; the search
    // has to compare the whole type form and not just its upper part.
    EXPECT_EQ(ddf_TypeIndex(gdx_Definition(), mda_MakeTF(GDX_NURB_CURVE, 1)), -1) << "a form the definition lacks";
}

TEST(GdxDefinition, TypeCodeConstantsAndSets)
{
    // Same order as kTypes, so that entry i of both lists means the same type.
    const int codes[] = {GDX_CONIC,       GDX_NURB_CURVE,    GDX_ARC,           GDX_SPLINE_CURVE,    GDX_POLYLINE,
                         GDX_COMP_CURVE,  GDX_OFFSET_CURVE,  GDX_TRIM_CURVE,    GDX_NURB_SURF,       GDX_SPLINE_SURF,
                         GDX_RULED_SURF,  GDX_REV_SURF,      GDX_EXT_SURF,      GDX_PLANE,           GDX_CYLINDER,
                         GDX_CONE,        GDX_SPHERE,        GDX_TORUS,         GDX_OFFSET_SURF,     GDX_RECT_TRIM_SURF,
                         GDX_CURVE_MESH,  GDX_RECT_MESH,     GDX_FACET_SHELL,   GDX_POLY_SHELL,      GDX_VERTEX,
                         GDX_EDGE,        GDX_EDGE_CURVE,    GDX_COMP_EDGE_CURVE, GDX_LOOP,          GDX_CURVE_BOUNDED_SURF,
                         GDX_FACE,        GDX_SHELL,         GDX_SOLID};
    ASSERT_EQ(std::size(codes), std::size(kTypes));
    for (size_t i = 0; i < std::size(codes); ++i) {
        EXPECT_EQ(codes[i], kTypes[i].code) << kTypes[i].name;
        // Curves are exactly codes 0 to 7 and surfaces codes 10 to 21. The meshes and shells at 30
        // to 33 and the types from 40 upwards belong to neither set, and both functions must
        // answer 0 for them. The comparison is with 1, so another non-zero answer would fail too.
        EXPECT_EQ(gdx_IsCurveType(codes[i]), kTypes[i].code <= 7 ? 1 : 0) << kTypes[i].name;
        EXPECT_EQ(gdx_IsSurfaceType(codes[i]), kTypes[i].code >= 10 && kTypes[i].code <= 21 ? 1 : 0)
            << kTypes[i].name;
    }
    EXPECT_EQ(gdx_TypeCode(gdx_MakeTF(GDX_EDGE_CURVE)), 42);
    // 10 is 0x0A, and shifted left by 16 bits it gives 0x0A0000.
    EXPECT_EQ(gdx_MakeTF(GDX_NURB_SURF), 0x0A0000);
}

// One strict comparison of neighbours proves both properties: a result of 0 would mean a duplicate
// and a positive one a wrong order.
TEST(GdxDefinition, FieldNamesAscendingAndDistinct)
{
    const DDF &d = Def();
    for (int i = 1; i < d.num_fld_names; ++i)
        EXPECT_LT(std::strcmp(d.fld_names[i - 1], d.fld_names[i]), 0) << d.fld_names[i - 1] << " / " << d.fld_names[i];
    // Every name is used by some descriptor, and struct members are named "struct.member".
    std::vector<int> uses(d.num_fld_names, 0);
    for (int t = 0; t < d.num_types; ++t)
        for (int i = 0; i < d.ent_fldcnts[t]; ++i) {
            // Negative for descriptors without a name, such as those that close a struct or a
            // record.
            const int16_t n = d.fld_data[d.fld_indices[t] + i].name_index;
            // Fatal, because the index is used to write into the uses vector.
            ASSERT_LT(n, d.num_fld_names);
            if (n >= 0)
                ++uses[n];
        }
    // A count of 0 means a name left in the table after its last field was removed or renamed.
    for (int i = 0; i < d.num_fld_names; ++i)
        EXPECT_GT(uses[i], 0) << d.fld_names[i];
    const char *members[] = {"faces.surf",  "faces.parm", "facet_seg.num_facet_edges", "polygons.polygon_pnts",
                             "poly_surf.patches", "surf_curves.edge_curve", "shells.shell", "loops.loop"};
    for (const char *m : members) {
        bool found = false;
        for (int i = 0; i < d.num_fld_names; ++i)
            found = found || std::strcmp(d.fld_names[i], m) == 0;
        EXPECT_TRUE(found) << m;
    }
}

TEST(GdxDefinition, TargetTableAndSets)
{
    const DDF &d = Def();
    // Entries 0 to 9 serve one reference field each, in the order in which the fields come in the
    // definition; 40 stands twice because start_vertex and end_vertex have an entry of their own.
    // The sets follow without a gap: p_curves from 10 with 8 entries, p_surfs from 10 + 8 = 18
    // with 12, ending at 30.
    const int expected[30] = {40, 40, 42, 4, 42, 41, 43, 44, 46, 47,          // single targets
                              0,  1,  2,  3, 4,  5,  6,  7,                    // p_curves
                              10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}; // p_surfs
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(d.ptr_data[i], expected[i] << 16) << "entry " << i;
    ASSERT_EQ(d.num_ptr_sets, 2);
    EXPECT_STREQ(d.ptr_names[0], "p_curves");
    EXPECT_STREQ(d.ptr_names[1], "p_surfs");
    EXPECT_EQ(d.ptr_counts[0], 8);
    EXPECT_EQ(d.ptr_indices[0], 10);
    EXPECT_EQ(d.ptr_counts[1], 12);
    EXPECT_EQ(d.ptr_indices[1], 18);
}

// The descriptor of a field by type code and field name (null when there is none).
const ddf_FieldDesc *Field(int code, const char *name)
{
    const DDF &d = Def();
    const int t = IndexOf(code);
    if (t < 0)
        return nullptr;
    for (int i = 0; i < d.ent_fldcnts[t]; ++i) {
        // Taken by reference so that the returned pointer leads into the definition's own table.
        // Callers rely on that: they step to neighbouring descriptors with f[span], and
        // DefinitionCopy subtracts the table start from it to get an index.
        const ddf_FieldDesc &f = d.fld_data[d.fld_indices[t] + i];
        if (f.name_index >= 0 && std::strcmp(d.fld_names[f.name_index], name) == 0)
            return &f;
    }
    return nullptr;
}

TEST(GdxDefinition, ReferenceFields)
{
    struct Row {
        int code;
        const char *field;
        // count and first describe a window in the target table. 8 from 10 is the whole p_curves
        // set, 12 from 18 the whole p_surfs set, and 1 from n is the single target at entry n.
        int16_t count;
        int16_t first;
        // True for the two references that carry DDF_REFNONE, mod_curve and faces.parm. A change
        // here goes with a change of the flag in the definition, since the flags are compared
        // exactly.
        bool refnone;
        uint16_t shape; // 0 scalar, else the array flags
    };
    const Row rows[] = {
        {GDX_COMP_CURVE, "curves", 8, 10, false, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_OFFSET_CURVE, "curve", 8, 10, false, 0},
        {GDX_TRIM_CURVE, "curve", 8, 10, false, 0},
        {GDX_RULED_SURF, "first_curve", 8, 10, false, 0},
        {GDX_RULED_SURF, "second_curve", 8, 10, false, 0},
        {GDX_REV_SURF, "gen_curve", 8, 10, false, 0},
        {GDX_EXT_SURF, "gen_curve", 8, 10, false, 0},
        {GDX_OFFSET_SURF, "surface", 12, 18, false, 0},
        {GDX_RECT_TRIM_SURF, "surface", 12, 18, false, 0},
        {GDX_CURVE_MESH, "curves", 8, 10, false, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_CURVE_MESH, "parm_curves", 8, 10, false, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_EDGE, "start_vertex", 1, 0, false, 0},
        {GDX_EDGE, "end_vertex", 1, 1, false, 0},
        {GDX_EDGE, "edge_curve", 1, 2, false, 0},
        {GDX_EDGE_CURVE, "mod_curve", 8, 10, true, 0},
        {GDX_EDGE_CURVE, "faces.surf", 12, 18, false, 0},
        {GDX_EDGE_CURVE, "faces.parm", 8, 10, true, 0},
        {GDX_EDGE_CURVE, "approx_curv", 1, 3, false, 0},
        {GDX_COMP_EDGE_CURVE, "surf_curves.edge_curve", 1, 4, false, 0},
        {GDX_LOOP, "edges.edge", 1, 5, false, 0},
        {GDX_CURVE_BOUNDED_SURF, "surf", 12, 18, false, 0},
        {GDX_CURVE_BOUNDED_SURF, "comp_edge_curve", 1, 6, false, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_FACE, "surf", 12, 18, false, 0},
        {GDX_FACE, "loops.loop", 1, 7, false, 0},
        {GDX_SHELL, "faces.face", 1, 8, false, 0},
        {GDX_SOLID, "shells.shell", 1, 9, false, 0},
    };
    int references = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.field);
        const ddf_FieldDesc *f = Field(r.code, r.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, DDF_T_PTR);
        EXPECT_EQ(f->modifiers, DDF_REFTYPE);
        EXPECT_EQ(f->target_count, r.count);
        EXPECT_EQ(f->first_target, r.first);
        EXPECT_EQ(f->flags, static_cast<uint16_t>(r.shape | (r.refnone ? DDF_REFNONE : 0)));
        ++references;
    }
    // No other descriptor is a reference or carries a modifier.
    const DDF &d = Def();
    // The rows above show that the listed fields are right; this pass shows that none is missing
    // from the list. It counts the reference descriptors of the whole definition, and with 26 rows
    // it must find 26. A new reference field therefore needs a row here as well.
    int seen = 0;
    for (int t = 0; t < d.num_types; ++t)
        for (int i = 0; i < d.ent_fldcnts[t]; ++i) {
            const ddf_FieldDesc &f = d.fld_data[d.fld_indices[t] + i];
            seen += f.type == DDF_T_PTR ? 1 : 0;
            EXPECT_EQ(f.modifiers, f.type == DDF_T_PTR ? DDF_REFTYPE : 0u);
        }
    EXPECT_EQ(seen, references);
}

TEST(GdxDefinition, InfoBytes)
{
    // The 17 types that have at least one row in the reference test above. A type that gains its
    // first reference has to be added here too.
    const int with_refs[] = {GDX_COMP_CURVE, GDX_OFFSET_CURVE, GDX_TRIM_CURVE, GDX_RULED_SURF, GDX_REV_SURF,
                             GDX_EXT_SURF,   GDX_OFFSET_SURF,  GDX_RECT_TRIM_SURF, GDX_CURVE_MESH, GDX_EDGE,
                             GDX_EDGE_CURVE, GDX_COMP_EDGE_CURVE, GDX_LOOP, GDX_CURVE_BOUNDED_SURF, GDX_FACE,
                             GDX_SHELL,      GDX_SOLID};
    for (const TypeRow &row : kTypes) {
        // The byte is compared as a whole: 4 for a type with references, 8 for the conic and the
        // arc, 0 for the rest. Conic and arc are not in with_refs, so the loop below leaves their
        // 8 alone.
        uint8_t expected = 0;
        if (row.code == GDX_CONIC || row.code == GDX_ARC)
            expected = 8;
        for (int c : with_refs)
            if (c == row.code)
                expected = 4;
        EXPECT_EQ(Def().ent_info[IndexOf(row.code)], expected) << row.name;
    }
}

TEST(GdxDefinition, StructDescriptors)
{
    struct Row {
        int code;
        const char *field;
        // Distance from the struct's descriptor to the one that closes it, which is the number of
        // members plus one. poly_surf has the single member patches and so span 2; faces of the
        // edge curve has surf and parm and so span 3.
        int16_t span;
        // Compared with the descriptor's key, which holds the element size for a struct. Two
        // handles fill 8 bytes, so a handle takes 4; a char in front of one is padded, 1 + 3 + 4 =
        // 8. A count in front of a pointer is padded up to the pointer's alignment, 8 + 8 = 16.
        int16_t element_size; // LP64: {char, handle} and {handle, handle} 8; {count, pointer} 16; {pointer} 8
        uint16_t shape;
    };
    const Row rows[] = {
        {GDX_SPLINE_SURF, "poly_surf", 2, 8, DDF_ARRAY | DDF_VARIABLE},
        {GDX_FACET_SHELL, "facet_seg", 3, 16, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_POLY_SHELL, "polygons", 3, 16, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_EDGE_CURVE, "faces", 3, 8, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_COMP_EDGE_CURVE, "surf_curves", 3, 8, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_LOOP, "edges", 3, 8, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_FACE, "loops", 3, 8, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_SHELL, "faces", 3, 8, DDF_ARRAY | DDF_PTRFIXED},
        {GDX_SOLID, "shells", 3, 8, DDF_ARRAY | DDF_PTRFIXED},
    };
    int structs = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.field);
        const ddf_FieldDesc *f = Field(r.code, r.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, DDF_T_STRUCT);
        EXPECT_EQ(f->span, r.span);
        EXPECT_EQ(f->key, r.element_size);
        EXPECT_EQ(f->flags, r.shape);
        // The span must land exactly on the closing descriptor, which has no name of its own.
        EXPECT_EQ(f[r.span].type, DDF_T_ENDSTRUCT);
        EXPECT_EQ(f[r.span].name_index, -1);
        EXPECT_EQ(f[r.span].first_target, 0);
        ++structs;
    }
    const DDF &d = Def();
    // Counts the structs of the whole definition, so that a struct without a row above makes the
    // test fail.
    int seen = 0;
    for (int t = 0; t < d.num_types; ++t)
        for (int i = 0; i < d.ent_fldcnts[t]; ++i)
            seen += d.fld_data[d.fld_indices[t] + i].type == DDF_T_STRUCT ? 1 : 0;
    EXPECT_EQ(seen, structs);
}

TEST(GdxDefinition, DimensionTerms)
{
    struct Row {
        int code;
        const char *field;
        int ndims;
        // A negative a names a slot, one of the record's counts or lets numbered from 1, and a
        // positive a is a literal. Op 101 takes the value as it is, 102 adds b and 104 multiplies
        // by b. So {-4, 4, 104} with 4 control points in slot 4 gives 4 * 4 = 16 values, and {-2,
        // 1, 102} with nsegs 2 gives 3.
        ddf_DimTerm terms[3];
    };
    // For a count or a let the term names the field's own slot and is no array length: degree has
    // -1 although it is a single value. Plain scalars such as type have the literal 1. The slot
    // numbers run on into a struct's members, so inserting a count early in a record shifts the
    // terms of the fields after it.
    const Row rows[] = {
        // slots of a nurb curve: degree 1, order 2, num_of_knots 3, num_of_ctrl_pts 4
        {GDX_NURB_CURVE, "degree", 1, {{-1, 0, 101}}},
        {GDX_NURB_CURVE, "order", 1, {{-2, 0, 101}}},
        {GDX_NURB_CURVE, "knots", 1, {{-3, 0, 101}}},
        {GDX_NURB_CURVE, "ctrl_pts", 1, {{-4, 4, 104}}},
        {GDX_NURB_CURVE, "bounds", 1, {{2, 0, 101}}},
        {GDX_NURB_CURVE, "type", 1, {{1, 0, 101}}},
        {GDX_CONIC, "coeffs", 1, {{5, 0, 101}}},
        // spline curve: degree 1, nsegs 2, order 3
        {GDX_SPLINE_CURVE, "t", 1, {{-2, 1, 102}}},
        {GDX_SPLINE_CURVE, "xyz_coefs", 2, {{-2, 0, 101}, {-3, 3, 104}}},
        {GDX_POLYLINE, "points", 2, {{-1, 0, 101}, {3, 0, 101}}},
        // nurb surf: 1 u_degree ... 6 num_of_v_ctrl_pts, 7 u_coords, 8 u_order, 9 v_order
        {GDX_NURB_SURF, "ctrl_pts", 2, {{-6, 0, 101}, {-7, 0, 101}}},
        {GDX_NURB_SURF, "v_knots", 1, {{-4, 0, 101}}},
        // spline surf: 1 u_degree, 2 v_degree, 3 nusegs, 4 nvsegs, 5 u_order, 6 v_order
        {GDX_SPLINE_SURF, "vbrkpt", 1, {{-4, 1, 102}}},
        {GDX_SPLINE_SURF, "poly_surf", 2, {{-3, 0, 101}, {-4, 0, 101}}},
        {GDX_SPLINE_SURF, "poly_surf.patches", 3, {{-6, 0, 101}, {-5, 0, 101}, {3, 0, 101}}},
        {GDX_RECT_MESH, "mesh_parms", 3, {{-1, 0, 101}, {-2, 0, 101}, {2, 0, 101}}},
        // facet shell: 1 num_facet_points, 2 num_facet_segs, 3 facet_seg.num_facet_edges
        {GDX_FACET_SHELL, "facet_seg.num_facet_edges", 1, {{-3, 0, 101}}},
        {GDX_FACET_SHELL, "facet_seg.facet_edge_points", 2, {{-3, 0, 101}, {2, 0, 101}}},
        {GDX_POLY_SHELL, "polygons.polygon_pnts", 1, {{-3, 0, 101}}},
        {GDX_CURVE_BOUNDED_SURF, "comp_edge_curve", 1, {{-1, 0, 101}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.field);
        const ddf_FieldDesc *f = Field(r.code, r.field);
        ASSERT_NE(f, nullptr);
        // Fatal, because the loop below reads as many terms from both sides.
        ASSERT_EQ(f->ndims, r.ndims);
        for (int k = 0; k < r.ndims; ++k) {
            EXPECT_EQ(f->dims[k].a, r.terms[k].a) << k;
            EXPECT_EQ(f->dims[k].b, r.terms[k].b) << k;
            EXPECT_EQ(f->dims[k].op, r.terms[k].op) << k;
        }
    }
    // The type long of the shells' index arrays is a 32-bit integer.
    EXPECT_EQ(Field(GDX_FACET_SHELL, "facet_seg.facet_edge_points")->type, DDF_T_LONG);
    EXPECT_EQ(Field(GDX_POLY_SHELL, "polygons.polygon_pnts")->type, DDF_T_LONG);
    EXPECT_EQ(ddf_FieldTypes[DDF_T_LONG].size, 4);
    const ddf_FieldDesc *matrix = Field(GDX_ARC, "matrix");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->flags, DDF_ARRAY | DDF_PTRFIXED | DDF_UNSIZED);
}

// A formula takes two instructions, the operation and its end, so 7 formulas make 14 entries and
// start at the even indices 0 to 12. Operands and destinations are written as negative slot
// numbers, as in the dimension terms: {-1, 1, -2, 102} stores slot 1 plus 1 in slot 2.
TEST(GdxDefinition, LetProgram)
{
    // 7 formulas in type order, each followed by an end instruction.
    const ddf_LetInstr expected[14] = {
        {-1, 1, -2, 102}, {0, 0, 0, 100}, // nurb curve: order = degree + 1
        {-1, 1, -3, 102}, {0, 0, 0, 100}, // spline curve: order = degree + 1
        {-5, 4, -7, 104}, {0, 0, 0, 100}, // nurb surf: u_coords = num_of_u_ctrl_pts * 4
        {-1, 1, -8, 102}, {0, 0, 0, 100}, // u_order = u_degree + 1
        {-2, 1, -9, 102}, {0, 0, 0, 100}, // v_order = v_degree + 1
        {-1, 1, -5, 102}, {0, 0, 0, 100}, // spline surf: u_order
        {-2, 1, -6, 102}, {0, 0, 0, 100}, // v_order
    };
    const DDF &d = Def();
    ASSERT_EQ(d.num_opcodes, 14);
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(d.opcodes[i].op, expected[i].op) << i;
        // For an end instruction the op alone is compared; its other members are not part of what
        // the test fixes.
        if (expected[i].op != DDF_OP_END) {
            EXPECT_EQ(d.opcodes[i].a, expected[i].a) << i;
            EXPECT_EQ(d.opcodes[i].b, expected[i].b) << i;
            EXPECT_EQ(d.opcodes[i].dest, expected[i].dest) << i;
        }
    }
    // Links each let field to its formula through the index of the formula's first instruction. A
    // formula inserted in the middle moves the indices of those behind it by 2.
    const struct {
        int code;
        const char *field;
        int16_t first;
    } lets[] = {{GDX_NURB_CURVE, "order", 0},   {GDX_SPLINE_CURVE, "order", 2}, {GDX_NURB_SURF, "u_coords", 4},
                {GDX_NURB_SURF, "u_order", 6},  {GDX_NURB_SURF, "v_order", 8},  {GDX_SPLINE_SURF, "u_order", 10},
                {GDX_SPLINE_SURF, "v_order", 12}};
    for (const auto &l : lets) {
        const ddf_FieldDesc *f = Field(l.code, l.field);
        ASSERT_NE(f, nullptr) << l.field;
        EXPECT_EQ(f->type, DDF_T_LET) << l.field;
        EXPECT_EQ(f->let_index, l.first) << l.field;
    }
}

// ---- field walks of records built by hand ----

struct Step {
    std::string name; // "}" for a closing, "end" for the endent
    int type;
    int32_t count;
    bool operator==(const Step &) const = default;
};
// Lets the test framework print steps readably when two lists differ; it must stay in the same
// namespace as Step to be found.
std::ostream &operator<<(std::ostream &os, const Step &s) { return os << s.name << "(" << s.type << "," << s.count << ")"; }

// Filled in parallel by Record, so entry i of both vectors belongs to the same callback call. They
// hold the latest walk until the next one clears them.
std::vector<Step> g_steps;
std::vector<void *> g_addresses;
// A closing callback may come without a descriptor or with a nameless one, so the name is first
// chosen from the type and replaced only when the descriptor has a name.
int Record(void *, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    std::string name = type == DDF_T_ENDENT ? "end" : "}";
    if (desc != nullptr && desc->name_index >= 0)
        name = Def().fld_names[desc->name_index];
    g_steps.push_back({name, type, count});
    g_addresses.push_back(address);
    return 0;
}
// Clears the previous walk, then returns a copy of the steps. AddressOf reads the globals, so it
// answers for the most recent walk.
std::vector<Step> Walk(void *record)
{
    g_steps.clear();
    g_addresses.clear();
    EXPECT_EQ(mda_TraverseEntity(0, record, Record), 0);
    return g_steps;
}
void *AddressOf(const std::string &name, int nth = 0)
{
    // nth is decremented only when the name matches, because && stops before it otherwise. With
    // nth 1 the first match compares 1 with 0 and fails, leaving 0, and the second match succeeds.
    for (size_t i = 0; i < g_steps.size(); ++i)
        if (g_steps[i].name == name && nth-- == 0)
            return g_addresses[i];
    // Not null, because null is a valid recorded address: an absent array is reported with it. A
    // name that was never reported must look different.
    return reinterpret_cast<void *>(-1);
}

constexpr int C = DDF_T_CHAR, CNT = DDF_T_COUNT, D = DDF_T_DOUBLE, P = DDF_T_PTR, S = DDF_T_STRUCT,
              ES = DDF_T_ENDSTRUCT, END = DDF_T_ENDENT, I = DDF_T_INT, L = DDF_T_LONG;

TEST_F(GdxRecords, WalkOfNurbCurve)
{
    auto *c = Alloc<gdx_nurb_curve>(GDX_NURB_CURVE);
    c->degree = 2;
    c->num_of_ctrl_pts = 4;
    // Control points + degree + 1, so 4 + 2 + 1 = 7. The knot block below is allocated for the
    // same number; the walk takes its length from this count.
    c->num_of_knots = 7;
    ASSERT_EQ(mda_AllocMem(0, c, 7 * sizeof(double), &c->knots), 0);
    ASSERT_EQ(mda_AllocMem(0, c, 16 * sizeof(double), &c->ctrl_pts), 0);
    // order is missing from the list on purpose: a let is computed by the walk but not reported to
    // the callback. ctrl_pts appears with 4 points of 4 values, 16 in all.
    const std::vector<Step> expected = {
        {"type", C, 1},      {"degree", CNT, 1}, {"num_of_knots", CNT, 1}, {"num_of_ctrl_pts", CNT, 1},
        {"planar", C, 1},    {"xy_planar", C, 1}, {"closed", C, 1},        {"rational", C, 1},
        {"periodic", C, 1},  {"knots", D, 7},    {"ctrl_pts", D, 16},      {"bounds", D, 2},
        {"plane_normal", D, 3}, {"end", END, 0}};
    EXPECT_EQ(Walk(c), expected);
    EXPECT_EQ(AddressOf("knots"), c->knots);
    EXPECT_EQ(AddressOf("ctrl_pts"), c->ctrl_pts);
    EXPECT_EQ(AddressOf("bounds"), c->bounds);
    EXPECT_EQ(AddressOf("plane_normal"), c->plane_normal);
    EXPECT_EQ(AddressOf("periodic"), &c->periodic);
    EXPECT_EQ(c->order, 3) << "the let is recomputed by the walk";
    mda_FreeMem(0, c);
}

TEST_F(GdxRecords, WalkOfNurbSurf)
{
    auto *s = Alloc<gdx_nurb_surf>(GDX_NURB_SURF);
    s->u_degree = 2;
    s->v_degree = 1;
    s->num_of_u_ctrl_pts = 3;
    s->num_of_v_ctrl_pts = 2;
    s->num_of_u_knots = 6;
    s->num_of_v_knots = 4;
    ASSERT_EQ(mda_AllocMem(0, s, 6 * sizeof(double), &s->u_knots), 0);
    ASSERT_EQ(mda_AllocMem(0, s, 4 * sizeof(double), &s->v_knots), 0);
    // Two rows, one for each v control point, of 3 * 4 = 12 values. The walk reports the net as
    // one block of 2 * 12 = 24 doubles.
    ASSERT_EQ(mda_AllocArray(0, s, sizeof(double), &s->ctrl_pts, 2, 2, 12), 0);
    const std::vector<Step> expected = {
        {"type", C, 1},       {"u_degree", CNT, 1},          {"v_degree", CNT, 1},
        {"num_of_u_knots", CNT, 1}, {"num_of_v_knots", CNT, 1}, {"num_of_u_ctrl_pts", CNT, 1},
        {"num_of_v_ctrl_pts", CNT, 1}, {"u_closed", C, 1},   {"v_closed", C, 1},
        {"rational", C, 1},   {"u_periodic", C, 1},          {"v_periodic", C, 1},
        {"u_knots", D, 6},    {"v_knots", D, 4},             {"ctrl_pts", D, 24},
        {"u_bounds", D, 2},   {"v_bounds", D, 2},            {"end", END, 0}};
    EXPECT_EQ(Walk(s), expected);
    // The member points to a table of row pointers, and the reported address must be that of the
    // first double behind it, not of the table.
    EXPECT_EQ(AddressOf("ctrl_pts"), &s->ctrl_pts[0][0]);
    EXPECT_EQ(AddressOf("v_bounds"), s->v_bounds);
    EXPECT_EQ(s->u_coords, 12);
    EXPECT_EQ(s->u_order, 3);
    EXPECT_EQ(s->v_order, 2);
    mda_FreeMem(0, s);
}

TEST_F(GdxRecords, WalkOfEdgeCurveWithNullReferences)
{
    auto *e = Alloc<gdx_edge_curve>(GDX_EDGE_CURVE);
    e->num_faces = 2;
    ASSERT_EQ(mda_AllocMem(0, e, 2 * sizeof(gdx_edge_curve_face), &e->faces), 0);
    e->faces[0] = {mda_MakePtr(model_, 5), MDA_NULL_PTR}; // valid data: a surface without a parameter curve
    // No entity is created for the indices 5 and 6. The walk reports the handle fields themselves
    // and does not follow them.
    e->faces[1] = {mda_MakePtr(model_, 5), mda_MakePtr(model_, 6)};
    // A struct is opened and closed once for each element, with count 1 on opening and 0 on
    // closing. A null scalar reference still counts as 1, so mod_curve, approx_curv and the first
    // faces.parm appear like the others.
    const std::vector<Step> expected = {
        {"mod_curve", P, 1}, {"num_faces", CNT, 1}, {"faces", S, 1},       {"faces.surf", P, 1},
        {"faces.parm", P, 1}, {"}", ES, 0},         {"faces", S, 1},       {"faces.surf", P, 1},
        {"faces.parm", P, 1}, {"}", ES, 0},         {"mod_pref_flag", C, 1}, {"approx_curv", P, 1},
        {"end", END, 0}};
    EXPECT_EQ(Walk(e), expected);
    EXPECT_EQ(AddressOf("faces", 1), &e->faces[1]);
    EXPECT_EQ(AddressOf("faces.parm", 1), &e->faces[1].parm);
    EXPECT_EQ(AddressOf("approx_curv"), &e->approx_curv);
    mda_FreeMem(0, e);
}

TEST_F(GdxRecords, WalkOfCurveBoundedSurf)
{
    auto *b = Alloc<gdx_curve_bounded_surf>(GDX_CURVE_BOUNDED_SURF);
    b->num_of_bounds = 2;
    ASSERT_EQ(mda_AllocMem(0, b, 2 * sizeof(db_ptr), &b->comp_edge_curve), 0);
    // An array of references is reported in one step with the number of handles, 2 here, unlike an
    // array of structs, which gets steps for each element.
    const std::vector<Step> expected = {{"surf", P, 1},           {"open_surf", C, 1},     {"implicit_outer", C, 1},
                                        {"first_is_outer", C, 1}, {"num_of_bounds", CNT, 1}, {"comp_edge_curve", P, 2},
                                        {"end", END, 0}};
    EXPECT_EQ(Walk(b), expected);
    EXPECT_EQ(AddressOf("comp_edge_curve"), b->comp_edge_curve);
    mda_FreeMem(0, b);
}

TEST_F(GdxRecords, WalkOfCompCurveWithoutOptionalBlocks)
{
    auto *c = Alloc<gdx_comp_curve>(GDX_COMP_CURVE);
    c->num_of_curves = 3;
    ASSERT_EQ(mda_AllocMem(0, c, 3 * sizeof(db_ptr), &c->curves), 0);
    ASSERT_EQ(mda_AllocMem(0, c, 3 * sizeof(double), &c->parm_range), 0);
    // sense and trans_code stay null: reported with count 0 and no address.
    const std::vector<Step> expected = {{"continuity", C, 1}, {"planar", C, 1},     {"xy_planar", C, 1},
                                        {"closed", C, 1},     {"num_of_curves", CNT, 1}, {"curves", P, 3},
                                        {"sense", C, 0},      {"trans_code", I, 0}, {"parm_range", D, 3},
                                        {"plane_normal", D, 3}, {"end", END, 0}};
    EXPECT_EQ(Walk(c), expected);
    // Together with the -1 that AddressOf returns for an unknown name, this shows that the field
    // was reported and had no address.
    EXPECT_EQ(AddressOf("sense"), nullptr);
    EXPECT_EQ(AddressOf("trans_code"), nullptr);
    EXPECT_EQ(AddressOf("parm_range"), c->parm_range);
    mda_FreeMem(0, c);
}

TEST_F(GdxRecords, WalkOfFacetShellVisitsEachSegment)
{
    auto *f = Alloc<gdx_facet_shell>(GDX_FACET_SHELL);
    f->num_facet_points = 4;
    f->num_facet_segs = 2;
    ASSERT_EQ(mda_AllocMem(0, f, 4 * sizeof(double[3]), &f->facet_points), 0);
    ASSERT_EQ(mda_AllocMem(0, f, 4 * sizeof(double[2]), &f->facet_parms), 0);
    ASSERT_EQ(mda_AllocMem(0, f, 2 * sizeof(gdx_facet_seg), &f->facet_seg), 0);
    // The segments get different sizes, 1 and 2 edges, so the walk must read the count of the
    // element it is in. With two indices to an edge the expected lengths are 2 and 4; a count
    // taken from the wrong segment would give equal lengths.
    for (int s = 0; s < 2; ++s) {
        f->facet_seg[s].num_facet_edges = s + 1;
        ASSERT_EQ(mda_AllocMem(0, f, (s + 1) * sizeof(int32_t[2]), &f->facet_seg[s].facet_edge_points), 0);
    }
    const std::vector<Step> expected = {
        {"num_facet_points", CNT, 1}, {"facet_points", D, 12}, {"facet_parms", D, 8},
        {"num_facet_segs", CNT, 1},   {"facet_seg", S, 1},     {"facet_seg.num_facet_edges", CNT, 1},
        {"facet_seg.facet_edge_points", L, 2}, {"}", ES, 0},  {"facet_seg", S, 1},
        {"facet_seg.num_facet_edges", CNT, 1}, {"facet_seg.facet_edge_points", L, 4}, {"}", ES, 0},
        {"end", END, 0}};
    EXPECT_EQ(Walk(f), expected);
    EXPECT_EQ(AddressOf("facet_seg", 1), &f->facet_seg[1]);
    EXPECT_EQ(AddressOf("facet_seg.facet_edge_points", 1), f->facet_seg[1].facet_edge_points);
    mda_FreeMem(0, f);
}

TEST_F(GdxRecords, WalkOfPolyShellWithoutPolygons)
{
    auto *p = Alloc<gdx_poly_shell>(GDX_POLY_SHELL);
    p->num_points = 2;
    ASSERT_EQ(mda_AllocMem(0, p, 2 * sizeof(double[3]), &p->points), 0);
    // With num_polygons 0 the struct is still opened, with count 0, and closed at once, and no
    // member is reported in between. A callback that pairs openings with closings thus stays
    // balanced.
    const std::vector<Step> expected = {{"num_points", CNT, 1}, {"points", D, 6},    {"parms", D, 0},
                                        {"num_polygons", CNT, 1}, {"polygons", S, 0}, {"}", ES, 0},
                                        {"end", END, 0}};
    EXPECT_EQ(Walk(p), expected);
    mda_FreeMem(0, p);
}

TEST_F(GdxRecords, WalkOfSplineSurfPatches)
{
    auto *s = Alloc<gdx_spline_surf>(GDX_SPLINE_SURF);
    s->u_degree = 1; // u_order 2
    s->v_degree = 2; // v_order 3
    s->nusegs = 2;
    s->nvsegs = 1;
    // Break parameters number one more than the segments: 2 + 1 = 3 in u and 1 + 1 = 2 in v.
    ASSERT_EQ(mda_AllocMem(0, s, 3 * sizeof(double), &s->ubrkpt), 0);
    ASSERT_EQ(mda_AllocMem(0, s, 2 * sizeof(double), &s->vbrkpt), 0);
    ASSERT_EQ(mda_AllocArray(0, s, sizeof(gdx_poly_surf), &s->poly_surf, 2, 2, 1), 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(mda_AllocArray(0, s, sizeof(double), &s->poly_surf[i][0].patches, 3, 3, 2, 3), 0);
    // In a 3 x 2 x 3 block the element [2][1][2] lies at 2 * 6 + 1 * 3 + 2 = 17. Reading index 17
    // from the reported address later proves that the address belongs to the second patch and that
    // its values are contiguous.
    s->poly_surf[1][0].patches[2][1][2] = 4.5;
    const std::vector<Step> expected = {
        {"type", C, 1},      {"u_degree", CNT, 1},          {"v_degree", CNT, 1}, {"nusegs", CNT, 1},
        {"nvsegs", CNT, 1},  {"ubrkpt", D, 3},              {"vbrkpt", D, 2},     {"poly_surf", S, 1},
        {"poly_surf.patches", D, 18}, {"}", ES, 0},         {"poly_surf", S, 1},  {"poly_surf.patches", D, 18},
        {"}", ES, 0},        {"end", END, 0}};
    EXPECT_EQ(Walk(s), expected);
    EXPECT_EQ(AddressOf("poly_surf", 1), &s->poly_surf[1][0]);
    const double *second = static_cast<const double *>(AddressOf("poly_surf.patches", 1));
    EXPECT_EQ(second[17], 4.5) << "[2][1][2] is the last of 3 x 2 x 3";
    EXPECT_EQ(s->u_order, 2);
    EXPECT_EQ(s->v_order, 3);
    mda_FreeMem(0, s);
}

// ---- let fields ----

TEST_F(GdxRecords, LetFieldsFollowTheirCounts)
{
    struct Case {
        int degree;
        int u_ctrl;
    };
    // The u_ctrl values give u_coords of 8, 20 and 124, four for each control point.
    for (const Case c : {Case{1, 2}, Case{3, 5}, Case{30, 31}}) {
        auto *n = Alloc<gdx_nurb_curve>(GDX_NURB_CURVE);
        n->degree = c.degree;
        n->order = -7;
        // Without a callback the walk has nothing to report to but still recomputes the lets. The
        // stale -7 must be overwritten, so a walk that left the field alone would be noticed.
        EXPECT_EQ(mda_TraverseEntity(0, n, nullptr), 0);
        EXPECT_EQ(n->order, c.degree + 1);
        mda_FreeMem(0, n);

        auto *sc = Alloc<gdx_spline_curve>(GDX_SPLINE_CURVE);
        sc->degree = c.degree;
        EXPECT_EQ(mda_TraverseEntity(0, sc, nullptr), 0);
        EXPECT_EQ(sc->order, c.degree + 1);
        mda_FreeMem(0, sc);

        auto *ns = Alloc<gdx_nurb_surf>(GDX_NURB_SURF);
        ns->u_degree = c.degree;
        // One more than u_degree, so that swapped u and v formulas give a wrong order. The spline
        // surface below does it the other way round.
        ns->v_degree = c.degree + 1;
        ns->num_of_u_ctrl_pts = c.u_ctrl;
        ns->u_coords = ns->u_order = ns->v_order = 99;
        EXPECT_EQ(mda_TraverseEntity(0, ns, nullptr), 0);
        EXPECT_EQ(ns->u_coords, 4 * c.u_ctrl);
        EXPECT_EQ(ns->u_order, c.degree + 1);
        EXPECT_EQ(ns->v_order, c.degree + 2);
        mda_FreeMem(0, ns);

        auto *ss = Alloc<gdx_spline_surf>(GDX_SPLINE_SURF);
        ss->u_degree = c.degree + 1;
        ss->v_degree = c.degree;
        EXPECT_EQ(mda_TraverseEntity(0, ss, nullptr), 0);
        EXPECT_EQ(ss->u_order, c.degree + 2);
        EXPECT_EQ(ss->v_order, c.degree + 1);
        mda_FreeMem(0, ss);
    }
}

// The row-pointer header of an array block's user pointer.
const mda_ArrayHeader *HeaderOf(const void *array)
{
    // The header lies directly in front of the address handed to the user. This holds for blocks
    // from the array allocation and must not be used on a plain member block such as the knots.
    return reinterpret_cast<const mda_ArrayHeader *>(static_cast<const char *>(array) - sizeof(mda_ArrayHeader));
}

TEST_F(GdxRecords, NurbSurfNetOfThreeByTwoHasTwoRowsOfTwelve)
{
    auto *s = Alloc<gdx_nurb_surf>(GDX_NURB_SURF);
    s->u_degree = 1;
    s->v_degree = 1;
    s->num_of_u_ctrl_pts = 3;
    s->num_of_v_ctrl_pts = 2;
    s->num_of_u_knots = 5;
    s->num_of_v_knots = 4;
    // With 1 as first argument the walk also allocates the absent members from the counts.
    // u_coords has to be computed before ctrl_pts is sized, since it is the length of a row: 4 * 3
    // = 12.
    ASSERT_EQ(mda_TraverseEntity(1, s, nullptr), 0) << "members allocated for the counts";
    EXPECT_EQ(s->u_coords, 12);
    ASSERT_NE(s->ctrl_pts, nullptr);
    const mda_ArrayHeader *h = HeaderOf(s->ctrl_pts);
    EXPECT_EQ(h->ndims, 2);
    EXPECT_EQ(h->dims[0], 2);
    EXPECT_EQ(h->dims[1], 12);
    EXPECT_EQ(h->elem_size, 8);
    EXPECT_EQ(s->ctrl_pts[1] - s->ctrl_pts[0], 12) << "rows of 12 doubles, one after the other";
    s->ctrl_pts[1][11] = 2.0; // the last weight of the net
    ASSERT_NE(s->u_knots, nullptr);
    ASSERT_NE(s->v_knots, nullptr);
    // A plain member has just the memory block header in front of it. The block's size includes
    // that header, which is taken off before comparing with 5 knots of 8 bytes, 40 in all.
    const MBlock *knots = reinterpret_cast<const MBlock *>(reinterpret_cast<const char *>(s->u_knots) - MDA_MBLOCK_SIZE);
    EXPECT_EQ(knots->size - MDA_MBLOCK_SIZE, 5 * 8);
    mda_FreeMem(0, s);
}

// ---- default fill ----

// The member blocks after a default fill: none, except for the break-parameter arrays
// of nsegs + 1 values, which hold one zero when the count is 0.
template <class T>
void CheckDefaultMember(const char *name, T *member)
{
    // The field is picked by name, so another array with a length of count + 1 would have to be
    // added here; its block would otherwise be taken for an error. With a count of 0 these three
    // have length 0 + 1 = 1, a single double of 8 bytes.
    const bool one = std::strcmp(name, "t") == 0 || std::strcmp(name, "ubrkpt") == 0 || std::strcmp(name, "vbrkpt") == 0;
    if (!one) {
        EXPECT_EQ(member, nullptr) << name;
        return;
    }
    ASSERT_NE(member, nullptr) << name;
    const MBlock *block = reinterpret_cast<const MBlock *>(reinterpret_cast<const char *>(member) - MDA_MBLOCK_SIZE);
    EXPECT_EQ(block->size - MDA_MBLOCK_SIZE, 8) << name;
    EXPECT_EQ(*reinterpret_cast<const double *>(member), 0.0) << name;
}

// Every type: every field of the record is first given a non-zero value through the
// C++ record (member blocks stay absent), then the definition-driven default fill must
// bring every field back to zero, every reference and member to null, and every let to
// its formula over zero counts.
#define POISON_CHAR(name) r->name = 7;
#define POISON_DOUBLE(name) r->name = 1.5;
#define POISON_COUNT(name) r->name = 5;
// 99 differs from every result of a formula over zero counts, which is 0 or a small constant, so a
// let that was not recomputed is noticed.
#define POISON_LET(name, operand, op, k) r->name = 99;
#define POISON_FIXED(name, n) \
    for (double &x : r->name) \
        x = 2.5;
#define POISON_REF(name, target, fl) r->name = 77;
// These three leave the pointer null: an invented address would lead to no real block, and the
// fill works on what the pointer says.
#define POISON_REFS(name, target, dims)
#define POISON_MEMBER(ctype, ftype, name, fl, dims)
#define POISON_STRUCTS(elem, ctype, name, fl, dims)
#define ZERO_CHAR(name) EXPECT_EQ(r->name, 0) << #name;
#define ZERO_DOUBLE(name) EXPECT_EQ(r->name, 0.0) << #name;
#define ZERO_COUNT(name) EXPECT_EQ(r->name, 0) << #name;
// Over a zero count an addition leaves its constant, so an order becomes 0 + 1 = 1, while the
// multiplication of u_coords gives 0 * 4 = 0.
#define ZERO_LET(name, operand, op, k) EXPECT_EQ(r->name, (op) == DDF_OP_ADD ? (k) : 0) << #name;
#define ZERO_FIXED(name, n) \
    for (double x : r->name) \
        EXPECT_EQ(x, 0.0) << #name;
#define ZERO_REF(name, target, fl) EXPECT_EQ(r->name, MDA_NULL_PTR) << #name;
#define ZERO_REFS(name, target, dims) EXPECT_EQ(r->name, nullptr) << #name;
#define ZERO_MEMBER(ctype, ftype, name, fl, dims) CheckDefaultMember(#name, r->name);
#define ZERO_STRUCTS(elem, ctype, name, fl, dims) EXPECT_EQ(r->name, nullptr) << #name;

TEST_F(GdxRecords, DefaultFillOfEveryType)
{
    int types = 0;
// Runs the whole cycle for one type: allocate, poison, fill, check, free. The record's field list
// is expanded twice, once with the POISON macros and once with the ZERO macros, so a new field
// takes part as soon as it is in the list, and a new kind of field needs a macro in both groups.
// The type form in the header must survive the fill.
#define DEFAULTS_OF(code, type, CODE, title)                 \
    {                                                        \
        SCOPED_TRACE(#type);                                 \
        auto *r = Alloc<type>(code);                         \
        ASSERT_NE(r, nullptr);                               \
        GDX_FIELDS_##type(POISON)                            \
        ASSERT_EQ(mda_InitEntityDefaults(0, r), 0);          \
        GDX_FIELDS_##type(ZERO)                              \
        EXPECT_EQ(r->header.tf, gdx_MakeTF(code));           \
        mda_FreeMem(0, r);                                   \
        ++types;                                             \
    }
    GDX_TYPES(DEFAULTS_OF)
#undef DEFAULTS_OF
    EXPECT_EQ(types, 33);
}

// ---- the self-check ----

TEST(GdxCheckDefinition, RealDefinitionPasses)
{
    // This is not a fixture test, so it has to start and terminate the library itself.
    ASSERT_EQ(zox_Init(0), 0);
    EXPECT_EQ(gdx__CheckDefinition(gdx_Definition()), 0);
    EXPECT_EQ(mpm_PendingCount(), 0);
    zox_Terminate(0);
}

// A modifiable copy of the definition and its tables.
struct DefinitionCopy {
    // Copies the struct but not the tables it points to. The constructor then aims seven of the
    // pointers at the vectors below; the tables without a vector, such as the type names, remain
    // those of the real definition and must not be written.
    DDF ddf = *gdx_Definition();
    std::vector<ddf_FieldDesc> fields;
    std::vector<uint16_t> sizes;
    std::vector<uint8_t> info;
    std::vector<TF> typeforms;
    std::vector<const char *> names;
    std::vector<TF> targets;
    std::vector<ddf_LetInstr> lets;
    // The ddf holds pointers into this object's vectors, so the vectors must not grow after
    // construction. A copied DefinitionCopy would point into the original's vectors, which is why
    // the cases take it by reference.
    DefinitionCopy()
    {
        const DDF &d = *gdx_Definition();
        int n = 0;
        for (int t = 0; t < d.num_types; ++t)
            n += d.ent_fldcnts[t];
        fields.assign(d.fld_data, d.fld_data + n);
        sizes.assign(d.ent_sizes, d.ent_sizes + d.num_types);
        info.assign(d.ent_info, d.ent_info + d.num_types);
        typeforms.assign(d.typeforms, d.typeforms + d.num_types);
        names.assign(d.fld_names, d.fld_names + d.num_fld_names);
        // The target table's length is not read from the definition but fixed as 10 single targets
        // + 8 curves + 12 surfaces.
        targets.assign(d.ptr_data, d.ptr_data + 30);
        lets.assign(d.opcodes, d.opcodes + d.num_opcodes);
        ddf.fld_data = fields.data();
        ddf.ent_sizes = sizes.data();
        ddf.ent_info = info.data();
        ddf.typeforms = typeforms.data();
        ddf.fld_names = names.data();
        ddf.ptr_data = targets.data();
        ddf.opcodes = lets.data();
    }
    ddf_FieldDesc &field(int code, const char *name)
    {
        // Looks the field up in the real definition and uses its index in the copy, so it still
        // works after names or types of the copy have been swapped. The code and name must exist,
        // since a null result would give a meaningless index.
        return fields[Field(code, name) - gdx_Definition()->fld_data];
    }
};

TEST(GdxCheckDefinition, CorruptedCopiesFail)
{
    struct Case {
        const char *what;
        void (*corrupt)(DefinitionCopy &);
        // The end of the place named in the message: the test looks for this text followed by a
        // closing bracket and a full stop. The place need not be the changed field; moving knots
        // by 8 bytes is reported at ctrl_pts. For the name order the text before the colon is left
        // open.
        const char *where;
    };
    // Each corruption alters one table or header value, or swaps two entries. For the element
    // tail, index 3 counted from edges is the descriptor that closes the struct. targets[12] is
    // the third curve of p_curves, which starts at 10.
    const Case cases[] = {
        {"an offset byte", [](DefinitionCopy &c) { c.field(GDX_NURB_CURVE, "knots").offset += 8; },
         "gdx_nurb_curve.ctrl_pts: offset"},
        {"a record size", [](DefinitionCopy &c) { c.sizes[IndexOf(GDX_NURB_CURVE)] -= 8; },
         "gdx_nurb_curve: record size"},
        {"an inline array length", [](DefinitionCopy &c) { c.field(GDX_NURB_SURF, "u_bounds").dims[0].a = 3; },
         "gdx_nurb_surf.u_bounds: dimension term"},
        {"a field type", [](DefinitionCopy &c) { c.field(GDX_SPHERE, "radius").type = DDF_T_FLOAT; },
         "gdx_sphere.radius: type, number or flags"},
        {"an element size", [](DefinitionCopy &c) { c.field(GDX_EDGE_CURVE, "faces").key = 16; },
         "gdx_edge_curve.faces: struct"},
        {"an element tail", [](DefinitionCopy &c) { (&c.field(GDX_LOOP, "edges"))[3].offset = 4; },
         "gdx_loop.edges: element size"},
        {"a struct span", [](DefinitionCopy &c) { c.field(GDX_SOLID, "shells").span = 2; },
         "gdx_solid.shells: struct"},
        {"the name order", [](DefinitionCopy &c) { std::swap(c.names[3], c.names[4]); }, ": name order"},
        {"the type order", [](DefinitionCopy &c) { std::swap(c.typeforms[4], c.typeforms[5]); },
         "gdx_polyline: type form"},
        {"a let program", [](DefinitionCopy &c) { c.lets[0].b = 2; }, "gdx_nurb_curve.order: let program"},
        {"a dimension term", [](DefinitionCopy &c) { c.field(GDX_NURB_CURVE, "ctrl_pts").dims[0].b = 3; },
         "gdx_nurb_curve.ctrl_pts: dimension term"},
        {"a single target", [](DefinitionCopy &c) { c.field(GDX_EDGE, "start_vertex").first_target = 1; },
         "gdx_edge.start_vertex: reference target"},
        {"a set member", [](DefinitionCopy &c) { c.targets[12] = gdx_MakeTF(GDX_VERTEX); },
         "gdx.p_curves: pointer set member"},
        {"a default key", [](DefinitionCopy &c) { c.field(GDX_TRIM_CURVE, "sense").key = 1; },
         "gdx_trim_curve.sense: default key"},
        {"an info byte", [](DefinitionCopy &c) { c.info[IndexOf(GDX_VERTEX)] = DDF_INFO_HAS_PTRS; },
         "gdx_vertex: info byte"},
        {"a refnone flag", [](DefinitionCopy &c) { c.field(GDX_EDGE, "edge_curve").flags |= DDF_REFNONE; },
         "gdx_edge.edge_curve: type, number or flags"},
        {"the version", [](DefinitionCopy &c) { c.ddf.version = 2; }, "gdx: version"},
        {"the type count", [](DefinitionCopy &c) { c.ddf.num_types = 32; }, "gdx: type count"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The library is started and terminated for each case, and the copy is made anew, so
        // neither messages nor corruptions carry over to the next one.
        ASSERT_EQ(zox_Init(0), 0);
        DefinitionCopy copy;
        c.corrupt(copy);
        EXPECT_EQ(gdx__CheckDefinition(&copy.ddf), MDA_INTERNAL_ERR);
        EXPECT_EQ(mpm_LastSeverity(), MPM_FATAL);
        // Capturing must begin before the flush, which is what prints the pending message.
        CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        std::string text = GetCapturedStderr();
        // The printed message is wrapped at blanks, so a line break can fall inside a searched
        // phrase; turning breaks back into blanks makes the search independent of the wrapping.
        for (char &ch : text)
            if (ch == '\n')
                ch = ' ';
        EXPECT_NE(text.find("(MDA_INTERNAL_ERR)"), std::string::npos) << text;
        EXPECT_NE(text.find("An internal error occurred in function gdx__CheckDefinition ("), std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string(c.where) + ")."), std::string::npos) << text;
        zox_Terminate(0);
    }
}

TEST(GdxCheckDefinition, NoDefinitionFails)
{
    ASSERT_EQ(zox_Init(0), 0);
    EXPECT_EQ(gdx__CheckDefinition(nullptr), MDA_INTERNAL_ERR);
    // A missing definition must give exactly one message and an error code, with no attempt to
    // read any table.
    EXPECT_EQ(mpm_PendingCount(), 1);
    zox_Terminate(0);
}

} // namespace
