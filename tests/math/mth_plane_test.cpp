// Tests of the math module's lines, planes, fitting and boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "mth.h"

namespace {

// The checks compare with ==, so the marker must survive a copy unchanged. An integral value does,
// and it cannot be mistaken for a component of a unit normal.
constexpr double kUntouched = -123.0;

// Each new object starts with the marker in its four outputs, so a test declares a fresh one per
// fit, or reuses one only after checking that the previous call left it alone.
struct PlaneOut {
    double normal[3] = {kUntouched, kUntouched, kUntouched};
    double d = kUntouched;
    // True only if all four values still hold the marker, so a fit that writes just part of its
    // result counts as having written.
    bool Untouched() const
    {
        return normal[0] == kUntouched && normal[1] == kUntouched && normal[2] == kUntouched && d == kUntouched;
    }
};

// The fitted plane is the known plane n . x = d (n a unit vector) up to the sign.
void ExpectSamePlane(const PlaneOut &out, const double n[3], double d, double tol)
{
    // (n, d) and (-n, -d) describe the same plane, so one sign is taken from the dot product and
    // applied to both parts. For example, a result of (0, 0, -1) with d = -5 matches (0, 0, 1)
    // with d = 5, while flipping only one of them would not match.
    const double sign = mth_Dot(3, out.normal, n) < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(sign * out.normal[i], n[i], tol) << i;
    EXPECT_NEAR(sign * out.d, d, tol);
    // The length has its own tight bound instead of tol: a fit to noisy points may tilt the normal
    // slightly, but it must still return a unit vector.
    EXPECT_NEAR(mth_Length(3, out.normal), 1.0, 1e-14);
}

// ---- plane fit ----

TEST(MthFitPlane, PointsInThePlaneZZero)
{
    struct Case {
        const char *what;
        std::vector<double> pts;
        int expect;
    };
    // For points within tol of z = 0 the return value is 2 if they span the plane, and -2 if they
    // are too few, coincident or collinear. The plane z = 0 is written in both cases, so a
    // negative result does not by itself mean that the outputs are unset.
    const Case cases[] = {
        {"unit square", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 2},
        {"three collinear", {0, 0, 0, 1, 1, 0, 2, 2, 0}, -2},
        {"two points", {0, 0, 0, 1, 0, 0}, -2},
        {"one point", {3, 4, 0}, -2},
        {"all one point", {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0}, -2},
        {"collinear with repeats", {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0}, -2},
        // Repeated points on both sides of an interior point must not hide the corner.
        {"corner behind repeats", {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 0}, 2},
        {"repeats at both ends", {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0}, 2},
        {"within tol of z = 0", {0, 0, 1e-9, 1, 0, -1e-9, 0, 1, 0}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlaneOut out;
        // Points are packed as x, y, z, so the 12 doubles of the unit square make 4 points.
        const int n = static_cast<int>(c.pts.size() / 3);
        EXPECT_EQ(mth_FitPlane(0, c.pts.data(), n, 1e-6, out.normal, &out.d), c.expect);
        // Exact comparison is intended: even with z values of 1e-9 and -1e-9 the result has to be
        // exactly z = 0, not a plane fitted through the small deviations.
        EXPECT_EQ(out.normal[0], 0.0);
        EXPECT_EQ(out.normal[1], 0.0);
        EXPECT_EQ(out.normal[2], 1.0);
        EXPECT_EQ(out.d, 0.0);
    }
}

TEST(MthFitPlane, HorizontalPlaneAwayFromZero)
{
    const double pts[] = {0, 0, 5, 1, 0, 5, 1, 1, 5, 0, 1, 5};
    PlaneOut out;
    // The result is 1 here, because 2 is kept for the plane z = 0. The direction is pinned too:
    // the normal must be +z with d = 5, not -z with d = -5.
    EXPECT_EQ(mth_FitPlane(0, pts, 4, 1e-6, out.normal, &out.d), 1);
    EXPECT_EQ(out.normal[0], 0.0);
    EXPECT_EQ(out.normal[1], 0.0);
    EXPECT_EQ(out.normal[2], 1.0);
    EXPECT_EQ(out.d, 5.0);
}

TEST(MthFitPlane, TooFewOrDegeneratePointsWriteNothing)
{
    struct Case {
        const char *what;
        std::vector<double> pts;
    };
    // Away from z = 0, points that do not span a plane give -1 instead of -2. That includes
    // collinear points sharing z = 5: the constant height is not used to pick a horizontal plane.
    const Case cases[] = {
        {"no points", {}},
        {"two points off z = 0", {0, 0, 1, 1, 0, 2}},
        {"collinear in space", {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4}},
        {"one point repeated off z = 0", {1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {"collinear at constant z", {0, 0, 5, 1, 1, 5, 2, 2, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlaneOut out;
        const int n = static_cast<int>(c.pts.size() / 3);
        // Flag 0x1 makes the fit write a plane that misses the tolerance, but it must not produce
        // one where the points determine none. The empty case passes a null pointer explicitly,
        // since data() of an empty vector may or may not be null.
        EXPECT_EQ(mth_FitPlane(0x1, c.pts.empty() ? nullptr : c.pts.data(), n, 1e-6, out.normal, &out.d), -1);
        EXPECT_TRUE(out.Untouched());
    }
}

TEST(MthFitPlane, InclinedPlaneExactAndNoisy)
{
    // x + y + z = 1, and a plane with a different dominant direction.
    struct Case {
        double n[3];
        double d;
    };
    const double r3 = 1.0 / std::sqrt(3.0);
    // The normals must have unit length for d to be the distance from the origin: 0.36 + 0.64 = 1
    // and 0.2304 + 0.36 + 0.4096 = 1. The first plane is x + y + z = 1 divided by sqrt(3), which
    // makes its d equal to r3.
    const Case planes[] = {
        {{r3, r3, r3}, r3},
        {{0.0, 0.6, -0.8}, 2.0},
        {{0.48, 0.6, 0.64}, -3.0},
    };
    // A fixed seed repeats the engine's sequence on each run. The distributions may still map it
    // differently in another standard library, so the tolerances below must not depend on
    // particular draws.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    std::uniform_real_distribution<double> noise(-1e-7, 1e-7);
    for (const Case &pl : planes) {
        SCOPED_TRACE(pl.d);
        // Two unit directions in the plane.
        double e1[3], e2[3];
        // A fatal check, because e1 and e2 have no values to build points from if this call fails.
        ASSERT_EQ(mth_FrameFromNormal(0, pl.n, e1, e2), 0);
        std::vector<double> exact, noisy;
        for (int k = 0; k < 12; ++k) {
            const double s = u(rng), t = u(rng);
            for (int i = 0; i < 3; ++i) {
                // d * n is the plane's point nearest the origin, and e1 and e2 are perpendicular
                // to n, so n . v = d for whatever s and t are drawn.
                const double v = pl.d * pl.n[i] + s * e1[i] + t * e2[i];
                exact.push_back(v);
                // Noise of up to 1e-7 per coordinate moves a point at most about 1.7e-7 off the
                // plane. That lies between the tolerances used below, 1e-5 which must accept it
                // and 1e-10 which must reject it.
                noisy.push_back(v + noise(rng));
            }
        }
        PlaneOut out;
        EXPECT_EQ(mth_FitPlane(0, exact.data(), 12, 1e-9, out.normal, &out.d), 1);
        ExpectSamePlane(out, pl.n, pl.d, 1e-12);

        PlaneOut loose;
        EXPECT_EQ(mth_FitPlane(0, noisy.data(), 12, 1e-5, loose.normal, &loose.d), 1);
        ExpectSamePlane(loose, pl.n, pl.d, 1e-6);
        for (int k = 0; k < 12; ++k)
            EXPECT_LE(std::fabs(mth_Dot(3, loose.normal, &noisy[3 * k]) - loose.d), 1e-5);

        PlaneOut strict;
        // With flags 0, a fit that misses the tolerance returns 0 and leaves the outputs alone.
        EXPECT_EQ(mth_FitPlane(0, noisy.data(), 12, 1e-10, strict.normal, &strict.d), 0);
        EXPECT_TRUE(strict.Untouched());
        PlaneOut forced;
        // With 0x1 the best plane is written although the return value is still 0, so the caller
        // has to read the return value to learn whether the points really lie within tol.
        EXPECT_EQ(mth_FitPlane(0x1, noisy.data(), 12, 1e-10, forced.normal, &forced.d), 0);
        ExpectSamePlane(forced, pl.n, pl.d, 1e-6);
    }
}

TEST(MthFitPlane, OnePointOffThePlane)
{
    // x + y + z = 1 at five points, then the last one moved off by 1e-3.
    std::vector<double> pts = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0, 0.25, 0.25, 0.5};
    PlaneOut on;
    EXPECT_EQ(mth_FitPlane(0, pts.data(), 5, 1e-6, on.normal, &on.d), 1);
    const double r3 = 1.0 / std::sqrt(3.0);
    const double n[3] = {r3, r3, r3};
    ExpectSamePlane(on, n, r3, 1e-12);

    // Index 14 is the z of the fifth point (4 * 3 + 2). Moving it by 1e-3 puts it about 5.8e-4
    // from the old plane, far beyond the tolerance of 1e-6.
    pts[14] += 1e-3;
    PlaneOut off;
    EXPECT_EQ(mth_FitPlane(0, pts.data(), 5, 1e-6, off.normal, &off.d), 0);
    EXPECT_TRUE(off.Untouched());
    // The same object can be reused because the line before has shown that it still holds the
    // marker.
    EXPECT_EQ(mth_FitPlane(0x1, pts.data(), 5, 1e-6, off.normal, &off.d), 0);
    EXPECT_FALSE(off.Untouched());
}

TEST(MthFitPlane, ThreePointsAreAlwaysPlanar)
{
    const double pts[] = {0, 0, 0, 10, 0, 1, 0, 10, -3};
    PlaneOut out;
    // Three points that are not collinear fit their plane whatever the tolerance, so even 1e-300
    // must not turn rounding errors into a rejection. The first point is the origin, hence d = 0
    // below.
    EXPECT_EQ(mth_FitPlane(0, pts, 3, 1e-300, out.normal, &out.d), 1);
    // The normal is perpendicular to both edges.
    const double e1[3] = {10, 0, 1}, e2[3] = {0, 10, -3};
    EXPECT_NEAR(mth_Dot(3, out.normal, e1), 0.0, 1e-12);
    EXPECT_NEAR(mth_Dot(3, out.normal, e2), 0.0, 1e-12);
    EXPECT_NEAR(out.d, 0.0, 1e-12);
}

TEST(MthFitPlane, NormalNearAnAxisIsSnapped)
{
    // z = 3 + 5e-13 x: the normal's z lies within 1e-13 of -1, so x and y become
    // exactly 0 although x is above the zero tolerance.
    std::vector<double> pts;
    for (double x : {0.0, 1.0, 2.0})
        for (double y : {0.0, 1.0})
            pts.insert(pts.end(), {x, y, 3.0 + 5e-13 * x});
    PlaneOut out;
    // A tolerance of 1e-16 is finer than the spacing of doubles near 3, so rounding decides
    // between 0 and 1 and both are accepted below. Flag 0x1 ensures that the normal is written
    // either way.
    const int r = mth_FitPlane(0x1, pts.data(), 6, 1e-16, out.normal, &out.d);
    EXPECT_GE(r, 0);
    EXPECT_EQ(out.normal[0], 0.0);
    EXPECT_EQ(out.normal[1], 0.0);
    // The sign of the normal is left open here, so magnitudes are compared.
    EXPECT_NEAR(std::fabs(out.normal[2]), 1.0, 1e-13);
    EXPECT_NEAR(std::fabs(out.d), 3.0, 1e-11);

    // A vertical plane 0.6 x + 0.8 y = 2: a vanishing z component is zeroed.
    std::vector<double> wall;
    // s moves along (-0.8, 0.6), which is perpendicular to (0.6, 0.8), starting from (1.2, 1.6),
    // where 0.6 * 1.2 + 0.8 * 1.6 = 2. Since z is free, the normal has no z component.
    for (double s : {-1.0, 0.5, 2.0})
        for (double z : {0.0, 3.0})
            wall.insert(wall.end(), {1.2 - 0.8 * s, 1.6 + 0.6 * s, z});
    PlaneOut w;
    EXPECT_EQ(mth_FitPlane(0, wall.data(), 6, 1e-9, w.normal, &w.d), 1);
    EXPECT_EQ(w.normal[2], 0.0);
    const double n[3] = {0.6, 0.8, 0.0};
    ExpectSamePlane(w, n, 2.0, 1e-12);
}

// ---- line fit ----

TEST(MthFitLine2D, FitsAndReportsTheExtremePoints)
{
    const double line[] = {3, 7, 0, 1, 4, 9, 1, 3, 2, 5}; // y = 2x + 1, unordered
    double a[2], b[2];
    // a and b are the ends of the fitted line at the smallest and largest x, not the first and
    // last points given: x = 0 gives (0, 1) and x = 4 gives (4, 9).
    ASSERT_EQ(mth_FitLine2D(0, line, 5, 2, 1e-9, a, b), 0);
    EXPECT_NEAR(a[0], 0.0, 1e-12);
    EXPECT_NEAR(a[1], 1.0, 1e-12);
    EXPECT_NEAR(b[0], 4.0, 1e-12);
    EXPECT_NEAR(b[1], 9.0, 1e-12);
    // With 0x2, b receives the direction from a to the far end instead of the end itself: (4, 9) -
    // (0, 1) = (4, 8).
    ASSERT_EQ(mth_FitLine2D(0x2, line, 5, 2, 1e-9, a, b), 0);
    EXPECT_NEAR(b[0], 4.0, 1e-12);
    EXPECT_NEAR(b[1], 8.0, 1e-12);

    // Steep: x is fitted on y.
    const double vertical[] = {3, 2, 3, 0, 3, 3, 3, 1};
    // The x values do not vary, so a slope of y over x would divide by zero. With the roles
    // swapped, the ends come from the smallest and largest y, 0 and 3, which are returned exactly.
    ASSERT_EQ(mth_FitLine2D(0, vertical, 4, 2, 1e-9, a, b), 0);
    EXPECT_NEAR(a[0], 3.0, 1e-12);
    EXPECT_EQ(a[1], 0.0);
    EXPECT_NEAR(b[0], 3.0, 1e-12);
    EXPECT_EQ(b[1], 3.0);

    // Least squares: (0,0), (1,1), (2,0) give y = 1/3.
    const double vee[] = {0, 0, 1, 1, 2, 0};
    // The y values 0, 1, 0 are symmetric about x = 1, so the slope is 0 and the height is their
    // mean. The ends lie on the fitted line at x = 0 and x = 2, not on the input points.
    ASSERT_EQ(mth_FitLine2D(0, vee, 3, 2, 1e-9, a, b), 0);
    EXPECT_NEAR(a[0], 0.0, 1e-12);
    EXPECT_NEAR(a[1], 1.0 / 3, 1e-12);
    EXPECT_NEAR(b[0], 2.0, 1e-12);
    EXPECT_NEAR(b[1], 1.0 / 3, 1e-12);

    // Points three doubles apart (x, y and an ignored value).
    const double strided[] = {0, 1, 99, 1, 3, 99, 2, 5, 99};
    ASSERT_EQ(mth_FitLine2D(0, strided, 3, 3, 1e-9, a, b), 0);
    EXPECT_NEAR(a[1], 1.0, 1e-12);
    EXPECT_NEAR(b[0], 2.0, 1e-12);
    EXPECT_NEAR(b[1], 5.0, 1e-12);
}

TEST(MthFitLine2D, TwoPointsAndNoLine)
{
    const double two[] = {1, 2, 4, 6};
    double a[2] = {0, 0}, b[2] = {0, 0};
    // Two points are returned exactly as given, without the rounding of a least squares fit, hence
    // the exact comparisons.
    ASSERT_EQ(mth_FitLine2D(0, two, 2, 2, 1e-9, a, b), 0);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[1], 2.0);
    EXPECT_EQ(b[0], 4.0);
    EXPECT_EQ(b[1], 6.0);
    ASSERT_EQ(mth_FitLine2D(0x2, two, 2, 2, 1e-9, a, b), 0);
    EXPECT_EQ(b[0], 3.0);
    EXPECT_EQ(b[1], 4.0);

    const double close[] = {1, 2, 1 + 1e-10, 2};
    const double same[] = {5, 5, 5, 5, 5, 5};
    // Status 1 means that no line is defined: fewer than two points, or points closer together
    // than the tolerance, such as 1e-10 against 1e-9. The count decides, even when the array holds
    // more points.
    EXPECT_EQ(mth_FitLine2D(0, two, 1, 2, 1e-9, a, b), 1);
    EXPECT_EQ(mth_FitLine2D(0, two, 0, 2, 1e-9, a, b), 1);
    EXPECT_EQ(mth_FitLine2D(0, close, 2, 2, 1e-9, a, b), 1);
    EXPECT_EQ(mth_FitLine2D(0, same, 3, 2, 1e-9, a, b), 1);
}

// ---- projections ----

TEST(MthProjectPntLine, FootAndParameterSnapping)
{
    const double p[3] = {0, 0, 0}, q[3] = {1, 1, 0}, x[3] = {2, 3, 4};
    double foot[3], t;
    // t = (x - p) . (q - p) / |q - p|^2 = (2 + 3) / 2 = 2.5. The line is infinite, so t is not
    // clamped to 1 and the foot lies beyond q.
    EXPECT_EQ(mth_ProjectPntLine(0, p, q, x, foot, &t), 0);
    EXPECT_DOUBLE_EQ(t, 2.5);
    EXPECT_DOUBLE_EQ(foot[0], 2.5);
    EXPECT_DOUBLE_EQ(foot[1], 2.5);
    EXPECT_EQ(foot[2], 0.0);

    // t within 1e-13 of 1: snapped with flags 0 only; the foot keeps the exact value.
    const double e[3] = {1, 0, 0}, nearEnd[3] = {1 + 5e-14, 1, 0};
    EXPECT_EQ(mth_ProjectPntLine(0, p, e, nearEnd, foot, &t), 0);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(foot[0], 1 + 5e-14);
    EXPECT_EQ(mth_ProjectPntLine(0x2, p, e, nearEnd, foot, &t), 0);
    EXPECT_EQ(t, 1 + 5e-14);

    // x at q itself.
    const double a[3] = {0.1, 0.2, 0.3}, b[3] = {0.7, -0.5, 0.9};
    EXPECT_EQ(mth_ProjectPntLine(0, a, b, b, foot, &t), 0);
    EXPECT_EQ(t, 1.0);

    // t near 0 is snapped in both modes.
    const double nearStart[3] = {3e-14, 5, 0};
    for (int flags : {0, 0x2}) {
        EXPECT_EQ(mth_ProjectPntLine(flags, p, e, nearStart, foot, &t), 0);
        EXPECT_EQ(t, 0.0);
        EXPECT_EQ(foot[0], 3e-14);
    }

    // Coincident defining points.
    const double r[3] = {4, 5, 6};
    // With no direction to project on, the status is 1, t is 0 and the foot is the defining point
    // itself.
    EXPECT_EQ(mth_ProjectPntLine(0, r, r, x, foot, &t), 1);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(foot[0], 4.0);
    EXPECT_EQ(foot[2], 6.0);
}

TEST(MthProjectPntLine, ResidualIsPerpendicularOnRandomLines)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    for (int k = 0; k < 500; ++k) {
        const double p[3] = {u(rng), u(rng), u(rng)}, q[3] = {u(rng), u(rng), u(rng)};
        double x[3] = {u(rng), u(rng), u(rng)};
        double d[3], foot[3], t, r[3];
        mth_Sub(3, q, p, d);
        // Fatal checks stop at the first bad line instead of repeating the failure for the
        // remaining ones.
        ASSERT_EQ(mth_ProjectPntLine(0, p, q, x, foot, &t), 0);
        mth_Sub(3, x, foot, r);
        ASSERT_NEAR(mth_Dot(3, r, d), 0.0, 1e-9);
        for (int i = 0; i < 3; ++i)
            ASSERT_NEAR(foot[i], p[i] + t * d[i], 1e-9);
        // The foot may be written over x.
        const double before[3] = {foot[0], foot[1], foot[2]};
        // x is input and output at once, so the projection must not read a coordinate of x after
        // writing it. The result has to equal the separate call bit for bit.
        ASSERT_EQ(mth_ProjectPntLine(0, p, q, x, x, &t), 0);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(x[i], before[i]);
    }
}

TEST(MthProjectPntLine2D, FootAndZeroDirection)
{
    const double p[2] = {1, 1}, q[2] = {3, 1}, x[2] = {2, 5};
    double foot[2], t;
    EXPECT_EQ(mth_ProjectPntLine2D(0, p, q, x, foot, &t), 0);
    EXPECT_EQ(t, 0.5);
    EXPECT_EQ(foot[0], 2.0);
    EXPECT_EQ(foot[1], 1.0);
    const double dir[2] = {0, 4};
    // Here 0x2 makes the third argument a direction instead of a second point: t = (4 * 4) / 16 =
    // 1 and the foot is (1, 1) + (0, 4). The 3D tests above use 0x2 only with p at the origin,
    // where both readings give the same line.
    EXPECT_EQ(mth_ProjectPntLine2D(0x2, p, dir, x, foot, &t), 0);
    EXPECT_EQ(t, 1.0);
    EXPECT_EQ(foot[0], 1.0);
    EXPECT_EQ(foot[1], 5.0);
    // Unlike the 3D function, this one returns 0 for coincident points, so the status does not
    // reveal the degenerate line. The foot falls back to p with t = 0.
    EXPECT_EQ(mth_ProjectPntLine2D(0, p, p, x, foot, &t), 0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(foot[0], 1.0);
    EXPECT_EQ(foot[1], 1.0);
}

TEST(MthClosestOnLine, SegmentsDirectionsAndDegenerateLines)
{
    // In mode 0, v is a second point on the line; in mode 2 it is a direction. Only the first n
    // entries of each array are used, and the rest stay zero.
    struct Case {
        int mode, n;
        double x[4], p[4], v[4];
        double foot[4], t, dist;
    };
    // The fourth row tells the modes apart: with v as a direction, t = 10 / 25 = 0.4 and the foot
    // is (1, 0, 2). The last two rows have a zero or nearly zero direction, which must give t = 0,
    // the foot at p and the plain distance to p, such as 5 for the offset (3, 4, 0).
    const Case cases[] = {
        {0, 2, {1, 1}, {0, 0}, {2, 0}, {1, 0}, 0.5, 1.0},
        {0, 2, {4, 3}, {0, 0}, {2, 0}, {4, 0}, 2.0, 3.0},
        {2, 2, {1, 1}, {0, 0}, {2, 0}, {1, 0}, 0.5, 1.0},
        {2, 3, {1, 2, 2}, {1, 0, 0}, {0, 0, 5}, {1, 0, 2}, 0.4, 2.0},
        {0, 4, {1, 1, 1, 1}, {0, 0, 0, 0}, {2, 2, 2, 2}, {1, 1, 1, 1}, 0.5, 0.0},
        {0, 3, {1, 2, 2}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0.0, std::sqrt(8.0)},
        {2, 3, {4, 4, 0}, {1, 0, 0}, {1e-14, 0, 0}, {1, 0, 0}, 0.0, 5.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " n " << c.n << " x0 " << c.x[0]);
        double foot[4] = {-9, -9, -9, -9}, t = -9;
        EXPECT_NEAR(mth_ClosestOnLine(c.mode, c.n, c.x, c.p, c.v, foot, &t), c.dist, 1e-14);
        EXPECT_NEAR(t, c.t, 1e-15);
        for (int i = 0; i < c.n; ++i)
            EXPECT_NEAR(foot[i], c.foot[i], 1e-14) << i;
    }
}

TEST(MthFootOnLine, FootAndDistance)
{
    const double p[3] = {1, 1, 1}, u[3] = {0, 1, 0}, x[3] = {4, 3, 5};
    double dist, foot[3];
    // u has unit length, so the step along the line is simply (x - p) . u = 2. What remains is the
    // offset (3, 0, 4), of length 5.
    mth_FootOnLine(p, u, x, &dist, foot);
    EXPECT_EQ(foot[0], 1.0);
    EXPECT_EQ(foot[1], 3.0);
    EXPECT_EQ(foot[2], 1.0);
    EXPECT_DOUBLE_EQ(dist, 5.0);
}

TEST(MthProjectPntPlane, AnyNonZeroNormalAndTheZeroNormal)
{
    const mth_Plane plane = {{0, 0, 2}, 4}; // z = 2
    const double x[3] = {1, 2, 7};
    double out[3];
    // The normal has length 2, so the step must be divided by its squared length: (14 - 4) / 4 =
    // 2.5, and 7 - 2.5 * 2 = 2. Treating the normal as a unit vector would miss the plane.
    EXPECT_EQ(mth_ProjectPntPlane(0, x, &plane, out), 0);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(out[2], 2.0);

    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    for (int k = 0; k < 200; ++k) {
        const mth_Plane pl = {{u(rng), u(rng), u(rng)}, u(rng)};
        double y[3] = {u(rng), u(rng), u(rng)}, r[3], c[3];
        ASSERT_EQ(mth_ProjectPntPlane(0, y, &pl, r), 0);
        ASSERT_NEAR(mth_Dot(3, pl.normal, r), pl.d, 1e-9);
        mth_Sub(3, y, r, c);
        // Lying on the plane is not enough for the nearest point; the move from y must also run
        // along the normal, which makes this cross product vanish.
        mth_Cross(c, pl.normal, c);
        ASSERT_NEAR(mth_Length(3, c), 0.0, 1e-9);
        ASSERT_EQ(mth_ProjectPntPlane(0, y, &pl, y), 0); // in place
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(y[i], r[i]);
    }

    // No plane: the point comes back unchanged with a status, never a division by zero.
    const mth_Plane none = {{0, 0, 0}, 1};
    EXPECT_EQ(mth_ProjectPntPlane(0, x, &none, out), MTH_ZERO_VECTOR);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(out[2], 7.0);
}

// ---- line intersections ----

TEST(MthIntersect2DLines, IntersectionsAndOutputFlags)
{
    struct Case {
        double p0[2], d0[2], p1[2], d1[2];
        double t0, t1, pt[2];
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {3, -2}, {0, 1}, 3.0, 2.0, {3, 0}},
        {{1, 0}, {0, 2}, {0, 3}, {1, 0}, 1.5, 1.0, {1, 3}}, // first direction vertical
        {{0, 0}, {1, 1}, {0, 2}, {1, -1}, 1.0, 1.0, {1, 1}},
        {{2, 2}, {-2, 0}, {0, 0}, {0, 4}, 1.0, 0.5, {0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t0);
        double t0 = -9, t1 = -9, pt[2] = {-9, -9};
        // With flags 0 only the two parameters are written, and pt must keep its -9.
        EXPECT_EQ(mth_Intersect2DLines(0, 1e-9, c.p0, c.d0, c.p1, c.d1, &t0, &t1, pt), 0);
        EXPECT_NEAR(t0, c.t0, 1e-14);
        EXPECT_NEAR(t1, c.t1, 1e-14);
        EXPECT_EQ(pt[0], -9.0);

        t0 = t1 = -9;
        // 0x2 alone asks for the point and leaves the parameters alone, which is why they are
        // reset to -9 first.
        EXPECT_EQ(mth_Intersect2DLines(0x2, 1e-9, c.p0, c.d0, c.p1, c.d1, &t0, &t1, pt), 0);
        EXPECT_NEAR(pt[0], c.pt[0], 1e-14);
        EXPECT_NEAR(pt[1], c.pt[1], 1e-14);
        EXPECT_EQ(t0, -9.0);
        EXPECT_EQ(t1, -9.0);

        // 0x3 gives both. t0 and t1 still hold -9 from the call before, so the checks below prove
        // that this call wrote them.
        EXPECT_EQ(mth_Intersect2DLines(0x3, 1e-9, c.p0, c.d0, c.p1, c.d1, &t0, &t1, pt), 0);
        EXPECT_NEAR(t0, c.t0, 1e-14);
        EXPECT_NEAR(t1, c.t1, 1e-14);
    }
}

TEST(MthIntersect2DLines, ParallelLinesWriteNothing)
{
    const double p0[2] = {0, 0}, p1[2] = {0, 1};
    // Scaled and opposite directions count as parallel, and so does a zero direction. In the
    // second pair both lines are x = 0, so coincident lines are reported the same way as separate
    // ones.
    const double dirs[][2][2] = {
        {{1, 1}, {2, 2}},
        {{0, 1}, {0, -3}},
        {{1, 0}, {-1, 0}},
        {{0, 0}, {1, 0}},
    };
    for (const auto &d : dirs) {
        double t0 = -9, t1 = -9, pt[2] = {-9, -9};
        EXPECT_EQ(mth_Intersect2DLines(0x3, 1e-9, p0, d[0], p1, d[1], &t0, &t1, pt), MTH_PARALLELLINES);
        EXPECT_EQ(t0, -9.0);
        EXPECT_EQ(t1, -9.0);
        EXPECT_EQ(pt[0], -9.0);
    }
}

TEST(MthLineLineClosest, SkewPerpendicularLines)
{
    const double p0[3] = {0, 0, 0}, d0[3] = {1, 0, 0};
    const double p1[3] = {3, -1, 2}, d1[3] = {0, 1, 0};
    double t0 = -9, t1 = -9, pt[3] = {-9, -9, -9};
    // The common perpendicular runs from (3, 0, 0) to (3, 0, 2), and the default point is its
    // middle, at z = 1.
    EXPECT_EQ(mth_LineLineClosest(0x2, 1e-9, p0, d0, p1, d1, &t0, &t1, pt), 0);
    EXPECT_NEAR(pt[0], 3.0, 1e-14);
    EXPECT_NEAR(pt[1], 0.0, 1e-14);
    EXPECT_NEAR(pt[2], 1.0, 1e-14);
    EXPECT_EQ(t0, -9.0);
    // Adding 0x4 selects the point on the second line instead of the middle, so z becomes 2.
    EXPECT_EQ(mth_LineLineClosest(0x2 | 0x4, 1e-9, p0, d0, p1, d1, &t0, &t1, pt), 0);
    EXPECT_NEAR(pt[2], 2.0, 1e-14);
    // The earlier calls have written pt, so the marker is put back to show that 0x1 gives only the
    // parameters.
    pt[0] = -9;
    EXPECT_EQ(mth_LineLineClosest(0x1, 1e-9, p0, d0, p1, d1, &t0, &t1, pt), 0);
    EXPECT_NEAR(t0, 3.0, 1e-14);
    EXPECT_NEAR(t1, 1.0, 1e-14);
    EXPECT_EQ(pt[0], -9.0);
}

TEST(MthLineLineClosest, RandomLinesMeetTheCommonPerpendicular)
{
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    for (int k = 0; k < 300; ++k) {
        const double p0[3] = {u(rng), u(rng), u(rng)}, d0[3] = {u(rng), u(rng), u(rng)};
        const double p1[3] = {u(rng), u(rng), u(rng)}, d1[3] = {u(rng), u(rng), u(rng)};
        double t0, t1, pt[3];
        // Nearly parallel draws are skipped, since t0, t1 and pt are then not set.
        if (mth_LineLineClosest(0x3, 1e-6, p0, d0, p1, d1, &t0, &t1, pt) != 0)
            continue;
        double a[3], b[3], w[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = p0[i] + t0 * d0[i];
            b[i] = p1[i] + t1 * d1[i];
            w[i] = b[i] - a[i];
            ASSERT_NEAR(pt[i], 0.5 * (a[i] + b[i]), 1e-9);
        }
        // The shortest connection between two lines is perpendicular to both, so these two
        // conditions identify the right t0 and t1 without a second solver.
        ASSERT_NEAR(mth_Dot(3, w, d0), 0.0, 1e-8);
        ASSERT_NEAR(mth_Dot(3, w, d1), 0.0, 1e-8);
    }
}

TEST(MthLineLineClosest, ParallelOrDegenerateLinesWriteNothing)
{
    const double p0[3] = {0, 0, 0}, p1[3] = {0, 1, 0};
    const double dirs[][2][3] = {
        {{1, 2, 3}, {-2, -4, -6}},
        {{0, 0, 0}, {1, 0, 0}},
        {{1, 0, 0}, {1e-12, 0, 0}},
    };
    for (const auto &d : dirs) {
        double t0 = -9, t1 = -9, pt[3] = {-9, -9, -9};
        EXPECT_EQ(mth_LineLineClosest(0x3, 1e-9, p0, d[0], p1, d[1], &t0, &t1, pt), MTH_PARALLELLINES);
        EXPECT_EQ(t0, -9.0);
        EXPECT_EQ(t1, -9.0);
        EXPECT_EQ(pt[0], -9.0);
    }
}

// ---- collinearity, coplanarity, degenerate triangles ----

TEST(MthIsCollinear, StraightOnWithinTheTurnTolerance)
{
    const double th = 1e-3; // 1 - cos(th) is about 5e-7
    struct Case {
        const char *what;
        double p0[3], p1[3], p2[3];
        double tol;
        int expect;
    };
    // The tolerance applies to 1 - cos of the turn, so the small turn of about 5e-7 passes 1e-6
    // and fails 1e-7. A leg of only 3e-7 has no reliable direction, and those triples count as
    // collinear although the turn is a right angle.
    const Case cases[] = {
        {"straight", {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 1e-12, 1},
        {"turns back", {0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, 1e-6, 0},
        {"right angle", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 0.5, 0},
        {"small turn, loose", {0, 0, 0}, {1, 0, 0}, {1 + std::cos(th), std::sin(th), 0}, 1e-6, 1},
        {"small turn, strict", {0, 0, 0}, {1, 0, 0}, {1 + std::cos(th), std::sin(th), 0}, 1e-7, 0},
        {"short first leg", {1, 3e-7, 0}, {1, 0, 0}, {1, 0, 5}, 1e-12, 1},
        {"short second leg", {0, 0, 0}, {1, 0, 0}, {1, 3e-7, 0}, 1e-12, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mth_IsCollinear(3, c.tol, c.p0, c.p1, c.p2), c.expect);
    }
    // Only the first n coordinates count.
    const double a[2] = {0, 0}, b[2] = {1, 1}, c2[2] = {2, 2}, d[2] = {2, 3};
    EXPECT_EQ(mth_IsCollinear(2, 1e-12, a, b, c2), 1);
    EXPECT_EQ(mth_IsCollinear(2, 1e-3, a, b, d), 0);
    // With one coordinate the points are 0, 1 and 2, which go straight on, although the same
    // points fail in two dimensions.
    EXPECT_EQ(mth_IsCollinear(1, 1e-12, a, b, d), 1);
}

TEST(MthIsPolylineLinear, EveryTripleMustGoStraightOn)
{
    const double straight[] = {0, 0, 1, 1, 2, 2, 5, 5, 9, 9};
    const double kinked[] = {0, 0, 1, 1, 2, 2, 3, 2, 4, 2};
    EXPECT_EQ(mth_IsPolylineLinear(straight, 5, 2, 1e-3, 1e-9), 1);
    EXPECT_EQ(mth_IsPolylineLinear(kinked, 5, 2, 1e-3, 1e-9), 0);
    // The kink starts after the third point, so a count of 3 does not see it. Two points contain
    // no triple and therefore pass.
    EXPECT_EQ(mth_IsPolylineLinear(kinked, 3, 2, 1e-3, 1e-9), 1);
    EXPECT_EQ(mth_IsPolylineLinear(kinked, 2, 2, 1e-3, 1e-9), 1);
    const double space[] = {0, 0, 0, 1, 2, 3, 2, 4, 6};
    EXPECT_EQ(mth_IsPolylineLinear(space, 3, 3, 0.0, 1e-12), 1);
}

TEST(MthPointsOnLine, FarthestPairAndDistanceToTheLine)
{
    // On y = x / 2, out of order; the extremes are points 2 and 4.
    std::vector<double> pts = {2, 1, 1, 0.5, -4, -2, 3, 1.5, 8, 4};
    int i = -1, j = -1;
    EXPECT_EQ(mth_PointsOnLine(pts.data(), 5, 2, 1e-9, 1e-6, &i, &j), 1);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 4);

    pts[1] += 0.01; // point 0 is now about 0.009 off the line
    i = j = -1;
    // 0.01 in y is 0.01 * 2 / sqrt(5), about 0.0089, across the line: beyond 1e-3 but within 1e-2.
    // On failure the indices are left as they were.
    EXPECT_EQ(mth_PointsOnLine(pts.data(), 5, 2, 1e-9, 1e-3, &i, &j), 0);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(mth_PointsOnLine(pts.data(), 5, 2, 1e-9, 1e-2, &i, &j), 1);

    // Ties go to the first pair.
    const double square[] = {0, 0, 1, 0, 1, 1, 0, 1};
    // Both diagonals have length sqrt(2), so pairs (0, 2) and (1, 3) tie. The distance tolerance
    // of 10 lets the other corners pass, which leaves only the choice of pair to be tested.
    EXPECT_EQ(mth_PointsOnLine(square, 4, 2, 1e-9, 10.0, &i, &j), 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 2);

    const double space[] = {1, 1, 1, 3, 3, 3, 2, 2, 2 + 1e-8};
    EXPECT_EQ(mth_PointsOnLine(space, 3, 3, 1e-9, 1e-7, &i, &j), 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 1);
    EXPECT_EQ(mth_PointsOnLine(space, 3, 3, 1e-9, 1e-9, &i, &j), 0);

    const double together[] = {1, 1, 1 + 1e-12, 1, 1, 1};
    // The farthest pair is 1e-12 apart, below the 1e-9 needed to define a line, so the result is 0
    // however generous the distance tolerance is.
    EXPECT_EQ(mth_PointsOnLine(together, 3, 2, 1e-9, 1.0, &i, &j), 0);
    EXPECT_EQ(mth_PointsOnLine(together, 1, 2, 1e-9, 1.0, &i, &j), 0);
}

TEST(MthIsCoplanar, DistanceFromThePlaneOfThreePoints)
{
    const double p[3] = {1, 0, 0}, q[3] = {0, 0, 0}, r[3] = {0, 1, 0};
    const double in[3] = {5, -7, 1e-10}, off[3] = {0, 0, 0.5};
    EXPECT_EQ(mth_IsCoplanar(p, q, r, in, 1e-9), 1);
    EXPECT_EQ(mth_IsCoplanar(p, q, r, off, 0.1), 0);
    // The limit itself is included: a distance of 0.5 passes a tolerance of 0.5.
    EXPECT_EQ(mth_IsCoplanar(p, q, r, off, 0.5), 1);
    const double r2[3] = {2, 0, 0};
    // Three collinear points define no plane, which gives -1 instead of 0. Since -1 is also true
    // in a condition, a caller has to compare the result with 1.
    EXPECT_EQ(mth_IsCoplanar(p, q, r2, off, 0.1), -1);
    // A tilted plane: x + y + z = 1 scaled apart.
    const double a[3] = {10, 0, -9}, b[3] = {0, 1, 0}, c[3] = {0, 0, 1}, s[3] = {3, 3, -5};
    EXPECT_EQ(mth_IsCoplanar(a, b, c, s, 1e-9), 1);
}

TEST(MthIsDegenerateTriangle, AreaAgainstTheTolerance)
{
    const double p0[3] = {0, 0, 7}, p1[3] = {4, 0, 7}, p2[3] = {0, 3, 7}; // area 6
    // An area equal to the tolerance already counts as degenerate: 4 * 3 / 2 = 6 against 6.0, but
    // not against 5.9.
    EXPECT_EQ(mth_IsDegenerateTriangle(2, 6.0, p0, p1, p2), 1);
    EXPECT_EQ(mth_IsDegenerateTriangle(2, 5.9, p0, p1, p2), 0);
    EXPECT_EQ(mth_IsDegenerateTriangle(3, 6.0, p0, p1, p2), 1);
    EXPECT_EQ(mth_IsDegenerateTriangle(3, 5.9, p0, p1, p2), 0);
    const double q2[3] = {0, 0, 10}; // in 3D: legs 4 and 3 at right angles, area 6
    EXPECT_EQ(mth_IsDegenerateTriangle(3, 5.9, p0, p1, q2), 0);
    // Without z, q2 falls on p0 and the area is 0, while the 3D call above still sees an area of
    // 6.
    EXPECT_EQ(mth_IsDegenerateTriangle(2, 1e-12, p0, p1, q2), 1); // flat in x, y
    // Dimensions other than 2 and 3 give 0, even with a tolerance far above the area.
    EXPECT_EQ(mth_IsDegenerateTriangle(4, 100.0, p0, p1, p2), 0);
    EXPECT_EQ(mth_IsDegenerateTriangle(1, 100.0, p0, p1, p2), 0);
}

// ---- boxes ----

TEST(MthUpdateBox, MatchesABruteForceBox)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    for (int dim : {2, 3}) {
        for (int n = 1; n <= 9; ++n) {
            for (int extend : {0, 1}) {
                SCOPED_TRACE(::testing::Message() << "dim " << dim << " n " << n << " extend " << extend);
                std::vector<double> pts(static_cast<size_t>(n * dim));
                for (double &v : pts)
                    v = u(rng);
                double lo[3], hi[3], refLo[3], refHi[3];
                for (int c = 0; c < dim; ++c) {
                    lo[c] = extend ? u(rng) : 1e300;
                    hi[c] = extend ? lo[c] + 5.0 : -1e300;
                    // The reference box starts from the existing box when extending and from the
                    // first point otherwise, then takes in each point in turn.
                    refLo[c] = extend ? lo[c] : pts[c];
                    refHi[c] = extend ? hi[c] : pts[c];
                    for (int k = 0; k < n; ++k) {
                        refLo[c] = std::min(refLo[c], pts[k * dim + c]);
                        refHi[c] = std::max(refHi[c], pts[k * dim + c]);
                    }
                }
                mth_UpdateBox(extend, dim, n, pts.data(), lo, hi);
                for (int c = 0; c < dim; ++c) {
                    // A box only copies coordinates and does no arithmetic on them, so the bounds
                    // must match exactly.
                    EXPECT_EQ(lo[c], refLo[c]) << c;
                    EXPECT_EQ(hi[c], refHi[c]) << c;
                }
            }
        }
    }
}

TEST(MthUpdateBox, NoPointsLeaveTheBoxAndThreePointsMakeIt)
{
    double lo[2] = {1, 2}, hi[2] = {3, 4};
    const double pts[] = {5, -1, 0, 7, 2, 2};
    // With no points the box stays as it was in both modes. A caller that starts a new box with
    // extend 0 therefore cannot rely on lo and hi being set when the count is 0.
    mth_UpdateBox(1, 2, 0, pts, lo, hi);
    mth_UpdateBox(0, 2, 0, pts, lo, hi);
    EXPECT_EQ(lo[0], 1.0);
    EXPECT_EQ(hi[1], 4.0);
    // The points are (5, -1), (0, 7) and (2, 2), so the bounds come from different points: x runs
    // from 0 to 5 and y from -1 to 7.
    mth_UpdateBox(0, 2, 3, pts, lo, hi);
    EXPECT_EQ(lo[0], 0.0);
    EXPECT_EQ(lo[1], -1.0);
    EXPECT_EQ(hi[0], 5.0);
    EXPECT_EQ(hi[1], 7.0);
}

} // namespace
