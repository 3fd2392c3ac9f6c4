// Tests of the edge cases of iso-parameter curves: iso lines that collapse to a point,
// empty and whole ranges, unbounded surfaces, the border loop of a surface, the
// refusals, and that a failed extraction leaves nothing behind and changes no input.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "gcv.h"
#include "gdx_iso_support.h"
#include "gdx_model_curve_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_model_curve_test::Len;
using gdx_model_curve_test::Sub;

constexpr double kPi = 3.141592653589793;
// The largest finite float, written as a double. The ends of the unlimited ruling are compared
// with it exactly.
constexpr double kFltMax = 3.4028234663852886e38;

class IsoEdgeTest : public gdx_iso_test::IsoModel {
protected:
    // Number of live entities in the model. Tests read it before and after a call to show that the
    // call left nothing stored.
    int Live()
    {
        mda_ModelInfo info;
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }
    // The points of a stored polyline.
    std::vector<Vec3> Points(db_ptr h)
    {
        std::vector<Vec3> out;
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        // Any other record type yields an empty vector, so the size check in the caller fails
        // instead of the record being read as a polyline.
        if (gdx_RecordType(rec) == GDX_POLYLINE) {
            const auto *p = static_cast<const gdx_polyline *>(rec);
            for (int i = 0; i < p->num_of_pnts; ++i)
                out.push_back({p->points[i][0], p->points[i][1], p->points[i][2]});
        }
        mda_Unlock(0, h);
        return out;
    }
    // Reference point from the surface's own evaluator, always in the order u, v whatever
    // direction the iso curve runs.
    static Vec3 S(db_ptr surf, double u, double v)
    {
        double p[3];
        EXPECT_EQ(gdx_EvalSurfPoint(0, surf, u, v, p), 0);
        return {p[0], p[1], p[2]};
    }
    // A single bicubic patch over the unit square. The control points are evenly spaced, which
    // makes x = 2u and y = 2v, and only z bends. Points are stored with the u index running
    // fastest.
    gdx_surf_test::NurbDesc Dome()
    {
        gdx_surf_test::NurbDesc d;
        d.p = d.q = 3;
        d.U = d.V = {0, 0, 0, 0, 1, 1, 1, 1};
        d.nu = d.nv = 4;
        const double z[4][4] = {{0, 0.3, 0.2, 0}, {0.4, 1.1, 0.9, 0.2}, {0.1, 0.8, 1.3, 0.5}, {0, 0.2, 0.6, 0.1}};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                d.pts.push_back({2.0 * i / 3, 2.0 * j / 3, z[j][i], 1.0});
        return d;
    }
};

TEST_F(IsoEdgeTest, CollapsedIsoLinesArePoints)
{
    // The fixed value is where the surface degenerates, so the whole range from start to end maps
    // onto the one expected point.
    struct Case {
        const char *name;
        db_ptr surf;
        int flags;
        double value, start, end;
        Vec3 point;
    };
    // A profile that starts on the axis of revolution.
    const db_ptr profile = Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 1, 1}, {1, 0, 1.5, 1}, {2, 0, 1, 1}}, false);
    // Each value makes the radius of the iso circle zero. The sphere is cut at latitude pi/2, the
    // cone starts with radius 0, the profile's first point lies on the axis, and the torus has 1 +
    // 1 * cos(pi) = 0 at tube angle pi.
    const Case cases[] = {
        {"sphere_pole", Sphere(2.0), 0, kPi / 2, 0.5, 3.0, {0, 0, 2}},
        {"cone_apex", Cone(0.0, 0.4, 2.0), 0, 0.0, 1.0, 4.0, {0, 0, 0}},
        {"rev_on_axis", Rev(0.0, 3.0, profile), GDX_CONV_ISO_ALONG_V, 0.0, 0.5, 2.5, {0, 0, 1}},
        {"torus_horn_parallel", Torus(1.0, 1.0), GDX_CONV_ISO_ALONG_V, kPi, 0.5, 2.5, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        db_ptr iso = MDA_NULL_PTR;
        ASSERT_EQ(gdx_ExtractSubIsoCurve(c.flags, c.surf, model_, c.value, c.start, c.end, 1e-3, 10, &iso), 0)
            << c.name;
        const auto pts = Points(iso);
        // One point is required although start and end differ. Two coincident points would
        // describe a line without length.
        ASSERT_EQ(pts.size(), 1u) << c.name;
        EXPECT_LT(Len(Sub(pts[0], c.point)), 1e-12) << c.name;
    }
}

TEST_F(IsoEdgeTest, OffsetSurfaceEmptyAndWholeRanges)
{
    const db_ptr surf = OffsetSurf(NurbSurf(Dome()), 0.25);
    db_ptr iso = MDA_NULL_PTR;
    // The empty range at u = 0.6 on v = 0.3 must give the single surface point S(0.6, 0.3), not a
    // fitted curve.
    ASSERT_EQ(gdx_ExtractSubIsoCurve(0, surf, model_, 0.3, 0.6, 0.6, 1e-4, 10, &iso), 0);
    auto pts = Points(iso);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_LT(Len(Sub(pts[0], S(surf, 0.6, 0.3))), 1e-12);
    // The whole range backwards: the whole fitted curve, reversed.
    ASSERT_EQ(gdx_ExtractSubIsoCurve(GDX_CONV_ISO_ALONG_V, surf, model_, 0.3, 1.0, 0.0, 1e-4, 10, &iso), 0);
    ASSERT_EQ(gdx_TypeCode(mda_GetEntityTF(iso)), GDX_NURB_CURVE);
    gdx_CurveRange range;
    // Reversal turns the geometry but not the range: the curve still runs from 0 to 1, and
    // parameter 0 now lies at v = 1.
    ASSERT_EQ(gdx_GetCurveRange(0, iso, range), 0);
    EXPECT_EQ(range[0], 0.0);
    EXPECT_EQ(range[1], 1.0);
    for (int i = 0; i <= 50; ++i) {
        const double s = i / 50.0;
        // The fit keeps the surface parameter: curve(s) lies near S(0.3, 1 - s).
        EXPECT_LT(Len(Sub(CurveAt(iso, s), S(surf, 0.3, 1.0 - s))), 1e-3) << s;
    }
    EXPECT_LT(Len(Sub(CurveAt(iso, 0.0), S(surf, 0.3, 1.0))), 1e-4);
}

TEST_F(IsoEdgeTest, UnboundedSurfaces)
{
    // A cylinder of unlimited height: the whole ruling spans the float range.
    const db_ptr cyl = Cylinder(1.5, -1.0);
    db_ptr whole = MDA_NULL_PTR;
    // With the store flag the output receives a handle instead of a record pointer, hence the cast
    // of the handle's address.
    ASSERT_EQ(gdx_ExtractIsoCurve(GDX_CONV_ISO_ALONG_V | GDX_CONV_STORE, cyl, model_, 0.0, 1e-3, 10,
                                  reinterpret_cast<void **>(&whole)),
              0);
    auto pts = Points(whole);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].z, -kFltMax);
    EXPECT_EQ(pts[1].z, kFltMax);
    db_ptr piece = MDA_NULL_PTR;
    // A bounded piece of the same ruling has ordinary ends, given in the order asked for: height 4
    // first, then -2, both at x = 1.5 because the angle is 0.
    ASSERT_EQ(gdx_ExtractSubIsoCurve(GDX_CONV_ISO_ALONG_V, cyl, model_, 0.0, 4.0, -2.0, 1e-3, 10, &piece), 0);
    pts = Points(piece);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_LT(Len(Sub(pts[0], {1.5, 0, 4})), 1e-12);
    EXPECT_LT(Len(Sub(pts[1], {1.5, 0, -2})), 1e-12);
    // An offset of an unbounded plane: the piece is fitted over the request alone; the
    // whole iso curve has no extent to fit.
    const db_ptr off = OffsetSurf(Plane(-1, -1), 0.5);
    // v is held at 2 while u runs from 3 to -1 on the plane z = 0 raised by 0.5. The middle of the
    // piece is therefore u = 3 + 0.5 * (-1 - 3) = 1, which gives (1, 2, 0.5).
    ASSERT_EQ(gdx_ExtractSubIsoCurve(0, off, model_, 2.0, 3.0, -1.0, 1e-4, 10, &piece), 0);
    EXPECT_LT(Len(Sub(CurveAt(piece, 0.0), {3, 2, 0.5})), 1e-4);
    EXPECT_LT(Len(Sub(CurveAt(piece, 1.0), {-1, 2, 0.5})), 1e-4);
    EXPECT_LT(Len(Sub(CurveAt(piece, 0.5), {1, 2, 0.5})), 1e-4);
    // Counted after the successful piece is stored, so only what the failing call might leave
    // behind can change the number.
    const int live = Live();
    void *out = nullptr;
    EXPECT_EQ(gdx_ExtractIsoCurve(0, off, model_, 2.0, 1e-4, 10, &out), GDX_INVALID_PARM_RANGE);
    EXPECT_EQ(Live(), live);
}

TEST_F(IsoEdgeTest, RefusalsLeaveNothingStored)
{
    const db_ptr cyl = Cylinder(1.5, 2.0);
    // The trim is bounded in u but reaches to the double limits in v, so its rulings have no
    // usable extent and a piece along v must be refused.
    const db_ptr rts = RectTrim(Cylinder(1.0, -1.0), 1, 1, 0.0, 6.0, -DBL_MAX, DBL_MAX);
    const int live = Live();
    db_ptr iso = MDA_NULL_PTR;
    // An empty range on a circle reaches the sub-curve, which refuses it.
    EXPECT_EQ(gdx_ExtractSubIsoCurve(0, cyl, model_, 1.0, 2.0, 2.0, 1e-3, 10, &iso), GDX_BADSUBPARMS);
    EXPECT_EQ(gdx_ExtractSubIsoCurve(GDX_CONV_ISO_ALONG_V, rts, model_, 1.0, 0.0, 2.0, 1e-3, 10, &iso),
              GDX_INVALID_PARM_RANGE);
    // Neither refusal may write a handle. Together with the live count this shows that
    // intermediate curves made before the failure are removed again.
    EXPECT_EQ(iso, MDA_NULL_PTR);
    EXPECT_EQ(Live(), live);
}

TEST_F(IsoEdgeTest, BorderEdgesCounterClockwiseFormAClosedLoop)
{
    const gdx_surf_test::NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    struct Edge {
        int flags;
        double value, start, end;
    };
    // The unit square walked counter-clockwise: v = 0 with u rising, u = 1 with v rising, v = 1
    // with u falling, u = 0 with v falling. The last two need start above end to keep the sense of
    // the loop.
    const Edge edges[] = {{0, 0.0, 0.0, 1.0}, {GDX_CONV_ISO_ALONG_V, 1.0, 0.0, 1.0}, {0, 1.0, 1.0, 0.0},
                          {GDX_CONV_ISO_ALONG_V, 0.0, 1.0, 0.0}};
    std::vector<db_ptr> loop;
    for (const Edge &e : edges) {
        db_ptr iso = MDA_NULL_PTR;
        ASSERT_EQ(gdx_ExtractSubIsoCurve(e.flags, surf, model_, e.value, e.start, e.end, 1e-3, 10, &iso), 0);
        loop.push_back(iso);
    }
    const Vec3 corners[4] = {gdx_surf_test::RefPoint(d, 0, 0), gdx_surf_test::RefPoint(d, 1, 0),
                             gdx_surf_test::RefPoint(d, 1, 1), gdx_surf_test::RefPoint(d, 0, 1)};
    // Edge k runs from corner k to the next one. The modulo closes the loop: edge 3 ends at corner
    // (3 + 1) % 4 = 0, where edge 0 began.
    for (int k = 0; k < 4; ++k) {
        EXPECT_LT(Len(Sub(CurveAt(loop[k], 0.0), corners[k])), 1e-12) << k;
        EXPECT_LT(Len(Sub(CurveAt(loop[k], 1.0), corners[(k + 1) % 4])), 1e-12) << k;
    }
}

TEST_F(IsoEdgeTest, RulesRailsAreNotChanged)
{
    // The rails differ in degree and knots, cubic with a break at 0.5 against quadratic. Combining
    // them calls for a common form, and that work must not be done on the stored rails themselves.
    const db_ptr a = Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                          {{0, 0, 0, 1}, {1, 0.3, 0.5, 1}, {2, -0.2, 0, 1}, {3, 0, 0.4, 1}, {4, 0.1, 0, 1}}, false);
    const db_ptr b = Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 2, 1, 1}, {2, 2.5, 1, 1}, {4, 2, 1.5, 1}}, false);
    const db_ptr ruled = Ruled(1, a, b);
    // Copies control points, four doubles each, and knots into one vector while the record is
    // locked. The copy stays comparable after the unlock.
    auto snapshot = [&](db_ptr h) {
        void *r = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &r), 0);
        const auto *c = static_cast<const gdx_nurb_curve *>(r);
        std::vector<double> v(c->ctrl_pts, c->ctrl_pts + 4 * c->num_of_ctrl_pts);
        v.insert(v.end(), c->knots, c->knots + c->num_of_knots);
        mda_Unlock(0, h);
        return v;
    };
    const auto sa = snapshot(a), sb = snapshot(b);
    // At 0 and 1 the iso line is one of the rails itself, where working on the stored curve would
    // be easiest to do by mistake; 0.5 blends both.
    for (double v : {0.0, 0.5, 1.0}) {
        db_ptr iso = MDA_NULL_PTR;
        ASSERT_EQ(gdx_ExtractSubIsoCurve(0, ruled, model_, v, 0.2, 0.7, 1e-3, 10, &iso), 0);
        EXPECT_LT(Len(Sub(CurveAt(iso, 0.0), S(ruled, 0.2, v))), 1e-9) << v;
        EXPECT_LT(Len(Sub(CurveAt(iso, 1.0), S(ruled, 0.7, v))), 1e-9) << v;
    }
    EXPECT_EQ(snapshot(a), sa);
    EXPECT_EQ(snapshot(b), sb);
}

TEST_F(IsoEdgeTest, TrimmedSurfaceRunningBackwardsTurnsItsIsoCurve)
{
    // A trim that runs backwards along the cylinder's circle, from u = 5 down to 1.5.
    const db_ptr cyl = Cylinder(1.5, 2.0);
    // The first switch is 0 where forward trims pass 1, and it goes with the u bounds falling from
    // 5 to 1.5.
    const db_ptr rts = RectTrim(cyl, 0, 1, 5.0, 1.5, 0.5, 1.5);
    db_ptr iso = MDA_NULL_PTR;
    ASSERT_EQ(gdx_ExtractIsoCurve(GDX_CONV_STORE, rts, model_, 1.0, 1e-3, 10, reinterpret_cast<void **>(&iso)), 0);
    EXPECT_LT(Len(Sub(CurveAt(iso, 0.0), S(cyl, 5.0, 1.0))), 1e-12);
    EXPECT_LT(Len(Sub(CurveAt(iso, 1.0), S(cyl, 1.5, 1.0))), 1e-12);
    // Halfway along the curve the angle is (5 + 1.5) / 2 = 3.25, so the arc is followed backwards
    // through the trimmed part and not around the other side.
    EXPECT_LT(Len(Sub(CurveAt(iso, 0.5), S(cyl, 3.25, 1.0))), 1e-12);
    db_ptr origin = MDA_NULL_PTR;
    // The stored curve records the trimmed surface as its origin, not the cylinder underneath,
    // although the geometry comes from the cylinder.
    ASSERT_EQ(mda_GetOrigPtr(0, iso, &origin), 0);
    EXPECT_EQ(origin, rts);
}

TEST_F(IsoEdgeTest, UnstoredIsoCurvesAreTheCallersRecords)
{
    const db_ptr profile = Nurb(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0, 1}, {2, 0, 1, 1}, {1.5, 0, 2, 1}}, false);
    const db_ptr rev = Rev(0.0, 4.0, profile);
    const db_ptr cyl = Cylinder(1.5, 2.0);
    // Taken once all inputs are stored. The two extractions below go without the store flag, so
    // the count must be the same at the end.
    const int live = Live();
    // The meridian at angle 1: the profile turned by 1 about z.
    void *rec = nullptr;
    // Without the store flag the output is a bare record that belongs to the caller, who must
    // release it with gdx__FreeEntityRecordTree.
    ASSERT_EQ(gdx_ExtractIsoCurve(0, rev, model_, 1.0, 1e-3, 10, &rec), 0);
    ASSERT_EQ(gdx_RecordType(rec), GDX_NURB_CURVE);
    const auto *nurb = static_cast<const gdx_nurb_curve *>(rec);
    const double c = std::cos(1.0), s = std::sin(1.0);
    // Entries 4 to 7 are the second control point, (2, 0, 1) with weight 1. Turning it by angle 1
    // about z gives (2 cos 1, 2 sin 1, 1); z takes no part in the rotation and is compared
    // exactly.
    EXPECT_NEAR(nurb->ctrl_pts[4], 2 * c, 1e-15);
    EXPECT_NEAR(nurb->ctrl_pts[5], 2 * s, 1e-15);
    EXPECT_EQ(nurb->ctrl_pts[6], 1.0);
    EXPECT_EQ(gdx__FreeEntityRecordTree(0, rec), 0);
    // The circle at the cylinder's base is placed by the identity: no matrix block.
    ASSERT_EQ(gdx_ExtractIsoCurve(0, cyl, model_, 0.0, 1e-3, 10, &rec), 0);
    ASSERT_EQ(gdx_RecordType(rec), GDX_ARC);
    // Code that reads an arc record must accept a null matrix and take it as the identity
    // placement.
    EXPECT_EQ(static_cast<const gdx_arc *>(rec)->matrix, nullptr);
    EXPECT_EQ(static_cast<const gdx_arc *>(rec)->radius, 1.5);
    EXPECT_EQ(gdx__FreeEntityRecordTree(0, rec), 0);
    EXPECT_EQ(Live(), live);
}

} // namespace
