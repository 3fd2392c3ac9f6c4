// Face edges after splits: an edge whose edge curve got a composite parameter curve is
// replaced by one edge per piece in every loop that uses it, the loops stay closed chains
// of vertices, and the new parameter curves run the way their loops use them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "gcr.h"
#include "mda_lock.h"
#include "topology_private.h"
#include "topology_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;

NurbDesc Bilinear(Vec3 p00, Vec3 p10, Vec3 p01, Vec3 p11)
{
    NurbDesc d;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    d.pts = {{p00.x, p00.y, p00.z, 1}, {p10.x, p10.y, p10.z, 1}, {p01.x, p01.y, p01.z, 1}, {p11.x, p11.y, p11.z, 1}};
    return d;
}

int CountEntities(int model)
{
    static int n;
    n = 0;
    mda_ForEachEntity(0, model, [](db_ptr) {
        ++n;
        return 0;
    });
    return n;
}

template <class R> R Read(db_ptr h)
{
    void *record = nullptr;
    mda_LockGuard lock;
    EXPECT_EQ(lock.Lock(0, h, &record), 0);
    return *static_cast<const R *>(record);
}

class FaceSplit : public topology_test::TopologyModel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TopologyModel::SetUp());
        s_ = NurbSurf(Bilinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}));   // (u, v, 0)
        t_ = NurbSurf(Bilinear({0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {1, -1, 0})); // (u, -v, 0)
    }
    db_ptr Vertex(Vec3 p)
    {
        const double xyz[3] = {p.x, p.y, p.z};
        db_ptr v = 0;
        EXPECT_EQ(gcr_Vertex(0, 0, xyz, model_, &v), 0);
        return v;
    }
    // An edge of sense 1 from a to b on a straight edge curve with a parameter line on
    // surface from uv_a to uv_b.
    db_ptr Edge(db_ptr a, db_ptr b, db_ptr surface, Vec3 uv_a, Vec3 uv_b)
    {
        const Vec3 pa = Loc(a), pb = Loc(b);
        const db_ptr parm = ParmLine(uv_a.x, uv_a.y, uv_b.x, uv_b.y);
        db_ptr ec = 0, edge = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, Line(pa, pb), 1, &surface, 1, &parm, 0, model_, &ec), 0);
        EXPECT_EQ(gcr_Edge(0, 0, a, b, ec, 1, model_, &edge), 0);
        return edge;
    }
    db_ptr LoopOf(const std::vector<db_ptr> &edges, const std::vector<char> &senses)
    {
        auto *rec = NewRecord<gdx_loop>(GDX_LOOP);
        rec->num_of_edges = static_cast<int32_t>(edges.size());
        std::vector<gdx_loop_edge> entries(edges.size());
        for (std::size_t k = 0; k < edges.size(); ++k) {
            entries[k].sense = senses[k];
            entries[k].edge = edges[k];
        }
        Copy(rec, &rec->edges, entries.data(), entries.size());
        return Store(rec);
    }
    db_ptr FaceOf(db_ptr surface, db_ptr loop)
    {
        auto *rec = NewRecord<gdx_face>(GDX_FACE);
        rec->surf = surface;
        rec->surf_sense = 1;
        rec->first_is_outer = 1;
        rec->num_of_loops = 1;
        gdx_face_loop use{};
        use.sense = 1;
        use.loop = loop;
        Copy(rec, &rec->loops, &use, 1);
        return Store(rec);
    }
    static Vec3 Loc(db_ptr vertex)
    {
        const auto v = Read<gdx_vertex>(vertex);
        return {v.xyz_loc[0], v.xyz_loc[1], v.xyz_loc[2]};
    }
    std::vector<gdx_loop_edge> Entries(db_ptr loop)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, loop, &record), 0);
        const auto *rec = static_cast<const gdx_loop *>(record);
        return std::vector<gdx_loop_edge>(rec->edges, rec->edges + rec->num_of_edges);
    }
    db_ptr ParmOn(db_ptr ec, db_ptr surface)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, ec, &record), 0);
        const auto *rec = static_cast<const gdx_edge_curve *>(record);
        for (int i = 0; i < rec->num_faces; ++i)
            if (rec->faces[i].surf == surface)
                return rec->faces[i].parm;
        return 0;
    }
    Vec3 SurfAt(db_ptr surface, Vec3 uv)
    {
        double p[3];
        EXPECT_EQ(gdx_EvalSurfPoint(0, surface, uv.x, uv.y, p), 0);
        return {p[0], p[1], p[2]};
    }
    // The loop is a closed chain: each entry runs (by its sense and its edge's) from the
    // vertex where the previous one ended; every vertex sits at the model curve's end it
    // stands for; and the parameter curve on surface runs the way the loop does.
    void ExpectClosedChain(db_ptr loop, db_ptr surface)
    {
        const auto entries = Entries(loop);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "entry " << k);
            const auto e = Read<gdx_edge>(entries[k].edge);
            const auto next = Read<gdx_edge>(entries[(k + 1) % entries.size()].edge);
            const bool along = entries[k].sense == 1;
            const db_ptr from = along ? e.start_vertex : e.end_vertex, to = along ? e.end_vertex : e.start_vertex;
            const db_ptr next_from =
                entries[(k + 1) % entries.size()].sense == 1 ? next.start_vertex : next.end_vertex;
            ASSERT_NE(from, MDA_NULL_PTR);
            ASSERT_NE(to, MDA_NULL_PTR);
            EXPECT_EQ(to, next_from);
            // The model curve runs with the edge when its sense is 1.
            const db_ptr model_curve = Read<gdx_edge_curve>(e.edge_curve).mod_curve;
            const bool with_curve = along == (e.sense == 1);
            EXPECT_VEC_NEAR(Eval(GDX_NORMALISED, model_curve, with_curve ? 0 : 1, 0)[0], Loc(from), 1e-9);
            EXPECT_VEC_NEAR(Eval(GDX_NORMALISED, model_curve, with_curve ? 1 : 0, 0)[0], Loc(to), 1e-9);
            const db_ptr parm = ParmOn(e.edge_curve, surface);
            ASSERT_NE(parm, MDA_NULL_PTR);
            EXPECT_VEC_NEAR(SurfAt(surface, Eval(GDX_NORMALISED, parm, 0, 0)[0]), Loc(from), 1e-7);
            EXPECT_VEC_NEAR(SurfAt(surface, Eval(GDX_NORMALISED, parm, 1, 0)[0]), Loc(to), 1e-7);
        }
    }

    // Two faces sharing the edge (0, 0, 0) - (1, 0, 0): A on s above it, B on t below it.
    // The shared edge has sense e; its edge curve's parameter curve on s (or, running the
    // other way with loop B, on t) is a composite of three lines meeting at x = 0.3 and 0.7.
    void Build(int e, bool composite_on_t = false)
    {
        v00_ = Vertex({0, 0, 0});
        v10_ = Vertex({1, 0, 0});
        const db_ptr v11 = Vertex({1, 1, 0}), v01 = Vertex({0, 1, 0});
        const db_ptr v1m = Vertex({1, -1, 0}), v0m = Vertex({0, -1, 0});
        // Loop A runs from x = 0 to x = 1, loop B back.
        const db_ptr composite =
            composite_on_t ? Composite({ParmLine(1, 0, 0.7, 0), ParmLine(0.7, 0, 0.3, 0), ParmLine(0.3, 0, 0, 0)})
                           : Composite({ParmLine(0, 0, 0.3, 0), ParmLine(0.3, 0, 0.7, 0), ParmLine(0.7, 0, 1, 0)});
        const db_ptr line = composite_on_t ? ParmLine(0, 0, 1, 0) : ParmLine(1, 0, 0, 0);
        const db_ptr surfs[2] = {s_, t_};
        const db_ptr parms[2] = {composite_on_t ? line : composite, composite_on_t ? composite : line};
        ASSERT_EQ(gcr_EdgeCurve2(0, 0, Line({0, 0, 0}, {1, 0, 0}), 2, surfs, 2, parms, 0, model_, &shared_ec_), 0);
        ASSERT_EQ(gcr_Edge(0, 0, e ? v00_ : v10_, e ? v10_ : v00_, shared_ec_, static_cast<char>(e), model_,
                           &shared_),
                  0);
        const char a_sense = e ? 1 : 0, b_sense = e ? 0 : 1;
        loop_a_ = LoopOf({shared_, Edge(v10_, v11, s_, {1, 0, 0}, {1, 1, 0}), Edge(v11, v01, s_, {1, 1, 0}, {0, 1, 0}),
                          Edge(v01, v00_, s_, {0, 1, 0}, {0, 0, 0})},
                         {a_sense, 1, 1, 1});
        loop_b_ = LoopOf({shared_, Edge(v00_, v0m, t_, {0, 0, 0}, {0, 1, 0}), Edge(v0m, v1m, t_, {0, 1, 0}, {1, 1, 0}),
                          Edge(v1m, v10_, t_, {1, 1, 0}, {1, 0, 0})},
                         {b_sense, 1, 1, 1});
        face_a_ = FaceOf(s_, loop_a_);
        face_b_ = FaceOf(t_, loop_b_);
    }

    db_ptr s_ = 0, t_ = 0, v00_ = 0, v10_ = 0, shared_ec_ = 0, shared_ = 0;
    db_ptr loop_a_ = 0, loop_b_ = 0, face_a_ = 0, face_b_ = 0;
};

TEST_F(FaceSplit, ThePiecesReplaceTheEdgeInBothLoopsWhateverItsSense)
{
    // The edge along or against its edge curve; the pieces in the walked loop's direction
    // (on s) or in the other loop's (on t).
    for (auto [e, on_t] : {std::pair{1, false}, {0, false}, {1, true}, {0, true}}) {
        SCOPED_TRACE(testing::Message() << "edge sense " << e << (on_t ? ", composite on t" : ", composite on s"));
        ASSERT_NO_FATAL_FAILURE(Build(e, on_t));
        // The walk finds every curve in place and goes on to the split.
        ASSERT_EQ(gdx_FaceGenerateParmCurves(0, 1e-3, 10, 3, face_a_), 0);
        const auto a = Entries(loop_a_), b = Entries(loop_b_);
        ASSERT_EQ(a.size(), 6u);
        ASSERT_EQ(b.size(), 6u);
        ExpectClosedChain(loop_a_, s_);
        ExpectClosedChain(loop_b_, t_);
        // Loop A runs from (0, 0, 0) through the new joints; loop B meets the same three
        // edges in reverse order.
        const double joints[4] = {0, 0.3, 0.7, 1};
        for (int k = 0; k < 3; ++k) {
            const auto edge = Read<gdx_edge>(a[k].edge);
            EXPECT_EQ(a[k].sense, 1);
            EXPECT_EQ(edge.sense, 1);
            EXPECT_VEC_NEAR(Loc(edge.start_vertex), (Vec3{joints[k], 0, 0}), 1e-9);
            EXPECT_VEC_NEAR(Loc(edge.end_vertex), (Vec3{joints[k + 1], 0, 0}), 1e-9);
            EXPECT_EQ(b[k].edge, a[2 - k].edge);
            EXPECT_EQ(b[k].sense, 0);
        }
        EXPECT_EQ(Read<gdx_edge>(a[0].edge).start_vertex, v00_);
        EXPECT_EQ(Read<gdx_edge>(a[2].edge).end_vertex, v10_);
        EXPECT_FALSE(mda_IsValidPtr(shared_));
        EXPECT_FALSE(mda_IsValidPtr(shared_ec_));
        EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);
        // Nothing is left to split: a second walk changes nothing.
        const int before = CountEntities(model_);
        ASSERT_EQ(gdx_FaceGenerateParmCurves(0, 1e-3, 10, 3, face_a_), 0);
        ASSERT_EQ(gdx_FaceSplitCCParmCurves(0, face_b_, 1e-3, 10, 3), 0);
        EXPECT_EQ(CountEntities(model_), before);
    }
}

TEST_F(FaceSplit, SensesOfUseAndParameterCurveDeletion)
{
    ASSERT_NO_FATAL_FAILURE(Build(1));
    int count = -1, sense = -1;
    ASSERT_EQ(gdx__EdgeGetSenseForSurf(0, s_, shared_, &count, &sense), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sense, 1);
    ASSERT_EQ(gdx__EdgeGetSenseForSurf(0, t_, shared_, &count, &sense), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sense, 0);
    ASSERT_EQ(gdx__EdgeGetSenseForSurf(0, Cylinder(1, 1), shared_, &count, &sense), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sense, 1);

    // Deleting the curves of face B takes those on t and leaves those on s.
    const int before = CountEntities(model_);
    ASSERT_EQ(gdx_FaceDeleteParmCurves(0, face_b_), 0);
    for (const auto &entry : Entries(loop_b_))
        EXPECT_EQ(ParmOn(Read<gdx_edge>(entry.edge).edge_curve, t_), MDA_NULL_PTR);
    EXPECT_NE(ParmOn(shared_ec_, s_), MDA_NULL_PTR);
    EXPECT_EQ(CountEntities(model_), before - 4);
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);
    EXPECT_EQ(gdx_FaceDeleteParmCurves(0, MDA_NULL_PTR), 0);
}

TEST_F(FaceSplit, LoopEntriesAndEdges)
{
    ASSERT_NO_FATAL_FAILURE(Build(1));
    const auto old = Entries(loop_a_);
    db_ptr extra = 0;
    ASSERT_EQ(gcr_Edge(0, 0, v10_, v00_, shared_ec_, 0, model_, &extra), 0);
    ASSERT_EQ(gdx__LoopAddEdge(0, loop_a_, extra, 0, 4), 0); // index = count appends
    auto now = Entries(loop_a_);
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[4].edge, extra);
    EXPECT_EQ(now[4].sense, 0);
    ASSERT_EQ(gdx__LoopAddEdge(0, loop_a_, extra, 1, 1), 0);
    ASSERT_EQ(gdx__LoopAddEdge(1, loop_a_, shared_, 1, 1), 0); // the inserted entry replaced
    now = Entries(loop_a_);
    ASSERT_EQ(now.size(), 6u);
    EXPECT_EQ(now[0].edge, old[0].edge);
    EXPECT_EQ(now[1].edge, shared_);
    EXPECT_EQ(now[2].edge, old[1].edge);
    EXPECT_EQ(gdx__LoopAddEdge(0, loop_a_, extra, 1, 7), GDX_INVALID_INDEX);
    EXPECT_EQ(gdx__LoopAddEdge(1, loop_a_, extra, 1, 6), GDX_INVALID_INDEX);
    EXPECT_EQ(gdx__LoopAddEdge(0, loop_a_, extra, 1, -1), GDX_INVALID_INDEX);
    EXPECT_EQ(Entries(loop_a_).size(), 6u);
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);

    // The creator checks nothing but the model.
    db_ptr edge = 99;
    EXPECT_EQ(gcr_Edge(0, 0, v00_, v10_, shared_ec_, 1, 11, &edge), GCR_INVALID_MODEL);
    EXPECT_EQ(edge, MDA_NULL_PTR);
    ASSERT_EQ(gcr_Edge(0, shared_, MDA_NULL_PTR, v10_, shared_ec_, 0, model_, &edge), 0);
    const auto rec = Read<gdx_edge>(edge);
    EXPECT_EQ(rec.start_vertex, MDA_NULL_PTR);
    EXPECT_EQ(rec.end_vertex, v10_);
    EXPECT_EQ(rec.edge_curve, shared_ec_);
    EXPECT_EQ(rec.sense, 0);
    EXPECT_EQ(rec.header.origin, shared_);
    EXPECT_EQ(gdx_TypeCode(rec.header.tf), GDX_EDGE);
}

TEST_F(FaceSplit, ASharedVertexAtTheEndsOfSeveralEdges)
{
    ASSERT_NO_FATAL_FAILURE(Build(1));
    const auto a = Entries(loop_a_);
    // The end of the shared edge (x = 1) and the start of the next edge meet at v10;
    // a new vertex takes its place in both and v10, still held by loop B's edge, stays.
    const db_ptr edges[2] = {a[0].edge, a[1].edge};
    const int ends[2] = {GDX_EDGE_END, GDX_EDGE_START};
    ASSERT_EQ(gdx__EdgesCreateVertex(0, 2, edges, ends), 0);
    const db_ptr v = Read<gdx_edge>(a[0].edge).end_vertex;
    EXPECT_NE(v, v10_);
    EXPECT_EQ(Read<gdx_edge>(a[1].edge).start_vertex, v);
    EXPECT_VEC_NEAR(Loc(v), (Vec3{1, 0, 0}), 1e-12);
    EXPECT_TRUE(mda_IsValidPtr(v10_));
    // Once the last edge lets go of it, the old vertex goes.
    const db_ptr last = Entries(loop_b_)[3].edge;
    const db_ptr with_last[3] = {a[0].edge, a[1].edge, last};
    const int last_ends[3] = {GDX_EDGE_END, GDX_EDGE_START, GDX_EDGE_END};
    ASSERT_EQ(gdx__EdgesCreateVertex(0, 3, with_last, last_ends), 0);
    EXPECT_FALSE(mda_IsValidPtr(v10_));
    EXPECT_FALSE(mda_IsValidPtr(v));
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);
}

} // namespace
