// Tests of the knot repair of new records: snapping, cutting to the range, capping
// multiplicities and reducing interior multiplicities, alone and in the creators' order
// with their MODIFIED_KNOTS reports, on curves and surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "gcr.h"
#include "gdx_private.h"
#include "mda_mem_private.h"
#include "mpm_test_support.h"

namespace {

using bsp_test::Distance;
using bsp_test::EvalCurve;
using bsp_test::EvalSurf;
using bsp_test::Knots;
using bsp_test::MakeCurve;
using bsp_test::MakeSurf;
using bsp_test::Point4;

// Fixture for the repair tests. The inherited model_ goes to the record builders and copy calls,
// and each test frees the records it makes.
class Repair : public bsp_test::ModelTest {
protected:
    // Reads the issued count of the MODIFIED_KNOTS message, or 0 when no count record exists for
    // it yet. Callers take a reading before and after a repair and compare the difference, so what
    // earlier tests issued does not matter.
    static int Reports()
    {
        const mpm_MsgCount *count = mpm_test::CountRecord(GCR_MODIFIED_KNOTS);
        return count ? count->issued : 0;
    }
};

// The seed fixes the points: the rational and the non-rational run of a case start from the same
// ones.
std::vector<std::array<double, 3>> Points(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    return bsp_test::RandomPoints(rng, n);
}

// Largest distance at 41 evenly spaced parameters, so a sampled value and not a bound for the
// whole interval.
double MaxDeviation(const gdx_nurb_curve *a, const gdx_nurb_curve *b, double t0, double t1)
{
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i) {
        // The last sample takes t1 itself, because the formula could round to a value just beside
        // the end of the interval.
        const double t = i == 40 ? t1 : t0 + (t1 - t0) * i / 40;
        worst = std::max(worst, Distance(EvalCurve(a, t), EvalCurve(b, t)));
    }
    return worst;
}

// Calls the snapping step alone with tolerance 1e-10. The offsets of 1e-11 and 2e-11 lie inside it
// and every other gap lies far outside.
TEST_F(Repair, SnappingOntoTheRangeAndOntoClusters)
{
    struct Case {
        std::vector<double> in;
        double range[2];
        std::vector<double> out;
    };
    // In the third case no knot of the cluster is near a range end, so 0.5 + 1e-11 and 0.5 + 2e-11
    // fall onto the cluster's first knot. In the fourth the range start is the target: 0.3 moves
    // up to 0.3 + 1e-11.
    const std::vector<Case> cases = {
        {{0, 0, 0, 1e-11, 1, 1, 1, 1}, {0, 1}, {0, 0, 0, 0, 1, 1, 1, 1}},
        {{-1e-11, 0, 0, 0.5, 1, 1, 1 + 1e-11, 1 + 2e-11}, {0, 1}, {0, 0, 0, 0.5, 1, 1, 1, 1}},
        {{0, 0, 0, 0.5, 0.5 + 1e-11, 0.5 + 2e-11, 1, 1, 1}, {0, 1}, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}},
        // Knots below the range start are passed over, not snapped.
        {{-2, -1, 0, 0.3, 1, 2, 3}, {0.3 + 1e-11, 1}, {-2, -1, 0, 0.3 + 1e-11, 1, 2, 3}},
        {{0, 0, 0.5, 1, 1}, {0, 1}, {0, 0, 0.5, 1, 1}},
    };
    for (const auto &c : cases) {
        std::vector<double> k = c.in;
        // Starting from -1 shows whether the routine writes the flag even when it changes nothing.
        int modified = -1;
        EXPECT_EQ(gdx__SnapKnotsToRange(0, static_cast<int>(k.size()), k.data(), c.range, 1e-10, &modified), 0);
        EXPECT_EQ(k, c.out);
        // The expected flag comes from comparing the knots with the input, so the last case,
        // already exact, has to give 0.
        EXPECT_EQ(modified, k != c.in ? 1 : 0);
    }
}

// The creators' repair on curves: the resulting knots, the reports and the shape.
TEST_F(Repair, CurveRepairInTheCreatorsOrder)
{
    // One repair issues at most one report however many ends it changes, so reports is 0 or 1. The
    // interval t0 to t1 lies where both the original and the repaired curve are defined.
    struct Case {
        const char *name;
        int degree;
        std::vector<double> knots;
        double range[2];
        std::vector<double> expect;
        int reports;
        double t0, t1; // where the shape is compared
    };
    // The domain of a curve runs from knots[degree] to knots[number of points]. For the unclamped
    // cubic with knots 0 to 9 and 6 points that is 3 to 6, so the range 0 to 9 is cut to it and
    // both ends get four equal knots. In the last case a further 0 goes in front, which makes
    // knots[3] equal to 2, the start of the span that holds 2.5.
    const std::vector<Case> cases = {
        {"knot a hair from the start", 3, {0, 0, 0, 1e-11, 1, 1, 1, 1}, {0, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 1, 0, 1},
        {"surplus start knot", 3, {0, 0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 1}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 1, 0, 1},
        {"range inside a span", 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0.1, 0.4}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 0, 0.1, 0.4},
        {"range from a triple knot", 3, {0, 0, 0, 0, 0.25, 0.5, 0.5, 0.5, 0.75, 1, 1, 1, 1}, {0.5, 1},
         {0.5, 0.5, 0.5, 0.5, 0.75, 1, 1, 1, 1}, 1, 0.5, 1},
        {"range to a double knot of a quadratic", 2, {0, 0, 0, 0.3, 0.6, 0.6, 1, 1, 1}, {0.1, 0.6},
         {0, 0, 0, 0.3, 0.6, 0.6, 0.6}, 1, 0.1, 0.6}, // a start inside a span stays
        {"host range of an unclamped cubic", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 9},
         {3, 3, 3, 3, 4, 5, 6, 6, 6, 6}, 1, 3, 6},
        {"host range of an unclamped line", 1, {0, 1, 2, 3, 4}, {0, 4}, {1, 1, 2, 3, 3}, 1, 1, 3},
        // The domain grows by one span in front; the end at a simple knot is cut with it.
        {"range one span before an unclamped start", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {2.5, 6},
         {0, 0, 1, 2, 3, 4, 5, 6, 6, 6, 6}, 1, 3, 6},
    };
    for (const bool rational : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " rational " << rational);
            // Knots = points + degree + 1, so 10 knots of a cubic need 6 points.
            const int n = static_cast<int>(c.knots.size()) - c.degree - 1;
            std::vector<double> w;
            // Weights run 0.5, 0.75, 1.0 and repeat. For the non-rational run the loop ends at
            // once and the vector stays empty.
            for (int i = 0; i < n && rational; ++i)
                w.push_back(0.5 + 0.25 * (i % 3));
            gdx_nurb_curve *orig = MakeCurve(c.degree, c.knots, Points(n, 5), w, rational, model_);
            gdx_nurb_curve *rec = nullptr;
            // The repair changes the record in place, so it works on a copy and orig remains the
            // reference for the shape.
            ASSERT_EQ(gdx__CopyNurbCurveRecord(0, model_, orig, &rec), 0);
            // The repair takes the wanted range from the record's own bounds, so they have to be
            // set before the call.
            rec->bounds[0] = c.range[0];
            rec->bounds[1] = c.range[1];
            const int before = Reports();
            ASSERT_EQ(gdx__RepairNurbCurveKnots(0, rec), 0);
            EXPECT_EQ(Reports() - before, c.reports);
            EXPECT_EQ(Knots(rec), c.expect);
            EXPECT_EQ(rec->num_of_knots, rec->num_of_ctrl_pts + c.degree + 1);
            // Snapping moves a knot by 1e-11 in the first case, which changes the curve slightly,
            // so the shapes are compared with a tolerance.
            EXPECT_LE(MaxDeviation(orig, rec, c.t0, c.t1), 1e-9);
            // The condition compares with the domain start of the original. It also skips the
            // first case, where 0 lies below the unsnapped knot 1e-11, and the last, where 2.5
            // lies below 3.
            if (c.range[0] >= orig->knots[c.degree]) { // the range is kept unless it was the host's
                EXPECT_EQ(rec->bounds[0], c.range[0]);
            }
            mda_FreeMem(0, rec);
            mda_FreeMem(0, orig);
        }
    }
}

TEST_F(Repair, InteriorKnotOfOrderMultiplicityJoinsTheTwoPieces)
{
    // A cubic broken at 0.5: points 3 and 4 are the two ends that meet there.
    const std::vector<double> U = {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    const std::vector<std::array<double, 3>> pts = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0},
                                                     {3, 2, 0}, {4, 2, 0}, {5, 3, 0}, {6, 3, 0}};
    gdx_nurb_curve *rec = MakeCurve(3, U, pts, {}, false, model_);
    const int before = Reports();
    ASSERT_EQ(gdx__RepairNurbCurveKnots(0, rec), 0);
    EXPECT_EQ(Reports() - before, 1);
    // A cubic has order 4. Of the four knots at 0.5 three remain, the most that still keep the
    // curve in one piece, and the 8 points become 7.
    EXPECT_EQ(Knots(rec), (std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
    ASSERT_EQ(rec->num_of_ctrl_pts, 7);
    // The new point 3 is the mean of the old points 3 and 4: (3, 1) and (3, 2) give (3, 1.5).
    EXPECT_EQ(rec->ctrl_pts[4 * 3 + 0], 3.0);
    EXPECT_EQ(rec->ctrl_pts[4 * 3 + 1], 1.5);
    // Before the repair the curve jumped by 1 in y at 0.5. Samples on both sides of the knot must
    // now agree.
    const auto left = EvalCurve(rec, 0.5 - 1e-12), right = EvalCurve(rec, 0.5 + 1e-12);
    EXPECT_LE(Distance(left, right), 1e-9);
    EXPECT_LE(Distance(EvalCurve(rec, 0.5), {3.0, 1.5, 0.0}), 1e-15);
    mda_FreeMem(0, rec);
}

// Two ranges reach far outside the domain 0 to 1 and the third is reversed. Each must be refused
// with the knots unchanged.
TEST_F(Repair, RefusalsLeaveTheCurveAsItWas)
{
    const std::vector<double> U = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    struct Case {
        double range[2];
        int code;
    };
    const Case cases[] = {{{0, 2.5}, GDX_BADDATA}, {{-3, 1}, GDX_BADDATA}, {{0.6, 0.4}, GDX_BADDATA}};
    for (const auto &c : cases) {
        gdx_nurb_curve *rec = MakeCurve(3, U, Points(5, 6), {}, false, model_);
        rec->bounds[0] = c.range[0];
        rec->bounds[1] = c.range[1];
        int modified = -1;
        // A refusal still writes the flag: it goes from -1 to 0.
        EXPECT_EQ(gdx__RestrictNurbCurveToRange(0, rec, &modified), c.code);
        EXPECT_EQ(modified, 0);
        EXPECT_EQ(Knots(rec), U);
        // The full repair runs on the same record. The refused call left the bounds and knots in
        // place, so it must meet the same range and pass on the same code.
        EXPECT_EQ(gdx__RepairNurbCurveKnots(0, rec), c.code);
        mda_FreeMem(0, rec);
    }
    // Knots that decrease are refused before any repair.
    gdx_nurb_curve *rec = MakeCurve(3, {0, 0, 0, 0, 0.7, 0.5, 1, 1, 1, 1}, Points(6, 6), {}, false, model_);
    EXPECT_EQ(gdx__RepairNurbCurveKnots(0, rec), GDX_BADDATA);
    mda_FreeMem(0, rec);
}

// ---- surfaces ----

std::vector<std::vector<Point4>> Net(int nu, int nv, bool rational, unsigned seed)
{
    // The result is indexed by row in v first, then by point in u, the layout of the record's
    // ctrl_pts.
    std::mt19937 rng(seed);
    return bsp_test::RandomNet(rng, nu, nv, rational);
}

// The surface form samples an 11 x 11 grid and, like the curve form, uses the exact end values in
// each direction.
double MaxDeviation(const gdx_nurb_surf *a, const gdx_nurb_surf *b, double u0, double u1, double v0, double v1)
{
    double worst = 0.0;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
            const double u = i == 10 ? u1 : u0 + (u1 - u0) * i / 10;
            const double v = j == 10 ? v1 : v0 + (v1 - v0) * j / 10;
            worst = std::max(worst, Distance(EvalSurf(a, u, v), EvalSurf(b, u, v)));
        }
    return worst;
}

// Returns a copy of the knots, so a list taken before a repair stays valid while the record
// changes.
std::vector<double> UKnots(const gdx_nurb_surf *s) { return {s->u_knots, s->u_knots + s->num_of_u_knots}; }
std::vector<double> VKnots(const gdx_nurb_surf *s) { return {s->v_knots, s->v_knots + s->num_of_v_knots}; }

TEST_F(Repair, SurfaceRepairCutsClampsAndCaps)
{
    // cmp holds u0, u1, v0, v1 of the rectangle where the two shapes are compared.
    struct Case {
        const char *name;
        int pu, pv;
        std::vector<double> uk, vk;
        double ub[2], vb[2];
        std::vector<double> u_expect, v_expect;
        int reports;
        double cmp[4];
    };
    // The first case changes both directions and still expects a single report. In the second only
    // u is cut: the v range 0.1 to 0.3 ends inside a span, so the v knots stay.
    const std::vector<Case> cases = {
        {"host ranges of an unclamped surface", 3, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6}, {0, 8}, {0, 6},
         {3, 3, 3, 3, 4, 5, 5, 5, 5}, {2, 2, 2, 3, 4, 4, 4}, 1, {3, 5, 2, 4}},
        {"u range from a triple knot, v inside a span", 3, 2, {0, 0, 0, 0, 0.4, 0.4, 0.4, 1, 1, 1, 1},
         {0, 0, 0, 0.5, 1, 1, 1}, {0.4, 1}, {0.1, 0.3}, {0.4, 0.4, 0.4, 0.4, 1, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, 1,
         {0.4, 1, 0.1, 0.3}},
        {"surplus v end knot", 2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 1}, {0, 1},
         {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, 1, {0, 1, 0, 1}},
    };
    for (const bool rational : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " rational " << rational);
            const int nu = static_cast<int>(c.uk.size()) - c.pu - 1, nv = static_cast<int>(c.vk.size()) - c.pv - 1;
            gdx_nurb_surf *orig = MakeSurf(c.pu, c.pv, c.uk, c.vk, Net(nu, nv, rational, 7), rational, model_);
            gdx_nurb_surf *rec = nullptr;
            ASSERT_EQ(gdx__CopyEntityMem(0, model_, orig, reinterpret_cast<void **>(&rec)), 0);
            std::copy(c.ub, c.ub + 2, rec->u_bounds);
            std::copy(c.vb, c.vb + 2, rec->v_bounds);
            const int before = Reports();
            ASSERT_EQ(gdx__RepairNurbSurfKnots(0, rec), 0);
            EXPECT_EQ(Reports() - before, c.reports);
            EXPECT_EQ(UKnots(rec), c.u_expect);
            EXPECT_EQ(VKnots(rec), c.v_expect);
            // u_coords is the number of doubles in a row, four per point, and has to follow when
            // the u count changes.
            EXPECT_EQ(rec->u_coords, 4 * rec->num_of_u_ctrl_pts);
            EXPECT_EQ(rec->num_of_u_knots, rec->num_of_u_ctrl_pts + c.pu + 1);
            EXPECT_EQ(rec->num_of_v_knots, rec->num_of_v_ctrl_pts + c.pv + 1);
            EXPECT_LE(MaxDeviation(orig, rec, c.cmp[0], c.cmp[1], c.cmp[2], c.cmp[3]), 1e-12);
            mda_FreeMem(0, rec);
            mda_FreeMem(0, orig);
        }
    }
}

// The cut is all or nothing over the two directions: u could be cut at its triple knot 0.4, but
// the refused v range must keep the u knots and points as they were too.
TEST_F(Repair, SurfaceRangeOutsideInOneDirectionChangesNothing)
{
    const std::vector<double> uk = {0, 0, 0, 0, 0.4, 0.4, 0.4, 1, 1, 1, 1}, vk = {0, 0, 0, 0.5, 1, 1, 1};
    gdx_nurb_surf *rec = MakeSurf(3, 2, uk, vk, Net(7, 4, false, 8), false, model_);
    rec->u_bounds[0] = 0.4; // u alone would be cut
    rec->v_bounds[1] = 3.0; // more than one span beyond the v domain
    int modified = -1;
    EXPECT_EQ(gdx__RestrictNurbSurfToRange(0, rec, &modified), GDX_BADDATA);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(UKnots(rec), uk);
    EXPECT_EQ(rec->num_of_u_ctrl_pts, 7);
    mda_FreeMem(0, rec);
}

TEST_F(Repair, SurfaceInteriorKnotOfOrderMultiplicityAveragesTheMeetingRows)
{
    // Degree 1 in v with a double interior v knot: rows 1 and 2 meet at v = 0.5.
    const std::vector<double> uk = {0, 0, 0, 1, 1, 1}, vk = {0, 0, 0.5, 0.5, 1, 1};
    // The net is kept beside the record, since the old rows are needed after the call to work out
    // the expected ones.
    auto net = Net(3, 4, false, 9);
    gdx_nurb_surf *rec = MakeSurf(2, 1, uk, vk, net, false, model_);
    int modified = -1;
    ASSERT_EQ(gdx__LimitNurbSurfKnotMult(0, rec, &modified), 0);
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(VKnots(rec), (std::vector<double>{0, 0, 0.5, 1, 1}));
    ASSERT_EQ(rec->num_of_v_ctrl_pts, 3);
    // All four stored coordinates are averaged, the weight included.
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_DOUBLE_EQ(rec->ctrl_pts[1][4 * i + c], 0.5 * (net[1][i].c[c] + net[2][i].c[c]));
    // The old row 3 moves down to row 2 once rows 1 and 2 have become one.
    EXPECT_EQ(rec->ctrl_pts[2][0], net[3][0].c[0]);
    mda_FreeMem(0, rec);
}

// Every routine refuses a record whose counts do not match (knots != points + order) or
// whose degree exceeds 30, before it reads a table, and leaves the record alone.
TEST_F(Repair, InconsistentRecordsAreRefusedByEveryRoutine)
{
    const std::vector<double> U = {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    using CurveCall = std::function<int(gdx_nurb_curve *)>;
    // Wrapping the calls in lambdas gives routines with different parameters one signature, so the
    // same checks run on each.
    const std::vector<CurveCall> curve_calls = {
        [](gdx_nurb_curve *c) { int m; return gdx__RestrictNurbCurveToRange(0, c, &m); },
        [](gdx_nurb_curve *c) { int m; return gdx__LimitNurbCurveKnotMult(0, c, &m); },
        [](gdx_nurb_curve *c) { return gdx__ReduceInteriorKnotMult(0, c); },
        [](gdx_nurb_curve *c) { return gdx__RepairNurbCurveKnots(0, c); },
        [](gdx_nurb_curve *c) { return gdx__SetNurbCurveClosed(0, c, 1e-3); },
    };
    for (int bad = 0; bad < 2; ++bad) {
        for (std::size_t k = 0; k < curve_calls.size(); ++k) {
            gdx_nurb_curve *c = MakeCurve(3, U, Points(8, 14), {}, false, model_);
            if (bad == 0) {
                // 8 points of order 4 need 12 knots, so 13 breaks the count rule.
                c->num_of_knots = 13; // one more than the block holds
            } else {
                // With order 32 the 12 knots no longer match the 8 points either. The expected
                // code therefore also fixes the order of the checks: the degree comes before the
                // counts.
                c->degree = 31;
                c->order = 32;
            }
            EXPECT_EQ(curve_calls[k](c), bad == 0 ? GDX_BADDATA : GDX_MAXDEGEXCEEDED) << "call " << k;
            // The length comes from U and not from num_of_knots, which may claim 13 here and would
            // lead the comparison past the block.
            EXPECT_EQ(std::vector<double>(c->knots, c->knots + U.size()), U);
            EXPECT_EQ(c->num_of_ctrl_pts, 8);
            mda_FreeMem(0, c);
        }
    }
    using SurfCall = std::function<int(gdx_nurb_surf *)>;
    const std::vector<SurfCall> surf_calls = {
        [](gdx_nurb_surf *s) { int m; return gdx__RestrictNurbSurfToRange(0, s, &m); },
        [](gdx_nurb_surf *s) { int m; return gdx__LimitNurbSurfKnotMult(0, s, &m); },
        [](gdx_nurb_surf *s) { return gdx__ReduceSurfInteriorKnotMult(0, s); },
        [](gdx_nurb_surf *s) { return gdx__RepairNurbSurfKnots(0, s); },
        [](gdx_nurb_surf *s) { return gdx__SetNurbSurfClosed(0, s, 1e-3); },
        [](gdx_nurb_surf *s) { return gdx__ClampNurbSurfKnots(0, 0, s); },
    };
    for (std::size_t k = 0; k < surf_calls.size(); ++k) {
        gdx_nurb_surf *s = MakeSurf(3, 1, U, {0, 0, 1, 1}, Net(8, 2, false, 15), false, model_);
        // 3 rows of degree 1 need 5 v knots and the record has 4.
        s->num_of_v_ctrl_pts = 3; // more rows than the net holds
        EXPECT_EQ(surf_calls[k](s), GDX_BADDATA) << "call " << k;
        EXPECT_EQ(UKnots(s), U);
        mda_FreeMem(0, s);
    }
}

// ---- allocation failures ----

int g_allowed = 0;
void *(*g_real)(std::size_t) = nullptr;
// Lets g_allowed calls through and fails all later ones: with 2, the first two succeed and the
// third returns null. The hook is a plain function pointer that carries no state, so the counter
// and the real allocator are globals.
void *Failing(std::size_t bytes)
{
    if (g_allowed-- <= 0)
        return nullptr;
    return g_real(bytes);
}

// Every allocation of a repair failing in turn (work arrays, then memory blocks): each
// failure leaves the record as it was, and once enough succeed the repair completes.
TEST_F(Repair, AllocationFailuresLeaveTheRecordAsItWas)
{
    // Holds copies of the knots and of the net with its weights. The defaulted comparison is
    // exact, so even a rounding change in a failed repair shows.
    struct Snapshot {
        std::vector<double> u, v, net;
        bool operator==(const Snapshot &) const = default;
    };
    auto curve_snapshot = [](void *r) {
        auto *c = static_cast<gdx_nurb_curve *>(r);
        return Snapshot{Knots(c), {}, std::vector<double>(c->ctrl_pts, c->ctrl_pts + 4 * c->num_of_ctrl_pts)};
    };
    auto surf_snapshot = [](void *r) {
        auto *s = static_cast<gdx_nurb_surf *>(r);
        Snapshot snap{UKnots(s), VKnots(s), {}};
        // Rows are copied one at a time through the table of row pointers.
        for (int j = 0; j < s->num_of_v_ctrl_pts; ++j)
            snap.net.insert(snap.net.end(), s->ctrl_pts[j], s->ctrl_pts[j] + s->u_coords);
        return snap;
    };
    // make builds a fresh record for each attempt and run returns the routine's code. Records pass
    // as void pointers, so surface selects the matching snapshot.
    struct Case {
        const char *name;
        std::function<void *()> make;
        std::function<int(void *)> run;
        bool surface;
        bool blocks = true; // whether it allocates memory blocks
    };
    const std::vector<double> U = {0, 0, 0, 0, 0.25, 0.5, 0.5, 0.5, 0.75, 1, 1, 1, 1};
    const std::vector<Case> cases = {
        {"curve cut", [&] {
             auto *c = MakeCurve(3, U, Points(9, 10), {}, false, model_);
             c->bounds[0] = 0.5;
             c->bounds[1] = 0.9;
             return static_cast<void *>(c);
         },
         [](void *r) {
             int m = 0;
             return gdx__RestrictNurbCurveToRange(0, static_cast<gdx_nurb_curve *>(r), &m);
         },
         false},
        {"curve reduction", [&] {
             return static_cast<void *>(MakeCurve(2, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, Points(6, 11), {}, false, model_));
         },
         [](void *r) { return gdx__ReduceInteriorKnotMult(0, static_cast<gdx_nurb_curve *>(r)); }, false},
        {"surface cut", [&] {
             auto *s = MakeSurf(3, 2, U, {0, 0, 0, 0.5, 1, 1, 1}, Net(9, 4, true, 12), true, model_);
             s->u_bounds[0] = 0.5;
             s->v_bounds[1] = 0.8;
             return static_cast<void *>(s);
         },
         [](void *r) {
             int m = 0;
             return gdx__RestrictNurbSurfToRange(0, static_cast<gdx_nurb_surf *>(r), &m);
         },
         true},
        {"surface clamp", [&] {
             return static_cast<void *>(
                 MakeSurf(2, 2, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5}, Net(4, 3, false, 13), false, model_));
         },
         [&](void *r) { return gdx__ClampNurbSurfKnots(0, model_, static_cast<gdx_nurb_surf *>(r)); }, true,
         false},
    };
    for (const auto &c : cases) {
        for (int hook = 0; hook < 2; ++hook) {
            SCOPED_TRACE(testing::Message() << c.name << (hook ? " blocks" : " work arrays"));
            int rc = -1, failures = 0;
            // One more allocation is allowed on each pass, so each allocation of the routine is
            // the first to fail once. The loop ends at the first success, and the limit of 64
            // stops it if none comes.
            for (int allowed = 0; allowed < 64 && rc != 0; ++allowed) {
                // The record and its snapshot are made before the hook goes in, so the counter
                // applies to the routine alone.
                void *rec = c.make();
                const Snapshot before = c.surface ? surf_snapshot(rec) : curve_snapshot(rec);
                // A reference to the hook variable itself, so the assignments below install and
                // restore the allocator in place.
                auto &slot = hook ? mda__HeapAlloc : gdx__HeapAlloc;
                g_real = slot;
                slot = Failing;
                g_allowed = allowed;
                rc = c.run(rec);
                // The real allocator goes back before any check or free runs.
                slot = g_real;
                failures += rc != 0;
                if (rc != 0) {
                    EXPECT_EQ(c.surface ? surf_snapshot(rec) : curve_snapshot(rec), before) << "allowed " << allowed;
                }
                mda_FreeMem(0, rec);
                // Drops the messages a failed attempt leaves pending, so they do not pile up over
                // the passes.
                mpm_DiscardPending(0);
            }
            EXPECT_EQ(rc, 0);
            // Shows that the hook was really reached: at least one attempt must fail, except for
            // the clamp with memory blocks, which allocates none and succeeds on the first pass.
            EXPECT_EQ(failures > 0, hook == 0 || c.blocks);
        }
    }
}

} // namespace
