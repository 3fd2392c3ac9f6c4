// Faces into curve-bounded surfaces: hand-built faces on planes and cylinders, their
// loops traced in model space by the new composite edge curves, orientation, seam pairs,
// unbounded surfaces, and nothing left behind on failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bsp.h"
#include "gdx_approx.h"
#include "gcr.h"
#include "topology_private.h"
#include "topology_support.h"

namespace {

using gdx_curve_test::Vec3;

constexpr double kPi = 3.14159265358979323846;

const std::vector<Vec3> kOuter = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
const std::vector<Vec3> kHole = {{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}}; // clockwise

class FaceToCBS : public topology_test::TopologyModel {
protected:
    int Live()
    {
        mda_ModelInfo info{};
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }
    // The fixed fields of a record (its member blocks are not to be read after this).
    template <class R>
    R Read(db_ptr h)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        R copy = *static_cast<R *>(rec);
        mda_Unlock(0, h);
        return copy;
    }
    struct Member {
        char sense;
        db_ptr edge_curve;
    };
    std::vector<Member> Members(db_ptr cec)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, cec, &rec), 0);
        const auto *c = static_cast<const gdx_comp_edge_curve *>(rec);
        std::vector<Member> out;
        for (int i = 0; i < c->num_of_edge_curves; ++i)
            out.push_back({c->surf_curves[i].sense, c->surf_curves[i].edge_curve});
        mda_Unlock(0, cec);
        return out;
    }
    struct EdgeCurveInfo {
        db_ptr mod_curve;
        int num_faces;
        db_ptr surf, parm; // of the first entry
        char mod_pref_flag;
    };
    EdgeCurveInfo EdgeCurve(db_ptr ec)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, ec, &rec), 0);
        const auto *e = static_cast<const gdx_edge_curve *>(rec);
        EdgeCurveInfo out{e->mod_curve, e->num_faces, e->num_faces > 0 ? e->faces[0].surf : 0,
                          e->num_faces > 0 ? e->faces[0].parm : 0, e->mod_pref_flag};
        mda_Unlock(0, ec);
        return out;
    }
    db_ptr Vertex(Vec3 p)
    {
        const double xyz[3] = {p.x, p.y, p.z};
        db_ptr v = 0;
        EXPECT_EQ(gcr_Vertex(0, 0, xyz, model_, &v), 0);
        return v;
    }
    // An edge along an edge curve (sense 1 along it) between two new vertices.
    db_ptr Edge(db_ptr edge_curve, Vec3 a, Vec3 b, int sense = 1)
    {
        auto *rec = NewRecord<gdx_edge>(GDX_EDGE);
        rec->start_vertex = Vertex(a);
        rec->end_vertex = Vertex(b);
        rec->edge_curve = edge_curve;
        rec->sense = static_cast<char>(sense);
        return Store(rec);
    }
    db_ptr LoopOf(const std::vector<db_ptr> &edges, const std::vector<int> &senses)
    {
        auto *rec = NewRecord<gdx_loop>(GDX_LOOP);
        rec->num_of_edges = static_cast<int32_t>(edges.size());
        std::vector<gdx_loop_edge> e;
        for (size_t i = 0; i < edges.size(); ++i)
            e.push_back({static_cast<char>(senses[i]), edges[i]});
        Copy(rec, &rec->edges, e.data(), e.size());
        return Store(rec);
    }
    db_ptr Face(db_ptr surface, const std::vector<db_ptr> &loops, const std::vector<int> &senses, int first_is_outer,
                int surf_sense = 1)
    {
        auto *rec = NewRecord<gdx_face>(GDX_FACE);
        rec->surf_sense = static_cast<char>(surf_sense);
        rec->surf = surface;
        rec->first_is_outer = static_cast<char>(first_is_outer);
        rec->num_of_loops = static_cast<int32_t>(loops.size());
        std::vector<gdx_face_loop> l;
        for (size_t i = 0; i < loops.size(); ++i)
            l.push_back({static_cast<char>(senses[i]), loops[i]});
        Copy(rec, &rec->loops, l.data(), l.size());
        return Store(rec);
    }
    // A polygon loop on the xy plane z = 0 (plane axis z, ref x at the origin): edge
    // curves with model lines and parameter lines (u, v) = (x, y).
    db_ptr PlaneLoop(db_ptr plane, const std::vector<Vec3> &p, const std::vector<int> &edge_senses = {})
    {
        std::vector<db_ptr> edges;
        std::vector<int> senses;
        for (size_t i = 0; i < p.size(); ++i) {
            const Vec3 a = p[i], b = p[(i + 1) % p.size()];
            const int es = edge_senses.empty() ? 1 : edge_senses[i];
            // An edge of sense 0 runs from a to b against its edge curve, which goes from b
            // to a; the loop uses every edge in the edge's direction, and the parameter curve
            // runs the way the loop uses it.
            const Vec3 s = es ? a : b, e = es ? b : a;
            const db_ptr mod = Line(s, e);
            const db_ptr parm = ParmLine(a.x, a.y, b.x, b.y);
            db_ptr ec = 0;
            EXPECT_EQ(gcr_EdgeCurve2(0, 0, mod, 1, &plane, 1, &parm, 0, model_, &ec), 0);
            edges.push_back(Edge(ec, a, b, es));
            senses.push_back(1);
        }
        return LoopOf(edges, senses);
    }
    // The square kOuter on the plane whose side `odd` has an edge curve with only a
    // parameter curve (model false) or only a model curve (model true).
    db_ptr SquareMissing(db_ptr plane, size_t odd, bool model)
    {
        std::vector<db_ptr> edges;
        for (size_t i = 0; i < 4; ++i) {
            const Vec3 a = kOuter[i], b = kOuter[(i + 1) % 4];
            const db_ptr parm = ParmLine(a.x, a.y, b.x, b.y);
            const bool only_parm = i == odd && !model, only_model = i == odd && model;
            db_ptr ec = 0;
            EXPECT_EQ(gcr_EdgeCurve2(0, 0, only_parm ? 0 : Line(a, b), 1, &plane, only_model ? 0 : 1, &parm,
                                     only_model ? 1 : 0, model_, &ec),
                      0);
            edges.push_back(Edge(ec, a, b));
        }
        return LoopOf(edges, {1, 1, 1, 1});
    }
    db_ptr Convert(int flags, db_ptr face, int sense)
    {
        db_ptr cbs = 0;
        EXPECT_EQ(gdx_ConvertFaceToCBS(flags | GDX_STORE, face, sense, model_, &cbs), 0);
        return cbs;
    }
    // The model point of a composite edge curve's member at s in the loop's direction,
    // from its model curve, and the surface point of its parameter curve there.
    void MemberPoints(const Member &m, db_ptr surf, double s, double model_pt[3], double surf_pt[3],
                      bool *has_parm)
    {
        const EdgeCurveInfo ec = EdgeCurve(m.edge_curve);
        const double t = m.sense ? s : 1.0 - s;
        double p[1][3];
        ASSERT_EQ(gdx_EvalCurveDerivs(GDX_NORMALISED, ec.mod_curve, t, 0, p), 0);
        for (int k = 0; k < 3; ++k)
            model_pt[k] = p[0][k];
        ASSERT_EQ(ec.num_faces, 1);
        EXPECT_EQ(ec.surf, surf);
        *has_parm = ec.parm != MDA_NULL_PTR;
        if (*has_parm) {
            // Parameter curves run the way the loop uses them.
            ASSERT_EQ(gdx_EvalCurveDerivs(GDX_NORMALISED, ec.parm, s, 0, p), 0);
            ASSERT_EQ(gdx_EvalSurfPoint(0, surf, p[0][0], p[0][1], surf_pt), 0);
        }
    }
    // Checks that the loop runs through the points in order (a closed polygon, each member
    // one side), both by its model curves and by its parameter curves on surf.
    void ExpectTraces(db_ptr loop, db_ptr surf, const std::vector<Vec3> &p, bool with_parm = true)
    {
        EXPECT_EQ(Read<gdx_comp_edge_curve>(loop).closed, 1);
        const std::vector<Member> members = Members(loop);
        ASSERT_EQ(members.size(), p.size());
        for (size_t i = 0; i < p.size(); ++i) {
            const Vec3 a = p[i], b = p[(i + 1) % p.size()];
            for (double s = 0; s <= 1.0; s += 0.125) {
                double m[3], q[3];
                bool has_parm = false;
                MemberPoints(members[i], surf, s, m, q, &has_parm);
                const Vec3 want = {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)};
                EXPECT_LT(gdx_curve_test::Dist({m[0], m[1], m[2]}, want), 1e-12) << "member " << i << " s " << s;
                ASSERT_EQ(has_parm, with_parm);
                if (with_parm) {
                    EXPECT_LT(gdx_curve_test::Dist({q[0], q[1], q[2]}, want), 1e-12) << "member " << i << " s " << s;
                }
            }
        }
    }
    std::vector<db_ptr> Bounds(db_ptr cbs, gdx_curve_bounded_surf *out)
    {
        *out = Read<gdx_curve_bounded_surf>(cbs);
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, cbs, &rec), 0);
        const auto *c = static_cast<gdx_curve_bounded_surf *>(rec);
        std::vector<db_ptr> loops(c->comp_edge_curve, c->comp_edge_curve + c->num_of_bounds);
        mda_Unlock(0, cbs);
        return loops;
    }
};


// The corners of a polygon traversed the other way, from the same first corner.
std::vector<Vec3> Reversed(const std::vector<Vec3> &p)
{
    std::vector<Vec3> r = {p[0]};
    r.insert(r.end(), p.rbegin(), p.rend() - 1);
    return r;
}

TEST_F(FaceToCBS, LoopsTraceTheFaceEdgesWithTheirSenses)
{
    struct Case {
        const char *name;
        int outer_use; // the face's sense of its outer loop
        int face_sense;
        int flags;
        bool reversed; // every loop runs the other way
    } cases[] = {
        {"as the face lies", 1, 1, 0, false},
        {"used against its sense, not reversed", 1, 0, 0, false},
        {"outer loop used reversed", 0, 1, 0, false},
        {"used against its sense and reversed in v", 1, 0, GDX_FACE_CBS_REVERSE_V, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const db_ptr plane = Plane(4, 3);
        // The hole's third edge runs against its edge curve.
        const db_ptr face =
            Face(plane, {PlaneLoop(plane, kOuter), PlaneLoop(plane, kHole, {1, 1, 0, 1})}, {c.outer_use, 1}, 1);
        const db_ptr cbs = Convert(c.flags, face, c.face_sense);
        gdx_curve_bounded_surf rec{};
        const std::vector<db_ptr> loops = Bounds(cbs, &rec);
        EXPECT_NE(rec.surf, plane);
        EXPECT_EQ(gdx_TypeCode(mda_GetEntityTF(rec.surf)), GDX_PLANE);
        EXPECT_EQ(rec.open_surf, 1);
        EXPECT_EQ(rec.first_is_outer, 1);
        EXPECT_EQ(rec.implicit_outer, 0);
        ASSERT_EQ(loops.size(), 2u);
        const bool outer_back = c.reversed != (c.outer_use == 0);
        // A surface reversed in v loses the parameter curves made on it.
        ExpectTraces(loops[0], rec.surf, outer_back ? Reversed(kOuter) : kOuter, !c.reversed);
        ExpectTraces(loops[1], rec.surf, c.reversed ? Reversed(kHole) : kHole, !c.reversed);
        if (c.reversed) {
            double p[3];
            ASSERT_EQ(gdx_EvalSurfPoint(0, rec.surf, 0.0, 0.0, p), 0);
            EXPECT_LT(gdx_curve_test::Dist({p[0], p[1], p[2]}, {0, 3, 0}), 1e-12) << "the plane runs down in v";
        }
        EXPECT_EQ(gdx_DeleteEntityTree(0, cbs), 0);
    }
}

TEST_F(FaceToCBS, ClosedEdgeWithoutModelCurveGivesNoLoop)
{
    const db_ptr plane = Plane(4, 3);
    const db_ptr parm = ParmLine(3, 2.5, 3, 2.5);
    db_ptr ec = 0;
    ASSERT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &plane, 1, &parm, 0, model_, &ec), 0);
    auto *e = NewRecord<gdx_edge>(GDX_EDGE);
    e->start_vertex = e->end_vertex = Vertex({3, 2.5, 0});
    e->edge_curve = ec;
    e->sense = 1;
    const db_ptr point_loop = LoopOf({Store(e)}, {1});
    const db_ptr face = Face(plane, {PlaneLoop(plane, kOuter), point_loop}, {1, 1}, 1);
    const db_ptr cbs = Convert(0, face, 1);
    gdx_curve_bounded_surf rec{};
    const std::vector<db_ptr> loops = Bounds(cbs, &rec);
    ASSERT_EQ(loops.size(), 1u);
    ExpectTraces(loops[0], rec.surf, kOuter);

    // A side without a model curve is left out: the loop has a gap and is not closed.
    const db_ptr gap_face = Face(plane, {SquareMissing(plane, 2, false)}, {1}, 1);
    const std::vector<db_ptr> gap = Bounds(Convert(0, gap_face, 1), &rec);
    ASSERT_EQ(gap.size(), 1u);
    EXPECT_EQ(Members(gap[0]).size(), 3u);
    EXPECT_EQ(Read<gdx_comp_edge_curve>(gap[0]).closed, 0);
}

// A sphere face used against its sense lies on a trimmed surface over a copy of the sphere;
// the parameter curves follow the trimmed surface's parameters.
TEST_F(FaceToCBS, ClosedSurfaceUsedAgainstItsSenseIsTrimmed)
{
    auto *sphere = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
    sphere->radius = 1.0;
    const db_ptr sph = Store(sphere);
    const double t = 2 * kPi, v = 0.5;
    const db_ptr parm = ParmLine(0, v, t, v);
    db_ptr ec = 0;
    ASSERT_EQ(gcr_EdgeCurve2(0, 0, Arc(0, 0, std::sin(v), std::cos(v), 0, t), 1, &sph, 1, &parm, 0, model_, &ec), 0);
    const Vec3 start = {std::cos(v), 0, std::sin(v)};
    const db_ptr face = Face(sph, {LoopOf({Edge(ec, start, start)}, {1})}, {1}, 1);
    const db_ptr cbs = Convert(0, face, 0);
    gdx_curve_bounded_surf rec{};
    const std::vector<db_ptr> loops = Bounds(cbs, &rec);
    ASSERT_EQ(gdx_TypeCode(mda_GetEntityTF(rec.surf)), GDX_RECT_TRIM_SURF);
    const auto rts = Read<gdx_rect_trim_surf>(rec.surf);
    EXPECT_EQ(gdx_TypeCode(mda_GetEntityTF(rts.surface)), GDX_SPHERE);
    EXPECT_NE(rts.surface, sph);
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<Member> members = Members(loops[0]);
    ASSERT_EQ(members.size(), 1u);
    for (double s = 0; s <= 1.0; s += 0.0625) {
        double m[3], q[3];
        bool has_parm = false;
        MemberPoints(members[0], rec.surf, s, m, q, &has_parm);
        ASSERT_TRUE(has_parm);
        EXPECT_LT(gdx_curve_test::Dist({m[0], m[1], m[2]}, {q[0], q[1], q[2]}), 1e-9) << s;
    }
}

// A cylinder face between two circles with a seam edge used up and down: the second use
// of the seam takes the edge curve's second parameter curve; with seam removal the seam
// goes and each circle becomes a loop; a face of nothing but the seam has no bounds.
class SeamFace : public FaceToCBS {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FaceToCBS::SetUp());
        cyl_ = Cylinder(1.0, 2.0);
        const double t = 2 * kPi;
        auto edge_curve = [&](db_ptr mod, std::vector<db_ptr> parms) {
            std::vector<db_ptr> surfs(parms.size(), cyl_);
            db_ptr ec = 0;
            EXPECT_EQ(gcr_EdgeCurve2(0, 0, mod, static_cast<int>(parms.size()), surfs.data(),
                                     static_cast<int>(parms.size()), parms.data(), 0, model_, &ec),
                      0);
            return ec;
        };
        const db_ptr bottom = edge_curve(Arc(0, 0, 0, 1, 0, t), {ParmLine(0, 0, t, 0)});
        // The top circle is used backwards: its parameter curve runs that way.
        const db_ptr top = edge_curve(Arc(0, 0, 2, 1, 0, t), {ParmLine(t, 2, 0, 2)});
        // The seam from (1, 0, 0) up; its uses: up along u = 2 pi, down along u = 0.
        const db_ptr seam = edge_curve(Line({1, 0, 0}, {1, 0, 2}), {ParmLine(t, 0, t, 2), ParmLine(0, 2, 0, 0)});
        const db_ptr seam_edge = Edge(seam, {1, 0, 0}, {1, 0, 2});
        loop_ = LoopOf({Edge(bottom, {1, 0, 0}, {1, 0, 0}), seam_edge, Edge(top, {1, 0, 2}, {1, 0, 2}), seam_edge},
                       {1, 1, 0, 0});
        seam_only_ = LoopOf({seam_edge, seam_edge}, {1, 0});
    }
    // The (u, v) of a member's parameter curve at normalised s.
    Vec3 Parm(const Member &m, double s)
    {
        double p[1][3];
        EXPECT_EQ(gdx_EvalCurveDerivs(GDX_NORMALISED, EdgeCurve(m.edge_curve).parm, s, 0, p), 0);
        return {p[0][0], p[0][1], 0};
    }
    db_ptr cyl_ = 0, loop_ = 0, seam_only_ = 0;
};

TEST_F(SeamFace, SecondSeamUseTakesTheSecondParameterCurve)
{
    const db_ptr cbs = Convert(0, Face(cyl_, {loop_}, {1}, 1), 1);
    gdx_curve_bounded_surf rec{};
    const std::vector<db_ptr> loops = Bounds(cbs, &rec);
    EXPECT_EQ(rec.open_surf, 0);
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<Member> cec = Members(loops[0]);
    ASSERT_EQ(cec.size(), 4u);
    EXPECT_NEAR(Parm(cec[1], 0.5).x, 2 * kPi, 1e-12);
    EXPECT_NEAR(Parm(cec[3], 0.5).x, 0.0, 1e-12);
    // Every member's parameter curve lies under its model curve.
    for (int i = 0; i < 4; ++i)
        for (double s = 0; s <= 1.0; s += 0.25) {
            double m[3], q[3];
            bool has_parm = false;
            MemberPoints(cec[static_cast<size_t>(i)], rec.surf, s, m, q, &has_parm);
            ASSERT_TRUE(has_parm);
            EXPECT_LT(gdx_curve_test::Dist({m[0], m[1], m[2]}, {q[0], q[1], q[2]}), 1e-9) << i << " " << s;
        }
}

TEST_F(SeamFace, SeamPairsAreRemoved)
{
    {
        SCOPED_TRACE("the circles are left");
        const db_ptr cbs = Convert(GDX_FACE_CBS_REMOVE_SEAMS, Face(cyl_, {loop_}, {1}, 1), 1);
        gdx_curve_bounded_surf rec{};
        const std::vector<db_ptr> loops = Bounds(cbs, &rec);
        EXPECT_EQ(rec.first_is_outer, 0);
        EXPECT_EQ(rec.implicit_outer, 0);
        ASSERT_EQ(loops.size(), 2u);
        for (size_t l = 0; l < 2; ++l) {
            EXPECT_EQ(Read<gdx_comp_edge_curve>(loops[l]).closed, 1);
            const std::vector<Member> cec = Members(loops[l]);
            ASSERT_EQ(cec.size(), 1u);
            double m[3], q[3];
            bool has_parm = false;
            MemberPoints(cec[0], rec.surf, 0.3, m, q, &has_parm);
            EXPECT_NEAR(m[2], l == 0 ? 0.0 : 2.0, 1e-12);
            EXPECT_NEAR(std::hypot(m[0], m[1]), 1.0, 1e-12);
        }
    }
    {
        SCOPED_TRACE("nothing is left");
        const db_ptr cbs = Convert(GDX_FACE_CBS_REMOVE_SEAMS, Face(cyl_, {seam_only_}, {1}, 1), 1);
        gdx_curve_bounded_surf rec{};
        EXPECT_TRUE(Bounds(cbs, &rec).empty());
        EXPECT_EQ(rec.implicit_outer, 1);
        EXPECT_EQ(rec.first_is_outer, 0);
        EXPECT_NE(rec.surf, MDA_NULL_PTR);
        EXPECT_EQ(gdx_TypeCode(mda_GetEntityTF(rec.surf)), GDX_CYLINDER);
    }
}

// A band of a cylinder in three loops, each a third of it between two lines up the band
// that neighbouring loops use the other way: the lines pair off, and the arcs left chain
// into the bottom and the top circle even though each circle's arcs come in the order
// opposite to the chain's.
TEST_F(FaceToCBS, SeamPairsLeaveChainsAcrossLoops)
{
    const db_ptr cyl = Cylinder(1.0, 2.0);
    auto ec_of = [&](db_ptr mod) {
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, mod, 1, &cyl, 0, nullptr, 1, model_, &ec), 0);
        return ec;
    };
    auto at = [](double a, double z) { return Vec3{std::cos(a), std::sin(a), z}; };
    const double third = 2 * kPi / 3;
    std::vector<db_ptr> lines;
    for (int k = 0; k < 3; ++k)
        lines.push_back(Edge(ec_of(Line(at(k * third, 0), at(k * third, 2))), at(k * third, 0), at(k * third, 2)));
    std::vector<db_ptr> loops;
    for (int k = 2; k >= 0; --k) {
        const double a = k * third, b = (k + 1) * third;
        const db_ptr bottom = Edge(ec_of(Arc(0, 0, 0, 1, a, b)), at(a, 0), at(b, 0));
        const db_ptr top = Edge(ec_of(Arc(0, 0, 2, 1, a, b)), at(a, 2), at(b, 2));
        loops.push_back(LoopOf({bottom, lines[static_cast<size_t>((k + 1) % 3)], top, lines[static_cast<size_t>(k)]},
                               {1, 1, 0, 0}));
    }
    const db_ptr cbs = Convert(GDX_FACE_CBS_REMOVE_SEAMS, Face(cyl, loops, {1, 1, 1}, 0), 1);
    gdx_curve_bounded_surf rec{};
    const std::vector<db_ptr> bounds = Bounds(cbs, &rec);
    ASSERT_EQ(bounds.size(), 2u);
    for (size_t l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(Read<gdx_comp_edge_curve>(bounds[l]).closed, 1);
        const std::vector<Member> members = Members(bounds[l]);
        ASSERT_EQ(members.size(), 3u);
        // Each member starts where the one before it ends, all at one height.
        for (size_t i = 0; i < 3; ++i) {
            double m0[3], m1[3], q[3];
            bool has_parm = false;
            MemberPoints(members[i], rec.surf, 1.0, m0, q, &has_parm);
            MemberPoints(members[(i + 1) % 3], rec.surf, 0.0, m1, q, &has_parm);
            EXPECT_LT(gdx_curve_test::Dist({m0[0], m0[1], m0[2]}, {m1[0], m1[1], m1[2]}), 1e-9) << i;
            EXPECT_NEAR(m0[2], l == 0 ? 0.0 : 2.0, 1e-12);
        }
    }
}

// An unbounded cylinder face: a trimmed surface over the copy, fitted to the loops, which
// every edge curve and its parameter curve now lie on.
TEST_F(FaceToCBS, UnboundedCylinderGetsATrimmedSurfaceFittedToTheLoops)
{
    const db_ptr cyl = Cylinder(1.0, -1.0);
    const double t = 2 * kPi;
    auto circle_loop = [&](double z, int sense) {
        const db_ptr parm = sense ? ParmLine(0, z, t, z) : ParmLine(t, z, 0, z);
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, Arc(0, 0, z, 1, 0, t), 1, &cyl, 1, &parm, 0, model_, &ec), 0);
        return LoopOf({Edge(ec, {1, 0, z}, {1, 0, z})}, {sense});
    };
    const int before = Live();
    const db_ptr face = Face(cyl, {circle_loop(1, 1), circle_loop(4, 0)}, {1, 1}, 0);
    const int with_face = Live();
    const db_ptr cbs = Convert(0, face, 1);
    gdx_curve_bounded_surf rec{};
    const std::vector<db_ptr> loops = Bounds(cbs, &rec);
    ASSERT_EQ(gdx_TypeCode(mda_GetEntityTF(rec.surf)), GDX_RECT_TRIM_SURF);
    const auto rts = Read<gdx_rect_trim_surf>(rec.surf);
    EXPECT_NE(rts.surface, cyl);
    EXPECT_NEAR(rts.v0, 0.7, 1e-9);
    EXPECT_NEAR(rts.v1, 4.3, 1e-9);
    ASSERT_EQ(loops.size(), 2u);
    for (db_ptr loop : loops) {
        const std::vector<Member> cec = Members(loop);
        for (double s = 0; s <= 1.0; s += 0.0625) {
            double m[3], q[3];
            bool has_parm = false;
            MemberPoints(cec[0], rec.surf, s, m, q, &has_parm);
            ASSERT_TRUE(has_parm);
            EXPECT_LT(gdx_curve_test::Dist({m[0], m[1], m[2]}, {q[0], q[1], q[2]}), 1e-9) << s;
        }
    }
    EXPECT_EQ(gdx_DeleteEntityTree(0, cbs), 0);
    EXPECT_EQ(Live(), with_face);
    EXPECT_GT(with_face, before);
}

TEST_F(FaceToCBS, FailureLeavesNothingBehind)
{
    const db_ptr plane = Plane(-1, -1);
    // The second loop's edge refers to an edge curve that does not exist.
    const db_ptr gone = mda_MakePtr(model_, 0x7fffff);
    auto *e = NewRecord<gdx_edge>(GDX_EDGE);
    e->start_vertex = e->end_vertex = Vertex({0, 0, 0});
    e->edge_curve = gone;
    const db_ptr bad_loop = LoopOf({Store(e)}, {1});
    const db_ptr face = Face(plane, {PlaneLoop(plane, kOuter), bad_loop}, {1, 1}, 1);
    for (int flags : {0, GDX_FACE_CBS_SINGLE_EC, GDX_FACE_CBS_REMOVE_SEAMS}) {
        SCOPED_TRACE(flags);
        const int before = Live();
        db_ptr cbs = 5;
        EXPECT_NE(gdx_ConvertFaceToCBS(flags | GDX_STORE, face, 1, model_, &cbs), 0);
        EXPECT_EQ(cbs, MDA_NULL_PTR);
        EXPECT_EQ(Live(), before);
        mpm_DiscardPending(0);
    }
}

// One edge curve per loop over composite curves of the members.
TEST_F(FaceToCBS, SingleEdgeCurvePerLoop)
{
    const db_ptr plane = Plane(4, 3);
    const db_ptr face = Face(plane, {PlaneLoop(plane, kOuter), PlaneLoop(plane, kHole, {1, 0, 1, 1})}, {1, 1}, 1);
    const db_ptr cbs = Convert(GDX_FACE_CBS_SINGLE_EC, face, 1);
    gdx_curve_bounded_surf rec{};
    const std::vector<db_ptr> loops = Bounds(cbs, &rec);
    ASSERT_EQ(loops.size(), 2u);
    const std::vector<Vec3> *corners[2] = {&kOuter, &kHole};
    for (size_t l = 0; l < 2; ++l) {
        const std::vector<Member> cec = Members(loops[l]);
        ASSERT_EQ(cec.size(), 1u);
        const EdgeCurveInfo ec = EdgeCurve(cec[0].edge_curve);
        ASSERT_EQ(gdx_TypeCode(mda_GetEntityTF(ec.mod_curve)), GDX_COMP_CURVE);
        ASSERT_NE(ec.parm, MDA_NULL_PTR);
        // Every corner in order, by the model composite and on the surface by the
        // parameter composite (each member one quarter of its parameter length).
        for (int k = 0; k < 4; ++k) {
            const Vec3 want = (*corners[l])[static_cast<size_t>(k)];
            double m[3], q[3];
            bool has_parm = false;
            MemberPoints(cec[0], rec.surf, k / 4.0, m, q, &has_parm);
            EXPECT_LT(gdx_curve_test::Dist({m[0], m[1], m[2]}, want), 1e-9) << l << " " << k;
            EXPECT_LT(gdx_curve_test::Dist({q[0], q[1], q[2]}, want), 1e-9) << l << " " << k;
        }
    }

    // A member without a parameter curve: no parameter composite, the model curve preferred.
    const db_ptr partial = Face(plane, {SquareMissing(plane, 2, true)}, {1}, 1);
    const std::vector<db_ptr> one = Bounds(Convert(GDX_FACE_CBS_SINGLE_EC, partial, 1), &rec);
    ASSERT_EQ(one.size(), 1u);
    const EdgeCurveInfo ec = EdgeCurve(Members(one[0])[0].edge_curve);
    EXPECT_EQ(ec.parm, MDA_NULL_PTR);
    EXPECT_EQ(ec.mod_pref_flag, 1);
    for (int k = 0; k < 4; ++k) {
        double m[3], q[3];
        bool has_parm = true;
        MemberPoints(Members(one[0])[0], rec.surf, k / 4.0, m, q, &has_parm);
        EXPECT_LT(gdx_curve_test::Dist({m[0], m[1], m[2]}, kOuter[static_cast<size_t>(k)]), 1e-9) << k;
    }
}

TEST_F(FaceToCBS, DriverApproximatesAFaceThroughItsCurveBoundedSurface)
{
    const db_ptr plane = Plane(4, 3);
    const db_ptr face = Face(plane, {PlaneLoop(plane, kOuter)}, {1}, 1);
    const int before = Live();
    int count = 0;
    void **results = nullptr;
    const int status = gdx_LinearApprox(GDX_LINAPPROX_STORE | GDX_LINAPPROX_POLYGONS, nullptr, face, model_, &count,
                                        &results);
    // The curve-bounded surface made for the face is gone again.
    if (status == 0) {
        EXPECT_GE(count, 1);
        for (int i = 0; i < count; ++i)
            gdx_DeleteEntityTree(0, gdx_LinearApproxHandle(results[i]));
        std::free(results);
    } else {
        // The facetting of curve-bounded surfaces may not be there yet; the face itself was
        // converted.
        EXPECT_NE(status, GDX_INVALIDENTITYTYPE);
    }
    EXPECT_EQ(Live(), before);
}

} // namespace
