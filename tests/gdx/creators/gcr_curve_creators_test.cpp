// Tests of the polyline, arc, trim-curve and composite-curve creators: refused input,
// derived flags, the trim parameters and senses, the composite's joint orders, and
// ownership of the blocks when allocations fail.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "gcr_creator_support.h"

namespace {

using gcr_test::CountingHeap;
using gcr_test::CreatorModel;
using gcr_test::Dist;
using gcr_test::Locked;

// NaN makes each ordered comparison false, so a check written as "refuse when x < limit" lets it
// through. The cases pass it to show that the creators refuse it too.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoPi = 6.283185307179586;

// Both helpers store their curve in the fixture's model and so raise Entities(). Tests that
// compare counts read the starting count after calling them.
class CurveCreators : public CreatorModel {
protected:
    // A straight NURB line from a to b over [0, 1].
    db_ptr Line(std::vector<double> a, std::vector<double> b)
    {
        db_ptr c = 0;
        // Two points of degree 1 need 2 + 1 + 1 = 4 knots. With unit weights the point at t is (1
        // - t) a + t b, so t = 0.25 is a quarter of the way. ASSERT_ macros need a void function,
        // so a failure here is recorded and the test goes on with whatever c holds.
        EXPECT_EQ(gcr_NurbCurve(0, 0, 0, 1, 2, Block<double>({0, 0, 1, 1}),
                                Block<double>({a[0], a[1], a[2], 1, b[0], b[1], b[2], 1}), nullptr, model_, &c),
                  0);
        return c;
    }
    // A closed unit square of degree 1 over [0, 1].
    db_ptr Square()
    {
        db_ptr c = 0;
        // The first corner is repeated as the fifth point, which closes the curve; 5 points of
        // degree 1 need 7 knots. Each side takes a quarter of the range: t = 0.1 is (0.4, 0, 0).
        // The range length 1 is the period that the trim cases wrap by.
        EXPECT_EQ(gcr_NurbCurve(0, 0, 0, 1, 5, Block<double>({0, 0, 0.25, 0.5, 0.75, 1, 1}),
                                Block<double>({0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1}), nullptr,
                                model_, &c),
                  0);
        return c;
    }
};

// ---- polylines ----

TEST_F(CurveCreators, PolylineRefusesBadInput)
{
    struct Case {
        const char *what;
        int flags;
        int n;
        std::vector<double> pts;
        int model; // 0: the fixture's
        mpm_MsgCode code;
    };
    // The count is refused even when flag 0x10000 skips the checks. The short block holds 6
    // doubles where 3 points need 9, so that refusal depends on the block's own size.
    const Case cases[] = {
        {"no points", 0, 0, {0, 0, 0}, 0, GCR_POLY_NUM_OF_PNTS},
        {"no points with the checks skipped", 0x10000, 0, {0, 0, 0}, 0, GCR_POLY_NUM_OF_PNTS},
        {"negative count", 0, -3, {0, 0, 0}, 0, GCR_POLY_NUM_OF_PNTS},
        {"block shorter than the count", 0, 3, {0, 0, 0, 1, 1, 1}, 0, GCR_INVALID_ARG},
        {"NaN coordinate", 0, 2, {0, 0, 0, 1, kNaN, 1}, 0, GCR_INVALID_ARG},
        {"model not open", 0, 1, {0, 0, 0}, 11, GCR_INVALID_MODEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A nonzero start value shows that the creator itself writes the null handle on refusal.
        db_ptr out = 99;
        EXPECT_EQ(gcr_Polyline(c.flags, 0, c.n, Block(c.pts), c.model ? c.model : model_, &out), c.code);
        EXPECT_EQ(out, MDA_NULL_PTR);
        // The wrapper refuses the same without touching the out-handle.
        db_ptr out2 = 99;
        // The wrapper takes a bare pointer that carries no size, so the short-block case would
        // have it read 9 doubles from a vector of 6. The NaN case shares that message code and is
        // left out along with it.
        if (c.code != GCR_INVALID_ARG) {
            EXPECT_EQ(gcr_Polyline2(c.flags, 0, c.n, reinterpret_cast<const double(*)[3]>(c.pts.data()),
                                    c.model ? c.model : model_, &out2),
                      c.code);
            EXPECT_EQ(out2, 99u);
        }
        // Nothing is stored before or during the loop, so the count stays 0. A failed count query
        // gives -1 and fails here as well.
        EXPECT_EQ(Entities(), 0);
    }
}

TEST_F(CurveCreators, PolylineFlags)
{
    db_ptr two = 0, square = 0, skew = 0;
    ASSERT_EQ(gcr_Polyline(0, 0, 2, Block<double>({0, 0, 0, 1, 2, 0}), model_, &two), 0);
    // The square lies at z = 1, so it is planar without lying in the xy plane, and its repeated
    // first point makes it closed.
    const double sq[5][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}};
    ASSERT_EQ(gcr_Polyline2(0, 0, 5, sq, model_, &square), 0);
    // The first three points fix the plane z = 0 and the fourth, at z = 1, leaves it, so neither
    // planar flag may be set.
    ASSERT_EQ(gcr_Polyline(0, 0, 4, Block<double>({0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1}), model_, &skew), 0);
    {
        Locked<gdx_polyline> r(two);
        EXPECT_EQ(r->xy_planar, 1);
        // Two points do not fix a plane, so planar stays 0 although both points have z = 0 and
        // xy_planar is 1.
        EXPECT_EQ(r->planar, 0);
        EXPECT_EQ(r->closed, 0);
    }
    {
        Locked<gdx_polyline> r(square);
        EXPECT_EQ(r->planar, 1);
        EXPECT_EQ(r->closed, 1);
        EXPECT_EQ(r->num_of_pnts, 5);
        // The absolute value accepts a normal pointing either way along z; the test does not fix
        // its sign.
        EXPECT_NEAR(std::fabs(r->plane_normal[2]), 1.0, 1e-12);
    }
    {
        Locked<gdx_polyline> r(skew);
        EXPECT_EQ(r->planar, 0);
        EXPECT_EQ(r->xy_planar, 0);
        EXPECT_EQ(r->closed, 0);
    }
}

TEST_F(CurveCreators, PolylineFromPointsDropsStraightRunsAndDuplicates)
{
    struct Case {
        const char *what;
        int planar2d;
        std::vector<double> in;
        std::vector<double> kept; // x, y, z triples
        int xy_planar, closed;
    };
    // In the last case (1, 0) lies on the straight run from (0, 0) to (2, 0) and is dropped, while
    // (2, 0) stays because the path turns there. Two coincident points shrink to one point, which
    // does not count as closed.
    const Case cases[] = {
        {"three collinear points", 0, {0, 0, 1, 1, 1, 1, 2, 2, 1}, {0, 0, 1, 2, 2, 1}, 0, 0},
        {"two coincident points", 0, {1, 2, 3, 1, 2, 3}, {1, 2, 3}, 0, 0},
        {"2-D square, closed", 1, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}, 1, 1},
        {"2-D run with a turn", 1, {0, 0, 1, 0, 2, 0, 2, 1}, {0, 0, 0, 2, 0, 0, 2, 1, 0}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 2-D input holds x, y pairs: the square's 10 values make 5 points, and the record is
        // expected to have z = 0 in each.
        const int dim = c.planar2d ? 2 : 3;
        const int n = static_cast<int>(c.in.size()) / dim;
        gdx_polyline *rec = nullptr;
        // With flag 0 the result is a plain record in memory rather than a stored entity, so the
        // loop reads it without a lock and frees it itself.
        ASSERT_EQ(gdx__CreatePolylineFromPoints(0, 0, n, c.planar2d, c.in.data(), model_, 1e-3, &rec), 0);
        ASSERT_NE(rec, nullptr);
        // This must stop the test on a mismatch, since the loop below indexes rec->points by the
        // expected number of values.
        ASSERT_EQ(rec->num_of_pnts * 3, static_cast<int>(c.kept.size()));
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(rec->points[i / 3][i % 3], c.kept[i]) << i;
        EXPECT_EQ(rec->xy_planar, c.xy_planar);
        EXPECT_EQ(rec->closed, c.closed);
        EXPECT_EQ(mda_FreeMem(0, rec), 0);
    }
    // Stored with flag 0x1.
    db_ptr handle = 0;
    const double pts[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    ASSERT_EQ(gdx__CreatePolylineFromPoints(1, 0, 3, 0, pts, model_, 1e-3, &handle), 0);
    // The count is 1 because the flag 0 calls above stored nothing in the model.
    EXPECT_EQ(Entities(), 1);
    // The temporary lock ends with the expression that reads the count, so the record is not left
    // locked.
    EXPECT_EQ(Locked<gdx_polyline>(handle)->num_of_pnts, 3);
    // A non-null start value, never dereferenced, shows that the refused call writes null.
    gdx_polyline *none = reinterpret_cast<gdx_polyline *>(1);
    EXPECT_EQ(gdx__CreatePolylineFromPoints(0, 0, 0, 0, pts, model_, 1e-3, &none), GCR_POLY_NUM_OF_PNTS);
    EXPECT_EQ(none, nullptr);
}

// ---- arcs ----

TEST_F(CurveCreators, ArcAngleAndRadiusChecks)
{
    // The tolerance is read from the library, so the cases on either side of each limit move with
    // it.
    const double tol = gdx_Tolerances->ANGLE_TOL;
    struct Case {
        const char *what;
        double radius, start, end, z;
        mpm_MsgCode code;
    };
    // Code 0 marks the one accepted case. The angle difference may exceed a full turn by half the
    // tolerance but not by twice it, and an end only half the tolerance past the start counts as
    // not beyond it.
    const Case cases[] = {
        {"full turn plus half the tolerance", 1, 0, kTwoPi + tol / 2, 0, 0},
        {"full turn plus twice the tolerance", 1, 0, kTwoPi + 2 * tol, 0, GCR_ARC_ANGLE_DIFF},
        {"zero radius", 0, 0, 1, 0, GCR_ARC_RADIUS},
        {"NaN radius", kNaN, 0, 1, 0, GCR_ARC_RADIUS},
        {"negative start", 1, -0.1, 1, 0, GCR_ARC_START_ANGLE},
        {"start beyond 2 pi", 1, 7, 8, 0, GCR_ARC_START_ANGLE},
        {"end not beyond start", 1, 1, 1 + tol / 2, 0, GCR_ARC_END_ANGLE},
        {"NaN end", 1, 1, kNaN, 0, GCR_ARC_END_ANGLE},
        {"NaN depth", 1, 0, 1, kNaN, GCR_INVALID_ARG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The count is read anew for each case because the accepted arc stays in the model; the
        // comparison below adds 1 for it and 0 for a refusal.
        const int before = Entities();
        db_ptr out = 5;
        EXPECT_EQ(gcr_Arc(0, 0, nullptr, c.z, c.radius, c.start, c.end, nullptr, model_, &out), c.code);
        EXPECT_EQ(Entities(), before + (c.code == 0));
        EXPECT_EQ(out == MDA_NULL_PTR, c.code != 0);
    }
}

TEST_F(CurveCreators, ArcKeepsACopyOfItsPlacement)
{
    // The matrix is stored by rows with the translation in the fourth column: x' = -y + 5, y' = x
    // + 6, z' = z + 7.
    mth_Matrix34 m = {{0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7}}; // a quarter turn about z, then (5, 6, 7)
    const double center[2] = {1, 2};
    db_ptr arc = 0, plain = 0;
    ASSERT_EQ(gcr_Arc(0, 0, center, 3, 2, 0, 1, &m, model_, &arc), 0);
    ASSERT_EQ(gcr_Arc(0, 0, nullptr, 0, 1, 0, 1, nullptr, model_, &plain), 0);
    m.m[3] = 100; // the caller's matrix is not the record's
    for (double t : {0.0, 0.5, 1.0}) {
        // Local point (1 + 2 cos t, 2 + 2 sin t, 3), placed by R p + (5, 6, 7).
        const double x = 1 + 2 * std::cos(t), y = 2 + 2 * std::sin(t), z = 3;
        // At t = 0 the local point is (3, 2, 3) and the placed one (3, 9, 10). Had the record
        // shared the caller's matrix, x would be off by 95.
        EXPECT_LT(Dist(Point(arc, t), {-y + 5, x + 6, z + 7}), 1e-12);
    }
    // A null matrix is kept as null rather than replaced by an identity matrix, and a null center
    // gives the origin.
    EXPECT_EQ(Locked<gdx_arc>(plain)->matrix, nullptr);
    EXPECT_EQ(Locked<gdx_arc>(plain)->center[0], 0.0);
}

// ---- trim curves ----

TEST_F(CurveCreators, TrimCurveParametersAndSenses)
{
    const db_ptr open = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr closed = Square();
    struct Case {
        const char *what;
        bool on_closed;
        int sense;
        double t0, t1;
        int sense_out;
        double t0_out, t1_out;
        int parm_warnings, sense_warnings;
    };
    // On an open base the order of the parameters decides the sense: 1 when t0 < t1, otherwise 0,
    // so equal parameters give 0. Ends outside the range snap to it, with one warning each. On a
    // closed base either sense is possible between two parameters, so the sense is kept and the
    // parameters wrap by the period: 1.25 becomes 0.25, -0.25 becomes 0.75, and 7.75 becomes 0.75
    // with a single warning.
    const Case cases[] = {
        {"open, reversed parameters with sense 1", false, 1, 0.8, 0.2, 0, 0.8, 0.2, 0, 1},
        {"open, forward parameters with sense 0", false, 0, 0.2, 0.8, 1, 0.2, 0.8, 0, 1},
        {"open, equal parameters invert the sense", false, 1, 0.5, 0.5, 0, 0.5, 0.5, 0, 1},
        {"open, ends outside snap to the range", false, 1, -0.5, 1.5, 1, 0.0, 1.0, 2, 0},
        {"closed, end beyond the range wraps", true, 1, 0.5, 1.25, 1, 0.5, 0.25, 1, 0},
        {"closed, start below the range wraps", true, 0, -0.25, 0.5, 0, 0.75, 0.5, 1, 0},
        {"closed, many periods away", true, 1, 0.1, 7.75, 1, 0.1, 0.75, 1, 0},
        {"closed, sense kept", true, 0, 0.2, 0.8, 0, 0.2, 0.8, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The message counts run on from case to case, so each case compares the difference from
        // these starting values.
        const int parm = Issued(GCR_TRIM_CURVE_PARM), sense = Issued(GCR_TRIM_CURVE_OPEN_SENSE);
        db_ptr trim = 0;
        ASSERT_EQ(gcr_TrimCurve(0, 0, c.sense, c.t0, c.t1, c.on_closed ? closed : open, model_, &trim), 0);
        Locked<gdx_trim_curve> rec(trim);
        EXPECT_EQ(rec->sense, c.sense_out);
        EXPECT_NEAR(rec->t0, c.t0_out, 1e-15);
        EXPECT_NEAR(rec->t1, c.t1_out, 1e-15);
        EXPECT_EQ(rec->curve, c.on_closed ? closed : open);
        EXPECT_EQ(Issued(GCR_TRIM_CURVE_PARM) - parm, c.parm_warnings);
        EXPECT_EQ(Issued(GCR_TRIM_CURVE_OPEN_SENSE) - sense, c.sense_warnings);
    }
}

TEST_F(CurveCreators, TrimCurveWithAnEnormousParameterTerminates)
{
    const db_ptr closed = Square();
    // Adding or subtracting the period 1 does not change a double of this size, so wrapping one
    // period at a time would never end. Near 1e17 neighbouring doubles are 16 apart and the 0.5 is
    // already lost, so only the range of the result is checked.
    for (double t1 : {1e300, -1e300, 1e17 + 0.5}) {
        db_ptr trim = 0;
        ASSERT_EQ(gcr_TrimCurve(0, 0, 1, 0.25, t1, closed, model_, &trim), 0);
        Locked<gdx_trim_curve> rec(trim);
        EXPECT_GE(rec->t1, 0.0);
        EXPECT_LE(rec->t1, 1.0);
    }
}

TEST_F(CurveCreators, TrimCurveRefusalsLeaveTheOutHandleAlone)
{
    const db_ptr open = Line({0, 0, 0}, {1, 0, 0});
    db_ptr polyline = 0;
    ASSERT_EQ(gcr_Polyline(0, 0, 1, Block<double>({0, 0, 0}), model_, &polyline), 0);
    // Read after the setup curves are stored, so any change later in the test comes from a refused
    // call.
    const int before = Entities();
    struct Case {
        const char *what;
        double t0, t1;
        db_ptr base;
        int model;
        mpm_MsgCode code;
    };
    const Case cases[] = {
        {"NaN parameter", kNaN, 0.5, open, 0, GCR_INVALID_ARG},
        {"null base", 0, 1, MDA_NULL_PTR, 0, GCR_INVALID_PTR},
        {"base number not in use", 0, 1, open + 100, 0, GCR_INVALID_PTR},
        {"model not open", 0, 1, open, 12, GCR_INVALID_MODEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Unlike gcr_Polyline and gcr_Arc, which write null on refusal, this creator must leave
        // the caller's value as it was.
        db_ptr out = 4242;
        EXPECT_EQ(gcr_TrimCurve(0, 0, 1, c.t0, c.t1, c.base, c.model ? c.model : model_, &out), c.code);
        EXPECT_EQ(out, 4242u);
        EXPECT_EQ(Entities(), before);
    }
}

// ---- composite curves ----

TEST_F(CurveCreators, CompositeJointOrders)
{
    const gdx_ContTolerances tol = {1e-6, 1e-6, 1e-6, 1e-6};
    db_ptr arc = 0; // tangent to the x axis at the origin, bending up: (0, 0) to (1, 1)
    const double center[2] = {0, 1};
    ASSERT_EQ(gcr_Arc(0, 0, center, 0, 1, 1.5 * M_PI, kTwoPi, nullptr, model_, &arc), 0);
    const db_ptr a = Line({-1, 0, 0}, {0, 0, 0});
    const db_ptr straight = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr corner = Line({0, 0, 0}, {0, 1, 0});
    const db_ptr gap = Line({0.5, 0.5, 0}, {1, 1, 0});
    const db_ptr back = Line({0, 1, 0}, {-1, 0, 0}); // closes a triangle a, corner, back
    struct Case {
        const char *what;
        std::vector<db_ptr> members;
        // One entry per member for the joint at its end: -1 for a gap, 0 for meeting ends, 1 for a
        // shared tangent, 2 for matching curvature as well. The last entry is the joint back to
        // the first member and is -1 when the composite is open.
        std::vector<int> codes; // trans_code
        int continuity, closed, planar;
    };
    // The line has curvature 0 and the unit arc curvature 1, so that joint stops at order 1. The
    // triangle runs (-1, 0), (0, 0), (0, 1) and back, so its third entry is a real joint of order
    // 0.
    const Case cases[] = {
        {"straight on", {a, straight}, {2, -1}, 1, 0, 0},
        {"tangent, curvature jumps", {a, arc}, {1, -1}, 1, 0, 1},
        {"corner", {a, corner}, {0, -1}, 0, 0, 1},
        {"gap", {a, gap}, {-1, -1}, -1, 0, 1},
        {"closed triangle", {a, corner, back}, {0, 0, 0}, 0, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.members.size());
        db_ptr comp = 0;
        // Null senses and lengths are allowed. The expected orders hold for members that run
        // forward, each from its own start to its end.
        ASSERT_EQ(gcr_CompCurve2(1, 0, &tol, n, c.members.data(), nullptr, nullptr, model_, &comp), 0);
        Locked<gdx_comp_curve> rec(comp);
        ASSERT_NE(rec->trans_code, nullptr);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(rec->trans_code[i], c.codes[i]) << i;
        EXPECT_EQ(rec->closed, c.closed);
        EXPECT_EQ(rec->continuity, std::min(c.continuity, 1)); // lines are order 1 curves
        EXPECT_EQ(rec->planar, c.planar); // a straight composite has no plane of its own
        EXPECT_EQ(rec->xy_planar, 1);
    }
    // Without flag 0x1 no joint orders are kept.
    db_ptr comp = 0;
    const db_ptr two[] = {a, straight};
    ASSERT_EQ(gcr_CompCurve2(0, 0, &tol, 2, two, nullptr, nullptr, model_, &comp), 0);
    EXPECT_EQ(Locked<gdx_comp_curve>(comp)->trans_code, nullptr);
}

TEST_F(CurveCreators, CompositeSensesAndLengthsAreCopied)
{
    const gdx_ContTolerances tol = {1e-6, 1e-6, 1e-6, 1e-6};
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr b = Line({2, 0, 0}, {1, 0, 0}); // used reversed
    const db_ptr members[] = {a, b};
    const int senses[] = {0x101, 0x200}; // the low bytes: 1, 0
    const double lengths[] = {1, 3};
    db_ptr comp = 0;
    ASSERT_EQ(gcr_CompCurve2(1, 0, &tol, 2, members, senses, lengths, model_, &comp), 0);
    Locked<gdx_comp_curve> rec(comp);
    EXPECT_EQ(rec->sense[0], 1);
    EXPECT_EQ(rec->sense[1], 0);
    EXPECT_EQ(rec->parm_range[1], 3.0);
    // Reversed, b starts at (1, 0, 0), where a ends, and runs on in the same direction, which
    // gives order 2. Run forward it would start at (2, 0, 0) and leave a gap.
    EXPECT_EQ(rec->trans_code[0], 2);
    gdx_CurveRange range;
    ASSERT_EQ(gdx_GetCurveRange(0, comp, range), 0);
    // The composite's range ends at the sum of the members' parameter lengths, 1 + 3.
    EXPECT_EQ(range[1], 4.0);
}

TEST_F(CurveCreators, CompositeRefusesBadInput)
{
    const gdx_ContTolerances tol = {1e-6, 1e-6, 1e-6, 1e-6};
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr b = Line({1, 0, 0}, {2, 0, 0});
    const int before = Entities();
    struct Case {
        const char *what;
        int n;
        std::vector<db_ptr> members;
        // The block version takes one byte per sense, whereas the wrapper takes ints and keeps
        // their low bytes. An empty vector here is passed as a null pointer.
        std::vector<char> senses;
        std::vector<double> lengths;
        int model;
        mpm_MsgCode code;
    };
    // The senses, lengths and member handles are each tested with a valid first entry and a bad
    // second one, so checking the first entry alone would not pass. The short block holds 2
    // handles for a count of 3.
    const Case cases[] = {
        {"no members", 0, {a}, {}, {}, 0, GCR_COMP_CURVE_NUM_CURVES},
        {"null member", 2, {a, MDA_NULL_PTR}, {}, {}, 0, GCR_INVALID_PTR},
        {"member not in use", 2, {a, b + 50}, {}, {}, 0, GCR_INVALID_PTR},
        {"sense neither 0 nor 1", 2, {a, b}, {1, 2}, {}, 0, GCR_INVALID_ARG},
        {"zero parameter length", 2, {a, b}, {}, {1, 0}, 0, GCR_INVALID_ARG},
        {"NaN parameter length", 2, {a, b}, {}, {1, kNaN}, 0, GCR_INVALID_ARG},
        {"curves block shorter than the count", 3, {a, b}, {}, {}, 0, GCR_INVALID_ARG},
        {"model not open", 2, {a, b}, {}, {}, 13, GCR_INVALID_MODEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db_ptr out = 3;
        EXPECT_EQ(gcr_CompCurve(0, 0, &tol, c.n, Block(c.members), c.senses.empty() ? nullptr : Block(c.senses),
                                c.lengths.empty() ? nullptr : Block(c.lengths), c.model ? c.model : model_, &out),
                  c.code);
        EXPECT_EQ(out, MDA_NULL_PTR);
        EXPECT_EQ(Entities(), before);
    }
    // With the same count of 0, gcr_CompCurve above writes null to the out-handle.
    db_ptr out = 3;
    EXPECT_EQ(gcr_CompCurve2(0, 0, &tol, 0, &a, nullptr, nullptr, model_, &out), GCR_COMP_CURVE_NUM_CURVES);
    EXPECT_EQ(out, 3u); // the wrapper's own refusal leaves it alone
}

TEST_F(CurveCreators, CompositeWhoseDerivedFieldsFailIsDeletedAgain)
{
    // A trim curve whose base was deleted under it passes the member checks; its
    // evaluation fails only in the derived fields, after storing: the composite is
    // removed again.
    const gdx_ContTolerances tol = {1e-6, 1e-6, 1e-6, 1e-6};
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0});
    db_ptr trim = 0;
    ASSERT_EQ(gcr_TrimCurve(0, 0, 1, 0.25, 0.75, a, model_, &trim), 0);
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_WITH_PARENTS, a), 0);
    // Read after the base is deleted, so the count still includes the trim curve but not its base.
    const int before = Entities();
    db_ptr out = 3;
    // The test does not fix which error code comes back, only that the call fails.
    EXPECT_NE(gcr_CompCurve2(0, 0, &tol, 1, &trim, nullptr, nullptr, model_, &out), 0);
    EXPECT_EQ(out, MDA_NULL_PTR);
    EXPECT_EQ(Entities(), before);
    // The start value -1 differs from the expected 0, so a call that wrote nothing would show.
    int parents = -1;
    ASSERT_EQ(mda_GetParentCount(0, trim, &parents), 0);
    EXPECT_EQ(parents, 0); // the deleted composite left no back-reference behind
}

// ---- ownership when allocations fail ----

TEST_F(CurveCreators, EveryFailingAllocationLeavesNothingBehind)
{
    const gdx_ContTolerances tol = {1e-6, 1e-6, 1e-6, 1e-6};
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr b = Line({1, 0, 0}, {1, 1, 0});
    const mth_Matrix34 m = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
    const double sq[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    const db_ptr members[] = {a, b};
    const int senses[] = {1, 1};
    const double lengths[] = {1, 1};
    // Installed after the two lines are built, so their allocations stay out of the counters and
    // only later requests can be refused.
    CountingHeap::Install();
    struct Case {
        const char *what;
        // One signature for creators with different arguments lets a single loop drive them all.
        std::function<int(db_ptr *)> create;
    };
    // The optional inputs are supplied here, namely the arc's matrix and the composite's senses,
    // lengths and joint orders, so failures while copying them are covered too.
    const Case cases[] = {
        {"polyline", [&](db_ptr *out) { return gcr_Polyline2(0, 0, 4, sq, model_, out); }},
        {"polyline from points",
         [&](db_ptr *out) { return gdx__CreatePolylineFromPoints(1, 0, 4, 0, &sq[0][0], model_, 1e-3, out); }},
        {"arc with a matrix", [&](db_ptr *out) { return gcr_Arc(0, 0, nullptr, 0, 1, 0, 1, &m, model_, out); }},
        {"trim curve", [&](db_ptr *out) { return gcr_TrimCurve(0, 0, 1, 0.2, 0.6, a, model_, out); }},
        {"composite", [&](db_ptr *out) { return gcr_CompCurve2(1, 0, &tol, 2, members, senses, lengths, model_, out); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool created = false;
        // Each pass refuses one allocation further along. A creator that makes 5 allocations fails
        // for k = 0 to 4 and succeeds at k = 5, where the refusal is never reached. The limit of
        // 200 keeps the loop finite if a creator never succeeds.
        for (long k = 0; k < 200 && !created; ++k) {
            SCOPED_TRACE(k);
            const int before = Entities();
            const long live = CountingHeap::live;
            // Armed just before the call and disarmed just after it, so the refusal can hit only
            // the creator's allocations and not those of the checks around it.
            CountingHeap::Arm(k);
            db_ptr out = MDA_NULL_PTR;
            const int rc = c.create(&out);
            CountingHeap::Disarm();
            if (rc == 0) {
                created = true;
                EXPECT_EQ(Entities(), before + 1);
            } else {
                EXPECT_EQ(out, MDA_NULL_PTR);
                EXPECT_EQ(Entities(), before);
                // Blocks are compared only after a failure, when each one taken during the call
                // must be freed again; a stored entity keeps its own blocks.
                EXPECT_EQ(CountingHeap::live, live);
            }
        }
        // Without this, a creator that failed on every pass would go unnoticed, since the failure
        // branch alone would be satisfied.
        EXPECT_TRUE(created);
    }
}

} // namespace
