// Tests of curve clamping, sub-curve extraction, the planar and closed flags, curve
// comparison and straight lines, on records of an open GDX model, against evaluation of
// the original curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "gdx_curve_support.h"

namespace {

using bsp_test::AllKinds;
using bsp_test::Distance;
using bsp_test::EvalCurve;
using bsp_test::Kind;
using bsp_test::Knots;
using bsp_test::MakeCurve;
using bsp_test::RandomCurve;

// The tests build records in model_, run gdx calls on them and check the results against expected
// values or an untouched reference. Calls such as gdx__ClampNurbCurve change the record in place,
// so a test that compares shapes afterwards first takes a copy with gdx__CopyNurbCurveRecord.
// Shapes are compared by evaluating both curves at the same raw parameter, which works because a
// clamped or extracted curve keeps the parameters of its source. Records that are not stored in
// the model are freed by the test with mda_FreeMem.
class SubCurve : public bsp_test::ModelTest {};

// The largest distance between the two curves at n parameters of [t0, t1] (each at its
// own raw parameter t).
double MaxDeviation(const gdx_nurb_curve *a, const gdx_nurb_curve *b, double t0, double t1, int n = 41)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        // The last sample is t1 itself, because t0 + (t1 - t0) can round to a neighbour of t1 and
        // so fall outside the range. This also lets n = 1 work without a division by zero.
        const double t = i + 1 == n ? t1 : t0 + (t1 - t0) * i / (n - 1);
        worst = std::max(worst, Distance(EvalCurve(a, t), EvalCurve(b, t)));
    }
    return worst;
}

// A curve is defined between the knots at index p and at index n, the number of control points.
// For a cubic on the knots 0 to 9 with 6 points these are knots[3] = 3 and knots[6] = 6.
double Domain0(const gdx_nurb_curve *c) { return c->knots[c->degree]; }
double Domain1(const gdx_nurb_curve *c) { return c->knots[c->num_of_ctrl_pts]; }

// The p + 1 first (last) knots all equal value.
void ExpectClampedAt(const gdx_nurb_curve *c, double start, double end)
{
    // The comparison is exact on purpose: the end knots must be the very values asked for, so one
    // recomputed with a rounding error fails.
    for (int i = 0; i <= c->degree; ++i) {
        EXPECT_EQ(c->knots[i], start) << "knot " << i;
        EXPECT_EQ(c->knots[c->num_of_knots - 1 - i], end) << "knot " << c->num_of_knots - 1 - i;
    }
}

TEST_F(SubCurve, ClampingKeepsShapeCountsAndDomain)
{
    // The fixed seed gives the same curves on each run, so a failure can be repeated.
    std::mt19937 rng(15);
    for (const Kind &k : AllKinds()) {
        SCOPED_TRACE(testing::Message() << "degree " << k.degree << " clamped " << k.clamped << " rational "
                                        << k.rational);
        gdx_nurb_curve *orig = RandomCurve(rng, k, model_);
        gdx_nurb_curve *c = nullptr;
        ASSERT_EQ(gdx__CopyNurbCurveRecord(0, model_, orig, &c), 0);
        // Set by hand so that the 0 expected below shows that clamping clears the flag.
        c->periodic = 1;
        ASSERT_EQ(gdx__ClampNurbCurve(0, c), 0);
        EXPECT_EQ(c->periodic, 0);
        // The counts stay equal because clamping overwrites the knots outside the domain and
        // recomputes points instead of adding any.
        EXPECT_EQ(c->num_of_knots, orig->num_of_knots);
        EXPECT_EQ(c->num_of_ctrl_pts, orig->num_of_ctrl_pts);
        ExpectClampedAt(c, Domain0(orig), Domain1(orig));
        EXPECT_LE(MaxDeviation(orig, c, Domain0(orig), Domain1(orig), 101), 1e-12);
        mda_FreeMem(0, c);
        mda_FreeMem(0, orig);
    }
}

// End runs of several equal knots in front of the domain ends.
TEST_F(SubCurve, ClampingEndsWithRepeatedKnots)
{
    // Each vector has the domain [0, 1] for degree 3. The first has 9 knots and 5 points, so the
    // domain runs from knots[3] = 0 to knots[5] = 1; the third has 10 knots and 6 points and ends
    // at knots[6] = 1.
    const std::vector<std::vector<double>> vectors = {
        {-0.2, 0, 0, 0, 0.5, 1, 1.1, 1.2, 1.3},      // start run of p, end distinct
        {-0.3, -0.1, 0, 0, 0.5, 1, 1, 1.4, 1.5},     // runs of 2 at both domain ends
        {-0.3, -0.3, -0.1, 0, 0.4, 0.4, 1, 1.2, 1.2, 1.2}, // repeated knots outside the domain
    };
    std::mt19937 rng(16);
    for (const auto &U : vectors) {
        for (const bool rational : {false, true}) {
            // The point count is the knot count less the order, here 3 + 1.
            const int n = static_cast<int>(U.size()) - 4;
            gdx_nurb_curve *orig = MakeCurve(3, U, bsp_test::RandomPoints(rng, n),
                                             rational ? bsp_test::RandomWeights(rng, n) : std::vector<double>{},
                                             rational, model_);
            gdx_nurb_curve *c = nullptr;
            ASSERT_EQ(gdx__CopyNurbCurveRecord(0, model_, orig, &c), 0);
            ASSERT_EQ(gdx__ClampNurbCurve(0, c), 0);
            ExpectClampedAt(c, 0.0, 1.0);
            EXPECT_LE(MaxDeviation(orig, c, 0.0, 1.0, 101), 1e-12);
            mda_FreeMem(0, c);
            mda_FreeMem(0, orig);
        }
    }
}

TEST_F(SubCurve, ClampingTheUniformCubicGivesTheClampedVectorOnItsDomain)
{
    // Ten knots and degree 3 leave 6 points and the domain [3, 6]. The three knots on either side
    // of it become 3 and 6, while 4 and 5 stay.
    std::vector<double> U = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::mt19937 rng(3);
    gdx_nurb_curve *c = MakeCurve(3, U, bsp_test::RandomPoints(rng, 6), {}, false, model_);
    gdx_nurb_curve *orig = nullptr;
    ASSERT_EQ(gdx__CopyNurbCurveRecord(0, model_, c, &orig), 0);
    ASSERT_EQ(gdx__ClampNurbCurve(0, c), 0);
    EXPECT_EQ(Knots(c), (std::vector<double>{3, 3, 3, 3, 4, 5, 6, 6, 6, 6}));
    EXPECT_LE(MaxDeviation(orig, c, 3.0, 6.0), 1e-12);
    mda_FreeMem(0, orig);
    mda_FreeMem(0, c);
}

TEST_F(SubCurve, InconsistentRecordsAreRefusedUnchanged)
{
    std::mt19937 rng(4);
    gdx_nurb_curve *c = RandomCurve(rng, {3, false, false, 8}, model_);
    // Taken before the refused calls, to show at the end that none of them changed the knots.
    const auto knots = Knots(c);
    c->num_of_knots -= 1; // knots != points + order
    EXPECT_EQ(gdx__ClampNurbCurve(0, c), GDX_BADDATA);
    // The count is put right again so that the next refusal is about the degree.
    c->num_of_knots += 1;
    // With order 32 the knot count no longer equals points plus order either, so the expected code
    // also fixes that the degree is tested before the counts.
    c->degree = 31;
    c->order = 32;
    EXPECT_EQ(gdx__ClampNurbCurve(0, c), GDX_MAXDEGEXCEEDED);
    gdx_nurb_curve *out = nullptr;
    EXPECT_EQ(gdx_ExtractNurbSubCurve(0, model_, c, 0.2, 0.4, 1e-3, &out), GDX_MAXDEGEXCEEDED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Knots(c), knots);
    mda_FreeMem(0, c);
}

// Each sub-range kind: both ends new, ends at interior knots of every multiplicity
// (full multiplicity p included), one end at a domain end.
TEST_F(SubCurve, SubCurveCoincidesWithTheOriginalOverItsRange)
{
    std::mt19937 rng(115);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Kind &k : AllKinds()) {
        for (int trial = 0; trial < 6; ++trial) {
            gdx_nurb_curve *orig = RandomCurve(rng, k, model_);
            const double a = Domain0(orig), b = Domain1(orig);
            // Distinct interior knots of the domain.
            std::vector<double> inner;
            // The knots strictly between the two domain end indices are p + 1 to n - 1. They are
            // sorted, so comparing with the last one kept is enough to drop repeats.
            for (int i = k.degree + 1; i < orig->num_of_ctrl_pts; ++i)
                if (inner.empty() || inner.back() != orig->knots[i])
                    inner.push_back(orig->knots[i]);
            // Each end moves inwards by less than 0.3 of the domain, so at least 0.4 of it remains
            // and s0 stays below s1. On [0, 1], s0 is below 0.3 and s1 above 0.7.
            double s0 = a + (b - a) * 0.3 * unit(rng);
            double s1 = b - (b - a) * 0.3 * unit(rng);
            // Trials 0 and 5 keep both random ends. Trials 1 and 2 do so too when the curve has
            // too few distinct interior knots.
            if (trial == 1 && inner.size() >= 2) {
                s0 = inner.front();
                s1 = inner.back();
            } else if (trial == 2 && !inner.empty()) {
                s0 = inner[inner.size() / 2];
                s1 = b;
            } else if (trial == 3) {
                s0 = a;
            } else if (trial == 4) {
                s1 = b;
            }
            SCOPED_TRACE(testing::Message() << "degree " << k.degree << " clamped " << k.clamped << " rational "
                                            << k.rational << " [" << s0 << ", " << s1 << "]");
            gdx_nurb_curve *sub = nullptr;
            ASSERT_EQ(gdx_ExtractNurbSubCurve(0, model_, orig, s0, s1, 1e-3, &sub), 0);
            ExpectClampedAt(sub, s0, s1);
            EXPECT_EQ(sub->bounds[0], s0);
            EXPECT_EQ(sub->bounds[1], s1);
            EXPECT_EQ(sub->periodic, 0);
            // The relation that the clamping call demands of its input must hold for the result
            // too.
            EXPECT_EQ(sub->num_of_knots, sub->num_of_ctrl_pts + sub->degree + 1);
            EXPECT_LE(MaxDeviation(orig, sub, s0, s1), 1e-12);
            mda_FreeMem(0, sub);
            mda_FreeMem(0, orig);
        }
    }
}

// A range between knots of full multiplicity is the piece between them, not the whole
// curve (nothing has to be inserted there).
TEST_F(SubCurve, EndsAtKnotsOfFullMultiplicityCutThePieceBetween)
{
    // Degree 3 with 0.25 and 0.5 three times each: the curve passes through a control point at
    // both, so a cut there needs no new knot.
    const std::vector<double> U = {0, 0, 0, 0, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    std::mt19937 rng(7);
    gdx_nurb_curve *c = MakeCurve(3, U, bsp_test::RandomPoints(rng, 10), {}, false, model_);
    gdx_nurb_curve *sub = nullptr;
    ASSERT_EQ(gdx_ExtractNurbSubCurve(0, model_, c, 0.25, 0.5, 1e-3, &sub), 0);
    // One more copy of each end knot is needed than the source holds: three become four. The 8
    // knots leave 4 control points, a single cubic span.
    EXPECT_EQ(Knots(sub), (std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(sub->bounds[0], 0.25);
    EXPECT_EQ(sub->bounds[1], 0.5);
    EXPECT_LE(MaxDeviation(c, sub, 0.25, 0.5), 1e-12);
    mda_FreeMem(0, sub);
    ASSERT_EQ(gdx_ExtractNurbSubCurve(0, model_, c, 0.5, 1.0, 1e-3, &sub), 0);
    EXPECT_EQ(Knots(sub), (std::vector<double>{0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}));
    EXPECT_LE(MaxDeviation(c, sub, 0.5, 1.0), 1e-12);
    mda_FreeMem(0, sub);
    mda_FreeMem(0, c);
}

TEST_F(SubCurve, TheWholeRangeIsAClampedCopy)
{
    std::mt19937 rng(8);
    gdx_nurb_curve *c = RandomCurve(rng, {2, false, true, 7}, model_);
    // The flag is set on the source, and the copy must still come out as not periodic.
    c->periodic = 1;
    gdx_nurb_curve *sub = nullptr;
    ASSERT_EQ(gdx_ExtractNurbSubCurve(0, model_, c, Domain0(c), Domain1(c), 1e-3, &sub), 0);
    ExpectClampedAt(sub, Domain0(c), Domain1(c));
    EXPECT_EQ(sub->num_of_ctrl_pts, c->num_of_ctrl_pts);
    EXPECT_EQ(sub->periodic, 0);
    EXPECT_EQ(sub->bounds[0], c->bounds[0]);
    EXPECT_EQ(sub->bounds[1], c->bounds[1]);
    EXPECT_LE(MaxDeviation(c, sub, Domain0(c), Domain1(c)), 1e-12);
    mda_FreeMem(0, sub);
    mda_FreeMem(0, c);
}

TEST_F(SubCurve, BadRangesAreRefusedWithBadSubParms)
{
    std::mt19937 rng(9);
    gdx_nurb_curve *c = RandomCurve(rng, {3, true, false, 8}, model_);
    // In order: a range that is too narrow, a reversed one, a start before the domain, an end
    // after it, and a NaN. Comparisons with NaN are false, so a check that only looks for values
    // that are too small or too large would let it through.
    const double cases[][2] = {{0.5, 0.5 + 1e-11}, {0.6, 0.4}, {-0.5, 0.5}, {0.5, 1.5}, {NAN, 0.5}};
    for (const auto &r : cases) {
        gdx_nurb_curve *sub = nullptr;
        // All cases expect the same code, so one left over from the case before must not be able
        // to satisfy the LastCode check.
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx_ExtractNurbSubCurve(0, model_, c, r[0], r[1], 1e-3, &sub), GDX_BADSUBPARMS) << r[0] << " " << r[1];
        EXPECT_EQ(gdx_curve_test::LastCode(), GDX_BADSUBPARMS);
        EXPECT_EQ(sub, nullptr);
    }
    mda_FreeMem(0, c);
}

TEST_F(SubCurve, EqualWeightsMakeTheSubCurveNonRational)
{
    const std::vector<double> U = {0, 0, 0, 0.5, 1, 1, 1};
    std::mt19937 rng(10);
    const auto pts = bsp_test::RandomPoints(rng, 4);
    // The range [0.1, 0.4] lies in the first span [0, 0.5], which depends on points 0 to 2 only.
    // Their weights are all 2, so the piece needs no weights, although the 3 on the last point
    // makes the source rational.
    gdx_nurb_curve *c = MakeCurve(2, U, pts, {2, 2, 2, 3}, true, model_);
    gdx_nurb_curve *sub = nullptr;
    ASSERT_EQ(gdx_ExtractNurbSubCurve(0, model_, c, 0.1, 0.4, 1e-3, &sub), 0);
    EXPECT_EQ(sub->rational, 0);
    // A point takes four numbers with the weight last. Once the common weight 2 is divided out, it
    // must read exactly 1.
    for (int i = 0; i < sub->num_of_ctrl_pts; ++i)
        EXPECT_EQ(sub->ctrl_pts[4 * i + 3], 1.0);
    EXPECT_LE(MaxDeviation(c, sub, 0.1, 0.4), 1e-12);
    mda_FreeMem(0, sub);
    mda_FreeMem(0, c);
}

TEST_F(SubCurve, StoredResultsCarryTheSourceOrigin)
{
    std::mt19937 rng(11);
    gdx_nurb_curve *c = RandomCurve(rng, {3, true, false, 8}, model_);
    db_ptr source = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(1, c, &source), 0);
    db_ptr handle = MDA_NULL_PTR;
    // With GDX_STORE the last argument receives a database handle instead of a record pointer. The
    // call is given the record c and not the handle source, so the origin must be found from the
    // record.
    ASSERT_EQ(gdx_ExtractNurbSubCurve(GDX_STORE, model_, c, 0.2, 0.7, 1e-3, &handle), 0);
    ASSERT_NE(handle, MDA_NULL_PTR);
    db_ptr origin = MDA_NULL_PTR;
    ASSERT_EQ(mda_GetOrigPtr(0, handle, &origin), 0);
    EXPECT_EQ(origin, source);
    mda_Unlock(0, source);
}

// ---- flags ----

struct PlanarCase {
    const char *name;
    std::vector<std::array<double, 3>> pts;
    // The expected flags are independent of each other. Collinear points in z = 0 give 0 and 1, as
    // they fix no single plane; a tilted plane gives 1 and 0.
    int planar, xy_planar;
};

TEST_F(SubCurve, PlanarFlagsOnTheBoundaryCases)
{
    const std::vector<PlanarCase> cases = {
        {"two points", {{0, 0, 1}, {1, 2, 3}}, 0, 0},
        {"two points in z = 0", {{0, 0, 0}, {1, 2, 0}}, 0, 1},
        {"collinear in z = 0", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 0, 1},
        {"collinear in space", {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}, 0, 0},
        {"plane z = 0", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 2, 0}}, 1, 1},
        {"tilted plane", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 2, 0}}, 1, 0},
        {"not planar", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, 0, 0},
    };
    for (const auto &pc : cases) {
        SCOPED_TRACE(pc.name);
        const int n = static_cast<int>(pc.pts.size());
        std::vector<double> U(static_cast<std::size_t>(n + 2));
        // Clamped knots for degree 1 with evenly spaced interior ones: n = 4 gives 0, 0, 1/3, 2/3,
        // 1, 1 and n = 2 gives 0, 0, 1, 1.
        for (int i = 0; i < n + 2; ++i)
            U[i] = i < 2 ? 0.0 : i >= n ? 1.0 : double(i - 1) / (n - 1);
        gdx_nurb_curve *c = MakeCurve(1, U, pc.pts, {}, false, model_);
        c->xy_planar = 1; // stale flags must not leak into the result
        ASSERT_EQ(gdx__SetNurbCurvePlanar(0, c, 1e-8), 0);
        EXPECT_EQ(c->planar, pc.planar);
        EXPECT_EQ(c->xy_planar, pc.xy_planar);
        if (pc.planar) {
            // The normal is a unit normal of the points' plane.
            const double *nrm = c->plane_normal;
            EXPECT_NEAR(std::hypot(nrm[0], nrm[1], nrm[2]), 1.0, 1e-12);
            for (int i = 1; i < n; ++i) {
                // d is the signed distance of point i from the plane through point 0. Either
                // direction of the normal passes.
                double d = 0;
                for (int k = 0; k < 3; ++k)
                    d += nrm[k] * (pc.pts[i][k] - pc.pts[0][k]);
                EXPECT_NEAR(d, 0.0, 1e-12);
            }
        } else if (!pc.xy_planar) {
            // Without a plane the normal must be all zero, and the sum of squares tests the three
            // components at once. Cases with only xy_planar set make no claim about the normal.
            EXPECT_EQ(c->plane_normal[0] * c->plane_normal[0] + c->plane_normal[1] * c->plane_normal[1] +
                          c->plane_normal[2] * c->plane_normal[2],
                      0.0);
        }
        mda_FreeMem(0, c);
    }
}

TEST_F(SubCurve, ClosedFlagFromTheRangeEnds)
{
    // A cubic whose ends meet: a closed control polygon.
    const std::vector<double> U = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
    const std::vector<std::array<double, 3>> loop = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0},
                                                      {0, 2, 0}, {-1, 1, 0}, {0, 0, 0}};
    gdx_nurb_curve *c = MakeCurve(3, U, loop, {}, false, model_);
    ASSERT_EQ(gdx__SetNurbCurveClosed(0, c, 1e-3), 0);
    EXPECT_EQ(c->closed, 1);
    // Two points are never closed.
    gdx_nurb_curve *two = MakeCurve(1, {0, 0, 1, 1}, {{0, 0, 0}, {0, 0, 0}}, {}, false, model_);
    // The two points coincide, so their distance would pass any tolerance and only the point count
    // can give 0. The flag starts at 1 to show that the call clears it.
    two->closed = 1;
    ASSERT_EQ(gdx__SetNurbCurveClosed(0, two, 1e-3), 0);
    EXPECT_EQ(two->closed, 0);
    // A range inside the knots decides by its evaluated ends, not the end points.
    std::vector<std::array<double, 3>> open = loop;
    // The last point moves about 8.66 away from the first, far beyond the tolerance of 1e-3.
    open.back() = {5, 5, 5};
    gdx_nurb_curve *d = MakeCurve(3, U, open, {}, false, model_);
    ASSERT_EQ(gdx__SetNurbCurveClosed(0, d, 1e-3), 0);
    EXPECT_EQ(d->closed, 0);
    d->bounds[0] = 0.2;
    d->bounds[1] = 0.2 + 1e-9; // ends within the tolerance
    ASSERT_EQ(gdx__SetNurbCurveClosed(0, d, 1e-3), 0);
    EXPECT_EQ(d->closed, 1);
    for (auto *r : {c, two, d})
        mda_FreeMem(0, r);
}

TEST_F(SubCurve, SnappingClosedEndsMakesThemCoincideAndKeepsTheWeights)
{
    const std::vector<double> U = {0, 0, 0, 0.5, 1, 1, 1};
    // The end points are about 2.2e-4 apart, within the tolerance of 1e-3, so the curve counts as
    // closed and is snapped.
    const std::vector<std::array<double, 3>> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2e-4, 1e-4, 0}};
    // Direct case: the end control points move to their mid-point.
    gdx_nurb_curve *c = MakeCurve(2, U, pts, {2, 1, 1, 3}, true, model_);
    ASSERT_EQ(gdx__SetNurbCurveClosed(GDX_SNAP_CLOSED_ENDS, c, 1e-3), 0);
    EXPECT_EQ(c->closed, 1);
    // Both ends keep their own weight, 2 and 3, although they now share one position.
    EXPECT_EQ(c->ctrl_pts[3], 2.0);
    EXPECT_EQ(c->ctrl_pts[15], 3.0);
    const auto a = EvalCurve(c, 0.0), b = EvalCurve(c, 1.0);
    EXPECT_LE(Distance(a, b), 1e-15);
    // The mid-point ignores the weights: (0 + 2e-4) / 2 = 1e-4, whereas weighting by 2 and 3 would
    // give 1.2e-4.
    EXPECT_NEAR(a[0], 1e-4, 1e-15);
    EXPECT_NEAR(a[1], 5e-5, 1e-15);
    // Evaluated case: the record becomes its piece over the range, ends snapped.
    const std::vector<std::array<double, 3>> loop = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}, {0, 0, 0}};
    gdx_nurb_curve *d = MakeCurve(3, {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1}, loop, {}, false, model_);
    gdx_nurb_curve *orig = nullptr;
    // The snapping call replaces the shape held in d, so the reference is copied first.
    ASSERT_EQ(gdx__CopyNurbCurveRecord(0, model_, d, &orig), 0);
    // Bounds just inside the knots force the ends to be evaluated. There the curve has moved by
    // about 1e-5 at the start and 7.5e-6 at the end, so the gap is still well within 1e-3.
    d->bounds[0] = 1e-6;
    d->bounds[1] = 1.0 - 1e-6;
    ASSERT_EQ(gdx__SetNurbCurveClosed(GDX_SNAP_CLOSED_ENDS, d, 1e-3), 0);
    EXPECT_EQ(d->closed, 1);
    ExpectClampedAt(d, 1e-6, 1.0 - 1e-6);
    EXPECT_LE(Distance(EvalCurve(d, d->bounds[0]), EvalCurve(d, d->bounds[1])), 1e-15);
    // On a clamped curve the first and last control points act only on the first and last span, so
    // moving them leaves [0.3, 0.6] alone.
    EXPECT_LE(MaxDeviation(orig, d, 0.3, 0.6), 1e-12); // untouched away from the end spans
    for (auto *r : {c, d, orig})
        mda_FreeMem(0, r);
}

TEST_F(SubCurve, CurveComparisonLooksAtPointsAndOptionallyKnots)
{
    std::mt19937 rng(12);
    gdx_nurb_curve *a = RandomCurve(rng, {3, true, true, 7}, model_);
    gdx_nurb_curve *b = nullptr;
    ASSERT_EQ(gdx__CopyNurbCurveRecord(0, model_, a, &b), 0);
    EXPECT_EQ(gdx__NurbCurvesEqual(0, a, b, 1e-6), 1);
    // The change is a thousand times smaller than the tolerance passed in, yet the curves must
    // differ: that tolerance does not excuse a difference in the knots.
    b->knots[4] += 1e-9;
    EXPECT_EQ(gdx__NurbCurvesEqual(0, a, b, 1e-6), 0);
    EXPECT_EQ(gdx__NurbCurvesEqual(GDX_EQUAL_SKIP_KNOTS, a, b, 1e-6), 1);
    b->ctrl_pts[4 * 2 + 3] += 1e-3; // a weight: rational curves compare all four numbers
    EXPECT_EQ(gdx__NurbCurvesEqual(GDX_EQUAL_SKIP_KNOTS, a, b, 1e-6), 0);
    // The changed weight is still there, but with both curves marked non-rational it no longer
    // counts.
    b->rational = 0;
    a->rational = 0;
    EXPECT_EQ(gdx__NurbCurvesEqual(GDX_EQUAL_SKIP_KNOTS, a, b, 1e-6), 1);
    // Skipping the knots does not skip the degree.
    b->degree = 2;
    EXPECT_EQ(gdx__NurbCurvesEqual(GDX_EQUAL_SKIP_KNOTS, a, b, 1e-6), 0);
    mda_FreeMem(0, a);
    mda_FreeMem(0, b);
}

TEST_F(SubCurve, LinesAreDegreeOneSegments)
{
    // The end z of 1e-9 is not exactly zero but must still count as lying in z = 0 for xy_planar.
    const double a[3] = {1, 2, 0}, b[3] = {4, 6, 1e-9};
    gdx_nurb_curve *line = nullptr;
    ASSERT_EQ(gdx_MakeNurbLine(0, model_, a, b, &line), 0);
    EXPECT_EQ(line->type, GDX_NURB_LINE);
    EXPECT_EQ(line->degree, 1);
    EXPECT_EQ(Knots(line), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(line->xy_planar, 1);
    // A straight line fixes no single plane, so planar stays 0 even when xy_planar is 1.
    EXPECT_EQ(line->planar + line->closed + line->rational + line->periodic, 0);
    const auto mid = EvalCurve(line, 0.5);
    EXPECT_NEAR(mid[0], 2.5, 1e-15);
    EXPECT_NEAR(mid[1], 4.0, 1e-15);
    mda_FreeMem(0, line);
    const double c[3] = {0, 0, 1};
    db_ptr handle = MDA_NULL_PTR;
    ASSERT_EQ(gdx_MakeNurbLine(GDX_STORE, model_, a, c, &handle), 0);
    // A stored line is filed under the general curve type; GDX_NURB_LINE is a value of the
    // record's own type field.
    EXPECT_EQ(mda_GetEntityTF(handle), gdx_MakeTF(GDX_NURB_CURVE));
}

} // namespace
