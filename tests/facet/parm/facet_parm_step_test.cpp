// Tests of the parameter steps for a model distance (against the closed forms of a plane,
// a cylinder and a sphere) and of parameter-curve segments (chords within the tolerance
// of the exact surface curve by dense sampling; the accept flag; the convergence warning).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "gdx_facet_private.h"
#include "gdx_iso_support.h"
#include "mpm.h"

namespace {

using gdx_curve_test::LastCode;
using gdx_curve_test::LastSeverity;
using gdx_iso_test::Vec3;
constexpr double kPi = std::numbers::pi;

class ParmSteps : public gdx_iso_test::IsoModel {};

// The expected steps are worked out from the closed forms: a plane with u_parm a moves
// by a S for a normalised step S; a cylinder of radius r by the chord 2 r sin(pi S)
// around and by top S along; a sphere of radius r by 2 r sin(pi S) on the equator and
// 2 r sin(pi S / 2) along a meridian. The search tries start / 2 first, then doubles,
// and keeps the last step that stayed below dist.
TEST_F(ParmSteps, StepsMatchTheClosedFormsOfPlaneCylinderAndSphere)
{
    struct Case {
        const char *what;
        db_ptr surface;
        double dist, start;
        double normalised; // the step in normalised units
        double parm_units; // with flags 1
    } cases[] = {
        // u: 2 S < 0.25 up to S = 0.1; v from 0.1: 3 S < 0.25 up to 0.05.
        {"plane 2 x 3", Plane(2, 3), 0.25, 0.1, 0.05, std::min(2 * 0.1, 3 * 0.05)},
        // Far: the doubling stops at S >= 0.5 and halves back to 0.4.
        {"plane, distance never reached", Plane(2, 3), 1e9, 0.1, 0.4, std::min(2 * 0.4, 3 * 0.4)},
        // Stiff in u: u stops at 0.003125 (100 S < 0.5); v (1 S) would allow 0.4.
        {"plane 100 x 1", Plane(100, 1), 0.5, 0.1, 0.003125, std::min(100 * 0.003125, 1 * 0.4)},
        // u: 2 sin(pi S) < 0.9 up to S = 0.1; v: 5 S < 0.9 up to 0.1.
        {"cylinder r 1, top 5", Cylinder(1, 5), 0.9, 0.1, 0.1, std::min(2 * kPi * 0.1, 5 * 0.1)},
        // u: 4 sin(pi S) < 1.5 up to 0.1; v from 0.1: 4 sin(pi S / 2) < 1.5 up to 0.2.
        {"sphere r 2", Sphere(2), 1.5, 0.1, 0.1, std::min(2 * kPi * 0.1, kPi * 0.2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        double step = c.start;
        ASSERT_EQ(gdx__SurfParmStepForDist(0, c.surface, c.dist, &step), 0);
        EXPECT_NEAR(step, c.normalised, 1e-15);
        step = c.start;
        ASSERT_EQ(gdx__SurfParmStepForDist(GDX_FACET_STEP_PARM_UNITS, c.surface, c.dist, &step), 0);
        EXPECT_NEAR(step, c.parm_units, 1e-14);
    }
}

TEST_F(ParmSteps, ADistanceNoStepStaysBelowGivesTheFirstHalvingAtTheParameterTolerance)
{
    double step = 0.1;
    ASSERT_EQ(gdx__SurfParmStepForDist(0, Plane(2, 3), 1e-12, &step), 0);
    // In u, 0.1 / 2^24 is the first of 0.05, 0.025, ... at or below 1e-8; the v search
    // starts from there and halves once more.
    EXPECT_DOUBLE_EQ(step, 0.1 / 33554432.0);
    step = 0.1;
    ASSERT_EQ(gdx__SurfParmStepForDist(GDX_FACET_STEP_PARM_UNITS, Plane(2, 3), 1e-12, &step), 0);
    EXPECT_DOUBLE_EQ(step, std::min(2 * 0.1 / 16777216.0, 3 * 0.1 / 33554432.0));
}

TEST_F(ParmSteps, AFailedCentreEvaluationIsReturned)
{
    double step = 0.1;
    EXPECT_NE(gdx__SurfParmStepForDist(0, Line({0, 0, 0}, {1, 0, 0}), 1.0, &step), 0);
    EXPECT_EQ(step, 0.1);
}

class ParmSegments : public gdx_iso_test::IsoModel {
protected:
    struct Run {
        int status;
        std::vector<Vec3> points;
        std::vector<std::array<double, 2>> uv; // normalised
    };
    // The points of the parameter line from (a) to (b) over t in [0, 1] on the surface,
    // in `pieces` segments, with the end point appended as the caller does.
    Run Approximate(db_ptr surface, Vec3 a, Vec3 b, int pieces, int accept = 0)
    {
        const db_ptr curve = Line(a, b);
        gdx_SurfRange range;
        EXPECT_EQ(gdx_GetSurfaceRange(0, surface, range), 0);
        auto at = [&](double t, double p[3]) {
            EXPECT_EQ(gdx_EvalSurfPoint(0, surface, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), p), 0);
        };
        Run run{0, {}, {}};
        double t0 = 0.0, p0[3];
        at(0.0, p0);
        const int first = Ws()->num_points;
        for (int k = 1; k <= pieces && run.status == 0; ++k) {
            double p1[3];
            const double t1 = static_cast<double>(k) / pieces;
            at(t1, p1);
            run.status = gdx__ApproxParmCurveSegment(0, surface, curve, accept, &t0, t1, range, p0, p1);
            EXPECT_EQ(t0, t1);
            EXPECT_EQ(p0[0], p1[0]);
        }
        EXPECT_EQ(gdx__ApproxAddPointParms(p0, 0.0, b.x, b.y, range[0], range[2], range[1], range[3]), 0);
        for (int i = first; i < Ws()->num_points; ++i) {
            run.points.push_back({Ws()->points[i][0], Ws()->points[i][1], Ws()->points[i][2]});
            run.uv.push_back({Ws()->parms[i][0], Ws()->parms[i][1]});
        }
        return run;
    }
};

// The largest distance of the exact surface curve from the chords, sampled 64 times per
// chord; exact(t) is the closed form of the surface at the line's parameter t, and t runs
// linearly with the stored u.
double Deviation(const std::vector<Vec3> &pts, const std::vector<double> &t, const std::function<Vec3(double)> &exact)
{
    double worst = 0.0;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
        for (int j = 1; j < 64; ++j)
            worst = std::max(worst,
                             gdx_iso_test::SegmentDist(exact(t[k] + (t[k + 1] - t[k]) * j / 64.0), pts[k], pts[k + 1]));
    return worst;
}

TEST_F(ParmSegments, ChordsStayWithinTheToleranceOfTheExactCurve)
{
    struct Case {
        const char *what;
        double tol;
        int pieces;
    } cases[] = {{"coarse", 1e-2, 1}, {"fine", 1e-4, 1}, {"in four pieces", 1e-3, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tolerance(c.tol);
        // A helix on a cylinder of radius 2: u from 0 to 2 pi, v from 0 to 3.
        const db_ptr cyl = Cylinder(2, 3);
        const Run helix = Approximate(cyl, {0, 0, 0}, {2 * kPi, 3, 0}, c.pieces);
        ASSERT_EQ(helix.status, 0);
        std::vector<double> t;
        for (const auto &uv : helix.uv)
            t.push_back(uv[0]); // u normalised over [0, 2 pi] is t
        const double dev = Deviation(helix.points, t, [](double s) {
            return Vec3{2 * std::cos(2 * kPi * s), 2 * std::sin(2 * kPi * s), 3 * s};
        });
        EXPECT_LE(dev, c.tol);
        // Not needlessly fine: at most twice the points of the fewest chords that meet
        // the tolerance on the circle the helix projects to, plus the segment ends.
        const int need = gdx_iso_test::MinCircleCount(2 * kPi, 2.0, c.tol);
        EXPECT_LE(static_cast<int>(helix.points.size()), 2 * need + c.pieces);

        // A diagonal across a sphere of radius 1.5: u 0.2 .. 3, v -1 .. 1.2.
        const db_ptr sph = Sphere(1.5);
        const Run diag = Approximate(sph, {0.2, -1, 0}, {3, 1.2, 0}, c.pieces);
        ASSERT_EQ(diag.status, 0);
        t.clear();
        for (const auto &uv : diag.uv)
            t.push_back((uv[0] * 2 * kPi - 0.2) / 2.8);
        const double sdev = Deviation(diag.points, t, [](double s) {
            const double u = 0.2 + 2.8 * s, v = -1 + 2.2 * s;
            return Vec3{1.5 * std::cos(v) * std::cos(u), 1.5 * std::cos(v) * std::sin(u), 1.5 * std::sin(v)};
        });
        EXPECT_LE(sdev, c.tol);
    }
}

TEST_F(ParmSegments, AcceptKeepsEverySegmentOneChord)
{
    Tolerance(1e-4);
    const Run run = Approximate(Cylinder(2, 3), {0, 0, 0}, {2 * kPi, 3, 0}, 3, 1);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.points.size(), 4u);
}

TEST_F(ParmSegments, ASegmentThatCannotBeMadeFlatStillGivesItsPointsAndWarnsWhenAsked)
{
    for (int warnings : {1, 0}) {
        SCOPED_TRACE(warnings);
        Tolerance(1e-3);
        ASSERT_EQ(gdx_SetApproxWarnings(warnings), 0);
        Ws()->tolerance_sq = -1.0; // no chord is ever flat
        const db_ptr cyl = Cylinder(2, 3);
        const db_ptr curve = Line({0, 0, 0}, {1, 1, 0});
        gdx_SurfRange range;
        ASSERT_EQ(gdx_GetSurfaceRange(0, cyl, range), 0);
        double t0 = 0.0, p0[3] = {2, 0, 0}, p1[3];
        ASSERT_EQ(gdx_EvalSurfPoint(0, cyl, 6e-12, 6e-12, p1), 0);
        const int before = Ws()->num_points;
        mpm_DiscardPending(0);
        ASSERT_EQ(gdx__ApproxParmCurveSegment(0, cyl, curve, 0, &t0, 6e-12, range, p0, p1), 0);
        EXPECT_GT(Ws()->num_points, before);
        EXPECT_EQ(t0, 6e-12);
        if (warnings) {
            EXPECT_EQ(LastCode(), GDX_NOCONVERGE);
            EXPECT_EQ(LastSeverity(), MPM_WARNING);
        } else {
            EXPECT_EQ(LastCode(), 0);
        }
    }
}

TEST_F(ParmSegments, WithoutAWorkspaceNothingIsWritten)
{
    gdx_FreeApproxWorkspace();
    const db_ptr cyl = Cylinder(2, 3);
    const double range[4] = {0, 2 * kPi, 0, 3};
    double t0 = 0.0, p0[3] = {2, 0, 0}, p1[3] = {-2, 0, 3};
    EXPECT_EQ(gdx__ApproxParmCurveSegment(0, cyl, Line({0, 0, 0}, {kPi, 3, 0}), 0, &t0, 1.0, range, p0, p1),
              GDX_NOAPPROXDATA);
    EXPECT_EQ(t0, 0.0);
}

} // namespace
