// Tests of the entity copy and the tree deletion in GDX models: trees of composite
// curves, edge curves and curve-bounded surfaces copied into the same and into another
// model, deleted with and without shared sub-entities, and the back-references checked
// against the references the records hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ddf.h"
#include "gdx.h"
#include "gdx_model_support.h"
#include "mda.h"
#include "mpm.h"
#include "zox.h"

namespace {

struct ModelKind {
    const char *what;
    int open_flags;
};
void PrintTo(const ModelKind &kind, std::ostream *os) { *os << kind.what; }

// ---- reading references straight from the records ----

std::vector<db_ptr> *g_refs = nullptr;
int CollectRefs(void *, int32_t count, int type, void *address, const ddf_FieldDesc *)
{
    if (type != DDF_T_PTR || count <= 0 || !address)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        db_ptr h;
        std::memcpy(&h, static_cast<char *>(address) + i * sizeof(db_ptr), sizeof h);
        g_refs->push_back(h);
    }
    return 0;
}

// The handles in the pointer fields of a stored entity, in definition order.
std::vector<db_ptr> RefsOf(db_ptr h)
{
    std::vector<db_ptr> refs;
    void *rec = nullptr;
    if (mda_Lock(0, h, &rec) != 0)
        return refs;
    g_refs = &refs;
    mda_TraverseEntity(0, rec, CollectRefs);
    g_refs = nullptr;
    mda_Unlock(0, h);
    return refs;
}

std::vector<db_ptr> *g_live = nullptr;
int CollectLive(db_ptr h)
{
    g_live->push_back(h);
    return 0;
}
std::vector<db_ptr> LiveEntities(int model)
{
    std::vector<db_ptr> live;
    g_live = &live;
    mda_ForEachEntity(0, model, CollectLive);
    g_live = nullptr;
    return live;
}

class CopyDelete : public gdx_model_test::GdxLibrary<testing::TestWithParam<ModelKind>> {
protected:
    CopyDelete() : GdxLibrary("gdx_copy_delete") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GdxLibrary::SetUp());
        model_ = OpenGdx();
        ASSERT_NE(model_, 0);
    }
    static int OpenGdx() { return gdx_model_test::OpenGdxModel(GetParam().open_flags); }

    static int LiveCount(int model)
    {
        mda_ModelInfo info;
        return mda_GetModelInfo(model, &info) == 0 ? info.live_count : -1;
    }
    static int Parents(db_ptr h)
    {
        int n = -1;
        return mda_GetParentCount(0, h, &n) == 0 ? n : -1;
    }

    // A record of the type with the counts that set() writes, its members allocated for
    // them, filled by fill(), stored with its references recorded.
    template <class R, class Set, class Fill>
    static db_ptr Store(int model, int code, Set set, Fill fill)
    {
        R *r = nullptr;
        if (mda_AllocEntityMem(0, model, gdx_MakeTF(code), reinterpret_cast<void **>(&r)) != 0)
            return MDA_NULL_PTR;
        set(*r);
        if (mda_TraverseEntity(1, r, nullptr) != 0) {
            mda_FreeMem(0, r);
            return MDA_NULL_PTR;
        }
        fill(*r);
        db_ptr h = MDA_NULL_PTR;
        if (mda_AddEntity(MDA_ADD_BACKPTRS, r, &h) != 0) {
            mda_FreeMem(0, r);
            return MDA_NULL_PTR;
        }
        return h;
    }

    // A quadratic NURB curve with 4 points; seed makes its values its own.
    static db_ptr Nurb(int model, double seed)
    {
        return Store<gdx_nurb_curve>(
            model, GDX_NURB_CURVE,
            [](gdx_nurb_curve &c) {
                c.degree = 2;
                c.num_of_ctrl_pts = 4;
                c.num_of_knots = 7;
            },
            [seed](gdx_nurb_curve &c) {
                const double knots[7] = {0, 0, 0, 1, 2, 2, 2};
                for (int i = 0; i < 7; ++i)
                    c.knots[i] = knots[i];
                for (int i = 0; i < 4; ++i) {
                    c.ctrl_pts[4 * i] = seed + i;
                    c.ctrl_pts[4 * i + 1] = seed * i;
                    c.ctrl_pts[4 * i + 2] = -seed;
                    c.ctrl_pts[4 * i + 3] = 1.0;
                }
                c.bounds[0] = 0.0;
                c.bounds[1] = 2.0;
                c.rational = 0;
                c.xy_planar = 0;
            });
    }
    static db_ptr Plane(int model, double z)
    {
        return Store<gdx_plane>(
            model, GDX_PLANE, [](gdx_plane &) {},
            [z](gdx_plane &p) {
                p.center[2] = z;
                p.axis_vec[2] = 1.0;
                p.ref_vec[0] = 1.0;
            });
    }
    static db_ptr Comp(int model, const std::vector<db_ptr> &curves)
    {
        return Store<gdx_comp_curve>(
            model, GDX_COMP_CURVE, [&](gdx_comp_curve &c) { c.num_of_curves = static_cast<int32_t>(curves.size()); },
            [&](gdx_comp_curve &c) {
                for (size_t i = 0; i < curves.size(); ++i) {
                    c.curves[i] = curves[i];
                    c.sense[i] = static_cast<char>(i % 2);
                    c.parm_range[i] = 1.5 * static_cast<double>(i + 1);
                }
            });
    }
    // An edge curve with a model-space curve and one face entry per (surface, parameter
    // curve) pair.
    static db_ptr Edge(int model, db_ptr mod_curve, const std::vector<std::pair<db_ptr, db_ptr>> &faces)
    {
        return Store<gdx_edge_curve>(
            model, GDX_EDGE_CURVE, [&](gdx_edge_curve &e) { e.num_faces = static_cast<int32_t>(faces.size()); },
            [&](gdx_edge_curve &e) {
                e.mod_curve = mod_curve;
                for (size_t i = 0; i < faces.size(); ++i) {
                    e.faces[i].surf = faces[i].first;
                    e.faces[i].parm = faces[i].second;
                }
                e.mod_pref_flag = 1;
            });
    }
    static db_ptr CompEdge(int model, const std::vector<db_ptr> &edges)
    {
        return Store<gdx_comp_edge_curve>(
            model, GDX_COMP_EDGE_CURVE,
            [&](gdx_comp_edge_curve &c) { c.num_of_edge_curves = static_cast<int32_t>(edges.size()); },
            [&](gdx_comp_edge_curve &c) {
                for (size_t i = 0; i < edges.size(); ++i) {
                    c.surf_curves[i].sense = 1;
                    c.surf_curves[i].edge_curve = edges[i];
                }
                c.closed = 1;
            });
    }
    static db_ptr Cbs(int model, db_ptr surf, const std::vector<db_ptr> &bounds)
    {
        return Store<gdx_curve_bounded_surf>(
            model, GDX_CURVE_BOUNDED_SURF,
            [&](gdx_curve_bounded_surf &c) { c.num_of_bounds = static_cast<int32_t>(bounds.size()); },
            [&](gdx_curve_bounded_surf &c) {
                c.surf = surf;
                for (size_t i = 0; i < bounds.size(); ++i)
                    c.comp_edge_curve[i] = bounds[i];
                c.first_is_outer = 1;
            });
    }

    // The NURB curves' own data agree.
    static void ExpectSameNurb(db_ptr a, db_ptr b)
    {
        gdx_nurb_curve *x = nullptr, *y = nullptr;
        ASSERT_EQ(mda_Lock(0, a, reinterpret_cast<void **>(&x)), 0);
        ASSERT_EQ(mda_Lock(0, b, reinterpret_cast<void **>(&y)), 0);
        EXPECT_EQ(x->degree, y->degree);
        EXPECT_EQ(x->num_of_ctrl_pts, y->num_of_ctrl_pts);
        EXPECT_EQ(x->num_of_knots, y->num_of_knots);
        EXPECT_NE(x->knots, y->knots);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(x->knots[i], y->knots[i]);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(x->ctrl_pts[i], y->ctrl_pts[i]);
        EXPECT_EQ(x->bounds[0], y->bounds[0]);
        EXPECT_EQ(x->bounds[1], y->bounds[1]);
        mda_Unlock(0, b);
        mda_Unlock(0, a);
    }

    // Every live entity's parent count equals the number of references to it in the
    // records of the open models (the reference model of the back-references).
    static void ExpectBackRefsMatchRecords(const std::vector<int> &models)
    {
        std::map<db_ptr, int> refs;
        std::vector<db_ptr> all;
        for (int m : models)
            for (db_ptr h : LiveEntities(m)) {
                all.push_back(h);
                for (db_ptr c : RefsOf(h))
                    if (c != MDA_NULL_PTR)
                        ++refs[c];
            }
        for (db_ptr h : all)
            EXPECT_EQ(Parents(h), refs[h]) << "entity " << std::hex << h;
        // No record names an entity that is gone.
        for (const auto &[h, n] : refs)
            EXPECT_EQ(mda_IsValidPtr(h), 1) << "dangling " << std::hex << h;
    }

    int model_ = 0;
};

// ---- copy ----

TEST_P(CopyDelete, CopyOfACompositeCopiesEachCurveOnceAndKeepsItsSharing)
{
    const db_ptr a = Nurb(model_, 1.0), b = Nurb(model_, 2.0);
    const db_ptr comp = Comp(model_, {a, b, a});
    ASSERT_NE(comp, MDA_NULL_PTR);
    const int before = LiveCount(model_);

    db_ptr copy = 12345;
    ASSERT_EQ(gdx_CopyEntity(0, model_, comp, &copy), 0);
    ASSERT_NE(copy, MDA_NULL_PTR);
    EXPECT_NE(copy, comp);
    EXPECT_EQ(mda_PtrModel(copy), model_);
    EXPECT_EQ(gdx_TypeCode(mda_GetEntityTF(copy)), GDX_COMP_CURVE);
    // The composite and its two distinct curves: three new entities.
    EXPECT_EQ(LiveCount(model_), before + 3);

    const std::vector<db_ptr> refs = RefsOf(copy);
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0], refs[2]); // shared in the source, shared in the copy
    EXPECT_NE(refs[0], refs[1]);
    for (db_ptr r : refs) {
        EXPECT_NE(r, a);
        EXPECT_NE(r, b);
        EXPECT_EQ(mda_IsValidPtr(r), 1);
    }
    ExpectSameNurb(a, refs[0]);
    ExpectSameNurb(b, refs[1]);
    // The copy's own fields.
    gdx_comp_curve *c = nullptr;
    ASSERT_EQ(mda_Lock(0, copy, reinterpret_cast<void **>(&c)), 0);
    EXPECT_EQ(c->num_of_curves, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c->sense[i], static_cast<char>(i % 2));
        EXPECT_EQ(c->parm_range[i], 1.5 * (i + 1));
    }
    EXPECT_EQ(c->header.self, copy);
    mda_Unlock(0, copy);
    // The copy keeps the origin of the entity it was made from.
    db_ptr origin = MDA_NULL_PTR, source_origin = MDA_NULL_PTR;
    ASSERT_EQ(mda_GetOrigPtr(0, copy, &origin), 0);
    ASSERT_EQ(mda_GetOrigPtr(0, comp, &source_origin), 0);
    EXPECT_EQ(origin, source_origin);

    // The copy is stored with its references recorded; the source's are unchanged.
    EXPECT_EQ(Parents(copy), 0);
    EXPECT_EQ(Parents(refs[0]), 2);
    EXPECT_EQ(Parents(refs[1]), 1);
    EXPECT_EQ(Parents(a), 2);
    EXPECT_EQ(Parents(b), 1);
    ExpectBackRefsMatchRecords({model_});
}

TEST_P(CopyDelete, CopyOfACurveBoundedSurfaceIntoAnotherModel)
{
    // One surface under the bounded surface and under both face entries of each edge.
    const db_ptr surf = Plane(model_, 0.5);
    const db_ptr m1 = Nurb(model_, 1.0), m2 = Nurb(model_, 2.0), p1 = Nurb(model_, 3.0);
    const db_ptr e1 = Edge(model_, m1, {{surf, p1}, {surf, MDA_NULL_PTR}});
    const db_ptr e2 = Edge(model_, m2, {{surf, p1}});
    const db_ptr ce = CompEdge(model_, {e1, e2});
    const db_ptr cbs = Cbs(model_, surf, {ce});
    ASSERT_NE(cbs, MDA_NULL_PTR);
    const int source_count = LiveCount(model_);
    const int other = OpenGdx();
    ASSERT_NE(other, 0);

    db_ptr copy = MDA_NULL_PTR;
    ASSERT_EQ(gdx_CopyEntity(0, other, cbs, &copy), 0);
    EXPECT_EQ(mda_PtrModel(copy), other);
    EXPECT_EQ(LiveCount(model_), source_count);
    // cbs, ce, e1, e2, m1, m2, p1 and surf: each copied once.
    EXPECT_EQ(LiveCount(other), 8);
    for (db_ptr h : LiveEntities(other))
        for (db_ptr r : RefsOf(h))
            EXPECT_TRUE(r == MDA_NULL_PTR || mda_PtrModel(r) == other) << std::hex << r;

    const std::vector<db_ptr> top = RefsOf(copy); // surf, comp edge curve
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(gdx_TypeCode(mda_GetEntityTF(top[0])), GDX_PLANE);
    const std::vector<db_ptr> edges = RefsOf(top[1]);
    ASSERT_EQ(edges.size(), 2u);
    const std::vector<db_ptr> f1 = RefsOf(edges[0]); // mod, surf, parm, surf, parm, approx
    const std::vector<db_ptr> f2 = RefsOf(edges[1]);
    ASSERT_EQ(f1.size(), 6u);
    ASSERT_EQ(f2.size(), 4u);
    EXPECT_EQ(f1[1], top[0]);
    EXPECT_EQ(f1[3], top[0]);
    EXPECT_EQ(f2[1], top[0]);
    EXPECT_EQ(f1[2], f2[2]); // the shared parameter curve
    EXPECT_EQ(f1[4], MDA_NULL_PTR);
    EXPECT_EQ(f1[5], MDA_NULL_PTR);
    ExpectSameNurb(m1, f1[0]);
    ExpectSameNurb(p1, f1[2]);
    gdx_plane *p = nullptr;
    ASSERT_EQ(mda_Lock(0, top[0], reinterpret_cast<void **>(&p)), 0);
    EXPECT_EQ(p->center[2], 0.5);
    EXPECT_EQ(p->axis_vec[2], 1.0);
    mda_Unlock(0, top[0]);
    // The surface: the bounded surface and three face entries.
    EXPECT_EQ(Parents(top[0]), 4);
    ExpectBackRefsMatchRecords({model_, other});
}

TEST_P(CopyDelete, CopyIsRefusedOutsideGdxModelsAndForBadHandles)
{
    const db_ptr a = Nurb(model_, 1.0);
    db_ptr out = 77;
    EXPECT_EQ(gdx_CopyEntity(0, 9, a, &out), GDX_INVALIDMODEL); // no model in slot 9
    EXPECT_EQ(out, MDA_NULL_PTR);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    out = 77;
    EXPECT_EQ(gdx_CopyEntity(0, model_, mda_MakePtr(model_, 999), &out), MDA_INVALID_PTR);
    EXPECT_EQ(out, MDA_NULL_PTR);
    EXPECT_EQ(gdx_CopyEntity(0, model_, MDA_NULL_PTR, &out), MDA_INVALID_PTR);
    EXPECT_EQ(gdx_CopyEntity(0, model_, a, nullptr), GDX_BADDATA);
    EXPECT_EQ(LiveCount(model_), 1);
    // The source was unlocked on every path: it can be deleted at once.
    EXPECT_EQ(gdx_DeleteEntityTree(0, a), 0);
    EXPECT_EQ(mda_IsValidPtr(a), 0);
}

// ---- delete ----

TEST_P(CopyDelete, TreeDeletionKeepsReferencedEntitiesAndDropsTheRest)
{
    const db_ptr surf = Plane(model_, 0.0);
    const db_ptr m1 = Nurb(model_, 1.0), m2 = Nurb(model_, 2.0), p1 = Nurb(model_, 3.0), p2 = Nurb(model_, 4.0);
    const db_ptr e1 = Edge(model_, m1, {{surf, p1}});
    const db_ptr e2 = Edge(model_, m2, {{surf, p2}});
    const db_ptr ce = CompEdge(model_, {e1, e2});
    const db_ptr cbs = Cbs(model_, surf, {ce});
    // m2 is also a member of a composite curve outside the tree.
    const db_ptr outside = Comp(model_, {m2});
    ASSERT_NE(outside, MDA_NULL_PTR);
    const int before = LiveCount(model_);

    // The surface is still referenced: nothing is deleted.
    EXPECT_EQ(gdx_DeleteEntityTree(0, surf), 0);
    EXPECT_EQ(mda_IsValidPtr(surf), 1);
    EXPECT_EQ(gdx_DeleteEntityTree(0, ce), 0);
    EXPECT_EQ(LiveCount(model_), before);
    EXPECT_EQ(Parents(surf), 3);

    ASSERT_EQ(gdx_DeleteEntityTree(0, cbs), 0);
    for (db_ptr gone : {cbs, ce, e1, e2, m1, p1, p2, surf})
        EXPECT_EQ(mda_IsValidPtr(gone), 0) << std::hex << gone;
    EXPECT_EQ(mda_IsValidPtr(m2), 1);
    EXPECT_EQ(mda_IsValidPtr(outside), 1);
    EXPECT_EQ(Parents(m2), 1);
    EXPECT_EQ(LiveCount(model_), 2);
    ExpectBackRefsMatchRecords({model_});

    ASSERT_EQ(gdx_DeleteEntityTree(0, outside), 0);
    EXPECT_EQ(LiveCount(model_), 0);
}

TEST_P(CopyDelete, AChildReferencedTwiceByItsParentGoesWithIt)
{
    const db_ptr a = Nurb(model_, 1.0), b = Nurb(model_, 2.0);
    const db_ptr inner = Comp(model_, {b, b});
    const db_ptr comp = Comp(model_, {a, inner, a});
    ASSERT_EQ(gdx_DeleteEntityTree(0, comp), 0);
    EXPECT_EQ(LiveCount(model_), 0);
    for (db_ptr h : {a, b, inner, comp})
        EXPECT_EQ(mda_IsValidPtr(h), 0);
}

TEST_P(CopyDelete, DeletingACopyLeavesTheSourceWhole)
{
    const db_ptr a = Nurb(model_, 1.0), b = Nurb(model_, 2.0);
    const db_ptr comp = Comp(model_, {a, b, a});
    db_ptr copy = MDA_NULL_PTR;
    ASSERT_EQ(gdx_CopyEntity(0, model_, comp, &copy), 0);
    ASSERT_EQ(LiveCount(model_), 6);
    ASSERT_EQ(gdx_DeleteEntityTree(0, copy), 0);
    EXPECT_EQ(LiveCount(model_), 3);
    EXPECT_EQ((std::vector<db_ptr>{a, b, a}), RefsOf(comp));
    EXPECT_EQ(Parents(a), 2);
    ExpectBackRefsMatchRecords({model_});
}

TEST_P(CopyDelete, WithoutTheWalkOnlyTheRootGoes)
{
    const db_ptr a = Nurb(model_, 1.0), b = Nurb(model_, 2.0);
    const db_ptr comp = Comp(model_, {a, b});
    ASSERT_EQ(gdx_DeleteEntityTree(GDX_DELETE_NO_WALK, comp), 0);
    EXPECT_EQ(mda_IsValidPtr(comp), 0);
    EXPECT_EQ(mda_IsValidPtr(a), 1);
    EXPECT_EQ(mda_IsValidPtr(b), 1);
    EXPECT_EQ(Parents(a), 0);
    EXPECT_EQ(Parents(b), 0);
}

TEST_P(CopyDelete, NullStaleAndForeignHandles)
{
    EXPECT_EQ(gdx_DeleteEntityTree(0, MDA_NULL_PTR), 0);
    EXPECT_EQ(mpm_LastCode(), 0);
    const db_ptr a = Nurb(model_, 1.0);
    ASSERT_EQ(gdx_DeleteEntityTree(0, a), 0);
    EXPECT_EQ(gdx_DeleteEntityTree(0, a), MDA_INVALID_PTR);
    EXPECT_EQ(gdx_DeleteEntityTree(0, mda_MakePtr(9, 1)), GDX_INVALIDMODEL);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_EQ(gdx__FreeEntityRecordTree(0, nullptr), 0);
}

TEST_P(CopyDelete, AFailingSubEntityStopsTheDeletionWithItsOwnCode)
{
    const db_ptr a = Nurb(model_, 1.0);
    const db_ptr inner = Comp(model_, {a});
    const db_ptr comp = Comp(model_, {inner});
    // The inner composite cannot be locked once more.
    int locks = 0;
    while (mda_Lock(0, inner, nullptr) == 0)
        ++locks;
    ASSERT_EQ(mpm_LastCode(), MDA_TOO_MANY_LOCKS);
    mpm_FlushPending(0);

    const int status = gdx_DeleteEntityTree(0, comp);
    EXPECT_EQ(status, MDA_TOO_MANY_LOCKS);
    EXPECT_EQ(mpm_LastCode(), MDA_TOO_MANY_LOCKS);
    // The root stays; the reference already dropped is gone from it and from the
    // back-references alike.
    EXPECT_EQ(mda_IsValidPtr(comp), 1);
    EXPECT_EQ(mda_IsValidPtr(inner), 1);
    EXPECT_EQ(mda_IsValidPtr(a), 1);
    while (locks-- > 0)
        mda_Unlock(0, inner);
    ExpectBackRefsMatchRecords({model_});

    // Once the sub-entity is free the deletion goes through.
    ASSERT_EQ(gdx_DeleteEntityTree(0, comp), 0);
    ASSERT_EQ(gdx_DeleteEntityTree(0, inner), 0);
    EXPECT_EQ(LiveCount(model_), 0);
}

TEST_P(CopyDelete, ARootLockedByItsHolderStaysReadableUntilTheHolderLetsGo)
{
    const db_ptr a = Nurb(model_, 1.0);
    const db_ptr comp = Comp(model_, {a});
    gdx_comp_curve *held = nullptr;
    ASSERT_EQ(mda_Lock(0, comp, reinterpret_cast<void **>(&held)), 0);
    ASSERT_EQ(gdx_DeleteEntityTree(0, comp), 0);
    EXPECT_EQ(mda_IsValidPtr(comp), 0);
    EXPECT_EQ(mda_IsValidPtr(a), 0);
    // The holder's record is still there (its reference cleared with the sub-entity).
    EXPECT_EQ(held->num_of_curves, 1);
    EXPECT_EQ(held->curves[0], MDA_NULL_PTR);
    EXPECT_EQ(mda_Unlock(0, comp), 0);
    EXPECT_EQ(LiveCount(model_), 0);
}

TEST_P(CopyDelete, FreeingAnUnstoredRecordDeletesWhatOnlyItReferenced)
{
    const db_ptr a = Nurb(model_, 1.0), b = Nurb(model_, 2.0);
    const db_ptr keeper = Comp(model_, {b});
    gdx_comp_curve *r = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model_, gdx_MakeTF(GDX_COMP_CURVE), reinterpret_cast<void **>(&r)), 0);
    r->num_of_curves = 3;
    ASSERT_EQ(mda_TraverseEntity(1, r, nullptr), 0);
    r->curves[0] = a;
    r->curves[1] = b;
    r->curves[2] = a;
    ASSERT_EQ(gdx__FreeEntityRecordTree(0, r), 0); // leak checking sees the record freed
    EXPECT_EQ(mda_IsValidPtr(a), 0);
    EXPECT_EQ(mda_IsValidPtr(b), 1);
    EXPECT_EQ(Parents(b), 1);
    EXPECT_EQ(mda_IsValidPtr(keeper), 1);

    // Without the walk the record alone is freed.
    const db_ptr c = Nurb(model_, 3.0);
    gdx_trim_curve *t = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model_, gdx_MakeTF(GDX_TRIM_CURVE), reinterpret_cast<void **>(&t)), 0);
    t->curve = c;
    ASSERT_EQ(gdx__FreeEntityRecordTree(GDX_DELETE_NO_WALK, t), 0);
    EXPECT_EQ(mda_IsValidPtr(c), 1);
}

INSTANTIATE_TEST_SUITE_P(Models, CopyDelete,
                         testing::Values(ModelKind{"Paged", 0}, ModelKind{"Memory", MDA_OPEN_MEMORY_MODEL}),
                         [](const testing::TestParamInfo<ModelKind> &info) { return std::string(info.param.what); });

} // namespace
