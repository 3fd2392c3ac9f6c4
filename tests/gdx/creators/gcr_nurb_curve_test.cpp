// Tests of the NURB curve creator: refused input, the weights, the periodic and closed
// flags, and repaired knots that keep the curve's shape over its bounds.
#include <algorithm>
#include <limits>

#include "gcr_creator_support.h"

namespace {

using gcr_test::CreatorModel;
using gcr_test::DeBoor;
using gcr_test::Dist;
using gcr_test::Locked;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The arguments of one call, with blocks made from the arrays at the call.
struct NurbArgs {
    // Two bits are used below: 0x10000 skips the checks, and 0x20000 makes the curve in a
    // parameter space, where a finer point tolerance applies.
    int flags = 0;
    int degree = 2;
    int n = 3;
    // The knot count has to be n + degree + 1, so 3 + 2 + 1 = 6 here. An edit that changes degree
    // or n must resize this vector as well, or the call is refused for the block's length instead.
    std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    // Four doubles per control point: the coordinates already multiplied by the weight, then the
    // weight. The weights therefore sit at indices 3, 7 and 11.
    std::vector<double> pts = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1};
    std::vector<double> bounds; // empty: none
    int model = -1;             // -1: the fixture's model
};

class NurbCurveCreator : public CreatorModel {
protected:
    // Builds new knot and point blocks on each call because the creator takes them over, on
    // refusal as well as on success. The vectors in the arguments stay untouched, so one NurbArgs
    // can serve several calls. The source handle is fixed at 0 here.
    int Create(const NurbArgs &a, db_ptr *out)
    {
        return gcr_NurbCurve(a.flags, 0, 0, a.degree, a.n, Block(a.knots), Block(a.pts),
                             a.bounds.empty() ? nullptr : a.bounds.data(), a.model < 0 ? model_ : a.model, out);
    }
};

struct BadNurb {
    const char *what;
    // A plain function pointer, so the lambdas in the table can't capture anything; they work on
    // the argument alone.
    void (*edit)(NurbArgs &);
    mpm_MsgCode code;
};

TEST_F(NurbCurveCreator, RefusesBadInputCreatingNothing)
{
    // Each row spoils the valid default in one respect and keeps the rest consistent, so that the
    // expected code has a single cause. For "fewer points than the order" degree 3 needs 4 points
    // and has 3, while the knots are brought to 3 + 3 + 1 = 7 to keep their count right. The rows
    // with 0x10000 show which refusals remain when the checks are skipped.
    const BadNurb cases[] = {
        {"degree 0", [](NurbArgs &a) { a.degree = 0; }, GCR_NURB_DEGREE},
        {"degree 31", [](NurbArgs &a) { a.degree = 31; }, GCR_NURB_DEGREE},
        {"one control point", [](NurbArgs &a) { a.degree = 1; a.n = 1; a.knots = {0, 0, 1}; a.pts.resize(4); },
         GCR_NURB_CTRL_PNTS},
        {"fewer points than the order", [](NurbArgs &a) { a.degree = 3; a.knots = {0, 0, 0, 0, 1, 1, 1}; },
         GCR_NURB_CTRL_PNTS},
        {"knots block shorter than n + degree + 1", [](NurbArgs &a) { a.knots.pop_back(); }, GCR_INVALID_ARG},
        {"points block shorter than 4 n", [](NurbArgs &a) { a.pts.resize(8); }, GCR_INVALID_ARG},
        {"decreasing knots", [](NurbArgs &a) { a.knots = {0, 0, 0.5, 0.4, 1, 1}; }, GCR_INVALID_ARG},
        {"NaN knot", [](NurbArgs &a) { a.knots[3] = kNaN; }, GCR_INVALID_ARG},
        {"infinite end knot", [](NurbArgs &a) { a.knots[5] = kInf; }, GCR_INVALID_ARG},
        {"empty domain", [](NurbArgs &a) { a.knots = {0, 0, 0, 0, 0, 0}; }, GCR_INVALID_ARG},
        {"infinite coordinate", [](NurbArgs &a) { a.pts[4] = kInf; }, GCR_INVALID_ARG},
        {"NaN coordinate", [](NurbArgs &a) { a.pts[9] = kNaN; }, GCR_INVALID_ARG},
        {"zero weight", [](NurbArgs &a) { a.pts[7] = 0; }, GCR_NURB_WEIGHT_ZERO},
        {"negative weight", [](NurbArgs &a) { a.pts[3] = -1; }, GCR_NURB_WEIGHT_ZERO},
        {"NaN weight", [](NurbArgs &a) { a.pts[11] = kNaN; }, GCR_NURB_WEIGHT_ZERO},
        {"infinite weight", [](NurbArgs &a) { a.pts[11] = kInf; }, GCR_NURB_WEIGHT_ZERO},
        {"zero weight with the checks skipped", [](NurbArgs &a) { a.flags = 0x10000; a.pts[7] = 0; },
         GCR_NURB_WEIGHT_ZERO},
        {"degree 0 with the checks skipped", [](NurbArgs &a) { a.flags = 0x10000; a.degree = 0; }, GCR_NURB_DEGREE},
        {"no control points with the checks skipped", [](NurbArgs &a) { a.flags = 0x10000; a.n = 0; },
         GCR_NURB_CTRL_PNTS},
        {"reversed bounds", [](NurbArgs &a) { a.bounds = {0.8, 0.2}; }, GCR_INVALID_ARG},
        {"empty bounds", [](NurbArgs &a) { a.bounds = {0.5, 0.5}; }, GCR_INVALID_ARG},
        {"bounds before the domain", [](NurbArgs &a) { a.bounds = {-1e-6, 1}; }, GCR_INVALID_ARG},
        {"bounds after the domain", [](NurbArgs &a) { a.bounds = {0, 1.5}; }, GCR_INVALID_ARG},
        {"NaN bound", [](NurbArgs &a) { a.bounds = {0, kNaN}; }, GCR_INVALID_ARG},
        {"model not open", [](NurbArgs &a) { a.model = 9; }, GCR_INVALID_MODEL},
    };
    for (const BadNurb &c : cases) {
        SCOPED_TRACE(c.what);
        NurbArgs a;
        c.edit(a);
        // Taken afresh for each row: many rows share GCR_INVALID_ARG, so its count keeps growing
        // through the loop and only the difference means anything.
        const int before = Entities(), issued = Issued(c.code);
        // A value that is neither null nor a result, so the test can tell that a refusal writes
        // MDA_NULL_PTR and doesn't just leave the output alone.
        db_ptr out = 12345;
        EXPECT_EQ(Create(a, &out), c.code);
        EXPECT_EQ(out, MDA_NULL_PTR);
        EXPECT_EQ(Entities(), before);
        EXPECT_EQ(Issued(c.code), issued + 1);
    }
}

TEST_F(NurbCurveCreator, RefusesNullAndRepeatedBlocksFreeingTheOthers)
{
    db_ptr out = 1;
    // With the knots null, this block is the one left for the creator to free; the test doesn't
    // free it.
    double *pts = Block(NurbArgs{}.pts);
    EXPECT_EQ(gcr_NurbCurve(0, 0, 0, 2, 3, nullptr, pts, nullptr, model_, &out), GCR_NULL_MEMPTR);
    // Sixteen doubles are enough for either use, 6 knots or 12 point values, so the length is no
    // reason to refuse. Since one block arrives as both arguments, it has to be freed once and not
    // twice.
    double *one = Block(std::vector<double>(16, 1.0));
    EXPECT_EQ(gcr_NurbCurve(0, 0, 0, 2, 3, one, one, nullptr, model_, &out), GCR_INVALID_ARG);
    EXPECT_EQ(Entities(), 0); // and the sanitizer sees no leak and no double free
}

TEST_F(NurbCurveCreator, EqualWeightsGiveANonRationalCurveOfTheSameShape)
{
    NurbArgs a;
    a.pts = {0, 0, 0, 2, 2, 4, 0, 2, 4, 0, 0, 2}; // Cartesian (0,0,0) (1,2,0) (2,0,0), w 2
    // The reference curve is evaluated from the data as passed in, with weight 2, and not from the
    // divided points in the record.
    const std::vector<double> raw = a.pts;
    db_ptr c = 0;
    ASSERT_EQ(Create(a, &c), 0);
    Locked<gdx_nurb_curve> rec(c);
    EXPECT_EQ(rec->rational, 0);
    EXPECT_EQ(rec->periodic, 0);
    EXPECT_EQ(rec->bounds[0], 0.0);
    EXPECT_EQ(rec->bounds[1], 1.0);
    // Each point divided by its weight: (2, 4, 0, 2) becomes (1, 2, 0, 1). Halving is exact in
    // binary, which is why the comparison can be exact.
    const double expect[] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rec->ctrl_pts[i], expect[i]) << i;
    // The step 0.125 has an exact binary form, so the loop reaches t = 1 without rounding and
    // samples both ends.
    for (double t = 0; t <= 1; t += 0.125)
        EXPECT_LT(Dist(Point(c, t), DeBoor(2, a.knots, raw, t)), 1e-14);
}

TEST_F(NurbCurveCreator, UnequalWeightsStayRational)
{
    NurbArgs a;
    a.pts[7] = 2; // the middle weight 2, its coordinates as given
    db_ptr c = 0;
    ASSERT_EQ(Create(a, &c), 0);
    Locked<gdx_nurb_curve> rec(c);
    // Weights 1, 2, 1 have no common value to divide out. The stored products stay (1, 1, 0), so
    // the middle point itself lies at (0.5, 0.5, 0), and the reference reads the same four numbers
    // in the same way.
    EXPECT_EQ(rec->rational, 1);
    for (double t = 0; t <= 1; t += 0.125)
        EXPECT_LT(Dist(Point(c, t), DeBoor(2, a.knots, a.pts, t)), 1e-14);
}

TEST_F(NurbCurveCreator, PeriodicWhenAnEndIsNotClamped)
{
    NurbArgs a;
    // A clamped end of degree 2 repeats its knot three times; 0 and 3 appear twice each. The
    // domain therefore runs from knots[2] = 1 to knots[3] = 2, which are the bounds given below.
    a.knots = {0, 0, 1, 2, 3, 3};
    a.bounds = {1, 2};
    db_ptr c = 0;
    ASSERT_EQ(gcr_NurbCurve(0x10000, 0, 0, 2, 3, Block(a.knots), Block(a.pts), a.bounds.data(), model_, &c), 0);
    EXPECT_EQ(Locked<gdx_nurb_curve>(c)->periodic, 1);
}

TEST_F(NurbCurveCreator, ClosedWithinThePointToleranceOfItsSpace)
{
    // Ends 1e-5 apart: closed in model space (1e-3), open in a parameter space (1e-8).
    NurbArgs a;
    a.pts = {0, 0, 0, 1, 1, 1, 0, 1, 1e-5, 0, 0, 1};
    db_ptr model_curve = 0, parm_curve = 0;
    ASSERT_EQ(Create(a, &model_curve), 0);
    // The same points again with only the space changed, so the two results can differ through the
    // tolerance alone.
    a.flags = 0x20000;
    ASSERT_EQ(Create(a, &parm_curve), 0);
    EXPECT_EQ(Locked<gdx_nurb_curve>(model_curve)->closed, 1);
    EXPECT_EQ(Locked<gdx_nurb_curve>(parm_curve)->closed, 0);
}

TEST_F(NurbCurveCreator, RecordsTheSourceAsOrigin)
{
    db_ptr first = 0, second = 0, origin = 0;
    ASSERT_EQ(Create(NurbArgs{}, &first), 0);
    NurbArgs a;
    // Called directly because Create has no way to pass a source handle.
    ASSERT_EQ(gcr_NurbCurve(0, first, 0, 2, 3, Block(a.knots), Block(a.pts), nullptr, model_, &second), 0);
    ASSERT_EQ(mda_GetOrigPtr(0, second, &origin), 0);
    EXPECT_EQ(origin, first);
}

// Repaired records evaluate as the raw data over the bounds.
struct Repair {
    const char *what;
    int degree;
    std::vector<double> knots;
    std::vector<double> bounds; // empty: the default
    // At most one report is expected per curve in the table, however many knots a repair touches.
    int reports;                // MODIFIED_KNOTS issued
    int num_of_knots;           // after the repair
    std::vector<double> stored = {}; // the stored knots, when checked exactly
};

TEST_F(NurbCurveCreator, RepairedKnotsKeepTheShapeOverTheBounds)
{
    // The expected counts follow from clamping to the bounds. With degree 2, bounds {1, 3} on {0,
    // 0, 0, 1, 1, 2, 3, 3, 3} leave 1 three times, 2, and 3 three times: 7 knots. Bounds {1, 2} on
    // the next row leave 6. The close interior pair keeps its count of 10, so those knots are not
    // dropped, while the surplus start knot is: 9 become 8.
    const Repair cases[] = {
        {"start knot 1e-11 inside the bounds", 3, {0, 0, 0, 1e-11, 1, 1, 1, 1}, {0, 1}, 1, 8, {0, 0, 0, 0, 1, 1, 1, 1}},
        {"nothing to repair", 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {}, 0, 9},
        {"interior knots within KNOT_TOL", 3, {0, 0, 0, 0, 0.5, 0.5 + 5e-11, 1, 1, 1, 1}, {}, 1, 10},
        {"surplus start knot", 3, {0, 0, 0, 0, 0, 1, 1, 1, 1}, {}, 1, 8},
        {"unclamped with bounds inside spans", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3.5, 5.5}, 0, 10},
        {"unclamped with bounds at simple knots", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {4, 5}, 0, 10},
        {"bounds at a knot of multiplicity p", 2, {0, 0, 0, 1, 1, 2, 3, 3, 3}, {1, 3}, 1, 7},
        {"bounds at interior knots of full multiplicity", 2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3}, {1, 2}, 1, 6},
        {"unclamped with the host's whole-knot range", 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 9}, 1, 10},
    };
    for (const Repair &c : cases) {
        SCOPED_TRACE(c.what);
        const int p = c.degree;
        const int n = static_cast<int>(c.knots.size()) - p - 1;
        std::vector<double> pts;
        for (int i = 0; i < n; ++i) {
            // The weights cycle through 1, 1.25 and 1.5, so the curves are rational and a repair
            // that mishandled the weights would move the curve. The coordinates are multiplied by
            // w when they are stored below.
            const double w = 1.0 + 0.25 * (i % 3);
            const double x = i, y = (i * 7 % 5) - 2.0, z = 0.5 * i * i;
            pts.insert(pts.end(), {w * x, w * y, w * z, w});
        }
        const int reports = Issued(GCR_MODIFIED_KNOTS);
        db_ptr c_handle = 0;
        ASSERT_EQ(gcr_NurbCurve(0, 0, 0, p, n, Block(c.knots), Block(pts), c.bounds.empty() ? nullptr : c.bounds.data(),
                                model_, &c_handle),
                  0);
        EXPECT_EQ(Issued(GCR_MODIFIED_KNOTS) - reports, c.reports);
        if (c.reports) { // a report with severity ERROR, and yet the curve is made
            EXPECT_EQ(mpm_LastCode(), GCR_MODIFIED_KNOTS);
            EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        }
        gdx_CurveRange range;
        ASSERT_EQ(gdx_GetCurveRange(0, c_handle, range), 0);
        {
            Locked<gdx_nurb_curve> rec(c_handle);
            EXPECT_EQ(rec->num_of_knots, c.num_of_knots);
            // Knots and points must change together: when the surplus start knot goes and 8 knots
            // remain, 4 control points must remain too.
            EXPECT_EQ(rec->num_of_knots, rec->num_of_ctrl_pts + p + 1);
            for (int i = 1; i < rec->num_of_knots; ++i)
                EXPECT_LE(rec->knots[i - 1], rec->knots[i]);
            // An empty list makes this loop do nothing; just the first row compares the knots
            // exactly.
            for (size_t i = 0; i < c.stored.size(); ++i)
                EXPECT_EQ(rec->knots[i], c.stored[i]) << i;
        }
        // The raw data's domain, where the host's whole-knot range stands for it.
        double lo = c.bounds.empty() ? c.knots[p] : std::max(c.bounds[0], c.knots[p]);
        // For the whole-knot row, degree 3 and n = 6, the bounds {0, 9} are cut to knots[3] = 3
        // and knots[6] = 6.
        double hi = c.bounds.empty() ? c.knots[n] : std::min(c.bounds[1], c.knots[n]);
        EXPECT_NEAR(range[0], lo, 1e-10);
        EXPECT_NEAR(range[1], hi, 1e-10);
        for (int s = 0; s <= 64; ++s) {
            const double t = lo + (hi - lo) * s / 64.0;
            // Snapping may move the stored range by up to about 1e-10, so the creator's curve is
            // evaluated at t clamped into its own range, while the reference keeps the raw t. The
            // limit of 1e-8 leaves room for that shift.
            EXPECT_LT(Dist(Point(c_handle, std::clamp(t, range[0], range[1])), DeBoor(p, c.knots, pts, t)), 1e-8)
                << "t = " << t;
        }
    }
}

TEST_F(NurbCurveCreator, EveryFailingAllocationLeavesNothingBehind)
{
    gcr_test::CountingHeap::Install();
    const std::vector<double> knots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<double> pts;
    for (int i = 0; i < 6; ++i)
        pts.insert(pts.end(), {double(i), double(i % 2), 0.0, 1.0 + (i == 2)});
    const double bounds[2] = {3.5, 5.5};
    bool created = false;
    // Raises k until a run passes with no failing allocation, so the failure point moves through
    // the allocations of the call one at a time. The limit of 200 ends the loop if that never
    // happens, and the check after it then fails.
    for (long k = 0; k < 200 && !created; ++k) {
        SCOPED_TRACE(k);
        // Read before the two blocks are made, so a failed call has to release those as well for
        // the count to come back.
        const long live = gcr_test::CountingHeap::live;
        double *kb = Block(knots), *pb = Block(pts);
        // Armed after both input blocks exist: the failure must hit the creator's own allocations
        // and not the test's setup.
        gcr_test::CountingHeap::Arm(k);
        db_ptr out = 1;
        const int rc = gcr_NurbCurve(0, 0, 0, 3, 6, kb, pb, bounds, model_, &out);
        gcr_test::CountingHeap::Disarm();
        if (rc == 0) {
            created = true;
            EXPECT_EQ(Entities(), 1);
        } else {
            EXPECT_EQ(out, MDA_NULL_PTR);
            EXPECT_EQ(Entities(), 0);
            EXPECT_EQ(gcr_test::CountingHeap::live, live);
        }
    }
    EXPECT_TRUE(created);
}

} // namespace

namespace {
TEST_F(NurbCurveCreator, OneControlPointIsRefusedWithOrWithoutTheChecks)
{
    // One control point: refused by the checks; with them skipped the record still
    // cannot pass the flag routines, which refuse counts below the order.
    NurbArgs a;
    a.degree = 1;
    a.n = 1;
    a.knots = {0, 0, 1};
    a.pts = {1, 2, 3, 1};
    db_ptr out = 0;
    EXPECT_EQ(Create(a, &out), GCR_NURB_CTRL_PNTS);
    // Skipping the checks changes the code, not the outcome: n = 1 now ends in GDX_BADDATA,
    // whereas n = 0 still gives GCR_NURB_CTRL_PNTS in the table above.
    a.flags = 0x10000;
    EXPECT_EQ(Create(a, &out), GDX_BADDATA);
    EXPECT_EQ(out, MDA_NULL_PTR);
    EXPECT_EQ(Entities(), 0);
}
} // namespace
