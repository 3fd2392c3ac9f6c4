// Tests of the conversion of curves to NURB form: arcs and conics against their closed
// forms (points on the circle or on the conic's implicit equation, ends at the given
// parameters), the span layouts and weights, polylines by point count and plane, joined
// composites, trim curves through their pieces, point curves, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gcv.h"
#include "gdx_eval_private.h"
#include "gdx_curve_support.h"

namespace {

using namespace gdx_curve_test;

constexpr double kPi = 3.141592653589793;

// Owns every record that the conversions hand back, so a test can convert several curves and keep
// plain pointers to them until it ends.
class ToNurb : public CurveModel {
protected:
    // Without a status pointer the helper itself expects success; a test of a refusal passes one
    // and judges the code on its own. A failed conversion that leaves raw unset returns null, so
    // callers check for null before they read the record.
    gdx_nurb_curve *Convert(db_ptr curve, int *status = nullptr)
    {
        void *raw = nullptr;
        const int s = gdx_ConvertCurveToNurbCurve(0, curve, model_, 1e-6, 3, 100, &raw);
        if (status)
            *status = s;
        else
            EXPECT_EQ(s, 0);
        // The record now belongs to the fixture, and a test that also freed it would free it
        // twice.
        if (raw)
            owned_.push_back(raw);
        return static_cast<gdx_nurb_curve *>(raw);
    }
    // Takes t in the curve's own parameter, between bounds[0] and bounds[1], not normalised. Order
    // 0 asks for the position alone, so one row of output is enough.
    static Vec3 At(const gdx_nurb_curve *rec, double t)
    {
        double out[1][3];
        EXPECT_EQ(gdx__EvalNurbCurve(0, rec, t, 0, out), 0);
        return {out[0][0], out[0][1], out[0][2]};
    }
    // Control points lie four doubles apart with the weight last, so the weight of point 1 is
    // ctrl_pts[7].
    static double Weight(const gdx_nurb_curve *rec, int i) { return rec->ctrl_pts[4 * i + 3]; }
    // Runs even when an ASSERT has ended the test early, so the records are released then too. The
    // base version has to be called by hand because this one overrides it.
    void TearDown() override
    {
        for (void *r : owned_)
            mda_FreeMem(0, r);
        CurveModel::TearDown();
    }
    std::vector<void *> owned_;
};

// Arcs: every sampled point on the circle in the arc's plane, the angle increasing from the
// start angle to the end angle, the span layout by sweep.
struct ArcCase {
    const char *name;
    double a0, a1;
    // Expected number of quadratic pieces, one for each quarter turn begun: a sweep of 1.5 pi
    // takes 3, and a quarter plus 1e-6 already takes 2.
    int spans;
    int closed;
};
// Lets gtest print a failing case by its name instead of as raw bytes.
std::ostream &operator<<(std::ostream &os, const ArcCase &c) { return os << c.name; }
class ArcTable : public ToNurb, public testing::WithParamInterface<ArcCase> {};

TEST_P(ArcTable, PointsLieOnTheCircleBetweenTheEndAngles)
{
    const ArcCase &c = GetParam();
    const double cx = 1.5, cy = -0.5, z = 2.0, r = 3.0;
    const gdx_nurb_curve *nurb = Convert(Arc(cx, cy, z, r, c.a0, c.a1));
    ASSERT_NE(nurb, nullptr);
    EXPECT_EQ(nurb->type, GDX_NURB_CIRCULAR_ARC);
    EXPECT_EQ(nurb->degree, 2);
    // Neighbouring spans share their end point, so each span adds two points to the first one:
    // four spans give 9.
    EXPECT_EQ(nurb->num_of_ctrl_pts, 2 * c.spans + 1);
    // A NURB curve has points + degree + 1 knots, here (2 * spans + 1) + 3, which is 12 for the
    // full circle.
    EXPECT_EQ(nurb->num_of_knots, 2 * c.spans + 4);
    EXPECT_EQ(nurb->closed, c.closed);
    EXPECT_EQ(nurb->rational, 1);
    EXPECT_EQ(nurb->bounds[0], 0.0);
    EXPECT_EQ(nurb->bounds[1], 1.0);
    // Starts a little below the start angle so that rounding in the first atan2 does not push the
    // first sample up by a whole turn.
    double last = c.a0 - 1e-9;
    for (int i = 0; i <= 400; ++i) {
        const Vec3 p = At(nurb, i / 400.0);
        EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 1e-12) << i;
        EXPECT_NEAR(p.z, z, 1e-12);
        double angle = std::atan2(p.y - cy, p.x - cx);
        // atan2 only returns values from -pi to pi, so turns are added until the angle catches up
        // with the previous one. The arc that ends at 1 + 1.5 pi, about 5.712, reads as -0.571
        // there and is lifted back to 5.712.
        while (angle < last - 1e-9)
            angle += 2 * kPi;
        // This catches steps back of up to about 1e-9. A larger one has already been lifted by a
        // full turn in the loop, and shows up instead as a final angle 2 pi too large in the check
        // after the samples.
        EXPECT_GE(angle, last - 1e-12) << "the angle runs backwards at " << i;
        last = angle;
    }
    EXPECT_NEAR(last, c.a1, 1e-9);
    const Vec3 start = At(nurb, 0.0);
    EXPECT_NEAR(start.x, cx + r * std::cos(c.a0), 1e-12);
    EXPECT_NEAR(start.y, cy + r * std::sin(c.a0), 1e-12);
}

// The cases sit on both sides of the limits: a sweep of exactly one quarter against one just over
// it, and a circle 0.01 short of closing, which has the four spans of the full one but must stay
// open.
INSTANTIATE_TEST_SUITE_P(Sweeps, ArcTable,
                         testing::Values(ArcCase{"quarter", 0.3, 0.3 + kPi / 2, 1, 0},
                                         ArcCase{"just_above_quarter", 0.3, 0.3 + kPi / 2 + 1e-6, 2, 0},
                                         ArcCase{"three_quarters", 1.0, 1.0 + 1.5 * kPi, 3, 0},
                                         ArcCase{"almost_full", 0.0, 2 * kPi - 0.01, 4, 0},
                                         ArcCase{"full", 0.0, 2 * kPi, 4, 1}),
                         [](const testing::TestParamInfo<ArcCase> &info) { return std::string(info.param.name); });

TEST_F(ToNurb, FullCircleLayoutAndQuarterWeight)
{
    const gdx_nurb_curve *full = Convert(Arc(0, 0, 0, 1, 0, 2 * kPi));
    // Each inner knot appears twice, which at degree 2 makes the curve pass through the control
    // point at that joint, so the four quarters meet on the circle itself.
    const double knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(full->knots[i], knots[i]);
    // Point 8, the last of nine, begins at index 32. It must equal point 0 bit for bit, weight
    // included, so that the circle closes without a gap.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(full->ctrl_pts[c], full->ctrl_pts[32 + c]);
    const gdx_nurb_curve *quarter = Convert(Arc(0, 0, 0, 2, 0, kPi / 2));
    // The middle weight of a circular span is the cosine of half its sweep, here cos(pi / 4).
    EXPECT_NEAR(Weight(quarter, 1), 0.7071067811865476, 1e-15);
    // Starting at pi / 2 the first point is exact.
    const gdx_nurb_curve *up = Convert(Arc(1, 1, 0, 2, kPi / 2, kPi));
    // Computed plainly in doubles, 1 + 2 * cos(pi / 2) lands one step above 1.0, because the
    // cosine comes out near 6.1e-17 instead of 0. The exact comparison therefore fails if that
    // residue reaches the control point.
    EXPECT_EQ(up->ctrl_pts[0], 1.0);
    EXPECT_EQ(up->ctrl_pts[1], 3.0);
}

TEST_F(ToNurb, PlacedArcFollowsItsMatrix)
{
    mth_Matrix34 m;
    ASSERT_EQ(gdx__TransformFromAngles(0, 0.4, -0.3, 1.1, 1, 2, 3, &m), 0);
    const db_ptr arc = Arc(0.5, 0.5, 1.0, 2.0, 0.2, 2.5, &m);
    const gdx_nurb_curve *nurb = Convert(arc);
    EXPECT_EQ(nurb->xy_planar, 0);
    for (int i = 0; i <= 50; ++i) {
        const double s = i / 50.0;
        const Vec3 p = At(nurb, s);
        // On the placed circle: the inverse placement brings it back to the arc's frame.
        double q[1][3] = {{p.x, p.y, p.z}};
        // The points are transformed in place, with q as both input and output.
        gdx__TransformPoints(GDX_XFORM_INVERSE, 1, &m, q, q);
        EXPECT_NEAR(std::hypot(q[0][0] - 0.5, q[0][1] - 0.5), 2.0, 1e-12);
        EXPECT_NEAR(q[0][2], 1.0, 1e-12);
    }
    EXPECT_VEC_NEAR(At(nurb, 0.0), Eval(GDX_NORMALISED, arc, 0.0, 0)[0], 1e-12);
    EXPECT_VEC_NEAR(At(nurb, 1.0), Eval(GDX_NORMALISED, arc, 1.0, 0)[0], 1e-12);
    const Vec3 n = {nurb->plane_normal[0], nurb->plane_normal[1], nurb->plane_normal[2]};
    // The normal is carried over as a direction, so the translation (1, 2, 3) of the placement
    // must not enter it.
    double axis[1][3] = {{0, 0, 1}};
    gdx__TransformPoints(GDX_XFORM_DIRECTION, 1, &m, axis, axis);
    EXPECT_VEC_NEAR(n, (Vec3{axis[0][0], axis[0][1], axis[0][2]}), 1e-12);
}

// Conics: the implicit equation of the form in the conic's own frame (the in-plane angle
// undone), the ends at t0 and t1, the form codes and weights.
struct ConicCase {
    const char *name;
    int form;
    // The meaning depends on the form. For a parabola, k[0] and k[1] are the vertex and k[2] sets
    // the opening; for an ellipse or hyperbola, k[0] and k[1] are the half axes and k[2] and k[3]
    // the centre. In each form k[4] is the height in z.
    double coeffs[5];
    double t0, t1, angle;
    int nurb_form, spans;
};
std::ostream &operator<<(std::ostream &os, const ConicCase &c) { return os << c.name; }
class ConicTable : public ToNurb, public testing::WithParamInterface<ConicCase> {};

TEST_P(ConicTable, PointsSatisfyTheConicsEquation)
{
    const ConicCase &c = GetParam();
    const double(&k)[5] = c.coeffs;
    const db_ptr conic = Conic(c.form, {k[0], k[1], k[2], k[3], k[4]}, c.t0, c.t1, c.angle);
    const gdx_nurb_curve *nurb = Convert(conic);
    ASSERT_NE(nurb, nullptr);
    EXPECT_EQ(nurb->type, c.nurb_form);
    EXPECT_EQ(nurb->num_of_ctrl_pts, 2 * c.spans + 1);
    // A parabola is exactly a polynomial quadratic and needs no weights, while ellipses and
    // hyperbolas can only be exact in rational form.
    EXPECT_EQ(nurb->rational, c.form == GDX_CONIC_PARABOLA ? 0 : 1);
    for (int i = 0; i <= 300; ++i) {
        const Vec3 p = At(nurb, i / 300.0);
        // Turning the point by minus the angle returns it to the conic's own axes, where the
        // equations below hold.
        const double cs = std::cos(-c.angle), sn = std::sin(-c.angle);
        const double x = cs * p.x - sn * p.y, y = sn * p.x + cs * p.y;
        double residual = 0.0;
        if (c.form == GDX_CONIC_PARABOLA)
            residual = (x - k[0]) - (y - k[1]) * (y - k[1]) / (2 * k[2]);
        else if (c.form == GDX_CONIC_ELLIPSE)
            residual = std::pow((x - k[2]) / k[0], 2) + std::pow((y - k[3]) / k[1], 2) - 1.0;
        else
            residual = std::pow((x - k[2]) / k[0], 2) - std::pow((y - k[3]) / k[1], 2) - 1.0;
        EXPECT_NEAR(residual, 0.0, 1e-12) << "sample " << i;
        EXPECT_NEAR(p.z, k[4], 1e-12);
    }
    // The NURB curve runs over 0 to 1 while the conic is evaluated at its own parameters, so this
    // also ties t0 to the start and t1 to the end.
    EXPECT_VEC_NEAR(At(nurb, 0.0), Eval(0, conic, c.t0, 0)[0], 1e-12);
    EXPECT_VEC_NEAR(At(nurb, 1.0), Eval(0, conic, c.t1, 0)[0], 1e-12);
    // Odd indices are the middle points of the spans. With a single span there are only three
    // points and the loop does not run.
    for (int i = 3; i < nurb->num_of_ctrl_pts; i += 2)
        EXPECT_NEAR(Weight(nurb, i), Weight(nurb, 1), 1e-15) << "spans share one weight";
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ConicTable,
    testing::Values(ConicCase{"parabola", GDX_CONIC_PARABOLA, {1, -2, 0.5, 0, 3}, -2, 3, 0, 4, 1},
                    ConicCase{"ellipse_half", GDX_CONIC_ELLIPSE, {3, 1.5, 0.5, -1, 0}, 0.2, 0.2 + kPi, 0, 3, 2},
                    ConicCase{"ellipse_turned", GDX_CONIC_ELLIPSE, {2, 1, 0, 0, 1}, 1, 5.5, 0.7, 3, 3},
                    ConicCase{"ellipse_full", GDX_CONIC_ELLIPSE, {2, 1, 0, 0, 0}, 0, 2 * kPi, 0, 3, 4},
                    ConicCase{"hyperbola", GDX_CONIC_HYPERBOLA, {1, 0.5, 0.5, 1, 2}, -1.0, 0.8, 0.3, 5, 1}),
    [](const testing::TestParamInfo<ConicCase> &info) { return std::string(info.param.name); });

TEST_F(ToNurb, PolylinesByPointCount)
{
    const gdx_nurb_curve *one = Convert(Polyline({{1, 2, 3}}));
    EXPECT_EQ(one->type, GDX_NURB_POINT);
    const gdx_nurb_curve *two = Convert(Polyline({{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(two->type, GDX_NURB_LINE);
    // The three points are collinear, yet the result must stay a general curve: the form goes by
    // the number of points, not by their shape.
    const gdx_nurb_curve *three = Convert(Polyline({{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}));
    EXPECT_EQ(three->type, GDX_NURB_GENERAL);
    // Inner vertex i sits at parameter i, so three vertices span 0 to 2 and the middle one is
    // reached at 1.
    const double knots[5] = {0, 0, 1, 2, 2};
    ASSERT_EQ(three->num_of_knots, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(three->knots[i], knots[i]);
    EXPECT_EQ(three->bounds[1], 2.0);
    EXPECT_VEC_EQ(At(three, 1.0), (Vec3{1, 1, 2}));
    EXPECT_VEC_EQ(At(three, 2.0), (Vec3{2, 2, 3}));
}

TEST_F(ToNurb, PlanarPolylineWithDownwardNormalGoesTwoDimensionally)
{
    const db_ptr poly = Polyline({{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}});
    void *rec = nullptr;
    // The plane data is written straight into the stored record, and the unlock has to report the
    // change.
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, poly, &rec), 0);
    auto *p = static_cast<gdx_polyline *>(rec);
    p->planar = 1;
    p->plane_normal[2] = -1.0;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, poly), 0);
    const gdx_nurb_curve *nurb = Convert(poly);
    // The height of the plane has to survive the two-dimensional handling, and the normal below
    // comes out pointing up although -1 was stored.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nurb->ctrl_pts[4 * i + 2], 5.0);
    EXPECT_EQ(nurb->plane_normal[2], 1.0);
    EXPECT_EQ(nurb->xy_planar, 0);
    EXPECT_EQ(nurb->planar, 1);
}

TEST_F(ToNurb, CompositeOfArcAndReversedLineIsOneJoinedCurve)
{
    const db_ptr arc = Arc(0, 0, 0, 1, 0, kPi);             // (1, 0) to (-1, 0)
    const db_ptr line = Line({1, 0, 0}, {-1, 0, 0}, 0, 2);  // used from (-1, 0) back to (1, 0)
    // The second list holds the senses: 1 uses a member as stored, 0 runs it backwards.
    const db_ptr comp = Composite({arc, line}, {1, 0});
    // Taken before the conversion so that the last check can show that the stored line was not
    // itself reversed.
    const Vec3 line_start_before = Eval(0, line, 0.0, 0)[0];
    const gdx_nurb_curve *nurb = Convert(comp);
    ASSERT_NE(nurb, nullptr);
    EXPECT_EQ(nurb->type, GDX_NURB_JOINED);
    EXPECT_VEC_NEAR(At(nurb, nurb->bounds[0]), (Vec3{1, 0, 0}), 1e-12);
    EXPECT_VEC_NEAR(At(nurb, nurb->bounds[1]), (Vec3{1, 0, 0}), 1e-12);
    // Every point lies on the upper half circle or on the segment; the segment is reached
    // from its end (-1, 0).
    bool on_line_seen = false;
    for (int i = 0; i <= 400; ++i) {
        const double t = nurb->bounds[0] + (nurb->bounds[1] - nurb->bounds[0]) * i / 400.0;
        const Vec3 p = At(nurb, t);
        // Below the axis the added 1.0 lifts the distance far over the tolerance, so the missing
        // lower half of the circle cannot pass as a match. The segment distance does the same for
        // points beyond its ends.
        const double circle = std::fabs(std::hypot(p.x, p.y) - 1.0) + (p.y < -1e-12 ? 1.0 : 0.0);
        const double segment = std::fabs(p.y) + (std::fabs(p.x) > 1.0 + 1e-12 ? 1.0 : 0.0);
        EXPECT_LE(std::min(circle, segment), 1e-12) << "at " << t;
        // Near (1, 0) and (-1, 0) a point fits both shapes, so only one clearly off the circle
        // counts as proof that the line is there; the origin, for example, has a circle distance
        // of 1.
        on_line_seen = on_line_seen || (segment <= 1e-12 && circle > 1e-3);
    }
    EXPECT_TRUE(on_line_seen);
    EXPECT_VEC_EQ(Eval(0, line, 0.0, 0)[0], line_start_before);
}

TEST_F(ToNurb, TrimCurvesConvertThroughTheirPieces)
{
    const db_ptr poly = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}});
    // Sense 0 with t0 above t1 runs the polyline backwards, so the converted curve has to start at
    // 2.5 and end at 0.5.
    const db_ptr trim = Trim(0, 2.5, 0.5, poly);
    const gdx_nurb_curve *a = Convert(trim);
    ASSERT_NE(a, nullptr);
    // The fixture passes 3 to the conversion, yet a piece of a polyline stays at degree 1.
    EXPECT_EQ(a->degree, 1);
    EXPECT_VEC_NEAR(At(a, a->bounds[0]), Eval(0, poly, 2.5, 0)[0], 1e-12);
    EXPECT_VEC_NEAR(At(a, a->bounds[1]), Eval(0, poly, 0.5, 0)[0], 1e-12);
    const db_ptr cubic = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 1, 1}, {3, 0, 0, 1}},
                              false);
    const gdx_nurb_curve *b = Convert(Trim(1, 0.2, 0.7, cubic));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->degree, 3);
    // The piece keeps the parameters of its base instead of being rescaled to 0 to 1, and the cut
    // values must come through exactly.
    EXPECT_EQ(b->bounds[0], 0.2);
    EXPECT_EQ(b->bounds[1], 0.7);
}

TEST_F(ToNurb, PointCurveNewAndRewritten)
{
    const double p[3] = {1, -2, 0};
    db_ptr h = MDA_NULL_PTR;
    ASSERT_EQ(gdx_MakeNurbPoint(GDX_CONV_STORE, model_, p, &h), 0);
    EXPECT_VEC_EQ(Eval(GDX_NORMALISED, h, 0.3, 0)[0], (Vec3{1, -2, 0}));
    const db_ptr arc = Arc(0, 0, 0, 1, 0, kPi);
    gdx_nurb_curve *rational = Convert(arc);
    const double q[3] = {4, 5, 6};
    // The fixture still holds the address it got from Convert and frees that one, so the test
    // relies on the record being rewritten where it stands.
    ASSERT_EQ(gdx_MakeNurbPoint(GDX_CONV_REWRITE, model_, q, &rational), 0);
    EXPECT_EQ(rational->type, GDX_NURB_POINT);
    EXPECT_EQ(rational->xy_planar, 0);
    for (int i = 0; i < rational->num_of_ctrl_pts; ++i) {
        const double w = Weight(rational, i);
        // The half circle has two spans and so five points: the middle points 1 and 3 share one
        // weight, and the joints 0, 2 and 4 have weight 1.
        EXPECT_EQ(w, i % 2 ? rational->ctrl_pts[7] : 1.0) << "weights are kept";
        // With all points coinciding, the curve rests at that place whatever the positive weights
        // are, provided the points are stored consistently with them.
        EXPECT_VEC_NEAR(At(rational, i / 4.0), (Vec3{4, 5, 6}), 1e-12);
    }
}

TEST_F(ToNurb, Refusals)
{
    int status = 0;
    const db_ptr vertex = Store(NewRecord<gdx_vertex>(GDX_VERTEX));
    EXPECT_EQ(Convert(vertex, &status), nullptr);
    EXPECT_EQ(status, GDX_ENTITYNOTCURVE);
    EXPECT_EQ(Convert(Conic(GDX_CONIC_POLYNOMIAL, {0, 0, 0, 0, 0}, 0, 1), &status), nullptr);
    EXPECT_EQ(status, GDX_ENTITYNOTSUPPORTED);
    // An arc of no radius (never made by the creator) has no tangents to intersect.
    EXPECT_EQ(Convert(Arc(0, 0, 0, 0.0, 0.0, 1.0), &status), nullptr);
    EXPECT_EQ(status, MTH_PARALLELLINES);
    EXPECT_EQ(LastSeverity(), MPM_ERROR);
}

// A NURB curve goes to the NURB degree change: a degree-1 line asked for at degree 3 is
// elevated and still traces the line, parameter for parameter.
TEST_F(ToNurb, NurbCurveAtAnotherDegree)
{
    const db_ptr line = Line({0, 0, 0}, {2, 1, 0});
    const gdx_nurb_curve *cubic = Convert(line);
    ASSERT_NE(cubic, nullptr);
    EXPECT_EQ(cubic->degree, 3);
    // The usable range of a NURB curve runs from knot number degree to knot number point count,
    // which holds whatever knots the elevation chose.
    const double t0 = cubic->knots[cubic->degree];
    const double t1 = cubic->knots[cubic->num_of_ctrl_pts];
    for (int i = 0; i <= 32; ++i) {
        const double s = i / 32.0;
        EXPECT_VEC_NEAR(At(cubic, t0 + s * (t1 - t0)), (Vec3{2 * s, s, 0}), 1e-12);
    }
    // The conversion must give back each lock it took on the source curve.
    EXPECT_EQ(LockCount(line), 0u);
}

} // namespace
