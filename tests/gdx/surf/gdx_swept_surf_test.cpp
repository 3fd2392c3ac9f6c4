// Tests of the swept surfaces (ruled, revolved, extruded) built from lines, polylines
// and circle arcs: points and partial derivatives against the closed forms of the
// surfaces they make (an extruded line is a plane, a revolved line a cylinder or a cone,
// a ruled surface between lines a bilinear patch), every partial against central
// differences, parameter ranges and maps, the side of a kink, unbounded extrusions, and
// the codes of failing curve evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "gdx.h"
#include "gdx_curve_support.h"
#include "gdx_surf_fd_support.h"
#include "mpm.h"

namespace {

using gdx_curve_test::Vec3;

constexpr double kPi = 3.141592653589793;
// Row length of the derivative tables. The partial taken i times in u and j times in v sits at
// index i + 31 * j, so i has to stay within 0 to 30: an order of 31 would put entry (31, 0) on
// index 31, which already belongs to (0, 1).
constexpr int S = 31;
// Marks entries that nothing has written. The value has an exact binary form and no expected
// result comes near it, so a plain == is enough to recognise it.
constexpr double kCanary = -12345.5;

using SurfEval = std::function<int(int flags, int order, double u, double v, double (*out)[3])>;

// Builds surface records on the stack around curves made with the base fixture's helpers, and
// holds the table that the evaluators write into. A test evaluates into the table, compares the
// entries it expects, then checks that entries outside the requested order still carry the canary.
class SweptSurf : public gdx_curve_test::CurveModel {
public:
    Vec3 At(int i, int j) const
    {
        const double *e = table[i + S * j];
        return {e[0], e[1], e[2]};
    }

protected:
    // The base set-up runs first, then the table is marked, so each test starts with canaries
    // everywhere.
    void SetUp() override
    {
        CurveModel::SetUp();
        Fill();
    }
    // Has to run again before an Untouched check whenever an earlier evaluation has written to the
    // table; otherwise old results would look like fresh writes.
    void Fill()
    {
        for (auto &e : table)
            e[0] = e[1] = e[2] = kCanary;
    }
    // Takes the flat index i + S * j, not the pair (i, j). All three components must still hold
    // the canary, so a partly written vector counts as touched.
    bool Untouched(int index) const
    {
        return table[index][0] == kCanary && table[index][1] == kCanary && table[index][2] == kCanary;
    }
    // Entry (i, j) of an order-3 evaluation.
    static Vec3 Entry(const SurfEval &f, int flags, double u, double v, int i, int j)
    {
        // Four rows cover j = 0 to 3; the highest index an order-3 evaluation needs is 0 + 31 * 3
        // = 93 of 124. The buffer is local, so calls leave the fixture's table alone.
        double t[S * 4][3];
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // compile only in void functions.
        EXPECT_EQ(f(flags, 3, u, v, t), 0) << u << " " << v;
        return {t[i + S * j][0], t[i + S * j][1], t[i + S * j][2]};
    }
    // The two curves are given by handle. A non-zero end_flag makes the surface run the first
    // curve from its end to its start, while the second keeps its own direction.
    gdx_ruled_surf Ruled(int end_flag, db_ptr a, db_ptr b)
    {
        gdx_ruled_surf r;
        // Clears the fields that are not set below, so that no evaluation depends on leftover
        // stack contents.
        std::memset(&r, 0, sizeof r);
        r.header.tf = gdx_MakeTF(GDX_RULED_SURF);
        r.end_flag = static_cast<char>(end_flag);
        r.first_curve = a;
        r.second_curve = b;
        return r;
    }
    // Angles are in radians. The axis is stored as given, without normalising, which lets a test
    // pass directions of other lengths or no direction at all.
    gdx_rev_surf Rev(Vec3 p, Vec3 axis, double a0, double a1, db_ptr gen)
    {
        gdx_rev_surf r;
        std::memset(&r, 0, sizeof r);
        r.header.tf = gdx_MakeTF(GDX_REV_SURF);
        r.revolve_pnt[0] = p.x;
        r.revolve_pnt[1] = p.y;
        r.revolve_pnt[2] = p.z;
        r.revolve_vec[0] = axis.x;
        r.revolve_vec[1] = axis.y;
        r.revolve_vec[2] = axis.z;
        r.start_angle = a0;
        r.end_angle = a1;
        r.gen_curve = gen;
        return r;
    }
    // e is the displacement for one unit of v, not the whole sweep. With e = (0, 0.5, 3) and
    // v_parm = 2 the far edge lies at 2 * e = (0, 1, 6) from the curve. A v_parm of zero or less
    // gives an unbounded surface.
    gdx_ext_surf Ext(Vec3 e, double v_parm, db_ptr gen)
    {
        gdx_ext_surf r;
        std::memset(&r, 0, sizeof r);
        r.header.tf = gdx_MakeTF(GDX_EXT_SURF);
        r.extrude_vec[0] = e.x;
        r.extrude_vec[1] = e.y;
        r.extrude_vec[2] = e.z;
        r.v_parm = v_parm;
        r.gen_curve = gen;
        return r;
    }
    // Room for the largest order used, 30: its last entry (0, 30) sits at index 930 of 961.
    double table[S * S][3];
};

// The closed-form entries of a surface, (i, j) -> value.
struct Expect {
    // i counts the derivatives in u and j those in v, so {1, 1} is the mixed second partial and
    // {0, 0} the point.
    int i, j;
    Vec3 v;
};

// Compares only the listed entries of the fixture's table, each component within tol. An
// evaluation must have succeeded first, which is why callers put an ASSERT on its status;
// otherwise this would compare canaries.
void ExpectEntries(const SweptSurf &t, const std::vector<Expect> &entries, double tol)
{
    for (const Expect &e : entries)
        EXPECT_VEC_NEAR(t.At(e.i, e.j), e.v, tol) << "entry (" << e.i << ", " << e.j << ")";
}

// The rotation of p about the axis through c along the unit k by angle (Rodrigues).
Vec3 Rotate(Vec3 c, Vec3 k, double angle, Vec3 p)
{
    // The turn is worked out relative to a point of the axis, and c is added back at the end. The
    // formula holds only for a k of length 1.
    const Vec3 v{p.x - c.x, p.y - c.y, p.z - c.z};
    const Vec3 kxv{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    // The component of v along the axis. The rotation must leave it unchanged, which the k * kv *
    // (1 - cos) term restores after v * cos has shrunk it.
    const double kv = k.x * v.x + k.y * v.y + k.z * v.z;
    const double co = std::cos(angle), si = std::sin(angle);
    return {c.x + v.x * co + kxv.x * si + k.x * kv * (1 - co), c.y + v.y * co + kxv.y * si + k.y * kv * (1 - co),
            c.z + v.z * co + kxv.z * si + k.z * kv * (1 - co)};
}

// ---- extruded surfaces ----

TEST_F(SweptSurf, BoundedExtrusionOfALineIsAPlane)
{
    // C(t) = (1, 2, 0) + t/4 (2, -1, 0) over [0, 4]; E = (0, 0.5, 3), length 2.
    const db_ptr line = Line({1, 2, 0}, {3, 1, 0}, 0, 4);
    // A bounded extrusion takes u in [0, 1] over the curve's range and v as a height in [0,
    // v_parm]. Here u = 0.3 means t = 1.2 on the line, giving (1.6, 1.7, 0), and v = 1.25 adds (0,
    // 0.625, 3.75), so the point is (1.6, 2.325, 3.75).
    const gdx_ext_surf ext = Ext({0, 0.5, 3}, 2, line);
    const double u = 0.3, v = 1.25;
    ASSERT_EQ(gdx__EvalExtSurfDerivs(0, &ext, 3, u, v, table), 0);
    ExpectEntries(*this,
                  {{0, 0, {1 + 2 * u, 2 - u + 0.5 * v, 3 * v}},
                   {1, 0, {2, -1, 0}}, // the range length 4 times C' = (2, -1, 0) / 4
                   {0, 1, {0, 0.5, 3}},
                   {2, 0, {0, 0, 0}},
                   {1, 1, {0, 0, 0}},
                   {0, 2, {0, 0, 0}},
                   {3, 0, {0, 0, 0}},
                   {2, 1, {0, 0, 0}},
                   {1, 2, {0, 0, 0}},
                   {0, 3, {0, 0, 0}}},
                  1e-14);
    // Index 4 is entry (4, 0), and the next check is entry (1, 3). Both have total order 4, just
    // past the requested 3, so the evaluator may fill only the triangle i + j <= 3 and not a whole
    // square.
    EXPECT_TRUE(Untouched(4));
    EXPECT_TRUE(Untouched(1 + S * 3));
}

TEST_F(SweptSurf, BoundedExtrusionOfAnArcScalesByTheRange)
{
    // The half circle of radius 2 at z = 1: u = 0.5 is the angle pi/2.
    const db_ptr arc = Arc(0, 0, 1, 2, 0, kPi);
    const gdx_ext_surf ext = Ext({0, 0, 1}, 4, arc);
    ASSERT_EQ(gdx__EvalExtSurfDerivs(0, &ext, 3, 0.5, 3, table), 0);
    // The arc's range length. By the chain rule each derivative in u brings one factor of it: at
    // angle pi/2 the arc's own derivatives are (-2, 0), (0, -2) and (2, 0), scaled here by pi, pi
    // squared and pi cubed.
    const double p = kPi;
    ExpectEntries(*this,
                  {{0, 0, {0, 2, 4}},
                   {1, 0, {p * -2, 0, 0}},
                   {2, 0, {0, p * p * -2, 0}},
                   {3, 0, {p * p * p * 2, 0, 0}},
                   {0, 1, {0, 0, 1}},
                   {1, 1, {0, 0, 0}},
                   {0, 2, {0, 0, 0}}},
                  1e-13);
    // The range ends are exact.
    double pt[3];
    ASSERT_EQ(gdx__ExtSurfPoint(0, &ext, 1, 0, pt), 0);
    EXPECT_NEAR(pt[0], -2, 1e-15);
    EXPECT_NEAR(pt[1], 0, 1e-15);
}

TEST_F(SweptSurf, UnboundedExtrusionUsesTheCurveParameter)
{
    // Non-positive v_parm: u is the arc's own angle, v has no bounds, no range factor.
    const db_ptr arc = Arc(1, 0, 0, 1, 0, 2);
    const gdx_ext_surf ext = Ext({0, 0, 2}, -1, arc);
    // A far negative height is valid without bounds. It puts z at -2e6, where neighbouring doubles
    // are about 2.3e-10 apart, so the comparison below needs a looser tolerance than the other
    // closed forms.
    const double u = 1.5, v = -1e6;
    ASSERT_EQ(gdx__EvalExtSurfDerivs(0, &ext, 2, u, v, table), 0);
    ExpectEntries(*this,
                  {{0, 0, {1 + std::cos(u), std::sin(u), 2 * v}},
                   {1, 0, {-std::sin(u), std::cos(u), 0}},
                   {2, 0, {-std::cos(u), -std::sin(u), 0}},
                   {0, 1, {0, 0, 2}},
                   {1, 1, {0, 0, 0}},
                   {0, 2, {0, 0, 0}}},
                  1e-9);
    // u beyond the arc's range is refused by the arc's own check.
    EXPECT_EQ(gdx__EvalExtSurfDerivs(0, &ext, 1, 2.5, 0, table), GDX_PARMOUTOFRANGE);
    double pt[3];
    EXPECT_EQ(gdx__ExtSurfPoint(0, &ext, 2.5, 0, pt), GDX_PARMOUTOFRANGE);
    ASSERT_EQ(gdx__ExtSurfPoint(0, &ext, 1, 1e300, pt), 0);
    // Exact equality is fair here: the sum is 1e300 doubled, and doubling a double loses nothing
    // short of overflow.
    EXPECT_EQ(pt[2], 2e300);
    // Any finite height, but no infinite one.
    EXPECT_EQ(gdx__EvalExtSurfDerivs(0, &ext, 1, 1, INFINITY, table), GDX_PARMOUTOFRANGE);
    EXPECT_EQ(gdx__ExtSurfPoint(0, &ext, 1, NAN, pt), GDX_PARMOUTOFRANGE);
    // v_parm of exactly 0 is unbounded too.
    const gdx_ext_surf flat = Ext({0, 0, 2}, 0, arc);
    // u = 1.5 lies outside [0, 1] but inside the arc's range [0, 2], so this call succeeds only if
    // u is read as the curve's own parameter.
    ASSERT_EQ(gdx__ExtSurfPoint(0, &flat, 1.5, 7, pt), 0);
    EXPECT_NEAR(pt[2], 14, 0);
}

// Both parameters are checked on each call: a value clearly outside is refused with the output
// left alone, while one within half the tolerance of an end is pulled onto that end.
TEST_F(SweptSurf, BoundedExtrusionChecksBothParameters)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0}, 0, 3);
    const gdx_ext_surf ext = Ext({0, 0, 1}, 2, line);
    // Each pair breaks one parameter only, so a missing check on either side shows up. The NaN
    // pairs matter because a NaN makes both u < 0 and u > 1 false, and a check written that way
    // would let it through.
    const double bad[][2] = {{1.1, 1}, {-0.1, 1}, {0.5, 2.1}, {0.5, -0.1}, {NAN, 1}, {0.5, NAN}};
    for (const auto &uv : bad) {
        Fill();
        // Drops messages from earlier calls, so the severity read after the evaluation comes from
        // that evaluation.
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__EvalExtSurfDerivs(0, &ext, 1, uv[0], uv[1], table), GDX_PARMOUTOFRANGE) << uv[0] << " " << uv[1];
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_TRUE(Untouched(0));
        double pt[3] = {kCanary, kCanary, kCanary};
        EXPECT_EQ(gdx__ExtSurfPoint(0, &ext, uv[0], uv[1], pt), GDX_PARMOUTOFRANGE);
        EXPECT_EQ(pt[0], kCanary);
    }
    // Just beyond the ends: evaluated at the ends.
    double pt[3];
    // Exact results show that the parameters were moved to 1 and 2 and not merely accepted:
    // without that, z would come out as 2 + 0.5 * tol.
    ASSERT_EQ(gdx__ExtSurfPoint(0, &ext, 1 + 0.5 * tol, 2 + 0.5 * tol, pt), 0);
    EXPECT_EQ(pt[0], 1.0);
    EXPECT_EQ(pt[2], 2.0);
}

// With the normalised flag a bounded extrusion reads v in [0, 1] as a share of its
// height v_parm (u is normalised already): the same point and derivatives as the height
// itself, both ends exact, and a normalised v past 1 refused.
TEST_F(SweptSurf, ExtrusionMapsANormalisedHeight)
{
    const db_ptr arc = Arc(0, 0, 0, 2, 0, kPi);
    const gdx_ext_surf ext = Ext({0, 1, 1}, 4, arc);
    // These shares times the height 4 are exact in binary (0.625 gives 2.5), so both calls work on
    // identical numbers and the results can be compared with EXPECT_EQ.
    for (const double h : {0.0, 0.625, 1.0}) {
        SCOPED_TRACE(h);
        double a[S * 2][3], b[S * 2][3];
        ASSERT_EQ(gdx__EvalExtSurfDerivs(GDX_NORMALISED, &ext, 1, 0.3, h, a), 0);
        ASSERT_EQ(gdx__EvalExtSurfDerivs(0, &ext, 1, 0.3, 4 * h, b), 0);
        // The point, Su and Sv. Because Sv has to match as well, the flag changes only how v is
        // read: the derivative remains per unit of height and gains no factor of 4.
        for (int idx : {0, 1, S})
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(a[idx][k], b[idx][k]) << idx;
        double p[3];
        ASSERT_EQ(gdx__ExtSurfPoint(GDX_NORMALISED, &ext, 0.3, h, p), 0);
        const double t = 0.3 * kPi;
        const double want[3] = {2 * std::cos(t), 2 * std::sin(t) + 4 * h, 4 * h};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], want[k], 1e-12) << k;
    }
    // This table hides the fixture's member of the same name. The heights 2.5 and 1.5 would both
    // be valid within [0, 4]; they are refused only because the flag makes them shares of the
    // height.
    double p[3], table[S * 2][3];
    EXPECT_EQ(gdx__ExtSurfPoint(GDX_NORMALISED, &ext, 0.3, 2.5, p), GDX_PARMOUTOFRANGE);
    EXPECT_EQ(gdx__EvalExtSurfDerivs(GDX_NORMALISED, &ext, 1, 0.3, 1.5, table), GDX_PARMOUTOFRANGE);
}

// ---- revolved surfaces ----

TEST_F(SweptSurf, RevolvedParallelLineIsACylinder)
{
    // The line x = 3, y = 0, z = 5 t, t in [0, 1], about the z axis.
    const db_ptr line = Line({3, 0, 0}, {3, 0, 5});
    // A revolved surface takes u as the line's own parameter and v as the angle, with no range
    // factors. Each v derivative turns the radial part by a quarter turn, so the signs run through
    // (c, s), (-s, c), (-c, -s), (s, -c) while the z part drops out.
    const gdx_rev_surf rev = Rev({0, 0, 0}, {0, 0, 1}, 0, 2 * kPi, line);
    const double u = 0.4, v = 2.2, r = 3;
    const double c = std::cos(v), s = std::sin(v);
    ASSERT_EQ(gdx__EvalRevSurf(0, &rev, 3, u, v, table), 0);
    ExpectEntries(*this,
                  {{0, 0, {r * c, r * s, 5 * u}},
                   {1, 0, {0, 0, 5}},
                   {0, 1, {-r * s, r * c, 0}},
                   {2, 0, {0, 0, 0}},
                   {1, 1, {0, 0, 0}},
                   {0, 2, {-r * c, -r * s, 0}},
                   {3, 0, {0, 0, 0}},
                   {2, 1, {0, 0, 0}},
                   {1, 2, {0, 0, 0}},
                   {0, 3, {r * s, -r * c, 0}}},
                  1e-14);
}

TEST_F(SweptSurf, RevolvedSlantedLineIsACone)
{
    // From radius 1 at z = 0 to radius 1 + 2 tan(0.3) at z = 2, over [0, 2].
    const double ta = std::tan(0.3);
    // The range length equals the rise in z, so the line's derivative is (tan(0.3), 0, 1) and the
    // radius at u is 1 + u * ta, about 1.464 at u = 1.5. The mixed partials are non-zero because
    // the radius changes along u.
    const db_ptr line = Line({1, 0, 0}, {1 + 2 * ta, 0, 2}, 0, 2);
    const gdx_rev_surf rev = Rev({0, 0, 0}, {0, 0, 1}, 0, kPi, line);
    const double u = 1.5, v = 0.9;
    const double c = std::cos(v), s = std::sin(v), rho = 1 + u * ta;
    ASSERT_EQ(gdx__EvalRevSurf(0, &rev, 3, u, v, table), 0);
    ExpectEntries(*this,
                  {{0, 0, {rho * c, rho * s, u}},
                   {1, 0, {ta * c, ta * s, 1}},
                   {0, 1, {-rho * s, rho * c, 0}},
                   {1, 1, {-ta * s, ta * c, 0}},
                   {0, 2, {-rho * c, -rho * s, 0}},
                   {1, 2, {-ta * c, -ta * s, 0}},
                   {0, 3, {rho * s, -rho * c, 0}},
                   {2, 0, {0, 0, 0}},
                   {2, 1, {0, 0, 0}},
                   {3, 0, {0, 0, 0}}},
                  1e-14);
}

TEST_F(SweptSurf, RevolvedAboutASkewAxisMatchesRodrigues)
{
    const Vec3 c{1, -2, 0.5};
    // Already of unit length, as Rotate requires: 4/9 + 1/9 + 4/9 = 1.
    const Vec3 k{2.0 / 3, -1.0 / 3, 2.0 / 3};
    const db_ptr arc = Arc(0.5, 1, 2, 1.5, 0.2, 2.9);
    const gdx_rev_surf rev = Rev(c, k, -1, 4, arc);
    // The first and last pairs sit on both ends of the arc's range [0.2, 2.9] and of the angle
    // range [-1, 4], so they also show that the ends are accepted. The start angle is negative,
    // and v is the angle itself, not an offset from the start.
    const double params[][2] = {{0.2, -1}, {1.1, 0}, {2.0, 1.7}, {2.9, 4}};
    for (const auto &uv : params) {
        double pt[3];
        ASSERT_EQ(gdx__RevSurfPoint(0, &rev, uv[0], uv[1], pt), 0);
        const Vec3 C{0.5 + 1.5 * std::cos(uv[0]), 1 + 1.5 * std::sin(uv[0]), 2};
        EXPECT_VEC_NEAR((Vec3{pt[0], pt[1], pt[2]}), Rotate(c, k, uv[1], C), 1e-13) << uv[0] << " " << uv[1];
    }
}

TEST_F(SweptSurf, RevolvedAxisDirectionOfAnyLengthActsAsAUnitAxis)
{
    const db_ptr arc = Arc(0.5, 1, 2, 1.5, 0.2, 2.9);
    const Vec3 c{1, -2, 0.5};
    const gdx_rev_surf unit = Rev(c, {2.0 / 3, -1.0 / 3, 2.0 / 3}, 0, 3, arc);
    // The same direction at six times the length. If the length leaked into the evaluation, each
    // derivative in the angle would grow with it.
    const gdx_rev_surf longer = Rev(c, {4, -2, 4}, 0, 3, arc);
    double a[S * 4][3], b[S * 4][3];
    ASSERT_EQ(gdx__EvalRevSurf(0, &unit, 3, 1.3, 2.1, a), 0);
    ASSERT_EQ(gdx__EvalRevSurf(0, &longer, 3, 1.3, 2.1, b), 0);
    for (int j = 0; j <= 3; ++j)
        for (int i = 0; i + j <= 3; ++i)
            for (int x = 0; x < 3; ++x)
                EXPECT_NEAR(a[i + S * j][x], b[i + S * j][x], 1e-13) << i << "," << j;

    // No direction at all: refused before anything is written.
    const gdx_rev_surf none = Rev(c, {0, 0, 0}, 0, 3, arc);
    mpm_DiscardPending(0);
    EXPECT_EQ(gdx__EvalRevSurf(0, &none, 1, 1.3, 2.1, table), GDX_BADDATA);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_TRUE(Untouched(0));
}

TEST_F(SweptSurf, GeneratrixPointOnTheAxisStaysInPlace)
{
    // The line starts on the axis (through (0, 0, 1) along z).
    const db_ptr line = Line({0, 0, 1}, {2, 0, 3});
    const gdx_rev_surf rev = Rev({0, 0, 0}, {0, 0, 1}, 0, 2 * kPi, line);
    // At u = 0 the generating point has distance 0 from the axis, so the circle it sweeps shrinks
    // to a point: all derivatives in the angle vanish, and the evaluation must still succeed
    // there.
    for (double v : {0.0, 0.7, 3.0, 2 * kPi}) {
        ASSERT_EQ(gdx__EvalRevSurf(0, &rev, 2, 0, v, table), 0);
        EXPECT_VEC_NEAR(At(0, 0), (Vec3{0, 0, 1}), 1e-15) << v;
        EXPECT_VEC_NEAR(At(0, 1), (Vec3{0, 0, 0}), 1e-15) << v;
        EXPECT_VEC_NEAR(At(0, 2), (Vec3{0, 0, 0}), 1e-15) << v;
    }
}

TEST_F(SweptSurf, RevolvedNormalisedParameters)
{
    // u normalised by the line over [0, 4]; theta = start + |end - start| v.
    const db_ptr line = Line({3, 0, 0}, {3, 0, 8}, 0, 4);
    const gdx_rev_surf rev = Rev({0, 0, 0}, {0, 0, 1}, 0.5, 2.5, line);
    double a[S * 2][3], b[S * 2][3];
    // u = 0.25 of [0, 4] is 1.0 and v = 0.75 of the angle range is 0.5 + 2 * 0.75 = 2.0, the plain
    // parameters of the next call. These products are exact in binary, hence EXPECT_EQ on the
    // results.
    ASSERT_EQ(gdx__EvalRevSurf(GDX_NORMALISED, &rev, 1, 0.25, 0.75, a), 0);
    ASSERT_EQ(gdx__EvalRevSurf(0, &rev, 1, 1.0, 2.0, b), 0);
    for (int idx : {0, 1, S})
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a[idx][k], b[idx][k]) << idx;
    // Derivatives stay with respect to the line's own parameter and the angle.
    EXPECT_NEAR(a[1][2], 2.0, 1e-15);
    // The line climbs 8 in z over a range of 4, giving 2 per unit of its own parameter; had u been
    // scaled, the check above would see 8. In the same way Sv at angle 2 is -3 sin(2), without the
    // factor 2 of the angle range.
    EXPECT_NEAR(a[S][0], -3 * std::sin(2.0), 1e-15);
    double p[3];
    // 1.5 would be valid as an angle in [0.5, 2.5], but as a normalised value it lies past 1.
    EXPECT_EQ(gdx__RevSurfPoint(GDX_NORMALISED, &rev, 0.5, 1.5, p), GDX_PARMOUTOFRANGE);
}

TEST_F(SweptSurf, RevolvedParameterRanges)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const db_ptr line = Line({3, 0, 0}, {3, 0, 8}, 1, 4);
    const gdx_rev_surf rev = Rev({0, 0, 0}, {0, 0, 1}, 0.5, 2.5, line);
    // Two pairs leave the line's range [1, 4] and two leave the angle range [0.5, 2.5], each with
    // the other parameter valid.
    const double bad[][2] = {{0.9, 1}, {4.1, 1}, {2, 0.4}, {2, 2.6}};
    for (const auto &uv : bad) {
        Fill();
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__EvalRevSurf(0, &rev, 1, uv[0], uv[1], table), GDX_PARMOUTOFRANGE) << uv[0] << " " << uv[1];
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_TRUE(Untouched(0));
        EXPECT_TRUE(Untouched(S));
    }
    // Near an end: snapped onto it with the snap flag only.
    double end[3], plain[3], snapped[3];
    ASSERT_EQ(gdx__RevSurfPoint(0, &rev, 2, 2.5, end), 0);
    ASSERT_EQ(gdx__RevSurfPoint(0, &rev, 2, 2.5 - 0.5 * tol, plain), 0);
    ASSERT_EQ(gdx__RevSurfPoint(GDX_SNAP_TO_ENDS, &rev, 2, 2.5 - 0.5 * tol, snapped), 0);
    // An inside value close to the end keeps its own point unless snapping is asked for. Exact
    // comparison is needed, since the two points differ by about as little as the parameters do.
    EXPECT_NE(plain[0], end[0]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(snapped[k], end[k]);
}

// ---- ruled surfaces ----

TEST_F(SweptSurf, RuledBetweenTwoLinesIsBilinear)
{
    // A over [0, 2], B over [0, 3]: the range lengths cancel the rails' own speeds.
    const Vec3 a0{0, 0, 0}, a1{1, 0, 0}, b0{0, 1, 1}, b1{2, 1, 1};
    const db_ptr A = Line(a0, a1, 0, 2);
    const db_ptr B = Line(b0, b1, 0, 3);
    const gdx_ruled_surf ruled = Ruled(0, A, B);
    const double u = 0.3, v = 0.6;
    // The rails' points at u = 0.3: (0.3, 0, 0) and (0.6, 1, 1). At v = 0.6 the blend has x = 0.4
    // * 0.3 + 0.6 * 0.6 = 0.48. The mixed partial is the difference of the rails' u speeds, 2 - 1
    // = 1, and all higher partials vanish.
    const Vec3 Au{u, 0, 0}, Bu{2 * u, 1, 1};
    ASSERT_EQ(gdx__EvalRuledSurf(0, &ruled, 3, u, v, table), 0);
    ExpectEntries(*this,
                  {{0, 0, {(1 - v) * Au.x + v * Bu.x, v, v}},
                   {1, 0, {(1 - v) * 1 + v * 2, 0, 0}},
                   {0, 1, {Bu.x - Au.x, 1, 1}},
                   {1, 1, {1, 0, 0}},
                   {2, 0, {0, 0, 0}},
                   {0, 2, {0, 0, 0}},
                   {3, 0, {0, 0, 0}},
                   {2, 1, {0, 0, 0}},
                   {1, 2, {0, 0, 0}},
                   {0, 3, {0, 0, 0}}},
                  1e-15);
}

TEST_F(SweptSurf, RuledBetweenTwoArcsIsACylinderPiece)
{
    // Quarter circles of radius 1 at z = 0 and z = 2: S = (cos(pi u / 2), sin(pi u / 2), 2 v).
    const db_ptr A = Arc(0, 0, 0, 1, 0, kPi / 2);
    const db_ptr B = Arc(0, 0, 2, 1, 0, kPi / 2);
    const gdx_ruled_surf ruled = Ruled(0, A, B);
    // w is the rails' range length, so t is the angle at u and each u derivative brings a factor
    // w. The rails differ only in z, which makes Sv constant and the mixed partials zero.
    const double u = 0.4, v = 0.3, w = kPi / 2, t = w * u;
    ASSERT_EQ(gdx__EvalRuledSurf(0, &ruled, 3, u, v, table), 0);
    ExpectEntries(*this,
                  {{0, 0, {std::cos(t), std::sin(t), 2 * v}},
                   {1, 0, {-w * std::sin(t), w * std::cos(t), 0}},
                   {2, 0, {-w * w * std::cos(t), -w * w * std::sin(t), 0}},
                   {3, 0, {w * w * w * std::sin(t), -w * w * w * std::cos(t), 0}},
                   {0, 1, {0, 0, 2}},
                   {1, 1, {0, 0, 0}},
                   {2, 1, {0, 0, 0}},
                   {0, 2, {0, 0, 0}}},
                  1e-14);
}

TEST_F(SweptSurf, RuledWithEndFlagRunsTheFirstRailBackwards)
{
    const db_ptr A = Line({0, 0, 0}, {4, 0, 0}, 0, 2);
    const db_ptr B = Line({0, 3, 0}, {4, 3, 0}, 0, 5);
    const gdx_ruled_surf ruled = Ruled(1, A, B);
    double p[3];
    // The surface's corner u = 0, v = 0 tells the two directions apart: a reversed first rail
    // starts at x = 4, while the second rail in the next check still starts at x = 0.
    ASSERT_EQ(gdx__RuledSurfPoint(0, &ruled, 0, 0, p), 0);
    EXPECT_VEC_EQ((Vec3{p[0], p[1], p[2]}), (Vec3{4, 0, 0})); // the end of the first curve
    ASSERT_EQ(gdx__RuledSurfPoint(0, &ruled, 0, 1, p), 0);
    EXPECT_VEC_EQ((Vec3{p[0], p[1], p[2]}), (Vec3{0, 3, 0})); // the start of the second curve
    // S(u, v) = (1 - v) (4 - 4u, 0, 0) + v (4u, 3, 0).
    const double u = 0.25, v = 0.5;
    ASSERT_EQ(gdx__EvalRuledSurf(0, &ruled, 2, u, v, table), 0);
    ExpectEntries(*this,
                  {{0, 0, {(1 - v) * (4 - 4 * u) + v * 4 * u, 3 * v, 0}},
                   {1, 0, {-(1 - v) * 4 + v * 4, 0, 0}},
                   {0, 1, {4 * u - (4 - 4 * u), 3, 0}},
                   {1, 1, {8, 0, 0}},
                   {2, 0, {0, 0, 0}},
                   {0, 2, {0, 0, 0}}},
                  1e-15);
}

TEST_F(SweptSurf, RuledParametersAreAlreadyNormalised)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const db_ptr A = Arc(0, 0, 0, 1, 0, 2);
    // The rails have different ranges, [0, 2] and [1, 3], yet one u in [0, 1] serves both: u = 0.3
    // is angle 0.6 on the first and 1.6 on the second.
    const db_ptr B = Arc(0, 0, 1, 2, 1, 3);
    const gdx_ruled_surf ruled = Ruled(0, A, B);
    double a[S * 2][3], b[S * 2][3];
    ASSERT_EQ(gdx__EvalRuledSurf(GDX_NORMALISED, &ruled, 1, 0.3, 0.4, a), 0);
    ASSERT_EQ(gdx__EvalRuledSurf(0, &ruled, 1, 0.3, 0.4, b), 0);
    for (int idx : {0, 1, S})
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a[idx][k], b[idx][k]);
    const double bad[][2] = {{1.1, 0.5}, {-0.1, 0.5}, {0.5, 1.1}, {0.5, -0.1}};
    for (const auto &uv : bad) {
        Fill();
        EXPECT_EQ(gdx__EvalRuledSurf(0, &ruled, 1, uv[0], uv[1], table), GDX_PARMOUTOFRANGE);
        EXPECT_TRUE(Untouched(0));
    }
    // The snap flag does not reach the ruled surface's check.
    double end[3], near_end[3];
    ASSERT_EQ(gdx__RuledSurfPoint(0, &ruled, 1, 0, end), 0);
    // Half a tolerance inside the end the flag must make no difference, unlike on the revolved
    // surface, so the point may not equal the end point.
    ASSERT_EQ(gdx__RuledSurfPoint(GDX_SNAP_TO_ENDS, &ruled, 1 - 0.5 * tol, 0, near_end), 0);
    EXPECT_NE(near_end[0], end[0]);
}

TEST_F(SweptSurf, LeftHandLimitAtAKinkFollowsTheSurfaceDirection)
{
    // Both rails kink at their middle (normalised 0.5). The first rail runs backwards
    // (end_flag), so to the right of u = 0.5 on the surface lies its first segment.
    const db_ptr A = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const db_ptr B = Polyline({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}});
    const gdx_ruled_surf back = Ruled(1, A, B);
    const gdx_ruled_surf fwd = Ruled(0, A, B);
    const SurfEval fb = [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalRuledSurf(f, &back, o, u, v, t); };
    const SurfEval ff = [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalRuledSurf(f, &fwd, o, u, v, t); };
    // The rails are straight on either side of the kink, so one-sided differences have no
    // truncation error and a step this small costs only rounding, far below the 1e-6 allowed.
    const double h = 1e-6;
    struct Case {
        const char *name;
        const SurfEval *f;
        // v picks the rail under test: 0 leaves only the first, 1 only the second, and 0.5 mixes
        // both, where one rail needs the opposite side from the other. There Su is (1, -1, 0) on
        // the left and (-1, 1, 0) on the right.
        double v;
    } cases[] = {{"reversed first rail", &fb, 0}, {"second rail", &fb, 1}, {"forward rails", &ff, 0}, {"blend", &fb, 0.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One-sided differences of the points on each side of the kink.
        const Vec3 s0 = Entry(*c.f, 0, 0.5, c.v, 0, 0);
        const Vec3 sr = Entry(*c.f, 0, 0.5 + h, c.v, 0, 0);
        const Vec3 sl = Entry(*c.f, 0, 0.5 - h, c.v, 0, 0);
        const Vec3 right{(sr.x - s0.x) / h, (sr.y - s0.y) / h, (sr.z - s0.z) / h};
        const Vec3 left{(s0.x - sl.x) / h, (s0.y - sl.y) / h, (s0.z - sl.z) / h};
        EXPECT_VEC_NEAR(Entry(*c.f, 0, 0.5, c.v, 1, 0), right, 1e-6);
        EXPECT_VEC_NEAR(Entry(*c.f, GDX_LEFT_U, 0.5, c.v, 1, 0), left, 1e-6);
        // The left-hand flag in v means nothing to the rails.
        EXPECT_VEC_NEAR(Entry(*c.f, GDX_LEFT_V, 0.5, c.v, 1, 0), right, 1e-6);
    }
}

TEST_F(SweptSurf, LeftHandLimitReachesTheGeneratrices)
{
    // Two unit segments with the corner at parameter 1 of [0, 2]. The revolved and the unbounded
    // surface use that parameter directly and see speed 1; the bounded extrusion normalises it, so
    // the corner moves to 0.5 and the speed becomes 2.
    const db_ptr kink = Polyline({{1, 0, 0}, {2, 0, 0}, {2, 0, 1}});
    const gdx_rev_surf rev = Rev({0, 0, 0}, {0, 0, 1}, 0, 3, kink);
    const gdx_ext_surf ext = Ext({0, 1, 0}, 2, kink);
    const gdx_ext_surf unb = Ext({0, 1, 0}, -1, kink);
    struct Case {
        const char *name;
        SurfEval f;
        double u;     // the kink
        double speed; // the length of Su along each polyline segment
    } cases[] = {
        {"revolved", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalRevSurf(f, &rev, o, u, v, t); }, 1, 1},
        {"extruded", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalExtSurfDerivs(f, &ext, o, u, v, t); }, 0.5, 2},
        {"unbounded extrusion", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalExtSurfDerivs(f, &unb, o, u, v, t); }, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a flag the evaluation at the corner gives the right-hand derivative, that of the
        // second segment.
        const Vec3 right = Entry(c.f, 0, c.u, 0, 1, 0);
        const Vec3 left = Entry(c.f, GDX_LEFT_U, c.u, 0, 1, 0);
        // Along the polyline: first along x, then along z (at v = 0 nothing is turned).
        EXPECT_VEC_NEAR(left, (Vec3{c.speed, 0, 0}), 1e-14);
        EXPECT_VEC_NEAR(right, (Vec3{0, 0, c.speed}), 1e-14);
    }
}

// ---- every partial against central differences ----

TEST_F(SweptSurf, EveryPartialMatchesCentralDifferences)
{
    // The curves have non-zero higher derivatives, so partials that the straight-line tests expect
    // to be zero carry real values here, and a wrong range factor or binomial term would show.
    const db_ptr arc1 = Arc(0.5, -1, 0, 2, 0.3, 2.4);
    const db_ptr arc2 = Arc(-1, 0.5, 3, 0.75, 1, 5);
    // A cubic NURB curve with an interior knot, over [0, 2].
    const db_ptr cubic = Nurb(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                              {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 1, 1}, {3, 0, 2, 1}, {4, 1, 0, 1}}, false);
    const gdx_ruled_surf ruled = Ruled(0, arc1, arc2);
    const gdx_ruled_surf ruled_back = Ruled(1, arc1, cubic);
    const gdx_rev_surf rev = Rev({1, 0, -1}, {0.6, 0, 0.8}, 0.2, 5, arc2);
    const gdx_rev_surf rev_cubic = Rev({0, 0, 0}, {0, 1, 0}, 0, 6, cubic);
    const gdx_ext_surf ext = Ext({0.5, 0.25, 2}, 3, arc1);
    const gdx_ext_surf ext_unb = Ext({1, 1, 1}, -1, cubic);
    using Point = std::function<int(double u, double v, double p[3])>;
    struct Case {
        const char *name;
        SurfEval f;
        Point point;
        // The parameters stay away from the cubic's interior knot at 1, where its third derivative
        // jumps and a central difference would mix both sides. The reversed-rail case at u = 0.7,
        // for example, reads the cubic at 1.4.
        double u, v;
    } cases[] = {
        {"ruled", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalRuledSurf(f, &ruled, o, u, v, t); },
         [&](double u, double v, double p[3]) { return gdx__RuledSurfPoint(0, &ruled, u, v, p); }, 0.35, 0.6},
        {"ruled, reversed rail", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalRuledSurf(f, &ruled_back, o, u, v, t); },
         [&](double u, double v, double p[3]) { return gdx__RuledSurfPoint(0, &ruled_back, u, v, p); }, 0.7, 0.2},
        {"revolved arc", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalRevSurf(f, &rev, o, u, v, t); },
         [&](double u, double v, double p[3]) { return gdx__RevSurfPoint(0, &rev, u, v, p); }, 2.5, 1.9},
        {"revolved cubic", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalRevSurf(f, &rev_cubic, o, u, v, t); },
         [&](double u, double v, double p[3]) { return gdx__RevSurfPoint(0, &rev_cubic, u, v, p); }, 0.6, 4.1},
        {"extruded arc", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalExtSurfDerivs(f, &ext, o, u, v, t); },
         [&](double u, double v, double p[3]) { return gdx__ExtSurfPoint(0, &ext, u, v, p); }, 0.45, 1.5},
        {"unbounded extrusion", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalExtSurfDerivs(f, &ext_unb, o, u, v, t); },
         [&](double u, double v, double p[3]) { return gdx__ExtSurfPoint(0, &ext_unb, u, v, p); }, 1.4, -2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only reorders the arguments: the difference checker passes (u, v, order, out), while the
        // evaluators take flags and order first.
        const gdx_surf_fd::TableEval f = [&](double u, double v, int order, double (*out)[3]) {
            return c.f(0, order, u, v, out);
        };
        EXPECT_TRUE(gdx_surf_fd::MatchesCentralDifferences(f, c.u, c.v, {3, 1e-5, 2e-6, 0.0, true}));
        double t[S * 4][3];
        // Point routines agree with the evaluators.
        double p[3];
        // Order 0 fills just t[0], the point, which is what the point routine has to reproduce.
        ASSERT_EQ(c.f(0, 0, c.u, c.v, t), 0);
        ASSERT_EQ(c.point(c.u, c.v, p), 0);
        EXPECT_VEC_NEAR((Vec3{p[0], p[1], p[2]}), (Vec3{t[0][0], t[0][1], t[0][2]}), 1e-15);
    }
}

// ---- orders, arguments and failing curves ----

TEST_F(SweptSurf, HighOrdersAreZeroAndNothingBeyondIsWritten)
{
    const db_ptr A = Arc(0, 0, 0, 1, 0, 2);
    const db_ptr B = Arc(0, 0, 1, 2, 1, 3);
    const gdx_ruled_surf ruled = Ruled(0, A, B);
    const gdx_rev_surf rev = Rev({0, 0, 0}, {0, 0, 1}, 0, 3, A);
    const gdx_ext_surf ext = Ext({0, 0, 1}, 2, A);
    // One wrapper per surface kind, so the same order and argument checks run on all three. u = v
    // = 0.5 is valid for each, whether it is read as normalised, as an arc angle or as a height.
    const SurfEval fs[] = {
        [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalRuledSurf(f, &ruled, o, u, v, t); },
        [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalRevSurf(f, &rev, o, u, v, t); },
        [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalExtSurfDerivs(f, &ext, o, u, v, t); },
    };
    for (const SurfEval &f : fs) {
        Fill();
        // Entries of total order 4 and 5 have to be written, and written as exact zeros, even
        // though an arc's true fourth derivative is not zero. Callers can rely on partials only up
        // to total order 3.
        ASSERT_EQ(f(0, 5, 0.5, 0.5, table), 0);
        for (int j = 0; j <= 5; ++j)
            for (int i = 0; i + j <= 5; ++i)
                if (i + j >= 4) {
                    EXPECT_VEC_EQ(At(i, j), (Vec3{0, 0, 0})) << i << "," << j;
                }
        EXPECT_NE(table[3][0], 0.0); // the third derivative along the arc
        // Entry (6, 0); the next two are (5, 1) and (0, 6). All have total order 6, one past the
        // request, and lie along the edge of the filled triangle.
        EXPECT_TRUE(Untouched(6));
        EXPECT_TRUE(Untouched(5 + S));
        EXPECT_TRUE(Untouched(S * 6));
        Fill();
        ASSERT_EQ(f(0, 0, 0.5, 0.5, table), 0);
        EXPECT_TRUE(Untouched(1));
        EXPECT_TRUE(Untouched(S));
        Fill();
        // The largest order the row length allows. Entry (30, 0) fills the last place of the first
        // row, and (30, 1), with total order 31, must stay unwritten.
        ASSERT_EQ(f(0, 30, 0.5, 0.5, table), 0);
        EXPECT_VEC_EQ(At(30, 0), (Vec3{0, 0, 0}));
        EXPECT_VEC_EQ(At(0, 30), (Vec3{0, 0, 0}));
        EXPECT_TRUE(Untouched(30 + S));
        Fill();
        mpm_DiscardPending(0);
        // Order 31 would need an entry (31, 0) that shares its index with (0, 1), so it is
        // refused, as are a negative order and a null table. The table must come through all three
        // calls unchanged.
        EXPECT_EQ(f(0, 31, 0.5, 0.5, table), GDX_BADDATA);
        EXPECT_EQ(f(0, -1, 0.5, 0.5, table), GDX_BADDATA);
        EXPECT_EQ(f(0, 1, 0.5, 0.5, nullptr), GDX_BADDATA);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_TRUE(Untouched(0));
    }
    double p[3];
    EXPECT_EQ(gdx__EvalRuledSurf(0, nullptr, 0, 0, 0, table), GDX_BADDATA);
    EXPECT_EQ(gdx__EvalRevSurf(0, nullptr, 0, 0, 0, table), GDX_BADDATA);
    EXPECT_EQ(gdx__EvalExtSurfDerivs(0, nullptr, 0, 0, 0, table), GDX_BADDATA);
    EXPECT_EQ(gdx__ExtSurfPoint(0, nullptr, 0, 0, p), GDX_BADDATA);
    // The surfaces here are valid, so it is the null output pointer alone that causes the refusal.
    EXPECT_EQ(gdx__RuledSurfPoint(0, &ruled, 0, 0, nullptr), GDX_BADDATA);
    EXPECT_EQ(gdx__RevSurfPoint(0, &rev, 0, 0, nullptr), GDX_BADDATA);
    EXPECT_EQ(gdx__ExtSurfPoint(0, &ext, 0, 0, nullptr), GDX_BADDATA);
}

TEST_F(SweptSurf, CodesOfFailingCurvesArePassedOn)
{
    // A surface where a curve is expected: the curve evaluation's own code.
    auto *plane = NewRecord<gdx_plane>(GDX_PLANE);
    // The plane gets sensible axes and bounds, so that the evaluation fails because of the
    // entity's type and not because of bad data in it.
    plane->axis_vec[2] = 1;
    plane->ref_vec[0] = 1;
    plane->u_parm = plane->v_parm = 1;
    const db_ptr not_curve = Store(plane);
    const db_ptr arc = Arc(0, 0, 0, 1, 0, 2);
    const gdx_ruled_surf r1 = Ruled(0, not_curve, arc);
    // The bad handle is tried on each rail in turn, so an evaluator that checks the status of only
    // one of them is caught.
    const gdx_ruled_surf r2 = Ruled(0, arc, not_curve);
    const gdx_rev_surf rev = Rev({0, 0, 0}, {0, 0, 1}, 0, 3, not_curve);
    const gdx_ext_surf ext = Ext({0, 0, 1}, 2, not_curve);
    // Bounded and unbounded extrusions read u differently, the first through the curve's range and
    // the second directly, so both are checked for the same code.
    const gdx_ext_surf unb = Ext({0, 0, 1}, -1, not_curve);
    double p[3];
    struct Case {
        const char *name;
        std::function<int()> call;
    } cases[] = {
        {"ruled, first rail", [&] { return gdx__EvalRuledSurf(0, &r1, 1, 0.5, 0.5, table); }},
        {"ruled, second rail", [&] { return gdx__EvalRuledSurf(0, &r2, 1, 0.5, 0.5, table); }},
        {"ruled point", [&] { return gdx__RuledSurfPoint(0, &r2, 0.5, 0.5, p); }},
        {"revolved", [&] { return gdx__EvalRevSurf(0, &rev, 1, 0.5, 0.5, table); }},
        {"revolved point", [&] { return gdx__RevSurfPoint(0, &rev, 0.5, 0.5, p); }},
        {"extruded", [&] { return gdx__EvalExtSurfDerivs(0, &ext, 1, 0.5, 0.5, table); }},
        {"extruded point", [&] { return gdx__ExtSurfPoint(0, &ext, 0.5, 0.5, p); }},
        {"unbounded extrusion", [&] { return gdx__EvalExtSurfDerivs(0, &unb, 1, 0.5, 0.5, table); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears earlier messages, so that the last code read below was reported during this call.
        // The returned status and the reported code must agree.
        mpm_DiscardPending(0);
        EXPECT_EQ(c.call(), GDX_ENTITYNOTCURVE);
        EXPECT_EQ(mpm_LastCode(), GDX_ENTITYNOTCURVE);
    }
    // A handle of no entity at all gives the model database's code, also passed on.
    const gdx_ext_surf none = Ext({0, 0, 1}, -1, MDA_NULL_PTR);
    mpm_DiscardPending(0);
    const int status = gdx__EvalExtSurfDerivs(0, &none, 1, 0.5, 0.5, table);
    EXPECT_NE(status, 0);
    EXPECT_EQ(status, mpm_LastCode());
}

} // namespace
