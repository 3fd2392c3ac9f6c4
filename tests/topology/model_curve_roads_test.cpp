// Tests of the exact roads of model curves (planes, trimmed planes, flat bilinear
// patches, iso lines, degenerate curves), of composites, and of the edge-curve walk.
#include "bsp.h"
#include "gcr.h"
#include "gdx_model_curve_support.h"
#include "topology_private.h"

namespace {

using namespace gdx_model_curve_test;
using gdx_surf_test::RefPoint;

constexpr double kW = 0.70710678118654752440; // cos 45 degrees

class RoadTest : public ModelCurveTest {
protected:
    // A quarter circle of radius 0.3 about (0.5, 0.5) in (u, v), a rational quadratic of
    // the circular-arc form.
    db_ptr UvQuarterCircle()
    {
        // Control points are stored already multiplied by their weight. The middle one is the
        // corner (0.8, 0.8), where the tangents at both ends meet, with the weight kW of a 90
        // degree arc.
        const db_ptr h = Nurb(2, {0, 0, 0, 1, 1, 1}, {{0.8, 0.5, 0, 1}, {0.8 * kW, 0.8 * kW, 0, kW}, {0.5, 0.8, 0, 1}},
                              true, true);
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        // The form is set by hand on the stored record, and the unlock must say that it was
        // modified. The tests then check whether a mapping keeps this form or turns it into an
        // elliptic arc.
        static_cast<gdx_nurb_curve *>(rec)->type = GDX_NURB_CIRCULAR_ARC;
        EXPECT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, h), 0);
        return h;
    }
    // Neither axis nor ref is normalised, so a caller can pass a longer reference direction and
    // stretch u with it.
    db_ptr PlaneRec(Vec3 center, Vec3 axis, Vec3 ref, double u_parm, double v_parm)
    {
        auto *rec = NewRecord<gdx_plane>(GDX_PLANE);
        const double c[3] = {center.x, center.y, center.z}, a[3] = {axis.x, axis.y, axis.z}, r[3] = {ref.x, ref.y, ref.z};
        std::memcpy(rec->center, c, sizeof c);
        std::memcpy(rec->axis_vec, a, sizeof a);
        std::memcpy(rec->ref_vec, r, sizeof r);
        rec->u_parm = u_parm;
        rec->v_parm = v_parm;
        return Store(rec);
    }
    // The record comes back still locked, and the caller has to unlock the same handle when done
    // with it. The cast is valid for NURB curves only.
    const gdx_nurb_curve *Lock(db_ptr h)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        return static_cast<const gdx_nurb_curve *>(rec);
    }
    // The largest distance between the model curve and S(parm) at the same raw parameter.
    static double SameParmGap(db_ptr model, db_ptr parm, const std::function<Vec3(double, double)> &S)
    {
        // Both curves are taken at the same s, so a model curve on the right path but with another
        // parametrisation or direction shows up as a gap. This is stricter than a distance between
        // the two shapes.
        double worst = 0.0;
        for (int i = 0; i <= 400; ++i) {
            const double s = i / 400.0;
            auto [u, v] = Uv(parm, s);
            worst = std::max(worst, Len(Sub(Eval(GDX_NORMALISED, model, s, 0)[0], S(u, v))));
        }
        return worst;
    }
    // The result is stored in the test model. A failed call is recorded without ending the test,
    // and the caller then gets a null handle.
    db_ptr Build(int flags, db_ptr surf, db_ptr parm, double tol = 1e-3, int degree = 3, double *dev = nullptr)
    {
        db_ptr curve = MDA_NULL_PTR;
        // Starting from -1 lets a test that expects 0 tell a written deviation from an untouched
        // one.
        double deviation = -1.0;
        EXPECT_EQ(gdx_ParmCurveToModelSpace(flags | GDX_STORE, surf, parm, tol, 10, degree, model_, &curve, &deviation),
                  0);
        if (dev)
            *dev = deviation;
        return curve;
    }
};

// Planes: the circle keeps its form exactly when the plane's map is a similarity.
struct PlaneCase {
    const char *name;
    Vec3 axis, ref;
    double u_parm, v_parm;
    int form, xy_planar;
};
void PrintTo(const PlaneCase &c, std::ostream *os) { *os << c.name; }
class PlaneRoadTest : public RoadTest, public testing::WithParamInterface<PlaneCase> {};

TEST_P(PlaneRoadTest, ControlPointsMapExactly)
{
    const PlaneCase &c = GetParam();
    const Vec3 center = {1.0, -2.0, 0.0};
    const db_ptr plane = PlaneRec(center, c.axis, c.ref, c.u_parm, c.v_parm);
    const db_ptr parm = UvQuarterCircle();
    const double la = Len(c.axis);
    const Vec3 a = {c.axis.x / la, c.axis.y / la, c.axis.z / la};
    // The v direction is the cross product of axis and ref, scaled to unit length. The length of
    // ref therefore stretches u alone: with ref = (2, 0, 0) the circle of radius 0.3 becomes an
    // ellipse with half-axes 0.6 and 0.3.
    Vec3 y = {a.y * c.ref.z - a.z * c.ref.y, a.z * c.ref.x - a.x * c.ref.z, a.x * c.ref.y - a.y * c.ref.x};
    const double ly = Len(y);
    y = {y.x / ly, y.y / ly, y.z / ly};
    auto S = [&](double u, double v) {
        return Vec3{center.x + u * c.ref.x + v * y.x, center.y + u * c.ref.y + v * y.y,
                    center.z + u * c.ref.z + v * y.z};
    };
    double dev = -1.0;
    const db_ptr curve = Build(0, plane, parm, 1e-3, 3, &dev);
    // A deviation of exactly 0 means that the control points were mapped and nothing was fitted.
    EXPECT_EQ(dev, 0.0);
    EXPECT_LT(SameParmGap(curve, parm, S), 1e-12);
    // The lock stays until the last field has been read, because rec points into the stored
    // record.
    const gdx_nurb_curve *rec = Lock(curve);
    EXPECT_EQ(rec->type, c.form);
    EXPECT_EQ(rec->planar, 1);
    EXPECT_EQ(rec->xy_planar, c.xy_planar);
    EXPECT_EQ(rec->degree, 2);
    mda_Unlock(0, curve);
}

// The second case shows that u_parm sets only the length of the range and not a scale, so the arc
// stays circular. The tilted plane also keeps the circle but is no longer parallel to xy, hence
// its last value of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaneRoadTest,
    testing::Values(PlaneCase{"unit_square", {0, 0, 1}, {1, 0, 0}, 1, 1, GDX_NURB_CIRCULAR_ARC, 1},
                    PlaneCase{"long_range_unit_scale", {0, 0, 1}, {1, 0, 0}, 2, 1, GDX_NURB_CIRCULAR_ARC, 1},
                    PlaneCase{"stretched_reference", {0, 0, 1}, {2, 0, 0}, 1, 1, GDX_NURB_ELLIPTIC_ARC, 1},
                    PlaneCase{"tilted", {0, 0.6, 0.8}, {1, 0, 0}, 1, 1, GDX_NURB_CIRCULAR_ARC, 0}),
    [](const testing::TestParamInfo<PlaneCase> &i) { return std::string(i.param.name); });

TEST_F(RoadTest, ReversedTrimmedPlaneGivesTheSurfacePointNotItsMirror)
{
    const db_ptr plane = Plane(4, 4);
    // The first sense is 0 and the u bounds run from 3.5 down to 0.5, so u goes against the
    // plane's own direction, while v keeps it.
    const db_ptr rts = RectTrim(plane, 0, 1, 3.5, 0.5, 1.0, 2.0);
    const db_ptr parm = UvCubic({{0.1, 0.1}, {1.0, 0.9}, {2.0, 0.2}, {2.9, 0.8}});
    const db_ptr curve = Build(0, rts, parm);
    // The reference is the trimmed surface's own evaluator, so the curve must agree with the
    // surface in both direction and offset.
    auto S = [&](double u, double v) {
        double p[3];
        EXPECT_EQ(gdx_EvalSurfPoint(0, rts, u, v, p), 0);
        return Vec3{p[0], p[1], p[2]};
    };
    EXPECT_LT(SameParmGap(curve, parm, S), 1e-12);
}

TEST_F(RoadTest, FlatParallelogramPatchMapsExactly)
{
    // Eu and Ev are neither perpendicular nor of equal length, so the map is affine but no
    // similarity, and the circular arc must come out marked as elliptic.
    const Vec3 P00 = {1, 2, 3}, Eu = {2, 0.5, 0}, Ev = {0.3, 1.5, 0.8};
    NurbDesc d;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    // The fourth corner is P00 + Eu + Ev, which cancels the u * v term of the bilinear patch. What
    // remains, P00 + u * Eu + v * Ev, can be applied to the control points directly.
    d.pts = {{P00.x, P00.y, P00.z, 1},
             {P00.x + Eu.x, P00.y + Eu.y, P00.z + Eu.z, 1},
             {P00.x + Ev.x, P00.y + Ev.y, P00.z + Ev.z, 1},
             {P00.x + Eu.x + Ev.x, P00.y + Eu.y + Ev.y, P00.z + Eu.z + Ev.z, 1}};
    const db_ptr surf = NurbSurf(d);
    const db_ptr parm = UvQuarterCircle();
    const db_ptr curve = Build(0, surf, parm);
    EXPECT_LT(SameParmGap(curve, parm, [&](double u, double v) { return RefPoint(d, u, v); }), 1e-12);
    const gdx_nurb_curve *rec = Lock(curve);
    EXPECT_EQ(rec->type, GDX_NURB_ELLIPTIC_ARC);
    EXPECT_EQ(rec->planar, 1);
    // The count of the parameter curve is kept; a fitted curve would usually need more points.
    EXPECT_EQ(rec->num_of_ctrl_pts, 3);
    mda_Unlock(0, curve);
}

TEST_F(RoadTest, FlatPatchThatIsNoParallelogramIsFittedToItsImage)
{
    NurbDesc d;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    // A parallelogram would need its fourth corner at (2.5, 1). With (1.5, 1) the patch is x = 2u
    // + 0.5v - uv, which is not affine, so mapping control points would give a wrong curve even
    // though the patch is flat.
    d.pts = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0.5, 1, 0, 1}, {1.5, 1, 0, 1}};
    const db_ptr surf = NurbSurf(d);
    const db_ptr parm = UvQuarterCircle();
    const double tol = 1e-3;
    const db_ptr curve = Build(0, surf, parm, tol);
    const auto image = Image(parm, [&](double u, double v) { return RefPoint(d, u, v); });
    EXPECT_LE(Deviation(curve, image), tol);
    // The affine map of the corners alone would be far off in the middle of the arc.
    auto [u, v] = Uv(parm, 0.5);
    const Vec3 affine = {2 * u + 0.5 * v, v, 0};
    // The difference is the uv term. In the middle of the arc u and v are both about 0.712, so the
    // affine point is off by about 0.507, far above the 0.1 demanded here.
    EXPECT_GT(Len(Sub(affine, RefPoint(d, u, v))), 100 * tol);
}

// Iso lines of the bicubic: the surface's own iso curve between the ends, exactly.
struct IsoCase {
    const char *name;
    double u0, v0, u1, v1;
};
void PrintTo(const IsoCase &c, std::ostream *os) { *os << c.name; }
class IsoRoadTest : public RoadTest, public testing::WithParamInterface<IsoCase> {};

TEST_P(IsoRoadTest, IsoParameterLineGivesTheSurfaceIsoCurve)
{
    const IsoCase &c = GetParam();
    const NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    const db_ptr parm = UvLine(c.u0, c.v0, c.u1, c.v1);
    double dev = -1.0;
    const db_ptr curve = Build(0, surf, parm, 1e-3, 3, &dev);
    EXPECT_EQ(dev, 0.0);
    ASSERT_EQ(TypeOf(curve), GDX_NURB_CURVE);
    // Comparing at equal parameters also covers direction: the curves of the backward cases must
    // start where the parameter line starts.
    EXPECT_LT(SameParmGap(curve, parm, [&](double u, double v) { return RefPoint(d, u, v); }), 1e-12);
}

// The first three cases need only a part of the surface's iso curve, cut at the ends of the line.
// The last takes the whole border v = 0 from u = 1 back to 0.
INSTANTIATE_TEST_SUITE_P(Cases, IsoRoadTest,
                         testing::Values(IsoCase{"along_v", 0.3, 0.1, 0.3, 0.8},
                                         IsoCase{"along_v_backwards", 0.3, 0.8, 0.3, 0.1},
                                         IsoCase{"along_u", 0.05, 0.6, 0.9, 0.6},
                                         IsoCase{"border_backwards", 1.0, 0.0, 0.0, 0.0}),
                         [](const testing::TestParamInfo<IsoCase> &i) { return std::string(i.param.name); });

TEST_F(RoadTest, IsoLineAboveTheFitDegreeIsFittedUnderTheDegreeFlag)
{
    const NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    const db_ptr parm = UvLine(0.3, 0.1, 0.3, 0.8);
    double dev = -1.0;
    // The iso curve of the bicubic has degree 3, above the requested 2, so with this flag the
    // exact curve is not taken.
    const db_ptr curve = Build(GDX_MC_ISO_WITHIN_DEGREE, surf, parm, 1e-3, 2, &dev);
    int degree = 0;
    ASSERT_EQ(gdx_GetCurveDegree(0, curve, &degree), 0);
    EXPECT_EQ(degree, 2);
    // A positive deviation shows that the curve came from the fit, since the exact roads report 0.
    EXPECT_GT(dev, 0.0);
    EXPECT_LE(Deviation(curve, Image(parm, [&](double u, double v) { return RefPoint(d, u, v); })), 1e-3);
}

TEST_F(RoadTest, IsoCurveAboveTheFitDegreeIsLoweredWithinTolerance)
{
    const NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    const db_ptr parm = UvLine(0.3, 0.1, 0.3, 0.8);
    double dev = -1.0;
    // The same line and degree as in the previous test, but without the flag: the iso curve is
    // taken and its degree reduced. The reported deviation then stays 0, so the real distance is
    // measured separately below.
    const db_ptr curve = Build(0, surf, parm, 1e-3, 2, &dev);
    EXPECT_EQ(dev, 0.0); // lowered, not sampled
    int degree = 0;
    ASSERT_EQ(gdx_GetCurveDegree(0, curve, &degree), 0);
    EXPECT_EQ(degree, 2);
    EXPECT_LE(Deviation(curve, Image(parm, [&](double u, double v) { return RefPoint(d, u, v); })), 1e-3);
}

TEST_F(RoadTest, DegenerateParameterCurveGivesAPointCurve)
{
    const NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    // The ends are only 1e-10 apart, too close to make a curve of any length.
    const db_ptr parm = UvLine(0.4, 0.4, 0.4 + 1e-10, 0.4);
    const db_ptr curve = Build(0, surf, parm);
    const gdx_nurb_curve *rec = Lock(curve);
    EXPECT_EQ(rec->type, GDX_NURB_POINT);
    mda_Unlock(0, curve);
    // The evaluation is at 0.3 but the expected point is the image of the middle, 5e-11 past the
    // start. A point curve has the same position at every parameter.
    EXPECT_LT(Len(Sub(Eval(GDX_NORMALISED, curve, 0.3, 0)[0], RefPoint(d, 0.4 + 5e-11, 0.4))), 1e-12);
}

TEST_F(RoadTest, SeveralPiecesMakeACompositeOrOneJoinedCurve)
{
    const NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    // An L of a v line and a u line, as one degree-1 curve.
    const db_ptr parm = Nurb(1, {0, 0, 1, 2, 2}, {{0.2, 0.1, 0, 1}, {0.2, 0.7, 0, 1}, {0.9, 0.7, 0, 1}}, false, true);
    const auto image = Image(parm, [&](double u, double v) { return RefPoint(d, u, v); });
    // (The dense image is a polygon: its chords are about 1e-7 off the iso curves.)
    double dev = -1.0;
    // The knot at 1 is the corner (0.2, 0.7). Before it u stays at 0.2 and after it v stays at
    // 0.7, so splitting there leaves two iso lines.
    const db_ptr comp = Build(0, surf, parm, 1e-3, 3, &dev);
    EXPECT_EQ(dev, 0.0); // both pieces are iso curves, none was fitted
    EXPECT_EQ(TypeOf(comp), GDX_COMP_CURVE);
    EXPECT_LT(Deviation(comp, image), 1e-6);
    // With this flag the same two pieces are joined into one NURB curve, which must still go round
    // the corner.
    const db_ptr joined = Build(GDX_MC_SINGLE_NURB, surf, parm);
    EXPECT_EQ(TypeOf(joined), GDX_NURB_CURVE);
    EXPECT_LT(Deviation(joined, image), 1e-6);

}

TEST_F(RoadTest, CompositeOfCurvesInOrder)
{
    // The three lines form a triangle in the xy plane, each starting where the one before it ends,
    // and the last returns to the origin.
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0}), b = Line({1, 0, 0}, {1, 1, 0}), c = Line({1, 1, 0}, {0, 0, 0});
    db_ptr out = MDA_NULL_PTR;
    const db_ptr one[1] = {a};
    // A single curve is refused with its own status, because there is nothing to compose.
    EXPECT_EQ(gdx_MakeCompositeCurve(GDX_STORE, 0, 1, one, nullptr, nullptr, nullptr, model_, 1e-6, &out),
              GDX_NOCOMPOSITE);
    const db_ptr three[3] = {a, b, c};
    // The second argument is the entity to be recorded as the origin of the composite, which is
    // read back below.
    ASSERT_EQ(gdx_MakeCompositeCurve(GDX_STORE, a, 3, three, nullptr, nullptr, nullptr, model_, 1e-6, &out), 0);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, out, &rec), 0);
    const auto *cc = static_cast<const gdx_comp_curve *>(rec);
    EXPECT_EQ(cc->num_of_curves, 3);
    // The flag comes from the geometry: the end of c meets the start of a.
    EXPECT_EQ(cc->closed, 1);
    EXPECT_EQ(cc->planar, 1);
    EXPECT_EQ(cc->xy_planar, 1);
    // The lines meet at corners, so only the positions agree at the joints.
    EXPECT_EQ(cc->continuity, 0);
    mda_Unlock(0, out);
    db_ptr origin = 0;
    ASSERT_EQ(mda_GetOrigPtr(0, out, &origin), 0);
    EXPECT_EQ(origin, a);
    int parents = 0;
    // The parents of b must be counted before the next composite is made, since that one refers to
    // b as well.
    ASSERT_EQ(mda_GetParentCount(0, b, &parents), 0);
    EXPECT_EQ(parents, 1);
    // An open chain is not closed.
    const db_ptr two[2] = {a, b};
    // This chain starts at (0, 0, 0) and ends at (1, 1, 0), so its ends do not meet.
    ASSERT_EQ(gdx_MakeCompositeCurve(GDX_STORE, 0, 2, two, nullptr, nullptr, nullptr, model_, 1e-6, &out), 0);
    ASSERT_EQ(mda_Lock(0, out, &rec), 0);
    EXPECT_EQ(static_cast<const gdx_comp_curve *>(rec)->closed, 0);
    mda_Unlock(0, out);
}

// ---- edge curves ----

class EdgeWalkTest : public RoadTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function only; this wrapper stops
        // the set-up here as well.
        ASSERT_NO_FATAL_FAILURE(RoadTest::SetUp());
        dome_ = Dome();
        surf_ = NurbSurf(dome_);
        // The square (0.2, 0.2) .. (0.8, 0.8) counter-clockwise; every parameter curve runs
        // in the loop's direction, the second edge curve is used reversed.
        const double c[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
        // The corner list repeats its first point at the end, so c[i + 1] also works for the edge
        // that closes the square.
        for (int i = 0; i < 4; ++i) {
            parms_[i] = UvLine(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
            // Each edge curve starts with a parameter curve and no model curve, which is the gap
            // the walk has to fill.
            ASSERT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surf_, 1, &parms_[i], 0, model_, &edges_[i]), 0);
        }
        // The entities are built from the bottom up, because the loop needs the handles of the
        // edge curves and the bounded surface needs the handle of the loop.
        ASSERT_EQ(gcr_CompEdgeCurve2(0, 0, 4, senses_, edges_, model_, &loop_), 0);
        ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, surf_, 0, 1, 1, &loop_, model_, &cbs_), 0);
    }
    // The result is the null handle as long as no model curve has been generated.
    db_ptr ModelCurve(db_ptr edge)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, edge, &rec), 0);
        const db_ptr m = static_cast<const gdx_edge_curve *>(rec)->mod_curve;
        mda_Unlock(0, edge);
        return m;
    }
    NurbDesc dome_;
    db_ptr surf_ = 0, loop_ = 0, cbs_ = 0;
    db_ptr parms_[4] = {}, edges_[4] = {};
    // A 0 means that the loop uses the edge curve against its own direction, so the model curve of
    // edge 1 must run against its parameter curve.
    int senses_[4] = {1, 0, 1, 1};
};

TEST_F(EdgeWalkTest, EveryEdgeCurveGetsItsModelCurveInItsOwnDirection)
{
    const double mspt = Mspt();
    ASSERT_EQ(gdx_CBSGenerateModelCurves(0, 100 * mspt, 10, 3, cbs_), 0);
    // The global point tolerance must be back at its old value after the walk.
    EXPECT_EQ(Mspt(), mspt);
    for (int i = 0; i < 4; ++i) {
        const db_ptr m = ModelCurve(edges_[i]);
        ASSERT_NE(m, MDA_NULL_PTR) << i;
        double worst = 0.0;
        for (int k = 0; k <= 100; ++k) {
            const double s = k / 100.0;
            // For the reversed edge the parameter is mirrored: its model curve starts at the image
            // of (0.8, 0.8) and ends at that of (0.8, 0.2), while the parameter line runs upwards.
            auto [u, v] = Uv(parms_[i], senses_[i] ? s : 1.0 - s);
            worst = std::max(worst, Len(Sub(Eval(GDX_NORMALISED, m, s, 0)[0], RefPoint(dome_, u, v))));
        }
        EXPECT_LT(worst, 1e-12) << i;
        db_ptr origin = 0;
        ASSERT_EQ(mda_GetOrigPtr(0, m, &origin), 0);
        // Each generated curve records the parameter curve it was made from.
        EXPECT_EQ(origin, parms_[i]);
    }
}

TEST_F(EdgeWalkTest, ExistingModelCurvesStayUnlessRegenerated)
{
    ASSERT_EQ(gdx_CBSGenerateModelCurves(0, 0.1, 10, 3, cbs_), 0);
    const db_ptr first = ModelCurve(edges_[0]);
    ASSERT_EQ(gdx_CBSGenerateModelCurves(0, 0.1, 10, 3, cbs_), 0);
    // An equal handle shows that the second run did not replace the curve by an equal one.
    EXPECT_EQ(ModelCurve(edges_[0]), first);
    ASSERT_EQ(gdx_CBSGenerateModelCurves(GDX_EC_REGENERATE, 0.1, 10, 3, cbs_), 0);
    EXPECT_NE(ModelCurve(edges_[0]), first);
    // Regeneration also deletes the curve it replaces, so the old handle no longer has a type.
    EXPECT_EQ(mda_GetEntityTF(first), MDA_NO_TYPE);
}

TEST_F(EdgeWalkTest, FailureHalfWayLeavesTheEdgeCurvesAsTheyWere)
{
    // The third edge curve loses its parameter curve.
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, edges_[2], &rec), 0);
    auto *ec = static_cast<gdx_edge_curve *>(rec);
    // The reference is removed from the database's bookkeeping as well as from the field, so that
    // the record and its list of pointers stay in step.
    ASSERT_EQ(mda_DeletePtr(edges_[2], ec->faces[0].parm), 0);
    ec->faces[0].parm = MDA_NULL_PTR;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, edges_[2]), 0);
    EXPECT_EQ(gdx_CBSGenerateModelCurves(0, 0.1, 10, 3, cbs_), GDX_EC_NEED_PARM_TO_GEN_MODEL);
    // Two good edge curves come before the broken one in the loop. Model curves already made for
    // them must not remain once the walk fails.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ModelCurve(edges_[i]), MDA_NULL_PTR) << i;
}

TEST_F(EdgeWalkTest, FailedRegenerationKeepsTheOldModelCurves)
{
    ASSERT_EQ(gdx_CBSGenerateModelCurves(0, 0.1, 10, 3, cbs_), 0);
    db_ptr before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = ModelCurve(edges_[i]);
    void *rec = nullptr;
    // Breaking the last edge curve puts the failure after the three others in loop order, the
    // point where the most replacements would have to be undone.
    ASSERT_EQ(mda_Lock(0, edges_[3], &rec), 0);
    auto *ec = static_cast<gdx_edge_curve *>(rec);
    ASSERT_EQ(mda_DeletePtr(edges_[3], ec->faces[0].parm), 0);
    ec->faces[0].parm = MDA_NULL_PTR;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, edges_[3]), 0);
    EXPECT_EQ(gdx_CBSGenerateModelCurves(GDX_EC_REGENERATE, 0.1, 10, 3, cbs_), GDX_EC_NEED_PARM_TO_GEN_MODEL);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ModelCurve(edges_[i]), before[i]) << i;
        // An unchanged handle could still name a deleted entity, so the type is checked as well.
        EXPECT_EQ(TypeOf(before[i]), GDX_NURB_CURVE) << i;
    }
}

// A seam edge curve of a surface closed in u: two parameter curves, along u = 0 upwards
// and along u = 4 downwards, over the model curve from S(0, 0.2) to S(0, 0.8).
class SeamTest : public RoadTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(RoadTest::SetUp());
        NurbDesc d;
        d.p = d.q = 1;
        d.U = {0, 0, 1, 2, 3, 4, 4};
        d.V = {0, 0, 1, 1};
        d.nu = 5;
        d.nv = 2;
        // The outline is a unit square whose first corner is repeated as the fifth, so the surface
        // is a square tube of height 1. u = 0 and u = 4 are the same line in space.
        const double xy[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 5; ++i)
                d.pts.push_back({xy[i][0], xy[i][1], double(j), 1});
        // The closed flags say that the surface closes in u and not in v.
        surf_ = NurbSurf(d, nullptr, nullptr, 1, 0);
        up_ = UvLine(0, 0.2, 0, 0.8);
        down_ = UvLine(4, 0.8, 4, 0.2);
        model_curve_ = Line({0, 0, 0.2}, {0, 0, 0.8});
    }
    db_ptr Edge(db_ptr mod)
    {
        // The surface is listed twice, once for each side of the seam, so entry 0 goes with up_
        // and entry 1 with down_. With a mod of 0 the edge curve has no model curve.
        const db_ptr surfs[2] = {surf_, surf_}, parms[2] = {up_, down_};
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, mod, 2, surfs, 2, parms, 0, model_, &ec), 0);
        return ec;
    }
    db_ptr surf_ = 0, up_ = 0, down_ = 0, model_curve_ = 0;
};

TEST_F(SeamTest, SenseChoosesTheParameterCurveThatFollowsTheUse)
{
    const db_ptr ec = Edge(model_curve_);
    // The model curve runs upwards. A use in its own direction therefore matches up_, entry 0, and
    // a reversed use matches down_, entry 1.
    for (auto [sense, expect] : {std::pair{1, 0}, std::pair{0, 1}}) {
        db_ptr parm = 0;
        // Starting from -2 keeps an untouched index apart from the -1 that means no entry was
        // found.
        int index = -2;
        ASSERT_EQ(gdx_ECGetParmCurve(0, surf_, sense, ec, &parm, &index), 0);
        EXPECT_EQ(index, expect) << sense;
        EXPECT_EQ(parm, expect == 0 ? up_ : down_);
    }
    db_ptr parm = 0;
    int index = 0;
    const db_ptr other = NurbSurf(Dome());
    // A surface the edge curve does not lie on is no error: the call succeeds with a null
    // parameter curve and index -1.
    ASSERT_EQ(gdx_ECGetParmCurve(0, other, 1, ec, &parm, &index), 0);
    EXPECT_EQ(parm, MDA_NULL_PTR);
    EXPECT_EQ(index, -1);
    const db_ptr bare = Edge(0);
    // Without a model curve there is no direction to compare the two sides with, so the choice is
    // refused.
    EXPECT_EQ(gdx_ECGetParmCurve(0, surf_, 1, bare, &parm, &index), GDX_EC_MISSING_MOD_CURVE);
}

TEST_F(SeamTest, WalkTakesTheSideWhereThePreviousCurveEnded)
{
    const db_ptr ec = Edge(0);
    int known = 0;
    double end[3] = {0, 0, 0};
    // With no known end of a previous curve the two sides cannot be told apart. The call then
    // succeeds without making a curve and leaves known at 0, so the caller can come back later.
    ASSERT_EQ(gdx__ECGenerateModelCurve(0, surf_, 1, 1e-3, 10, 3, &known, end, ec), 0);
    EXPECT_EQ(known, 0);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, ec, &rec), 0);
    EXPECT_EQ(static_cast<const gdx_edge_curve *>(rec)->mod_curve, MDA_NULL_PTR);
    mda_Unlock(0, ec);
    known = 1;
    // The point (4, 0.8) is where down_ starts, so the walk must take that side although up_ is
    // the first entry.
    end[0] = 4.0;
    end[1] = 0.8;
    ASSERT_EQ(gdx__ECGenerateModelCurve(0, surf_, 1, 1e-3, 10, 3, &known, end, ec), 0);
    EXPECT_EQ(known, 1);
    EXPECT_EQ(end[0], 4.0);
    // known and end are updated for the next edge curve: end moves on to (4, 0.2), the far end of
    // the side that was taken.
    EXPECT_EQ(end[1], 0.2);
    ASSERT_EQ(mda_Lock(0, ec, &rec), 0);
    const db_ptr m = static_cast<const gdx_edge_curve *>(rec)->mod_curve;
    mda_Unlock(0, ec);
    const Vec3 a = Eval(GDX_NORMALISED, m, 0.0, 0)[0], b = Eval(GDX_NORMALISED, m, 1.0, 0)[0];
    // The model curve follows the chosen side downwards, from height 0.8 to 0.2.
    EXPECT_LT(Len(Sub(a, {0, 0, 0.8})), 1e-12);
    EXPECT_LT(Len(Sub(b, {0, 0, 0.2})), 1e-12);
}

// The walk over a loop on an analytic cylinder (radius 1.5, height 2 about z): an arc at
// constant height, a ruling and a helix back to the start, the helix used reversed (its
// parameter curve runs with the loop, its model curve against it). Each model curve
// follows the exact image of its parameter curve.
TEST_F(RoadTest, EdgeWalkOnAnAnalyticCylinder)
{
    auto *rec = NewRecord<gdx_cylinder>(GDX_CYLINDER);
    const double center[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, ref[3] = {1, 0, 0};
    std::memcpy(rec->center, center, sizeof center);
    std::memcpy(rec->axis_vec, axis, sizeof axis);
    std::memcpy(rec->ref_vec, ref, sizeof ref);
    rec->radius = 1.5;
    rec->top_parm = 2;
    db_ptr surf = Store(rec);
    const auto S = [](double u, double v) { return Vec3{1.5 * std::cos(u), 1.5 * std::sin(u), v}; };
    // The three lines close in (u, v): along u at v = 0.5, up to v = 1.5 at u = 2.5, then back to
    // (1, 0.5) with both parameters changing, which is the helix.
    db_ptr parms[3] = {UvLine(1, 0.5, 2.5, 0.5), UvLine(2.5, 0.5, 2.5, 1.5), UvLine(2.5, 1.5, 1, 0.5)};
    int senses[3] = {1, 1, 0};
    db_ptr edges[3], loop = 0, cbs = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surf, 1, &parms[i], 0, model_, &edges[i]), 0);
    ASSERT_EQ(gcr_CompEdgeCurve2(0, 0, 3, senses, edges, model_, &loop), 0);
    ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, surf, 0, 1, 1, &loop, model_, &cbs), 0);
    const double tol = 1e-4;
    ASSERT_EQ(gdx_CBSGenerateModelCurves(0, tol, 10, 3, cbs), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        void *ec = nullptr;
        ASSERT_EQ(mda_Lock(0, edges[i], &ec), 0);
        const db_ptr m = static_cast<const gdx_edge_curve *>(ec)->mod_curve;
        ASSERT_EQ(mda_Unlock(0, edges[i]), 0);
        ASSERT_NE(m, MDA_NULL_PTR);
        // This tolerance covers all three edges, since a polynomial curve can only approximate the
        // helix.
        EXPECT_LE(Deviation(m, Image(parms[i], S)), tol);
        // The distance check above is about shape, so the direction is tested by the start point.
        // The reversed helix must begin at the end of its parameter curve, S(1, 0.5).
        const double first = senses[i] ? 0.0 : 1.0;
        auto [u, v] = Uv(parms[i], first);
        EXPECT_LT(Len(Sub(Eval(GDX_NORMALISED, m, 0.0, 0)[0], S(u, v))), tol) << "reversed for a reversed use";
    }
}

} // namespace
