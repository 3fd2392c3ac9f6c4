// Tests of NURB surfaces swept from a NURB curve: exact and polynomial revolutions against
// the rotation of the profile about the axis, extrusions against the translated profile,
// and the arc-approximation counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gcv.h"
#include "gcv_arc_approx_tables.h"
#include "gdx_model_curve_support.h"

namespace {

using namespace gdx_model_curve_test;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Axis through A along D (not a unit vector on purpose).
constexpr Vec3 kA{1.0, 2.0, -0.5};
// The length is about 1.71, so the helpers below take Unit(kD) before measuring heights or turning
// points.
constexpr Vec3 kD{0.0, 0.6, 0.8 * 2.0};

// Right-handed product: Cross(k, r) points the way r moves when it turns counter-clockwise about
// k, so swapping the arguments would reverse the sense of Turn.
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Scale(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// Needs a vector of non-zero length, since nothing guards the division.
Vec3 Unit(Vec3 a) { return Scale(a, 1.0 / Len(a)); }

// p turned by angle about the axis (Rodrigues' formula).
Vec3 Turn(Vec3 p, double angle)
{
    const Vec3 k = Unit(kD), r = Sub(p, kA);
    // The part of r along k is scaled by cos and then gets (1 - cos) of itself back, so the height
    // stays the same; only the perpendicular part rotates. At a quarter turn a perpendicular r
    // becomes Cross(k, r).
    const Vec3 t = Add(Add(Scale(r, std::cos(angle)), Scale(Cross(k, r), std::sin(angle))),
                       Scale(k, Dot(k, r) * (1 - std::cos(angle))));
    return Add(kA, t);
}
// Height along the axis and distance from it.
double Height(Vec3 p) { return Dot(Sub(p, kA), Unit(kD)); }
// Removes the axial part of p - kA and measures what is left, which is perpendicular to the axis.
double Radius(Vec3 p) { return Len(Sub(Sub(p, kA), Scale(Unit(kD), Height(p)))); }

// Shared fixture: the profile, the axis, and locked access to stored records. Rec and Surf leave
// their record locked and note the handle in locked_, so the pointers they return can be used
// until TearDown.
class SweepTest : public ModelCurveTest {
protected:
    // A rational quadratic profile with a point of weight 2, off the axis everywhere.
    db_ptr Profile()
    {
        // Points are homogeneous, with x, y and z already multiplied by the weight: {8, 4, 2, 2}
        // is the point (4, 2, 1) with weight 2. Seven knots serve four points of degree 2, with
        // one interior knot at 0.5.
        return Nurb(2, {0, 0, 0, 0.5, 1, 1, 1},
                    {{3, 1, 0, 1}, {2 * 4, 2 * 2, 2 * 1, 2}, {4.5, 3, 2, 1}, {3.5, 4, 3, 1}}, true);
    }
    // Each call takes another lock and adds another entry, even for a handle that is already
    // locked. EXPECT is used because ASSERT cannot return from a function that has a value to give
    // back.
    const gdx_nurb_curve *Rec(db_ptr h)
    {
        void *r = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &r), 0);
        locked_.push_back(h);
        return static_cast<const gdx_nurb_curve *>(r);
    }
    void TearDown() override
    {
        // One unlock per entry balances one lock per call, so a handle noted three times is
        // unlocked three times. This comes before the base teardown so that none of these locks is
        // still held when it starts.
        for (db_ptr h : locked_)
            mda_Unlock(0, h);
        ModelCurveTest::TearDown();
    }
    static Vec3 S(db_ptr surf, double u, double v)
    {
        double p[3];
        EXPECT_EQ(gdx_EvalSurfPoint(GDX_NORMALISED, surf, u, v, p), 0);
        return {p[0], p[1], p[2]};
    }
    const gdx_nurb_surf *Surf(db_ptr h)
    {
        void *r = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &r), 0);
        locked_.push_back(h);
        return static_cast<const gdx_nurb_surf *>(r);
    }
    // Tests compare this count before and after a call to show that a refusal or an unstored
    // result adds nothing to the model.
    int Live()
    {
        mda_ModelInfo info;
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }
    std::vector<db_ptr> locked_;
    const double a_[3] = {kA.x, kA.y, kA.z}, d_[3] = {kD.x, kD.y, kD.z};
};

// One sweep from a0 to a1 in radians, with the number of arcs expected across it and whether the
// result should count as a full turn.
struct RevolveCase {
    const char *name;
    double a0, a1;
    int flags;
    int arcs;
    bool closed;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const RevolveCase &c, std::ostream *os) { *os << c.name; }
class RevolveTest : public SweepTest, public testing::WithParamInterface<RevolveCase> {};

TEST_P(RevolveTest, EveryPointIsTheProfileTurnedAboutTheAxis)
{
    const RevolveCase &c = GetParam();
    const db_ptr profile = Profile();
    const gdx_nurb_curve *curve = Rec(profile);
    // Four control points of four doubles each; the copy lets the test show that the call leaves
    // its input curve unchanged.
    const std::vector<double> before(curve->ctrl_pts, curve->ctrl_pts + 16);
    db_ptr surf = MDA_NULL_PTR;
    ASSERT_EQ(gdx__RevolveNurbCurve(c.flags | GDX_CONV_STORE, model_, a_, d_, curve, c.a0, c.a1, &surf), 0);
    EXPECT_EQ(std::vector<double>(curve->ctrl_pts, curve->ctrl_pts + 16), before);
    const bool along_v = (c.flags & GDX_CONV_REV_GEN_ALONG_V) != 0;
    const gdx_nurb_surf *rec = Surf(surf);
    EXPECT_EQ(rec->type, GDX_NSURF_REVOLVED);
    EXPECT_EQ(rec->rational, 1);
    // Neighbouring quadratic arcs share an end point, so n arcs need 2n + 1 points: three arcs
    // give 7.
    EXPECT_EQ(along_v ? rec->num_of_u_ctrl_pts : rec->num_of_v_ctrl_pts, 2 * c.arcs + 1);
    EXPECT_EQ(along_v ? rec->u_closed : rec->v_closed, c.closed ? 1 : 0);
    const double *across = along_v ? rec->u_knots : rec->v_knots;
    // Degree 2 puts three zeros first, so index 3 holds the first knot after the start: 1/3 for
    // three arcs, or the end knot 1 for a single arc.
    EXPECT_EQ(across[3], c.arcs == 1 ? 1.0 : 1.0 / c.arcs);
    // Dense samples: the profile's radius and height kept, the angle running from a0 to a1.
    const double sweep = c.a1 - c.a0;
    // The largest error over all samples. Its bound is 1e-12, except when a closed case falls
    // short of the full turn: a gap of 1e-6 then allows 1e-5.
    double worst = 0.0;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 10; ++j) {
            const double s = i / 20.0, t = j / 10.0;
            const Vec3 p = Eval(GDX_NORMALISED, profile, s, 0)[0];
            const Vec3 q = along_v ? S(surf, t, s) : S(surf, s, t);
            // The parameter of a rational arc is not proportional to its angle, so inner samples
            // are compared only by radius and height, which any turn about the axis keeps. The two
            // ends are compared as points.
            worst = std::max({worst, std::fabs(Radius(q) - Radius(p)), std::fabs(Height(q) - Height(p))});
            if (j == 0)
                worst = std::max(worst, Len(Sub(q, Turn(p, c.a0))));
            // A closed result ends where it began, so its last point is compared with the turn by
            // a0 and not by a1.
            if (j == 10)
                worst = std::max(worst, Len(Sub(q, Turn(p, c.closed ? c.a0 : c.a1))));
        }
    // A sweep snapped onto the full turn keeps its arcs' weights for the sweep given.
    EXPECT_LT(worst, c.closed && sweep != kTwoPi ? 10 * (kTwoPi - sweep) : 1e-12);
}

// The cases sit on both sides of each change in arc count, where one arc covers at most a quarter
// turn: 4.5 is below 3 pi / 2 (about 4.712) and takes three arcs, 5.0 takes four. A gap of 1e-4
// from the full turn stays open, while 1e-6 is closed.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, RevolveTest,
    testing::Values(RevolveCase{"quarter", 0.0, kPi / 2, 0, 1, false},
                    RevolveCase{"half", 0.2, 0.2 + kPi, 0, 2, false},
                    RevolveCase{"past_half", 0.0, kPi + 0.01, GDX_CONV_REV_GEN_ALONG_V, 3, false},
                    RevolveCase{"three_quarters_from_negative", -1.0, -1.0 + 4.5, 0, 3, false},
                    RevolveCase{"past_three_quarters", -1.0, -1.0 + 5.0, 0, 4, false},
                    RevolveCase{"short_of_full_by_1e-4", 0.0, kTwoPi - 1e-4, GDX_CONV_REV_GEN_ALONG_V, 4, false},
                    RevolveCase{"short_of_full_by_1e-6", 0.5, 0.5 + kTwoPi - 1e-6, 0, 4, true},
                    RevolveCase{"full", 0.0, kTwoPi, GDX_CONV_REV_GEN_ALONG_V, 4, true}),
    [](const testing::TestParamInfo<RevolveCase> &i) {
        std::string n = i.param.name;
        // GoogleTest allows only letters, digits and underscores in these names, so "1e-4" becomes
        // "1e_4".
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

TEST_F(SweepTest, ArcCornersCarryTheHalfAngleCosine)
{
    // A segment parallel to the axis and one point on the axis, a quarter turn.
    const Vec3 on = Add(kA, Scale(kD, 0.5));
    // The offset from the first end is a unit vector perpendicular to the axis, so both ends have
    // the same height, with radii 0 and 1.
    const Vec3 off = Add(kA, Add(Scale(kD, 0.5), Unit(Cross(kD, {1, 0, 0}))));
    const db_ptr line = Line(on, off);
    db_ptr surf = MDA_NULL_PTR;
    ASSERT_EQ(gdx__RevolveNurbCurve(GDX_CONV_STORE, model_, a_, d_, Rec(line), 0.0, kPi / 2, &surf), 0);
    const gdx_nurb_surf *rec = Surf(surf);
    ASSERT_EQ(rec->num_of_v_ctrl_pts, 3);
    EXPECT_EQ(std::vector<double>(rec->v_knots, rec->v_knots + 6), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    // Row 1 holds the middle point of the single arc for both ends of the line. Half of the
    // quarter turn is pi / 4, hence the weight 0.7071.
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(rec->ctrl_pts[1][4 * i + 3], std::cos(kPi / 4), 1e-15);
    // The point on the axis: the whole row is that point.
    for (int k = 0; k < 3; ++k) {
        // Column 0 across the three rows is the end on the axis. Dividing by P[3] is needed
        // because the middle row is scaled by its weight.
        const double *P = rec->ctrl_pts[k];
        EXPECT_LT(Len(Sub({P[0] / P[3], P[1] / P[3], P[2] / P[3]}, on)), 1e-14);
    }
}

TEST_F(SweepTest, RevolutionOutOfRangeIsRefusedAndLeavesNothing)
{
    const db_ptr profile = Profile();
    const int live = Live();
    // The second angle is 1.0 + sweep, so these are an empty sweep, a reversed one, one just past
    // the full turn and two whole turns.
    for (double sweep : {0.0, -0.5, kTwoPi + 1e-3, 4 * kPi}) {
        db_ptr surf = MDA_NULL_PTR;
        EXPECT_EQ(gdx__RevolveNurbCurve(GDX_CONV_STORE, model_, a_, d_, Rec(profile), 1.0, 1.0 + sweep, &surf),
                  GDX_BADDATA)
            << sweep;
        EXPECT_EQ(surf, MDA_NULL_PTR);
    }
    EXPECT_EQ(Live(), live);
}

TEST_F(SweepTest, PolynomialRevolutionStaysWithinToleranceOfTheCircles)
{
    const db_ptr profile = Profile();
    for (int degree : {2, 3, 4})
        for (double sweep : {kPi / 3, 2.5, kTwoPi})
            for (int flags : {0, GDX_CONV_REV_GEN_ALONG_V}) {
                // A polynomial cannot follow a circle exactly, so the samples are held to this
                // tolerance and not to rounding error.
                const double tol = 1e-4;
                db_ptr surf = MDA_NULL_PTR;
                ASSERT_EQ(gdx__RevolveNurbCurvePolynomial(flags | GDX_CONV_STORE, model_, a_, d_, Rec(profile), sweep,
                                                          degree, tol, &surf),
                          0);
                const bool along_v = flags != 0;
                const gdx_nurb_surf *rec = Surf(surf);
                EXPECT_EQ(along_v ? rec->u_degree : rec->v_degree, degree);
                EXPECT_EQ(along_v ? rec->u_closed : rec->v_closed, sweep == kTwoPi ? 1 : 0);
                // The surface is still rational because the profile has a point of weight 2; only
                // the direction around the axis is polynomial.
                EXPECT_EQ(rec->rational, 1);
                double worst = 0.0;
                for (int i = 0; i <= 16; ++i)
                    for (int j = 0; j <= 40; ++j) {
                        const double s = i / 16.0, t = j / 40.0;
                        const Vec3 p = Eval(GDX_NORMALISED, profile, s, 0)[0];
                        const Vec3 q = along_v ? S(surf, t, s) : S(surf, s, t);
                        worst = std::max({worst, std::fabs(Radius(q) - Radius(p)), std::fabs(Height(q) - Height(p))});
                        // The first and last samples must also have the right angle, which radius
                        // and height alone would not show.
                        if (j == 0 || j == 40)
                            worst = std::max(worst, Len(Sub(q, Turn(p, j == 0 ? 0.0 : sweep))));
                    }
                EXPECT_LT(worst, tol) << degree << " " << sweep << " " << flags;
                // Each row across carries the weight of its control point.
                for (int k = 0; k < (along_v ? rec->num_of_u_ctrl_pts : rec->num_of_v_ctrl_pts); ++k) {
                    // Picks the profile's second point, the one of weight 2, at every step around
                    // the axis: along row 1 when the profile runs along v, otherwise down column
                    // 1. The weight must be exactly 2.0 throughout, with no cosine factor as in
                    // the rational arcs.
                    const double *P = along_v ? rec->ctrl_pts[1] + 4 * k : rec->ctrl_pts[k] + 4;
                    EXPECT_EQ(P[3], 2.0);
                }
            }
}

TEST_F(SweepTest, PolynomialRevolutionRefusalsAreReturnedWithoutAMessage)
{
    const db_ptr profile = Profile();
    const Vec3 a = Add(kA, kD), b = Add(kA, Scale(kD, 3.0));
    const db_ptr on_axis = Line(a, b);
    const int live = Live();
    struct Case {
        db_ptr curve;
        double sweep;
        int degree;
    };
    // Degrees 1 and 5 lie just outside the 2 to 4 used above, 0.0 is an empty sweep, 7.0 is more
    // than 2 pi, and the last curve lies wholly on the axis, so it has no radius to sweep.
    for (const Case &c : {Case{profile, 1.0, 1}, Case{profile, 1.0, 5}, Case{profile, 0.0, 3},
                          Case{profile, 7.0, 3}, Case{on_axis, 1.0, 3}}) {
        // Read before the call, so that an unchanged code afterwards shows that the refusal issued
        // no message of its own.
        const mpm_MsgCode last = gdx_curve_test::LastCode();
        db_ptr surf = MDA_NULL_PTR;
        EXPECT_EQ(gdx__RevolveNurbCurvePolynomial(GDX_CONV_STORE, model_, a_, d_, Rec(c.curve), c.sweep, c.degree,
                                                  1e-3, &surf),
                  GDX_BADDATA);
        EXPECT_EQ(gdx_curve_test::LastCode(), last);
        EXPECT_EQ(surf, MDA_NULL_PTR);
    }
    EXPECT_EQ(Live(), live);
}

TEST(ArcApproxCounts, ValuesOfTheTables)
{
    struct Case {
        int degree;
        double sweep, tol;
        int samples, ctrl;
    };
    // For degree 4 the minimums are 5 control points and 10 samples, just what its rows list; for
    // {2, 2 pi, 1e-8} the listed 165 and 300 are well above them.
    for (const Case &c : {Case{2, kPi, 0.01, 10, 5}, Case{2, kTwoPi, 1e-8, 300, 165}, Case{4, kPi / 6, 0.01, 10, 5},
                          Case{2, kPi / 3, 0.01, 8, 3}, Case{3, kPi, 1e-6, 45, 23}, Case{3, kTwoPi, 1e-9, 250, 128},
                          Case{4, kPi / 2, 1e-3, 10, 5}}) {
        int n = -1, k = -1;
        ASSERT_EQ(gdx__ArcApproxCounts(0, c.degree, c.sweep, c.tol, &n, &k), 0);
        // Raised to at least degree + 1 control points and control points + 5 samples.
        const int want_k = std::max(c.ctrl, c.degree + 1);
        EXPECT_EQ(k, want_k) << c.degree << " " << c.sweep << " " << c.tol;
        EXPECT_EQ(n, std::max(c.samples, want_k + 5)) << c.degree << " " << c.sweep << " " << c.tol;
    }
    // Starting values that no valid count can equal, so the checks at the end show that a refused
    // call leaves both outputs untouched.
    int n = -1, k = -1;
    for (auto [degree, sweep] : {std::pair{1, 1.0}, {5, 1.0}, {3, 0.0}, {3, 7.0}})
        EXPECT_EQ(gdx__ArcApproxCounts(0, degree, sweep, 1e-3, &n, &k), GDX_BADDATA);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(k, -1);
}

TEST(ArcApproxCounts, ControlPointsGrowWithSweepAndShrinkingTolerance)
{
    // Within a table, d steps through the sweeps and c through the tolerances. Neighbouring
    // entries may be equal, but the samples must strictly outnumber the control points. Index 0
    // has no predecessor to compare with.
    for (const auto &table : gcv__ArcApproxTables)
        for (int d = 0; d < 7; ++d)
            for (int c = 0; c < 5; ++c) {
                EXPECT_GT(table[d][c].samples, table[d][c].ctrl_pts);
                if (c > 0) {
                    EXPECT_GE(table[d][c].ctrl_pts, table[d][c - 1].ctrl_pts);
                }
                if (d > 0) {
                    EXPECT_GE(table[d][c].ctrl_pts, table[d - 1][c].ctrl_pts);
                }
            }
}

TEST_F(SweepTest, ExtrusionIsTheProfileTranslated)
{
    const db_ptr profile = Profile();
    const double V[3] = {0.0, 0.0, 5.0};
    // Round 0 calls gdx__ExtrudeToNurbSurf, round 1 gdx__ExtrudeNurbCurve, and round 2 the latter
    // with the profile laid along v.
    for (int which = 0; which < 3; ++which) {
        db_ptr surf = MDA_NULL_PTR;
        const gdx_nurb_curve *curve = Rec(profile);
        const int flags = GDX_CONV_STORE | (which == 2 ? GDX_CONV_EXT_GEN_ALONG_V : 0);
        ASSERT_EQ(which == 0 ? gdx__ExtrudeToNurbSurf(flags, model_, V, curve, &surf)
                             : gdx__ExtrudeNurbCurve(flags, model_, V, curve, &surf),
                  0);
        const bool along_v = which == 2;
        const gdx_nurb_surf *rec = Surf(surf);
        EXPECT_EQ(rec->type, GDX_NSURF_EXTRUDED);
        EXPECT_EQ(rec->rational, 1);
        for (int i = 0; i < curve->num_of_ctrl_pts; ++i) {
            // a is the profile's control point i and b its translated copy: columns 0 and 1 of row
            // i when the profile runs along v, otherwise column i of rows 0 and 1.
            const double *a = along_v ? rec->ctrl_pts[i] : rec->ctrl_pts[0] + 4 * i;
            const double *b = along_v ? rec->ctrl_pts[i] + 4 : rec->ctrl_pts[1] + 4 * i;
            EXPECT_EQ(a[3], b[3]);
            EXPECT_EQ(b[0] / b[3] - a[0] / a[3], 0.0);
            EXPECT_EQ(b[1] / b[3] - a[1] / a[3], 0.0);
            // The shift shows only after dividing by the weight: for the point of weight 2, a
            // stored z of 2 has to become 12, which gives 6 - 1 = 5.
            EXPECT_NEAR(b[2] / b[3] - a[2] / a[3], 5.0, 1e-15);
        }
        for (int i = 0; i <= 20; ++i)
            for (double t : {0.0, 0.3, 1.0}) {
                const Vec3 p = Eval(GDX_NORMALISED, profile, i / 20.0, 0)[0];
                const Vec3 q = along_v ? S(surf, t, i / 20.0) : S(surf, i / 20.0, t);
                EXPECT_LT(Len(Sub(q, {p.x, p.y, p.z + 5.0 * t})), 1e-12);
            }
        db_ptr origin = MDA_NULL_PTR;
        ASSERT_EQ(mda_GetOrigPtr(0, surf, &origin), 0);
        // The link back to the profile is checked only for gdx__ExtrudeNurbCurve, in rounds 1 and
        // 2.
        if (which > 0) {
            EXPECT_EQ(origin, profile);
        }
    }
}

TEST_F(SweepTest, UnstoredResultIsTheCallersRecord)
{
    const db_ptr profile = Profile();
    const int live = Live();
    gdx_nurb_surf *rec = nullptr;
    const double V[3] = {1, 0, 0};
    // Without GDX_CONV_STORE the last argument receives a plain record and not a database handle.
    // The live count stays the same, and the caller has to release the record with mda_FreeMem.
    ASSERT_EQ(gdx__ExtrudeNurbCurve(0, model_, V, Rec(profile), &rec), 0);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->num_of_u_ctrl_pts, 4);
    EXPECT_EQ(Live(), live);
    EXPECT_EQ(mda_FreeMem(0, rec), 0);
}

} // namespace
