// gpj_curve_test.cpp - point projection onto stored curves of every type, checked against closed forms,
// dense sampling of the distance and the state the projection must leave behind.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

#include "../support/gdx_curve_support.h"
#include "gdx_approx.h"
#include "gdx_private.h"
#include "gpj.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
constexpr double kPi = std::numbers::pi;
const double kHalf = std::sqrt(0.5);

class ProjectCurve : public gdx_curve_test::CurveModel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CurveModel::SetUp());
        tol_ = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    }
    // The projection, with the state it must leave untouched checked after every call.
    int Project(int flags, db_ptr curve, Vec3 p, double t, Vec3 *foot, double *out_t, int limit = 10)
    {
        const double P[3] = {p.x, p.y, p.z};
        double q[3] = {NAN, NAN, NAN};
        const double before = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
        const int status = gdx_ProjectPointCurve(flags, curve, P, t, limit, q, out_t);
        EXPECT_EQ(std::memcmp(&before, &gdx_Tolerances->MODEL_SPACE_PNT_TOL, sizeof before), 0);
        EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
        *foot = {q[0], q[1], q[2]};
        return status;
    }
    // The nearest distance from p to the curve by dense sampling of its range.
    static double DenseDistance(db_ptr curve, Vec3 p, int n = 20000)
    {
        double best = DBL_MAX;
        for (int i = 0; i <= n; ++i) {
            const Vec3 c = Eval(GDX_NORMALISED, curve, static_cast<double>(i) / n, 0)[0];
            best = std::min(best, gdx_curve_test::Dist(c, p));
        }
        return best;
    }
    // The foot lies on the curve at its parameter and is no farther than the nearest
    // densely sampled point (within the sampling's own error).
    void ExpectNearest(db_ptr curve, Vec3 p, Vec3 foot, double t, double sampling_error)
    {
        EXPECT_VEC_NEAR(Eval(0, curve, t, 0)[0], foot, 1e-9);
        EXPECT_LE(gdx_curve_test::Dist(foot, p), DenseDistance(curve, p) + sampling_error) << p;
    }
    db_ptr Cubic()
    {
        return Nurb(3, {0, 0, 0, 0, 0.3, 0.5, 0.8, 1, 1, 1, 1},
                    {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 1, 1}, {3, 2, 0, 1}, {4, 0, -1, 1}, {5, 1, 0, 1}, {6, 0, 0, 1}},
                    false);
    }
    // The unit circle as a closed rational quadratic on [0, 4], seam at (1, 0, 0).
    db_ptr Circle()
    {
        const double w = kHalf;
        return Nurb(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4},
                    {{1, 0, 0, 1}, {w, w, 0, w}, {0, 1, 0, 1}, {-w, w, 0, w}, {-1, 0, 0, 1}, {-w, -w, 0, w},
                     {0, -1, 0, 1}, {w, -w, 0, w}, {1, 0, 0, 1}},
                    true);
    }
    double tol_ = 0.0;
};

TEST_F(ProjectCurve, PointsOnNurbCurvesComeBackToTheirParameter)
{
    const db_ptr curves[] = {Cubic(), Circle()};
    for (db_ptr c : curves)
        for (int flags : {GDX_PROJ_SEARCH, 0})
            for (double s = 0.0; s <= 1.0; s += 0.0625) {
                const Vec3 p = Eval(GDX_NORMALISED, c, s, 0)[0];
                Vec3 foot;
                double t = -1;
                // Without the search the start is off by a tenth of the range.
                ASSERT_EQ(Project(flags | GDX_PROJ_NORMALISED, c, p, std::fmod(s + 0.1, 1.0), &foot, &t), 0);
                EXPECT_VEC_NEAR(foot, p, tol_);
                // A sample within the tolerance is taken as it is: the parameter is
                // then exact within the tolerance over the speed of the curve.
                gdx_CurveRange range;
                ASSERT_EQ(gdx_GetCurveRange(0, c, range), 0);
                const double speed = gdx_curve_test::Norm(Eval(GDX_NORMALISED, c, s, 1)[1]) * (range[1] - range[0]);
                const double ds = std::min(std::fabs(t - s), std::fabs(std::fabs(t - s) - 1.0));
                EXPECT_LE(ds, 1.01 * tol_ / speed + 1e-9) << "s = " << s << " t = " << t;
            }
}

TEST_F(ProjectCurve, PointsOffACurveGetTheNearestFoot)
{
    const db_ptr cubic = Cubic();
    gdx_curve_test::Lcg rng(7);
    for (int k = 0; k < 25; ++k) {
        const Vec3 p = {rng.Uniform(-1, 7), rng.Uniform(-2, 3), rng.Uniform(-1.5, 1.5)};
        Vec3 foot;
        double t = 0;
        const int status = Project(GDX_PROJ_SEARCH, cubic, p, 0.0, &foot, &t);
        ASSERT_EQ(status, 0) << p;
        ExpectNearest(cubic, p, foot, t, 1e-6);
        // An interior foot is perpendicular to the tangent.
        if (t > 1e-9 && t < 1 - 1e-9) {
            const Vec3 d = Eval(0, cubic, t, 1)[1];
            const double dot = (foot.x - p.x) * d.x + (foot.y - p.y) * d.y + (foot.z - p.z) * d.z;
            EXPECT_NEAR(dot / gdx_curve_test::Norm(d), 0.0, 1e-6) << p;
        }
    }
}

TEST_F(ProjectCurve, EndsOfOpenCurvesAndTheSeamOfClosedOnes)
{
    const db_ptr cubic = Cubic();
    Vec3 foot;
    double t = 0.5;
    // Beyond either end: the end itself, normalised exactly to 0 or 1.
    ASSERT_EQ(Project(GDX_PROJ_NORMALISED, cubic, {-1, -1, 0}, 0.2, &foot, &t), 0);
    EXPECT_EQ(t, 0.0);
    EXPECT_VEC_NEAR(foot, (Vec3{0, 0, 0}), tol_);
    ASSERT_EQ(Project(GDX_PROJ_NORMALISED | GDX_PROJ_SEARCH, cubic, {7, 0.5, 0}, 0.0, &foot, &t), 0);
    EXPECT_EQ(t, 1.0);
    EXPECT_VEC_NEAR(foot, (Vec3{6, 0, 0}), tol_);

    // Next to the circle's seam, from starts on either side: the radial foot.
    const db_ptr circle = Circle();
    for (double start : {0.1, 3.9, 2.0})
        for (double angle : {-0.01, 0.01}) {
            const Vec3 p = {2 * std::cos(angle), 2 * std::sin(angle), 0.3};
            ASSERT_EQ(Project(0, circle, p, start, &foot, &t), 0);
            EXPECT_VEC_NEAR(foot, (Vec3{std::cos(angle), std::sin(angle), 0}), 1e-7) << start;
            EXPECT_TRUE(angle < 0 ? t > 3.9 : t < 0.1) << t;
        }
}

TEST_F(ProjectCurve, PolylinesAndLinesUseTheirChords)
{
    const db_ptr line = Line({0, 0, 0}, {10, 0, 0}, 2.0, 4.0);
    Vec3 foot;
    double t = 0;
    ASSERT_EQ(Project(GDX_PROJ_SEARCH, line, {3, 4, 0}, 0.0, &foot, &t), 0);
    EXPECT_NEAR(t, 2.6, 1e-12);
    EXPECT_VEC_NEAR(foot, (Vec3{3, 0, 0}), 1e-12);
    const db_ptr poly = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {3, 1, 0}});
    ASSERT_EQ(Project(GDX_PROJ_SEARCH, poly, {2.5, 3, 1}, 0.0, &foot, &t), 0);
    EXPECT_NEAR(t, 2.75, 1e-9);
    EXPECT_VEC_NEAR(foot, (Vec3{2.5, 1, 0}), 1e-9);
}

TEST_F(ProjectCurve, ArcsInClosedFormWithTheEndWinningATie)
{
    // A quarter arc of radius 1 about (1, 2), placed by a turn of 90 degrees about z and a
    // shift: local (x, y, z) goes to (-y + 5, x, z + 1).
    mth_Matrix34 m = {{0, -1, 0, 5, 1, 0, 0, 0, 0, 0, 1, 1}};
    const db_ptr arc = Arc(1, 2, 0.5, 1, 0, kPi / 2, &m);
    auto place = [](double x, double y, double z) { return Vec3{-y + 5, x, z + 1}; };
    struct Case {
        double x, y; // P in the arc's plane, local coordinates
        double t;    // expected angle
    } cases[] = {
        {1 + 2 * std::cos(0.3), 2 + 2 * std::sin(0.3), 0.3},      // inside the arc
        {1 + 0.2, 2 - 1, 0.0},                                     // past the start, start nearer
        {1 - 1, 2 + 0.2, kPi / 2},                                 // past the end
        {1 - kHalf * 3, 2 - kHalf * 3, kPi / 2},                   // equidistant: the end wins
        {1, 2, 0.0},                                               // the centre: polar angle 0
    };
    for (const Case &c : cases) {
        Vec3 foot;
        double t = -1;
        ASSERT_EQ(Project(0, arc, place(c.x, c.y, 3.0), 0.0, &foot, &t), 0);
        EXPECT_NEAR(t, c.t, 1e-12) << c.x << " " << c.y;
        EXPECT_VEC_NEAR(foot, place(1 + std::cos(c.t), 2 + std::sin(c.t), 0.5), 1e-12);
        ASSERT_EQ(Project(GDX_PROJ_NORMALISED, arc, place(c.x, c.y, 3.0), 0.0, &foot, &t), 0);
        EXPECT_NEAR(t, c.t / (kPi / 2), 1e-12);
    }
}

TEST_F(ProjectCurve, ConicsGiveTheNearestFootAndKeepTheirRange)
{
    const double ell[5] = {2, 1, 0.5, -1, 0.25};
    const double par[5] = {1, 2, 1, 0, 0};
    const double hyp[5] = {1, 1.5, 0, 0, 0};
    mth_Matrix34 m = {{1, 0, 0, 1, 0, 0, -1, 2, 0, 1, 0, 3}}; // a quarter turn about x and a shift
    const db_ptr conics[] = {Conic(GDX_CONIC_ELLIPSE, ell, 0, 2 * kPi, 0.4, &m),
                             Conic(GDX_CONIC_ELLIPSE, ell, 0.5, 2.5),
                             Conic(GDX_CONIC_PARABOLA, par, -2, 2, -0.3),
                             Conic(GDX_CONIC_HYPERBOLA, hyp, -1, 1, 0, &m)};
    gdx_curve_test::Lcg rng(11);
    for (db_ptr c : conics) {
        gdx_CurveRange before;
        ASSERT_EQ(gdx_GetCurveRange(0, c, before), 0);
        // Points on the conic come back to their parameter.
        for (double s : {0.0, 0.2, 0.45, 0.7, 1.0}) {
            const double expect = before[0] + s * (before[1] - before[0]);
            const Vec3 p = Eval(0, c, expect, 0)[0];
            Vec3 foot;
            double t = 0;
            ASSERT_EQ(Project(0, c, p, 0.0, &foot, &t), 0);
            EXPECT_VEC_NEAR(foot, p, tol_);
            if (c != conics[0] || (s > 0 && s < 1)) { // the closed ellipse's seam has two values
                EXPECT_NEAR(t, expect, 1e-6) << s;
            }
        }
        // Points around it get the nearest foot.
        for (int k = 0; k < 12; ++k) {
            const Vec3 q = Eval(GDX_NORMALISED, c, rng.Uniform(0, 1), 0)[0];
            const Vec3 p = {q.x + rng.Uniform(-0.4, 0.4), q.y + rng.Uniform(-0.4, 0.4), q.z + rng.Uniform(-0.4, 0.4)};
            Vec3 foot;
            double t = 0;
            const int status = Project(0, c, p, 0.0, &foot, &t);
            ASSERT_TRUE(status == 0 || status == GDX_NOCONVERGE) << status;
            ExpectNearest(c, p, foot, t, 1e-5);
        }
        gdx_CurveRange after;
        ASSERT_EQ(gdx_GetCurveRange(0, c, after), 0);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[1], before[1]);
        EXPECT_EQ(gdx_curve_test::LockCount(c), 0u);
    }
}

TEST_F(ProjectCurve, TrimCurvesAnswerInTheirOwnParameter)
{
    const db_ptr cubic = Cubic();
    struct Case {
        int sense;
        double t0, t1, base_t, expect;
    } cases[] = {{1, 0.3, 0.8, 0.5, 0.2}, {0, 0.8, 0.3, 0.5, 0.3}, {1, 0.3, 0.8, 0.1, 0.0}};
    for (const Case &c : cases) {
        const db_ptr trim = Trim(c.sense, c.t0, c.t1, cubic);
        const Vec3 p = Eval(0, cubic, c.base_t, 0)[0];
        Vec3 foot;
        double t = -1;
        ASSERT_EQ(Project(GDX_PROJ_SEARCH, trim, p, 0.0, &foot, &t), 0);
        EXPECT_NEAR(t, c.expect, 1e-6);
        EXPECT_VEC_NEAR(foot, Eval(0, trim, c.expect, 0)[0], 1e-6);
        ASSERT_EQ(Project(GDX_PROJ_SEARCH | GDX_PROJ_NORMALISED, trim, p, 0.0, &foot, &t), 0);
        EXPECT_NEAR(t, c.expect / 0.5, 1e-6);
        EXPECT_EQ(gdx_curve_test::LockCount(trim), 0u);
    }
}

TEST_F(ProjectCurve, RefusalsAndTheNewtonRoutine)
{
    const db_ptr cubic = Cubic();
    Vec3 foot;
    double t = 0;
    EXPECT_EQ(Project(0, cubic, {1, 1, 1}, 0.5, &foot, &t, 0), GDX_BADDATA);
    // A handle that is no curve.
    auto *plane = NewRecord<gdx_plane>(GDX_PLANE);
    plane->axis_vec[2] = 1;
    plane->ref_vec[0] = 1;
    const db_ptr surface = Store(plane);
    EXPECT_EQ(Project(0, surface, {1, 1, 1}, 0.5, &foot, &t), GDX_ENTITYNOTCURVE);

    // Newton on the entity: a limit below 1 writes nothing; normalised start and result.
    const gdx_CurveRange range = {0, 1};
    const double P[3] = {3, 1, 0};
    double q[3] = {7, 7, 7}, s = 7;
    EXPECT_EQ(gdx__NewtonProjectPointCurve(GDX_PROJ_NORMALISED, cubic, 0, range, P, 0.5, 0, 1e-9, 1e-9, &s, q),
              GDX_NEWTON_LIMIT);
    EXPECT_EQ(s, 7);
    EXPECT_EQ(q[0], 7);
    const Vec3 on = Eval(0, cubic, 0.35, 0)[0];
    const double Q[3] = {on.x, on.y, on.z};
    EXPECT_GT(gdx__NewtonProjectPointCurve(GDX_PROJ_NORMALISED, cubic, 0, range, Q, 0.3, 20, 1e-9, 1e-12, &s, q),
              0);
    EXPECT_NEAR(s, 0.35, 1e-8);
}

} // namespace
