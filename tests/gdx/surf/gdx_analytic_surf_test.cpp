// Tests of the analytic surfaces (plane, cylinder, cone, sphere, torus): points and
// partial derivatives against their closed forms written out by hand, every produced
// partial against central differences of lower entries, parameter ranges, normalised
// maps, unbounded directions, the zero entries above the produced orders and the
// untouched entries beyond the requested one.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gdx.h"
#include "gdx_surf_fd_support.h"
#include "mpm.h"
#include "zox.h"

namespace {

// These serve both as angles and as range ends: the closed directions run from 0 to kTwoPi and the
// sphere's v from -kPi / 2 to kPi / 2.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
// Entry (i, j), differentiated i times in u and j times in v, lies at i + S * j. So index 1 is the
// first u partial, index S the first v partial and index 33 the entry (2, 1). A stride of 31
// leaves room for i from 0 to 30, the highest order the evaluators accept.
constexpr int S = 31; // row stride of a derivative table
// Exactly representable in binary, so the == comparisons in Untouched hold for an entry nobody
// wrote.
constexpr double kCanary = -12345.5;

// Each test gets both libraries started and a table full of canaries. A test that evaluates into
// the table a second time and then asks about untouched entries has to call Fill again, because
// the earlier results are still there.
class AnalyticSurf : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and the test body is skipped, though googletest still
        // runs TearDown.
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(gdx_Init(0), 0);
        Fill();
    }
    void TearDown() override
    {
        // Shut down in the reverse of the order in SetUp.
        gdx_Terminate(0);
        zox_Terminate(0);
    }
    // The whole table set to the canary, so that untouched entries show.
    void Fill()
    {
        for (auto &e : table)
            e[0] = e[1] = e[2] = kCanary;
    }
    // True only if all three components still hold the canary, so writing even one of them counts
    // as a touch.
    bool Untouched(int index) const
    {
        return table[index][0] == kCanary && table[index][1] == kCanary && table[index][2] == kCanary;
    }
    double (*T())[3] { return table; }
    // S * S entries hold the whole triangle of order 30, whose last entry (0, 30) is at index 930,
    // and leave entries outside that triangle to check for stray writes.
    double table[S * S][3];
};

void Set3(double d[3], double a, double b, double c)
{
    d[0] = a;
    d[1] = b;
    d[2] = c;
}

// A zeroed record in the standard frame: center (1, 2, 3), axis z, reference direction x.
template <class Rec> Rec Standard()
{
    Rec rec;
    // Fields a maker does not set are zero rather than indeterminate. This is valid only as long
    // as the record types stay plain data.
    std::memset(&rec, 0, sizeof rec);
    Set3(rec.center, 1, 2, 3);
    Set3(rec.axis_vec, 0, 0, 1);
    Set3(rec.ref_vec, 1, 0, 0);
    return rec;
}

// Parameters run over [0, u_parm] x [0, v_parm] in units of length. A negative u_parm makes the
// plane unbounded in both directions, whatever v_parm holds.
gdx_plane MakePlane(double u_parm, double v_parm)
{
    gdx_plane p = Standard<gdx_plane>();
    p.u_parm = u_parm;
    p.v_parm = v_parm;
    return p;
}

// v is the height above the center and runs from 0 to top. A negative top lifts the limit at both
// ends, so negative heights are accepted too.
gdx_cylinder MakeCylinder(double radius, double top)
{
    gdx_cylinder c = Standard<gdx_cylinder>();
    c.radius = radius;
    c.top_parm = top;
    return c;
}

// radius is the one at v = 0 and v is measured along the axis, not along the slant: at height v
// the radius is radius + v * tan(angle). A negative angle narrows the cone upwards, and a negative
// top makes it unbounded.
gdx_cone MakeCone(double radius, double angle, double top)
{
    gdx_cone c = Standard<gdx_cone>();
    c.radius = radius;
    c.angle = angle;
    c.top_parm = top;
    return c;
}

// u is the longitude in [0, 2 pi] and v the latitude in [-pi / 2, pi / 2], so v = 0 is the equator
// and not a pole.
gdx_sphere MakeSphere(double radius)
{
    gdx_sphere s = Standard<gdx_sphere>();
    s.radius = radius;
    return s;
}

// u goes round the tube and v round the axis, the other way about from the sphere and cylinder,
// where u goes round the axis.
gdx_torus MakeTorus(double R, double r)
{
    gdx_torus t = Standard<gdx_torus>();
    t.maj_radius = R;
    t.min_radius = r;
    return t;
}

// A unit, perpendicular pair of axis and reference vectors in general position.
template <class Rec> void Skew(Rec &rec)
{
    // Replaces the frame and center that Standard set, so it has to follow the Make call. Both
    // vectors have length sqrt(9) = 3 and their product is 2 + 2 - 4 = 0, so dividing by 3 gives a
    // unit, perpendicular pair. With no zero components, a mixed-up axis or coordinate cannot hide
    // as it could in the standard frame.
    const double a[3] = {1, 2, 2}; // length 3
    const double x[3] = {2, 1, -2}; // length 3, a . x = 0
    for (int k = 0; k < 3; ++k) {
        rec.axis_vec[k] = a[k] / 3;
        rec.ref_vec[k] = x[k] / 3;
    }
    Set3(rec.center, -0.5, 4, 1.25);
}

// A macro rather than a function, so a failure is reported at the line of the test. The do-while
// makes it one statement after an if. got is evaluated three times, and a tolerance of 0 demands
// equality.
#define EXPECT_V3(got, e0, e1, e2, tol)                                                                      \
    do {                                                                                                     \
        EXPECT_NEAR((got)[0], (e0), (tol));                                                                  \
        EXPECT_NEAR((got)[1], (e1), (tol));                                                                  \
        EXPECT_NEAR((got)[2], (e2), (tol));                                                                  \
    } while (0)

// ---- closed forms in the standard frame (a = z, x = x, y = y, center (1, 2, 3)) ----

// One entry of a hand-written closed form: (i, j) and its value.
struct Entry {
    int i, j;
    double v[3];
};

// Checks just the entries listed, each named in the failure trace. Entries a test leaves out of
// its list are not looked at.
void ExpectEntries(const double (*table)[3], const std::vector<Entry> &entries)
{
    for (const Entry &e : entries) {
        SCOPED_TRACE("entry (" + std::to_string(e.i) + ", " + std::to_string(e.j) + ")");
        EXPECT_V3(table[e.i + S * e.j], e.v[0], e.v[1], e.v[2], 1e-13);
    }
}

TEST_F(AnalyticSurf, PlanePointAndPartialsAreTheClosedForm)
{
    const gdx_plane p = MakePlane(4, 6);
    // The frame vectors are unit length, so the point is the center plus the parameters: (1 + 1.5,
    // 2 + 2.5, 3).
    ASSERT_EQ(gdx__EvalPlane(0, &p, 3, 1.5, 2.5, T()), 0);
    ExpectEntries(table, {{0, 0, {2.5, 4.5, 3}},
                          {1, 0, {1, 0, 0}},
                          {0, 1, {0, 1, 0}},
                          {2, 0, {0, 0, 0}},
                          {1, 1, {0, 0, 0}},
                          {0, 2, {0, 0, 0}},
                          {3, 0, {0, 0, 0}},
                          {2, 1, {0, 0, 0}},
                          {1, 2, {0, 0, 0}},
                          {0, 3, {0, 0, 0}}});
    // Outside the order-3 triangle nothing is written.
    EXPECT_TRUE(Untouched(4));
    // Entries (1, 3) and (3, 3) lie inside the 4 x 4 square but have total orders 4 and 6. They
    // show that the evaluator fills a triangle and not a square.
    EXPECT_TRUE(Untouched(1 + S * 3));
    EXPECT_TRUE(Untouched(3 + S * 3));
}

TEST_F(AnalyticSurf, CylinderPartialsAreTheClosedForm)
{
    const gdx_cylinder c = MakeCylinder(2, 5);
    // Neither the sine nor the cosine of u is zero here, so a swapped function or a wrong sign
    // shows in the x and y components.
    const double u = 0.7, v = 1.3, r = 2;
    const double cu = std::cos(u), su = std::sin(u);
    ASSERT_EQ(gdx__EvalCylinder(0, &c, 3, u, v, T()), 0);
    ExpectEntries(table, {{0, 0, {1 + r * cu, 2 + r * su, 3 + v}},
                          {1, 0, {-r * su, r * cu, 0}},
                          {0, 1, {0, 0, 1}},
                          {2, 0, {-r * cu, -r * su, 0}},
                          {1, 1, {0, 0, 0}},
                          {0, 2, {0, 0, 0}},
                          {3, 0, {r * su, -r * cu, 0}},
                          {2, 1, {0, 0, 0}},
                          {1, 2, {0, 0, 0}},
                          {0, 3, {0, 0, 0}}});
}

TEST_F(AnalyticSurf, ConePartialsAreTheClosedForm)
{
    const double alpha = 0.4, R = 1.5, u = 2.2, v = 0.8;
    const gdx_cone c = MakeCone(R, alpha, 3);
    // t is the growth of the radius per unit of height and rho the radius at v, about 1.5 + 0.8 *
    // 0.423 = 1.838. Since rho is linear in v, entries with two or more v derivatives vanish,
    // while (1, 1) and (2, 1) keep a factor t.
    const double t = std::tan(alpha), rho = R + v * t;
    const double cu = std::cos(u), su = std::sin(u);
    ASSERT_EQ(gdx__EvalCone(0, &c, 3, u, v, T()), 0);
    ExpectEntries(table, {{0, 0, {1 + rho * cu, 2 + rho * su, 3 + v}},
                          {1, 0, {-rho * su, rho * cu, 0}},
                          {0, 1, {t * cu, t * su, 1}},
                          {2, 0, {-rho * cu, -rho * su, 0}},
                          {1, 1, {-t * su, t * cu, 0}},
                          {0, 2, {0, 0, 0}},
                          {3, 0, {rho * su, -rho * cu, 0}},
                          {2, 1, {-t * cu, -t * su, 0}},
                          {1, 2, {0, 0, 0}},
                          {0, 3, {0, 0, 0}}});
}

TEST_F(AnalyticSurf, SpherePartialsAreTheClosedForm)
{
    // A southern latitude makes sin v negative, so terms that should carry the sign of sin v are
    // told apart from those in cos v.
    const double r = 3, u = 4.1, v = -0.6;
    const gdx_sphere s = MakeSphere(r);
    const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
    ASSERT_EQ(gdx__EvalSphere(0, &s, 3, u, v, T()), 0);
    ExpectEntries(table, {{0, 0, {1 + r * cv * cu, 2 + r * cv * su, 3 + r * sv}},
                          {1, 0, {-r * cv * su, r * cv * cu, 0}},
                          {0, 1, {-r * sv * cu, -r * sv * su, r * cv}},
                          {2, 0, {-r * cv * cu, -r * cv * su, 0}},
                          {1, 1, {r * sv * su, -r * sv * cu, 0}},
                          {0, 2, {-r * cv * cu, -r * cv * su, -r * sv}},
                          {3, 0, {r * cv * su, -r * cv * cu, 0}},
                          {2, 1, {r * sv * cu, r * sv * su, 0}},
                          {1, 2, {r * cv * su, -r * cv * cu, 0}},
                          {0, 3, {r * sv * cu, r * sv * su, -r * cv}}});
}

TEST_F(AnalyticSurf, TorusPartialsAreTheClosedForm)
{
    // w(v) = (cos v, -sin v, 0): v turns from x towards -y.
    const double R = 5, r = 1.5, u = 1.1, v = 2.6;
    const gdx_torus t = MakeTorus(R, r);
    const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
    // Distance of the point from the axis, about 5 + 1.5 * 0.454 = 5.68. It depends on u alone, so
    // pure v partials scale with q, while mixed ones contain only its u derivatives and lose R.
    const double q = R + r * cu;
    ASSERT_EQ(gdx__EvalTorus(0, &t, 3, u, v, T()), 0);
    ExpectEntries(table, {{0, 0, {1 + q * cv, 2 - q * sv, 3 + r * su}},
                          {1, 0, {-r * su * cv, r * su * sv, r * cu}},
                          {0, 1, {-q * sv, -q * cv, 0}},
                          {2, 0, {-r * cu * cv, r * cu * sv, -r * su}},
                          {1, 1, {r * su * sv, r * su * cv, 0}},
                          {0, 2, {-q * cv, q * sv, 0}},
                          {3, 0, {r * su * cv, -r * su * sv, -r * cu}},
                          {2, 1, {r * cu * sv, r * cu * cv, 0}},
                          {1, 2, {r * su * cv, -r * su * sv, 0}},
                          {0, 3, {q * sv, q * cv, 0}}});
}

// ---- every produced partial against central differences ----

using Eval = std::function<int(int flags, int order, double u, double v, double (*out)[3])>;

// eval takes flags and order first, then the parameters. The parameters should lie well inside the
// ranges, so that steps to either side of them are still accepted.
struct FdCase {
    const char *name;
    Eval eval;
    double u, v;
    int produced; // highest total order the type produces
};

TEST_F(AnalyticSurf, EveryPartialMatchesCentralDifferences)
{
    gdx_plane plane = MakePlane(10, 10);
    gdx_cylinder cyl = MakeCylinder(2.5, 4);
    gdx_cone cone = MakeCone(1.25, 0.35, 4);
    // The radius falls from 3 to about 3 - 2 * 0.546 = 1.91 at the top, so this cone narrows
    // without reaching its apex.
    gdx_cone cone_in = MakeCone(3, -0.5, 2);
    gdx_sphere sph = MakeSphere(1.75);
    gdx_torus tor = MakeTorus(4, 1.2);
    Skew(plane);
    Skew(cyl);
    Skew(cone);
    Skew(cone_in);
    Skew(sph);
    Skew(tor);
    // The lambdas hold references to the records above and read them when called, so the records
    // must outlive this array.
    const FdCase cases[] = {
        {"plane", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalPlane(f, &plane, o, u, v, t); },
         3.3, 7.1, 1},
        {"cylinder",
         [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalCylinder(f, &cyl, o, u, v, t); }, 0.9,
         2.2, 3},
        {"cone", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalCone(f, &cone, o, u, v, t); },
         3.7, 1.4, 3},
        {"narrowing cone",
         [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalCone(f, &cone_in, o, u, v, t); }, 5.5,
         0.6, 3},
        {"sphere", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalSphere(f, &sph, o, u, v, t); },
         2.4, 0.9, 3},
        {"sphere, southern",
         [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalSphere(f, &sph, o, u, v, t); }, 5.9,
         -1.2, 3},
        {"torus", [&](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalTorus(f, &tor, o, u, v, t); },
         2.9, 4.4, 3},
    };
    for (const FdCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Adapts the argument order: the difference checker passes the order after the parameters,
        // the evaluators take it before them. Flags are 0, so the parameters are raw.
        const gdx_surf_fd::TableEval f = [&](double u, double v, int order, double (*out)[3]) {
            return c.eval(0, order, u, v, out);
        };
        EXPECT_TRUE(gdx_surf_fd::MatchesCentralDifferences(f, c.u, c.v, {3, 1e-5, 1e-7, 0.0, true}));
        // Above the orders a type produces, the entries are zero.
        double t[S * 4][3];
        ASSERT_EQ(c.eval(0, 3, c.u, c.v, t), 0);
        // Only the plane has anything to check: it produces order 1, so its 3 + 4 entries of
        // orders 2 and 3 must be exactly zero. For the other types the loop would start at 4 and
        // does not run.
        for (int n = c.produced + 1; n <= 3; ++n)
            for (int i = 0; i <= n; ++i) {
                const int j = n - i;
                EXPECT_TRUE(t[i + S * j][0] == 0 && t[i + S * j][1] == 0 && t[i + S * j][2] == 0)
                    << "entry (" << i << ", " << j << ")";
            }
    }
}

// ---- the cases of the reference table ----

TEST_F(AnalyticSurf, CylinderQuarterTurnRawAndNormalised)
{
    const gdx_cylinder c = MakeCylinder(2, 5);
    // cos(kPi / 2) is about 6e-17 rather than 0, hence a small tolerance on the point and the u
    // partial. The v partial is the axis itself and is compared exactly.
    ASSERT_EQ(gdx__EvalCylinder(0, &c, 1, kPi / 2, 1, T()), 0);
    EXPECT_V3(table[0], 1, 4, 4, 1e-15);
    EXPECT_V3(table[1], -2, 0, 0, 1e-15);
    EXPECT_V3(table[S], 0, 0, 1, 0);

    double p[3];
    // 0.25 of the turn is pi / 2 and 0.2 of the height 5 is 1, the same point as the raw call
    // above.
    ASSERT_EQ(gdx__CylinderSurfPoint(GDX_NORMALISED, &c, 0.25, 0.2, p), 0);
    EXPECT_V3(p, 1, 4, 4, 1e-15);
    // Derivatives stay with respect to the own parameters.
    Fill();
    // If the chain rule were applied, the partials would be scaled by the range lengths: -2 would
    // become -4 pi and the height partial 5 instead of 1.
    ASSERT_EQ(gdx__EvalCylinder(GDX_NORMALISED, &c, 1, 0.25, 0.2, T()), 0);
    EXPECT_V3(table[1], -2, 0, 0, 1e-15);
    EXPECT_V3(table[S], 0, 0, 1, 0);
}

TEST_F(AnalyticSurf, CylinderHeightRangeBoundedAndUnbounded)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    // With a negative top even a height of -1e6 is accepted and gives z = 3 - 1e6 exactly.
    const gdx_cylinder unbounded = MakeCylinder(2, -1);
    double p[3];
    ASSERT_EQ(gdx__CylinderSurfPoint(0, &unbounded, 0, -1e6, p), 0);
    EXPECT_V3(p, 3, 2, 3 - 1e6, 0);

    const gdx_cylinder c = MakeCylinder(2, 5);
    // Earlier messages are discarded so that the severity read below belongs to this call.
    mpm_DiscardPending(0);
    EXPECT_EQ(gdx__EvalCylinder(0, &c, 1, 0, 5.1, T()), GDX_PARMOUTOFRANGE);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    // An order 1 call would fill these three entries. Finding them untouched shows that the range
    // is checked before the output is written.
    EXPECT_TRUE(Untouched(0));
    EXPECT_TRUE(Untouched(1));
    EXPECT_TRUE(Untouched(S));

    // Just above the top: evaluated at the top itself.
    ASSERT_EQ(gdx__CylinderSurfPoint(0, &c, 0, 5 + 0.5 * tol, p), 0);
    EXPECT_EQ(p[0], 3.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 8.0);
}

TEST_F(AnalyticSurf, SpherePoleAndTorusOuterPoint)
{
    const gdx_sphere s = MakeSphere(2);
    // At the pole the circle of latitude shrinks to a point, so the u partial vanishes and cannot
    // be used there to form a normal.
    ASSERT_EQ(gdx__EvalSphere(0, &s, 1, 0, kPi / 2, T()), 0);
    EXPECT_V3(table[0], 1, 2, 5, 1e-15);
    EXPECT_V3(table[1], 0, 0, 0, 1e-15);

    const gdx_torus t = MakeTorus(5, 1.5);
    double p[3];
    // u = 0 is the outermost ring, at distance 5 + 1.5 = 6.5 from the axis. A quarter turn in v
    // leads to -y, hence y = 2 - 6.5.
    ASSERT_EQ(gdx__TorusSurfPoint(0, &t, 0, kPi / 2, p), 0);
    EXPECT_V3(p, 1, 2 - 6.5, 3, 1e-14);
}

TEST_F(AnalyticSurf, ConeOfAngleZeroIsTheCylinder)
{
    gdx_cone cone = MakeCone(1.75, 0, 4);
    gdx_cylinder cyl = MakeCylinder(1.75, 4);
    Skew(cone);
    Skew(cyl);
    // The pairs include both ends of the u range and of the height range 0 to 4, as well as inner
    // points.
    const double params[][2] = {{0, 0}, {kPi / 2, 1}, {1.3, 2.5}, {kPi, 4}, {kTwoPi, 3.25}};
    for (const auto &uv : params) {
        double a[S * 4][3], b[S * 4][3];
        ASSERT_EQ(gdx__EvalCone(0, &cone, 3, uv[0], uv[1], a), 0);
        ASSERT_EQ(gdx__EvalCylinder(0, &cyl, 3, uv[0], uv[1], b), 0);
        // Only the triangle i + j <= 3 may be compared, since the rest of these local arrays is
        // uninitialised.
        for (int j = 0; j <= 3; ++j)
            for (int i = 0; i + j <= 3; ++i)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(a[i + S * j][k], b[i + S * j][k], 1e-15) << uv[0] << " " << uv[1] << " " << i << j;
    }
}

TEST_F(AnalyticSurf, HighOrdersAreZeroAndNothingBeyondIsWritten)
{
    const gdx_cylinder c = MakeCylinder(2, 5);
    // The true fourth u derivative of a cylinder is not zero, it is r * (cos u, sin u). Entries
    // above order 3 are zero because the evaluator does not produce them, so a caller must not
    // take them for real derivatives.
    ASSERT_EQ(gdx__EvalCylinder(0, &c, 5, 1, 1, T()), 0);
    for (int j = 0; j <= 5; ++j) {
        for (int i = 0; i + j <= 5; ++i) {
            if (i + j < 4)
                continue;
            const double *e = table[i + S * j];
            EXPECT_TRUE(e[0] == 0 && e[1] == 0 && e[2] == 0) << i << "," << j;
        }
    }
    // Suuu is produced; the entries of total order 6 and more are left alone.
    EXPECT_NE(table[3][0], 0.0);
    // These are (6, 0), (5, 1), (0, 6) and (5, 5): the first entries past the order 5 triangle at
    // both ends, and the far corner of its square.
    EXPECT_TRUE(Untouched(6));
    EXPECT_TRUE(Untouched(5 + S));
    EXPECT_TRUE(Untouched(S * 6));
    EXPECT_TRUE(Untouched(5 + S * 5));

    // Order 0 writes the point only.
    Fill();
    ASSERT_EQ(gdx__EvalCylinder(0, &c, 0, 1, 1, T()), 0);
    EXPECT_FALSE(Untouched(0));
    EXPECT_TRUE(Untouched(1));
    EXPECT_TRUE(Untouched(S));

    // The highest order a table holds: the whole triangle up to 30.
    Fill();
    // Checks both ends and the middle of the outermost diagonal, (30, 0), (0, 30) and (15, 15).
    // Entry (30, 1) has total order 31 and must stay untouched.
    ASSERT_EQ(gdx__EvalCylinder(0, &c, 30, 1, 1, T()), 0);
    EXPECT_EQ(table[30][0], 0.0);
    EXPECT_EQ(table[S * 30][2], 0.0);
    EXPECT_EQ(table[15 + S * 15][1], 0.0);
    EXPECT_TRUE(Untouched(30 + S));
}

// ---- ranges, normalised maps and refusals ----

// One analytic record of each type, and its evaluator with the raw range it has.
struct RangeCase {
    const char *name;
    Eval eval;
    double u0, u1, v0, v1;
};
// The lambdas from Cases capture this, so the object must stay alive and in place while they are
// used. They read the records at call time, so a Skew applied before the evaluation takes effect.
struct RangeRecords {
    gdx_plane plane = MakePlane(4, 6);
    gdx_cylinder cyl = MakeCylinder(2, 5);
    gdx_cone cone = MakeCone(1, 0.3, 2);
    gdx_sphere sph = MakeSphere(2);
    gdx_torus tor = MakeTorus(3, 1);
    std::vector<RangeCase> Cases()
    {
        return {
            {"plane", [this](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalPlane(f, &plane, o, u, v, t); },
             0, 4, 0, 6},
            {"cylinder",
             [this](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalCylinder(f, &cyl, o, u, v, t); },
             0, kTwoPi, 0, 5},
            {"cone", [this](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalCone(f, &cone, o, u, v, t); },
             0, kTwoPi, 0, 2},
            {"sphere",
             [this](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalSphere(f, &sph, o, u, v, t); }, 0,
             kTwoPi, -kPi / 2, kPi / 2},
            {"torus", [this](int f, int o, double u, double v, double (*t)[3]) { return gdx__EvalTorus(f, &tor, o, u, v, t); },
             0, kTwoPi, 0, kTwoPi},
        };
    }
};

// Every type: normalised parameters give exactly the point of the mapped raw ones, also
// at the range ends.
TEST_F(AnalyticSurf, NormalisedParametersMapOntoEachRange)
{
    RangeRecords recs;
    Skew(recs.plane);
    Skew(recs.cyl);
    Skew(recs.cone);
    Skew(recs.sph);
    Skew(recs.tor);
    // The last pair lies within rounding of 0 and 1 without being written as either, and must land
    // on the range ends themselves.
    const double norm[][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {0.5, 0.5}, {1e-17, 1 - 1e-16}};
    for (const RangeCase &c : recs.Cases()) {
        SCOPED_TRACE(c.name);
        for (const auto &st : norm) {
            // Repeats the mapping the evaluators are expected to use, taking the range ends
            // directly near 0 and 1 so that no rounding enters there. For the sphere's v, 0.5 maps
            // to -pi / 2 + 0.5 * pi = 0. The results are compared for equality, so a change to the
            // form of the mapping on either side can fail the test.
            const double u = st[0] <= 2.220446049250313e-16 ? c.u0 : st[0] >= 0.9999999999999998 ? c.u1 : c.u0 + st[0] * (c.u1 - c.u0);
            const double v = st[1] <= 2.220446049250313e-16 ? c.v0 : st[1] >= 0.9999999999999998 ? c.v1 : c.v0 + st[1] * (c.v1 - c.v0);
            double a[S * 2][3], b[S * 2][3];
            ASSERT_EQ(c.eval(GDX_NORMALISED, 1, st[0], st[1], a), 0);
            ASSERT_EQ(c.eval(0, 1, u, v, b), 0);
            for (int idx : {0, 1, S})
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(a[idx][k], b[idx][k]) << st[0] << " " << st[1] << " entry " << idx;
        }
        // Normalised values outside [0, 1] are refused.
        double t[S * 2][3];
        // One direction at a time is out of range, the other being 0.5, so each direction's check
        // is tested by itself.
        EXPECT_EQ(c.eval(GDX_NORMALISED, 0, 1.01, 0.5, t), GDX_PARMOUTOFRANGE);
        EXPECT_EQ(c.eval(GDX_NORMALISED, 0, 0.5, -0.01, t), GDX_PARMOUTOFRANGE);
    }
}

// Every type: each direction is refused beyond its range by more than the parameter
// tolerance, before anything is written, and accepted just inside the tolerance.
TEST_F(AnalyticSurf, ParametersOutsideTheRangesAreRefused)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    RangeRecords recs;
    for (const RangeCase &c : recs.Cases()) {
        SCOPED_TRACE(c.name);
        // Midpoints keep the other direction valid, so each refusal below comes from the one bad
        // parameter.
        const double um = 0.5 * (c.u0 + c.u1), vm = 0.5 * (c.v0 + c.v1);
        // Closed directions are not wrapped: 2 pi plus twice the tolerance is refused like any
        // other excess. NaN needs its own rows because it compares false with both range ends, so
        // a plain less-than or greater-than check would let it through.
        const double bad[][2] = {{c.u0 - 2 * tol, vm}, {c.u1 + 2 * tol, vm}, {um, c.v0 - 2 * tol},
                                 {um, c.v1 + 2 * tol}, {NAN, vm},          {um, NAN}};
        for (const auto &uv : bad) {
            Fill();
            mpm_DiscardPending(0);
            EXPECT_EQ(c.eval(0, 2, uv[0], uv[1], T()), GDX_PARMOUTOFRANGE) << uv[0] << " " << uv[1];
            EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
            EXPECT_TRUE(Untouched(0));
            EXPECT_TRUE(Untouched(1));
            EXPECT_TRUE(Untouched(2));
        }
        // Within the tolerance outside: the end itself.
        double a[S * 2][3], b[S * 2][3];
        // Goes below the start in u and above the end in v in one call. Exact equality with the
        // end point holds because both parameters are clamped.
        ASSERT_EQ(c.eval(0, 0, c.u0 - 0.5 * tol, c.v1 + 0.5 * tol, a), 0);
        ASSERT_EQ(c.eval(0, 0, c.u0, c.v1, b), 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(a[0][k], b[0][k]);
    }
}

TEST_F(AnalyticSurf, SnapFlagMovesNearEndsOntoThem)
{
    const double tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const gdx_cylinder c = MakeCylinder(2, 5);
    double end[3], near_plain[3], near_snapped[3];
    ASSERT_EQ(gdx__CylinderSurfPoint(0, &c, kTwoPi, 5, end), 0);
    // These parameters lie inside the range, so without the flag they are used as given. Near u =
    // 2 pi the offset moves y by about a whole tolerance (radius 2 times half of it) but x only to
    // second order, which is why just y and z are expected to differ below.
    ASSERT_EQ(gdx__CylinderSurfPoint(0, &c, kTwoPi - 0.5 * tol, 5 - 0.5 * tol, near_plain), 0);
    ASSERT_EQ(gdx__CylinderSurfPoint(GDX_SNAP_TO_ENDS, &c, kTwoPi - 0.5 * tol, 5 - 0.5 * tol, near_snapped), 0);
    EXPECT_NE(near_plain[1], end[1]);
    EXPECT_NE(near_plain[2], end[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(near_snapped[k], end[k]);
}

TEST_F(AnalyticSurf, UnboundedPlaneTakesAnyFiniteParameter)
{
    // u_parm < 0: unbounded both ways, v_parm not consulted.
    const gdx_plane p = MakePlane(-1, 2);
    double pt[3];
    // v_parm is 2, yet v = 7e8 here and v = 5 below are accepted, since the negative u_parm alone
    // decides. Infinity and NaN are still refused.
    ASSERT_EQ(gdx__PlaneSurfPoint(0, &p, -1e9, 7e8, pt), 0);
    EXPECT_V3(pt, 1 - 1e9, 2 + 7e8, 3, 0);
    ASSERT_EQ(gdx__PlaneSurfPoint(0, &p, 3, 5, pt), 0);
    EXPECT_V3(pt, 4, 7, 3, 0);
    EXPECT_EQ(gdx__PlaneSurfPoint(0, &p, INFINITY, 0, pt), GDX_PARMOUTOFRANGE);
    EXPECT_EQ(gdx__PlaneSurfPoint(0, &p, 0, NAN, pt), GDX_PARMOUTOFRANGE);
}

TEST_F(AnalyticSurf, NormalisedEvaluationOfUnboundedSurfacesIsRefused)
{
    const gdx_plane plane = MakePlane(-1, 2);
    const gdx_cylinder cyl = MakeCylinder(2, -1);
    const gdx_cone cone = MakeCone(1, 0.2, -1);
    // An unbounded direction has no length to scale by, so normalised parameters have no meaning
    // there. Each type reports its own code, both as the status and as the last message.
    struct Case {
        const char *name;
        std::function<int()> call;
        mpm_MsgCode code;
    } cases[] = {
        {"plane", [&] { return gdx__EvalPlane(GDX_NORMALISED, &plane, 1, 0.5, 0.5, table); }, GDX_UNBOUNDEDPLANE},
        {"cylinder", [&] { return gdx__EvalCylinder(GDX_NORMALISED, &cyl, 1, 0.5, 0.5, table); }, GDX_UNBOUNDEDCYLINDER},
        {"cone", [&] { return gdx__EvalCone(GDX_NORMALISED, &cone, 1, 0.5, 0.5, table); }, GDX_UNBOUNDEDCONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fill();
        mpm_DiscardPending(0);
        EXPECT_EQ(c.call(), c.code);
        EXPECT_EQ(mpm_LastCode(), c.code);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_TRUE(Untouched(0));
    }
    // Raw parameters are fine on the same surfaces.
    double p[3];
    // The same two records accept raw heights below 0 and far above it, so the refusal comes from
    // the flag and not from the record.
    EXPECT_EQ(gdx__CylinderSurfPoint(0, &cyl, 1, -3, p), 0);
    EXPECT_EQ(gdx__ConeSurfPoint(0, &cone, 1, 30, p), 0);
}

TEST_F(AnalyticSurf, OnlyTheSecondDirectionIsNormalisedToUnitLength)
{
    // ref_vec of length 2 is used as stored; y = unit(axis x ref) has length 1.
    gdx_cylinder c = MakeCylinder(1, 5);
    // At u = 0 the stored length counts: x = 1 + 1 * 2 = 3. At a quarter turn the unit second
    // direction gives y = 2 + 1 = 3. A reference vector that is not unit length therefore turns
    // the circle into an ellipse, and callers must supply a unit one to get the stated radius.
    Set3(c.ref_vec, 2, 0, 0);
    double p[3];
    ASSERT_EQ(gdx__CylinderSurfPoint(0, &c, 0, 0, p), 0);
    EXPECT_V3(p, 3, 2, 3, 0);
    ASSERT_EQ(gdx__CylinderSurfPoint(0, &c, kPi / 2, 0, p), 0);
    EXPECT_V3(p, 1, 3, 3, 1e-15);
}

TEST_F(AnalyticSurf, BadArgumentsAreRefused)
{
    const gdx_sphere s = MakeSphere(1);
    // Orders are valid from 0 to 30, and the record and output pointers must not be null. Each
    // violation gives GDX_BADDATA, distinct from the out-of-range status, and leaves the first
    // table entry alone.
    struct Case {
        const char *name;
        std::function<int()> call;
    } cases[] = {
        {"negative order", [&] { return gdx__EvalSphere(0, &s, -1, 0, 0, table); }},
        {"order above 30", [&] { return gdx__EvalSphere(0, &s, 31, 0, 0, table); }},
        {"no record", [&] { return gdx__EvalSphere(0, nullptr, 1, 0, 0, table); }},
        {"no table", [&] { return gdx__EvalSphere(0, &s, 1, 0, 0, nullptr); }},
        {"no point", [&] { return gdx__SphereSurfPoint(0, &s, 0, 0, nullptr); }},
        {"no plane", [&] { return gdx__EvalPlane(0, nullptr, 0, 0, 0, table); }},
        {"no torus", [&] { return gdx__TorusSurfPoint(0, nullptr, 0, 0, table[0]); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fill();
        mpm_DiscardPending(0);
        EXPECT_EQ(c.call(), GDX_BADDATA);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_TRUE(Untouched(0));
    }
}

TEST_F(AnalyticSurf, PointRoutinesAgreeWithTheEvaluators)
{
    gdx_plane plane = MakePlane(4, 6);
    gdx_cylinder cyl = MakeCylinder(2, 5);
    gdx_cone cone = MakeCone(1, 0.3, 2);
    gdx_sphere sph = MakeSphere(2);
    gdx_torus tor = MakeTorus(3, 1);
    Skew(plane);
    Skew(cyl);
    Skew(cone);
    Skew(sph);
    Skew(tor);
    const double u = 1.2, v = 0.7;
    // One row per type, in the same order in both arrays, so that a single loop can compare them.
    double p[5][3], e[5][S * 2][3];
    ASSERT_EQ(gdx__PlaneSurfPoint(0, &plane, u, v, p[0]), 0);
    ASSERT_EQ(gdx__CylinderSurfPoint(0, &cyl, u, v, p[1]), 0);
    ASSERT_EQ(gdx__ConeSurfPoint(0, &cone, u, v, p[2]), 0);
    ASSERT_EQ(gdx__SphereSurfPoint(0, &sph, u, v, p[3]), 0);
    ASSERT_EQ(gdx__TorusSurfPoint(0, &tor, u, v, p[4]), 0);
    ASSERT_EQ(gdx__EvalPlane(0, &plane, 1, u, v, e[0]), 0);
    ASSERT_EQ(gdx__EvalCylinder(0, &cyl, 1, u, v, e[1]), 0);
    ASSERT_EQ(gdx__EvalCone(0, &cone, 1, u, v, e[2]), 0);
    ASSERT_EQ(gdx__EvalSphere(0, &sph, 1, u, v, e[3]), 0);
    ASSERT_EQ(gdx__EvalTorus(0, &tor, 1, u, v, e[4]), 0);
    for (int t = 0; t < 5; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p[t][k], e[t][0][k]) << t;
    // A refused point leaves the output alone.
    double q[3] = {kCanary, kCanary, kCanary};
    // The latitude 2 is beyond pi / 2, about 1.571.
    EXPECT_EQ(gdx__SphereSurfPoint(0, &sph, 0, 2, q), GDX_PARMOUTOFRANGE);
    EXPECT_EQ(q[0], kCanary);
}

// The skewed frames: the points lie where the closed form in that frame puts them.
TEST_F(AnalyticSurf, GeneralFramesPlaceTheSurfaces)
{
    // a = (1, 2, 2)/3, x = (2, 1, -2)/3, y = a x x = (-2, 2, -1)/3.
    const double a[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3}, x[3] = {2.0 / 3, 1.0 / 3, -2.0 / 3},
                 y[3] = {-2.0 / 3, 2.0 / 3, -1.0 / 3};
    // The frame is written out here rather than read from the record, so it has to be kept in step
    // with the values in Skew.
    const double c[3] = {-0.5, 4, 1.25};
    gdx_torus tor = MakeTorus(3, 1);
    Skew(tor);
    const double u = 0.8, v = 2.1;
    double p[3];
    ASSERT_EQ(gdx__TorusSurfPoint(0, &tor, u, v, p), 0);
    // Distance from the axis, 3 + cos 0.8, about 3.70. The sine of v is subtracted below because v
    // turns from x towards -y.
    const double ring = 3 + std::cos(u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[k], c[k] + ring * (std::cos(v) * x[k] - std::sin(v) * y[k]) + std::sin(u) * a[k], 1e-14);

    gdx_sphere sph = MakeSphere(2);
    Skew(sph);
    // -v / 3 is -0.7, which lies within the latitude range, whereas 2.1 itself would be refused.
    ASSERT_EQ(gdx__SphereSurfPoint(0, &sph, u, -v / 3, p), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[k],
                    c[k] + 2 * (std::cos(-v / 3) * (std::cos(u) * x[k] + std::sin(u) * y[k]) + std::sin(-v / 3) * a[k]),
                    1e-14);
}

} // namespace
