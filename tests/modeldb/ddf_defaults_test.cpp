// Tests of the default fill, the type lookup and its cache, and the DDF catalog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ddf.h"
#include "ddf_private.h"
#include "ddf_test_support.h"
#include "ddf_testdef.h"
#include "mda.h"
#include "mda_mem.h"
#include "mpm.h"
#include "zox.h"

namespace {

using namespace ddf_test;

// Checks how a record is reset to its defaults, how a type form is turned into its index in a
// definition, and what the DDF message catalog holds. The fixture tests dirty a record made by
// New, run mda_InitEntityDefaults on it and then inspect both the fields and the chain of member
// blocks behind it. The remaining tests work without the fixture, so those that need a current
// definition or a started library set that up themselves and undo it at the end.
class DefaultsTest : public DefinitionRecords {};

// Counts the blocks chained from a record with the record's own block included, so 1 means that no
// member is allocated.
size_t ChainLength(void *first)
{
    size_t n = 0;
    for (MBlock *b = mda__BlockOf(first); b != nullptr; b = b->next)
        ++n;
    return n;
}

TEST_F(DefaultsTest, NumbersTakeTheirDefaultKeysAndTheRestIsZero)
{
    auto *m = New<TMesh>(I_MESH);
    // The fields are given values that differ from their defaults, so a field that the fill passed
    // over would show its old value below.
    m->nu = 3;
    m->nv = 4;
    m->s = -1;
    m->f = 2.5f;
    m->i = 99;
    m->l = 98;
    m->ch = 'q';
    std::memset(m->names, 'z', sizeof m->names);
    ASSERT_EQ(mda_InitEntityDefaults(0, m), 0);
    EXPECT_EQ(m->nu, 0);
    EXPECT_EQ(m->nv, 0);
    EXPECT_EQ(m->points, nullptr); // counts of 0: no member
    EXPECT_EQ(m->s, 7);
    EXPECT_EQ(m->f, 0.0f);
    EXPECT_EQ(m->i, -3);
    EXPECT_EQ(m->l, 12);
    EXPECT_EQ(m->ch, 120);
    for (const auto &name : m->names)
        for (char ch : name)
            EXPECT_EQ(ch, 0);
    EXPECT_EQ(m->label, nullptr);
    EXPECT_EQ(ChainLength(m), 1u);
}

TEST_F(DefaultsTest, FreshCurveHasZerosNullMembersAndItsLet)
{
    auto *c = New<TCurve>(I_CURVE);
    c->type = 4;
    c->degree = 3;
    c->num_knots = 8;
    c->num_ctrl = 4;
    c->bounds[1] = 1.0;
    c->normal[2] = 1.0;
    c->planar = 1;
    // Members left from earlier counts go with their counts.
    ASSERT_EQ(mda_TraverseEntity(1, c, nullptr), 0);
    ASSERT_EQ(ChainLength(c), 3u);
    ASSERT_EQ(mda_InitEntityDefaults(0, c), 0);
    EXPECT_EQ(c->type, 0);
    EXPECT_EQ(c->degree, 0);
    // The order is computed from the degree and not taken from a default key, so it is 0 + 1 = 1
    // while the fields around it become 0.
    EXPECT_EQ(c->order, 1); // degree + 1
    EXPECT_EQ(c->num_knots, 0);
    EXPECT_EQ(c->num_ctrl, 0);
    EXPECT_EQ(c->planar, 0);
    EXPECT_EQ(c->knots, nullptr);
    EXPECT_EQ(c->ctrl_pts, nullptr);
    for (double v : c->bounds)
        EXPECT_EQ(v, 0.0);
    for (double v : c->normal)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(ChainLength(c), 1u);
}

TEST_F(DefaultsTest, InlineStructsReferencesAndUnionTags)
{
    auto *l = New<TLoop>(I_LOOP);
    l->surf = mda_MakePtr(2, 9);
    l->weights[0] = 4.0;
    l->pair[0] = {5, 6.0};
    l->pair[1] = {7, 8.0};
    ASSERT_EQ(mda_InitEntityDefaults(0, l), 0);
    EXPECT_EQ(l->surf, MDA_NULL_PTR);
    EXPECT_EQ(l->weights[0], 0.0);
    for (const TPair &p : l->pair) {
        EXPECT_EQ(p.k, 0);
        EXPECT_EQ(p.x, 0.0);
    }
    EXPECT_EQ(l->edges, nullptr);

    auto *u = New<TUnion>(I_UNION);
    // Tag 2 selects an arm of the union, while the default tag 0 selects none.
    u->choice.tag = 2;
    u->after = 1.5;
    ASSERT_EQ(mda_InitEntityDefaults(0, u), 0);
    EXPECT_EQ(u->choice.tag, 0);
    EXPECT_EQ(u->after, 0.0);
}

TEST(BinarySearch, FindsEveryKeyAndOnlyThose)
{
    for (int n = 1; n <= 9; ++n) {
        std::vector<int32_t> sorted;
        for (int i = 0; i < n; ++i)
            sorted.push_back(3 * i - 4);
        // The stored keys are -4, -1, 2 and so on up to 3n - 7. Probing from -6 to 3n therefore
        // covers keys below the first, in the gaps and above the last, for even and odd lengths.
        for (int32_t key = -6; key <= 3 * n; ++key) {
            auto it = std::lower_bound(sorted.begin(), sorted.end(), key);
            const int expected = it != sorted.end() && *it == key ? static_cast<int>(it - sorted.begin()) : -1;
            EXPECT_EQ(mda__BinarySearch(sorted.data(), n, key), expected) << "n " << n << " key " << key;
        }
    }
}

TEST(TypeIndex, LooksTypesUpAndForgetsThemWhenTheDefinitionChanges)
{
    ddf_Init(0);
    ddf_SetCurDDF(&definition);
    for (int i = 0; i < NUM_TYPES; ++i) {
        EXPECT_EQ(ddf_TypeIndex(&definition, typeforms[i]), i);
        EXPECT_EQ(ddf_TypeIndex(&definition, typeforms[i]), i); // from the cache
    }
    // A type missing from the definition, the "no type" value and a null definition all answer -1
    // instead of failing.
    EXPECT_EQ(ddf_TypeIndex(&definition, mda_MakeTF(9, 0)), -1);
    EXPECT_EQ(ddf_TypeIndex(&definition, mda_MakeTF(3, 1)), -1);
    EXPECT_EQ(ddf_TypeIndex(&definition, MDA_NO_TYPE), -1);
    EXPECT_EQ(ddf_TypeIndex(nullptr, T_LOOP), -1);

    // A second definition that holds the loop at another position.
    static const TF other_types[] = {T_LOOP, T_UNION};
    DDF other = definition;
    other.num_types = 2;
    other.typeforms = other_types;
    EXPECT_EQ(ddf_TypeIndex(&definition, T_LOOP), I_LOOP); // cached for the current one
    EXPECT_EQ(ddf_TypeIndex(&other, T_LOOP), 0);           // not current: no cache
    // Changing the current definition has to empty the cache. A stale entry would give I_LOOP
    // instead of 0 for the loop, and an index for the curve, which this definition does not hold.
    ddf_SetCurDDF(&other);
    EXPECT_EQ(ddf_TypeIndex(&other, T_LOOP), 0);
    EXPECT_EQ(ddf_TypeIndex(&other, T_CURVE), -1);
    ddf_SetCurDDF(&definition);
    EXPECT_EQ(ddf_TypeIndex(&definition, T_LOOP), I_LOOP);
    ddf_SetCurDDF(nullptr);
}

TEST(DdfCatalog, RegisteredAtStartWithItsNinePlainTexts)
{
    zox_Init(0);
    const zox_MsgCatalog &c = zox_CatalogRegistry[DDF_MODULE_ID];
    ASSERT_EQ(c.count, 9);
    EXPECT_STREQ(c.tag, "DDF");
    struct Row {
        int32_t code;
        const char *name;
        const char *text;
    };
    const Row rows[] = {
        {DDF_NULL_MEMPTR, "NULL_MEMPTR", " Unexpected NULL memory pointer.\n"},
        {DDF_INVALID_ARG, "INVALID_ARG", " Invalid argument.\n"},
        {DDF_FIELD_NOT_FOUND, "FIELD_NOT_FOUND", " Specified field was not found.\n"},
        {DDF_MALLOC_ERR, "MALLOC_ERR", " Error allocating memory.\n"},
        {DDF_OPEN_ERR, "OPEN_ERR", " Error opening DDF file %s.\n"},
        {DDF_READ_ERR, "READ_ERR", " Error reading DDF file %s.\n"},
        {DDF_VERSION_ERR, "VERSION_ERR", " Binary DDF file %s has wrong version number.\n"},
        {DDF_ID_ERR, "ID_ERR", " File %s is not a binary DDF.\n"},
        {DDF_NOT_UNION_TYPE, "NOT_UNION_TYPE", " Field type of union expected but not found.\n"},
    };
    for (const Row &r : rows) {
        // Messages are numbered from 1 in the low 16 bits, hence n - 1 as the index. The entry
        // leads to its text through text_index, not through its own position.
        const int n = r.code & 0xFFFF;
        ASSERT_EQ(r.code >> 16, DDF_MODULE_ID);
        const zox_MsgName &e = c.names[n - 1];
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.kind, ZOX_EXC_NONE);
        EXPECT_STREQ(c.texts[e.text_index], r.text);
        EXPECT_EQ(std::string(mpm_MessageName(r.code)), std::string("DDF_") + r.name);
    }
    zox_Terminate(0);
}

TEST(DdfCatalog, RefusedCountPrintsTheInvalidArgumentMessage)
{
    zox_Init(0);
    ddf_SetCurDDF(&definition);
    void *p = nullptr;
    // This test does not use the record fixture, so it sets the type form itself and must free the
    // block before the library stops.
    ASSERT_EQ(mda_AllocMem(0, nullptr, sizeof(TCurve), &p), 0);
    auto *c = static_cast<TCurve *>(p);
    c->hdr.tf = T_CURVE;
    c->num_knots = -2;
    // The refusal only queues its message; the text reaches stderr when the queue is flushed
    // below.
    EXPECT_EQ(mda_TraverseEntity(0, c, nullptr), DDF_INVALID_ARG);
    ::testing::internal::CaptureStderr();
    mpm_FlushPending(MPM_FLUSH_ALL);
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("*** Error (DDF_INVALID_ARG) ***"), std::string::npos) << text;
    EXPECT_NE(text.find("Invalid argument."), std::string::npos) << text;
    mda_FreeMem(0, p);
    ddf_SetCurDDF(nullptr);
    zox_Terminate(0);
}

} // namespace
