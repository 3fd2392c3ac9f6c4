// Surface bounds fitted to loops: unbounded planes, cylinders, cones and extruded
// surfaces, and rectangular trimmed surfaces over them, against the loops' own extent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gcr.h"
#include "topology_private.h"
#include "topology_support.h"

namespace {

using gdx_curve_test::Vec3;

constexpr double kPi = 3.14159265358979323846;

// The fixture builds surfaces whose extents are still to be fitted, by convention -1 for an open
// length, and loops made only of model curves. It then reads the records back by value, so the
// tests compare stored fields and evaluated points without holding a lock.
class SurfBounds : public topology_test::TopologyModel {
protected:
    // The radius is the one at v = 0 and grows by tan(angle) per unit of height: radius 1 with a
    // half-angle of 45 degrees is 3 wide at height 2.
    db_ptr Cone(double radius, double angle, double top)
    {
        auto *rec = AnalyticRecord<gdx_cone>(GDX_CONE);
        rec->radius = radius;
        rec->angle = angle;
        rec->top_parm = top;
        return Store(rec);
    }
    using topology_test::TopologyModel::Cylinder;
    // The using declaration above keeps the inherited two-argument form callable, because an
    // overload declared here would otherwise hide every Cylinder of the base class. Each pointer
    // must lead to three doubles, which memcpy reads in full.
    db_ptr Cylinder(const double center[3], const double axis[3], const double ref[3], double radius, double top)
    {
        auto *rec = NewRecord<gdx_cylinder>(GDX_CYLINDER);
        std::memcpy(rec->center, center, 3 * sizeof(double));
        std::memcpy(rec->axis_vec, axis, 3 * sizeof(double));
        std::memcpy(rec->ref_vec, ref, 3 * sizeof(double));
        rec->radius = radius;
        rec->top_parm = top;
        return Store(rec);
    }
    // v counts multiples of e, not lengths: with e = (0, 0, 2) a point at height 3 over the
    // generatrix has v = 1.5.
    db_ptr ExtSurf(db_ptr generatrix, Vec3 e, double v_parm)
    {
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        rec->extrude_vec[0] = e.x;
        rec->extrude_vec[1] = e.y;
        rec->extrude_vec[2] = e.z;
        rec->gen_curve = generatrix;
        rec->v_parm = v_parm;
        return Store(rec);
    }
    // A loop of edge curves on surface whose model curves are the given curves (each
    // used in its own direction, the model curve preferred).
    db_ptr ModelLoop(db_ptr surface, const std::vector<db_ptr> &curves)
    {
        std::vector<db_ptr> edges;
        for (db_ptr c : curves) {
            db_ptr ec = 0;
            // The edge curve gets one surface but no parameter curves, so the extents of a loop
            // built here can only be measured from its model curves.
            EXPECT_EQ(gcr_EdgeCurve2(0, 0, c, 1, &surface, 0, nullptr, 1, model_, &ec), 0);
            edges.push_back(ec);
        }
        return Loop(edges, std::vector<int>(curves.size(), 1));
    }
    // The full turn is centred on the z axis, so it suits only surfaces of revolution about z.
    db_ptr Circle(double z, double r) { return Arc(0, 0, z, r, 0, 2 * kPi); }
    // A closed polygon of model lines.
    db_ptr PolygonLoop(db_ptr surface, const std::vector<Vec3> &p)
    {
        std::vector<db_ptr> lines;
        // The modulo closes the polygon: with four points the last line runs from p[3] back to
        // p[0].
        for (size_t i = 0; i < p.size(); ++i)
            lines.push_back(Line(p[i], p[(i + 1) % p.size()]));
        return ModelLoop(surface, lines);
    }
    // The fixed fields of a record (its member blocks are not to be read after this).
    template <class R>
    R Read(db_ptr h)
    {
        void *rec = nullptr;
        // EXPECT is used instead of ASSERT because the fatal macros return without a value, which
        // a function with a result cannot do.
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        // The copy has to be taken before the unlock, since the pointer is only good while the
        // lock is held.
        R copy = *static_cast<R *>(rec);
        mda_Unlock(0, h);
        return copy;
    }
    struct Member {
        char sense;
        db_ptr edge_curve;
    };
    // The entries are copied out so that the loop is unlocked again before the caller locks the
    // edge curves it names.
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
    // When num_faces is 0 there is no first entry, and surf and parm are both 0.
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
        // The initialisers follow the order of the fields above, so reordering the struct means
        // reordering this list too. faces[0] is touched only when num_faces is positive.
        EdgeCurveInfo out{e->mod_curve, e->num_faces, e->num_faces > 0 ? e->faces[0].surf : 0,
                          e->num_faces > 0 ? e->faces[0].parm : 0, e->mod_pref_flag};
        mda_Unlock(0, ec);
        return out;
    }
    // Points densely sampled along the model curves of the loops' members.
    std::vector<Vec3> LoopPoints(const std::vector<db_ptr> &loops)
    {
        std::vector<Vec3> out;
        for (db_ptr loop : loops) {
            for (const Member &m : Members(loop)) {
                const EdgeCurveInfo ec = EdgeCurve(m.edge_curve);
                // The bound is inclusive, so each member gives 401 points with both ends among
                // them. A corner shared by two members appears twice, which makes no difference to
                // a containment check.
                for (int k = 0; k <= 400; ++k) {
                    // Derivative order 0 yields a single row, the point itself.
                    double p[1][3];
                    EXPECT_EQ(gdx_EvalCurveDerivs(GDX_NORMALISED, ec.mod_curve, k / 400.0, 0, p), 0);
                    out.push_back({p[0][0], p[0][1], p[0][2]});
                }
            }
        }
        return out;
    }
    // Dividing by the squared length gives the position in multiples of d, the same unit as v of
    // an extruded surface: for d = (0, 0, 2), o at the origin and p at height 3 it is 6 / 4 = 1.5.
    // For a unit d it is a plain length. d must not be zero.
    static double Along(Vec3 p, const double o[3], const double d[3])
    {
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        return ((p.x - o[0]) * d[0] + (p.y - o[1]) * d[1] + (p.z - o[2]) * d[2]) / dd;
    }
};

// Besides the status, each refusal must leave the surface without a lock. A bare sphere is
// reported as not supported, whereas a trimmed surface over that sphere gets the same code as a
// plain curve.
TEST_F(SurfBounds, RefusesSurfacesWithoutExtentsToFit)
{
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr plane = Plane(-1, -1);
    const db_ptr loop = PolygonLoop(plane, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    auto *ruled = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
    ruled->first_curve = line;
    ruled->second_curve = Line({0, 1, 0}, {1, 1, 0});
    const db_ptr ruled_h = Store(ruled);
    auto *rev = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
    rev->revolve_vec[2] = 1;
    rev->end_angle = kPi;
    rev->gen_curve = Line({1, 0, 0}, {1, 0, 1});
    const db_ptr rev_h = Store(rev);
    auto *sphere = NewRecord<gdx_sphere>(GDX_SPHERE);
    // The chained assignment gives a z axis, an x reference direction and radius 1 in one go.
    sphere->axis_vec[2] = sphere->ref_vec[0] = sphere->radius = 1;
    const db_ptr sphere_h = Store(sphere);
    struct Case {
        const char *name;
        db_ptr surface;
        mpm_MsgCode want;
    } cases[] = {
        {"ruled", ruled_h, GDX_ENTITYNOTSUPPORTED},
        {"revolved", rev_h, GDX_ENTITYNOTSUPPORTED},
        {"sphere", sphere_h, GDX_ENTITYNOTSUPPORTED},
        {"offset", OffsetSurf(plane, 1), GDX_ENTITYNOTSUPPORTED},
        {"trimmed sphere", RectTrim(sphere_h, 1, 1, 0, 1, 0, 1), GDX_ENTITYNOTSURFACE},
        {"curve", line, GDX_ENTITYNOTSURFACE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gdx_UpdateSurfBoundsToLoops(0, c.surface, 1, &loop), c.want);
        EXPECT_EQ(gdx_curve_test::LockCount(c.surface), 0u);
    }
    // A loop count of 0 is refused even though the loop pointer itself is valid.
    EXPECT_EQ(gdx_UpdateSurfBoundsToLoops(0, plane, 0, &loop), GDX_BADDATA);
}

// Cylinder and cone: the axis origin moves to the lowest loop, the height spans the loops.
TEST_F(SurfBounds, AxialSurfacesSpanTheirLoops)
{
    const double angle = kPi / 8;
    // For the cone tan(pi / 8) is about 0.4142, so its loops have radii of about 1.4142 at height
    // 1 and 2.6569 at height 4. The cylinder keeps 2 at both heights.
    struct Case {
        const char *name;
        db_ptr surface;
        double r1, r4; // loop radii at heights 1 and 4
    } cases[] = {
        {"cylinder", Cylinder(2.0, -1.0), 2.0, 2.0},
        {"cone", Cone(1.0, angle, -1.0), 1.0 + std::tan(angle), 1.0 + 4 * std::tan(angle)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The higher loop is passed first, so an implementation that took the first loop as the
        // bottom would fail.
        const std::vector<db_ptr> loops = {ModelLoop(c.surface, {Circle(4, c.r4)}),
                                           ModelLoop(c.surface, {Circle(1, c.r1)})};
        ASSERT_EQ(gdx_UpdateSurfBoundsToLoops(0, c.surface, 2, loops.data()), 0);
        // Tight: the surface's v = 0 and v = top circles are the loops themselves.
        for (double u = 0; u < 6.2; u += 0.7) {
            double bottom[3], top[3];
            gdx_SurfRange range;
            ASSERT_EQ(gdx_GetSurfaceRange(0, c.surface, range), 0);
            // The fourth range value is the upper end of v: heights 1 to 4 leave a span of 3.
            EXPECT_NEAR(range[3], 3.0, 1e-12);
            ASSERT_EQ(gdx_EvalSurfPoint(0, c.surface, u, 0.0, bottom), 0);
            ASSERT_EQ(gdx_EvalSurfPoint(0, c.surface, u, range[3], top), 0);
            EXPECT_NEAR(bottom[2], 1.0, 1e-12);
            // For the cone this also pins the stored radius. With v = 0 moved up to height 1 it
            // must become 1.4142, because the old radius of 1 belonged to height 0.
            EXPECT_NEAR(std::hypot(bottom[0], bottom[1]), c.r1, 1e-12);
            EXPECT_NEAR(top[2], 4.0, 1e-12);
            EXPECT_NEAR(std::hypot(top[0], top[1]), c.r4, 1e-12);
        }
    }
}

TEST_F(SurfBounds, TiltedCylinderEnclosesEveryLoopPoint)
{
    const double s = 1.0 / std::sqrt(2.0);
    const double center[3] = {0, 0, 0}, axis[3] = {s, 0, s}, ref[3] = {0, 1, 0};
    const db_ptr cyl = Cylinder(center, axis, ref, 1.0, -1.0);
    // The corners need not lie on the cylinder, only their position along the axis counts. These
    // are 0, 2, about 2.854 and about -0.354, so the height has to reach about 3.207 and the
    // origin must slide backwards along the axis.
    const db_ptr loop = PolygonLoop(cyl, {{0, 1, 0}, {2 * s, 1, 2 * s}, {2 * s + 0.5, 1, 3 * s}, {-1, 1, 0.5}});
    ASSERT_EQ(gdx_UpdateSurfBoundsToLoops(0, cyl, 1, &loop), 0);
    const auto rec = Read<gdx_cylinder>(cyl);
    ASSERT_GT(rec.top_parm, 0.0);
    for (const Vec3 &p : LoopPoints({loop})) {
        const double t = Along(p, rec.center, rec.axis_vec);
        // Only containment is checked here, with 1e-9 of slack; a height larger than needed would
        // pass too.
        EXPECT_GE(t, -1e-9);
        EXPECT_LE(t, rec.top_parm + 1e-9);
    }
    // ref_vec: the unit part of x across the axis.
    EXPECT_NEAR(rec.ref_vec[0], s, 1e-12);
    // Taking from x its part along the axis leaves (0.5, 0, -0.5), which normalises to (s, 0, -s).
    // The reference direction passed in, (0, 1, 0), is thus replaced.
    EXPECT_NEAR(rec.ref_vec[2], -s, 1e-12);
}

// The generatrix moves to the lowest loop point along the extrusion; v_parm spans the
// loops.
TEST_F(SurfBounds, ExtrudedSurfaceSpansItsLoopsAlongTheExtrusion)
{
    const db_ptr arc = Arc(0, 0, 0, 1, 0, kPi);
    const db_ptr ext = ExtSurf(arc, {0, 0, 2}, -1.0);
    const db_ptr loop = PolygonLoop(ext, {{1, 0, 1}, {1, 0, 3}, {-1, 0, 3}, {-1, 0, 1}});
    ASSERT_EQ(gdx_UpdateSurfBoundsToLoops(0, ext, 1, &loop), 0);
    const auto rec = Read<gdx_ext_surf>(ext);
    // Heights 1 and 3 lie at 0.5 and 1.5 steps of the extrusion vector (0, 0, 2), so the span is 1
    // although the loop is 2 high.
    EXPECT_NEAR(rec.v_parm, 1.0, 1e-9);
    for (double u : {0.0, 0.5, 1.0}) {
        double lo[3], hi[3];
        ASSERT_EQ(gdx_EvalSurfPoint(0, ext, u, 0.0, lo), 0);
        ASSERT_EQ(gdx_EvalSurfPoint(0, ext, u, rec.v_parm, hi), 0);
        EXPECT_NEAR(lo[2], 1.0, 1e-9);
        EXPECT_NEAR(hi[2], 3.0, 1e-9);
        // The radius staying 1 shows that the generatrix moved along the extrusion only.
        EXPECT_NEAR(std::hypot(lo[0], lo[1]), 1.0, 1e-9);
    }
}

// Trimmed surfaces: the loops' extent along the base's bounded directions, widened by a
// tenth on each side.
TEST_F(SurfBounds, TrimmedSurfacesGetTheLoopsExtentWidened)
{
    // Unbounded cylinder, loops measured in model space: only v changes.
    const db_ptr cyl = Cylinder(2.0, -1.0);
    // The bounds of 1e300 stand for an open v, while u already has its final range.
    const db_ptr rts = RectTrim(cyl, 1, 1, 0, 2 * kPi, -1e300, 1e300);
    const std::vector<db_ptr> loops = {ModelLoop(cyl, {Circle(1, 2)}), ModelLoop(cyl, {Circle(4, 2)})};
    ASSERT_EQ(gdx_UpdateSurfBoundsToLoops(0, rts, 2, loops.data()), 0);
    auto r = Read<gdx_rect_trim_surf>(rts);
    // u is compared exactly because it must not be touched at all, not even recomputed.
    EXPECT_EQ(r.u0, 0.0);
    EXPECT_EQ(r.u1, 2 * kPi);
    // The loops span 3 in v, so a tenth is 0.3 and the range 1 to 4 becomes 0.7 to 4.3.
    EXPECT_NEAR(r.v0, 0.7, 1e-12);
    EXPECT_NEAR(r.v1, 4.3, 1e-12);

    // Extruded surface: the extent along the extrusion from the generatrix.
    const db_ptr ext = ExtSurf(Arc(0, 0, 0, 1, 0, kPi), {0, 0, 2}, -1.0);
    const db_ptr ext_rts = RectTrim(ext, 1, 1, 0, kPi, -1e300, 1e300);
    const db_ptr ext_loop = PolygonLoop(ext, {{1, 0, 1}, {1, 0, 3}, {-1, 0, 3}, {-1, 0, 1}});
    ASSERT_EQ(gdx_UpdateSurfBoundsToLoops(0, ext_rts, 1, &ext_loop), 0);
    r = Read<gdx_rect_trim_surf>(ext_rts);
    EXPECT_EQ(r.u1, kPi);
    // In steps of the extrusion vector the loop runs from 0.5 to 1.5, and a tenth of that span
    // adds 0.1 on each side.
    EXPECT_NEAR(r.v0, 0.4, 1e-9);
    EXPECT_NEAR(r.v1, 1.6, 1e-9);

    // Plane measured in model space along ref_vec and axis x ref_vec.
    const db_ptr plane = Plane(-1, -1);
    const db_ptr plane_rts = RectTrim(plane, 1, 1, -1e300, 1e300, -1e300, 1e300);
    const db_ptr square = PolygonLoop(plane, {{2, 1, 0}, {5, 1, 0}, {5, 3, 0}, {2, 3, 0}});
    ASSERT_EQ(gdx_UpdateSurfBoundsToLoops(0, plane_rts, 1, &square), 0);
    r = Read<gdx_rect_trim_surf>(plane_rts);
    // Both directions of a plane are fitted, each by its own extent: u spans 3 and widens by 0.3,
    // v spans 2 and widens by 0.2.
    EXPECT_NEAR(r.u0, 1.7, 1e-12);
    EXPECT_NEAR(r.u1, 5.3, 1e-12);
    EXPECT_NEAR(r.v0, 0.8, 1e-12);
    EXPECT_NEAR(r.v1, 3.2, 1e-12);
}

// A cone whose loops lie on both sides of its apex keeps the side with more of them,
// ending exactly at the apex.
TEST_F(SurfBounds, TrimmedConeStopsAtItsApex)
{
    const double angle = kPi / 4;
    // The apex is where 1 + z * tan(angle) becomes zero, here at about -1.
    const double apex = -1.0 / std::tan(angle);
    // The widening comes before the cut at the apex. Loops at -3 and 2 span 5, which gives -3.5 to
    // 2.5; more of it lies above the apex, so -1 to 2.5 remains. Widening after the cut would give
    // 2.3 as the upper end. In the third case -0.2 to 2.2 does not reach the apex, so nothing is
    // cut.
    struct Case {
        const char *name;
        double angle;
        double low, high; // loop heights
        double v0, v1;
    } cases[] = {
        {"more above", angle, -3.0, 2.0, apex, 2.5},
        {"more below", angle, -4.0, 0.0, -4.4, apex},
        {"all above", angle, 0.0, 2.0, -0.2, 2.2},
        {"half-angle 0: no apex", 0.0, -3.0, 2.0, -3.5, 2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const db_ptr cone = Cone(1.0, c.angle, -1.0);
        const db_ptr rts = RectTrim(cone, 1, 1, 0, 2 * kPi, -1e300, 1e300);
        // Below the apex the signed radius is negative, for example 1 - 3 = -2 at height -3, while
        // the circle there has radius 2.
        auto radius = [&](double z) { return std::fabs(1 + z * std::tan(c.angle)); };
        const std::vector<db_ptr> loops = {ModelLoop(cone, {Circle(c.low, radius(c.low))}),
                                           ModelLoop(cone, {Circle(c.high, radius(c.high))})};
        ASSERT_EQ(gdx_UpdateSurfBoundsToLoops(0, rts, 2, loops.data()), 0);
        const auto r = Read<gdx_rect_trim_surf>(rts);
        EXPECT_NEAR(r.v0, c.v0, 1e-12);
        EXPECT_NEAR(r.v1, c.v1, 1e-12);
        // The expected value is copied from the same variable, so the plain comparison picks out
        // exactly the cut cases. Those ends must equal the apex bit for bit, not just within
        // 1e-12.
        if (c.v0 == apex) {
            EXPECT_EQ(r.v0, apex);
        }
        if (c.v1 == apex) {
            EXPECT_EQ(r.v1, apex);
        }
    }
}

} // namespace
