// Tests of composite and trim curves (parameter maps in tables, joints and sides,
// reversed members and bases, one-sided evaluation at a corner inside a reversed piece,
// closed bases), of the ranges of every curve type, of the closed test, and of the
// dispatcher's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdx_curve_support.h"
#include "gdx_eval_private.h"

namespace {

using namespace gdx_curve_test;

const double kPi = 3.14159265358979323846;

// One evaluation and its expected result. The flags and t go to the evaluator as they stand, so
// under GDX_NORMALISED t runs over [0, 1], while d1 is still the derivative per unit of the
// curve's own parameter.
struct MapCase {
    const char *what;
    int flags;
    double t;
    Vec3 point;
    Vec3 d1;
};

// Asks for one derivative, so entry 0 is the point and entry 1 the first derivative. The tolerance
// of 1e-14 is absolute, which suits cases with coordinates and derivatives of size about 1.
void RunMapCases(db_ptr curve, const std::vector<MapCase> &cases)
{
    for (const MapCase &c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = CurveModel::Eval(c.flags, curve, c.t, 1);
        EXPECT_VEC_NEAR(e[0], c.point, 1e-14);
        EXPECT_VEC_NEAR(e[1], c.d1, 1e-14);
    }
}

// ---- composite curves ----

class CompositeEval : public CurveModel {};

TEST_F(CompositeEval, ParameterMap)
{
    // Lengths 1 and 2: the range is [0, 3].
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0});
    // The parameter runs over [0, 2] for a line of length 2, so the derivative has length 1 here
    // as on a. A map that rescaled the member's parameter would show up as a wrong length in the
    // cases below.
    const db_ptr b = Line({1, 0, 0}, {1, 2, 0}, 0.0, 2.0);
    const db_ptr comp = Composite({a, b});
    gdx_CurveRange r;
    ASSERT_EQ(gdx_GetCurveRange(0, comp, r), 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 3.0);
    // At the joint both members give the point (1, 0, 0), so the derivative is what tells which of
    // them answered. The normalised 0.5 stands for 0.5 * 3 = 1.5, which is 0.5 into b, hence (1,
    // 0.5, 0). Its derivative stays (0, 1, 0) and is not multiplied by 3.
    RunMapCases(comp, {
                          {"start", 0, 0.0, {0, 0, 0}, {1, 0, 0}},
                          {"inside the first", 0, 0.5, {0.5, 0, 0}, {1, 0, 0}},
                          {"joint: the second at its start", 0, 1.0, {1, 0, 0}, {0, 1, 0}},
                          {"joint, left: the first at its end", GDX_LEFT_U, 1.0, {1, 0, 0}, {1, 0, 0}},
                          {"inside the second", 0, 2.0, {1, 1, 0}, {0, 1, 0}},
                          {"end", 0, 3.0, {1, 2, 0}, {0, 1, 0}},
                          {"end, left", GDX_LEFT_U, 3.0, {1, 2, 0}, {0, 1, 0}},
                          {"normalised", GDX_NORMALISED, 0.5, {1, 0.5, 0}, {0, 1, 0}},
                          {"normalised start", GDX_NORMALISED, 1e-17, {0, 0, 0}, {1, 0, 0}},
                          {"normalised end", GDX_NORMALISED, 1 - 1e-16, {1, 2, 0}, {0, 1, 0}},
                      });
    // The members are straight lines that could be extended past their ends, so the status is what
    // shows that the composite refuses 3.1 and -0.1 instead of extrapolating.
    int status = 0;
    Eval(0, comp, 3.1, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
    Eval(0, comp, -0.1, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
}

TEST_F(CompositeEval, ReversedMembersAndParmRanges)
{
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0});
    // Run backwards from (1, 2, 0) to (1, 0, 0): the composite passes it forwards.
    const db_ptr back = Line({1, 2, 0}, {1, 0, 0}, 0.0, 2.0);
    // The second list holds one sense per member, 0 for a member run backwards. At 1.5 the
    // composite is 0.5 into the second piece, so back is evaluated at 2 - 0.5 = 1.5. There y = 2 -
    // 1.5 = 0.5, and its derivative (0, -1, 0) changes sign to (0, 1, 0).
    const db_ptr comp = Composite({a, back}, {1, 0});
    RunMapCases(comp, {
                          {"reversed member at its local start", 0, 1.0, {1, 0, 0}, {0, 1, 0}},
                          {"inside the reversed member", 0, 1.5, {1, 0.5, 0}, {0, 1, 0}},
                          {"end", 0, 3.0, {1, 2, 0}, {0, 1, 0}},
                          {"normalised inside the reversed member", GDX_NORMALISED, 0.5, {1, 0.5, 0}, {0, 1, 0}},
                      });
    // Lengths given by parm_range: a longer entry leaves the member at its end.
    const db_ptr stretched = Composite({a, back}, {1, 0}, {1.0, 4.0});
    gdx_CurveRange r;
    ASSERT_EQ(gdx_GetCurveRange(0, stretched, r), 0);
    EXPECT_EQ(r[1], 5.0);
    // The entry 4.0 replaces the length 2 of back in the total, 1 + 4 = 5, but does not stretch
    // its parameter. At 2.0 the composite is 1 into the member, local 2 - 1 = 1. At 4.0 it is 3
    // into it, past the length 2, so the local parameter stays at 0 and the point at (1, 2, 0).
    RunMapCases(stretched, {
                               {"within the member's range", 0, 2.0, {1, 1, 0}, {0, 1, 0}},
                               {"beyond it, held at its end", 0, 4.0, {1, 2, 0}, {0, 1, 0}},
                           });
}

TEST_F(CompositeEval, AReversedMemberNegatesTheOddDerivatives)
{
    // The start of the reversed composite is the arc's end. With the local parameter u = end - t,
    // each differentiation by t brings in a factor -1, so entries 1 and 3 change sign and entries
    // 0, 2 and 4 do not.
    const db_ptr arc = Arc(0, 0, 0, 1.0, 0.0, kPi / 2);
    const db_ptr comp = Composite({arc}, {0});
    const auto m = Eval(0, arc, kPi / 2, 4);
    const auto e = Eval(0, comp, 0.0, 4);
    // The comparisons are exact, so the local parameter has to come out as precisely the arc's
    // end, and reversing a derivative may change its sign but nothing else.
    EXPECT_VEC_EQ(e[0], m[0]);
    EXPECT_VEC_EQ(e[1], (Vec3{-m[1].x, -m[1].y, -m[1].z}));
    EXPECT_VEC_EQ(e[2], m[2]);
    EXPECT_VEC_EQ(e[3], (Vec3{-m[3].x, -m[3].y, -m[3].z}));
    EXPECT_VEC_EQ(e[4], m[4]);
}

TEST_F(CompositeEval, OneSidedAtACornerInsideAReversedMember)
{
    // The polyline turns at (1, 0, 0); reversed, the composite runs (1,1,0), (1,0,0),
    // (0,0,0).
    const db_ptr corner = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // The same three points as a NURB of degree 1, with the corner at the interior knot 1. The
    // polyline finds its piece by segment and the NURB by knot span, so both ways of choosing a
    // side are tested.
    const db_ptr knee = Nurb(1, {0, 0, 1, 2, 2}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, false);
    for (db_ptr member : {corner, knee}) {
        const db_ptr comp = Composite({member}, {0});
        // Reversal exchanges the sides as well as the sign. Just after 1.0 on the composite is
        // just before 1.0 on the member, where the derivative is (1, 0, 0), so the right-hand
        // answer is (-1, 0, 0). Without the exchange it would be (0, -1, 0), the answer for the
        // left.
        RunMapCases(comp, {
                              {"right: the piece that starts at the corner", 0, 1.0, {1, 0, 0}, {-1, 0, 0}},
                              {"left: the piece that ends there", GDX_LEFT_U, 1.0, {1, 0, 0}, {0, -1, 0}},
                          });
        // The same on a forward member.
        const db_ptr fwd = Composite({member});
        RunMapCases(fwd, {
                             {"forward, right", 0, 1.0, {1, 0, 0}, {0, 1, 0}},
                             {"forward, left", GDX_LEFT_U, 1.0, {1, 0, 0}, {1, 0, 0}},
                         });
    }
}

TEST_F(CompositeEval, TheSameCurveTwiceKeepsEachPositionsSense)
{
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0});
    // Both positions hold the same handle, so the sense has to be taken by position and not by
    // looking up the member. At 1.75 the second position is 0.75 in, local 1 - 0.75 = 0.25, and
    // the derivative is (-1, 0, 0) where the first position gives (1, 0, 0).
    const db_ptr there_and_back = Composite({a, a}, {1, 0});
    RunMapCases(there_and_back, {
                                    {"out", 0, 0.25, {0.25, 0, 0}, {1, 0, 0}},
                                    {"back", 0, 1.75, {0.25, 0, 0}, {-1, 0, 0}},
                                });
}

TEST_F(CompositeEval, MemberLookupAndDegenerateRanges)
{
    const db_ptr a = Line({0, 0, 0}, {1, 0, 0});
    // The range starts at 3 and not at 0, so a lookup that forgot to add the member's own start
    // would give a wrong local parameter.
    const db_ptr b = Line({1, 0, 0}, {1, 2, 0}, 3.0, 5.0);
    const db_ptr comp = Composite({a, b}, {1, 0});
    void *record = nullptr;
    // The lookup takes the composite's record and not its handle, so the record stays locked for
    // as long as rec is in use and is unlocked after the loop.
    ASSERT_EQ(mda_Lock(0, comp, &record), 0);
    const auto *rec = static_cast<const gdx_comp_curve *>(record);
    struct Case {
        int flags;
        double t;
        db_ptr member;
        double local;
    };
    // For the plain case 2.5 the composite is 1.5 into b, and b runs backwards from 5, so local =
    // 5 - 1.5 = 3.5. With GDX_NORMALISED both the input and the local result are normalised: 1.0
    // is the composite's end, which is the start of b, hence 0.0.
    const Case cases[] = {
        {0, 0.5, a, 0.5},
        {0, 1.0, b, 5.0}, // the reversed member's start is its end
        {GDX_LEFT_U, 1.0, a, 1.0},
        {0, 2.5, b, 3.5},
        {GDX_NORMALISED, 0.5, b, 0.75}, // T = 1.5: local 3.5 of [3, 5], normalised 0.25, mirrored
        {GDX_NORMALISED, 1.0, b, 0.0},
    };
    for (const Case &c : cases) {
        // The null handle and -1 are not expected in any case, so a lookup that returned 0 without
        // setting its outputs would fail.
        db_ptr member = MDA_NULL_PTR;
        double local = -1.0;
        ASSERT_EQ(gdx__FindCompMember(c.flags, rec, c.t, &member, &local), 0);
        EXPECT_EQ(member, c.member) << c.t;
        EXPECT_EQ(local, c.local) << c.t;
    }
    ASSERT_EQ(mda_Unlock(0, comp), 0);

    // A total length of zero.
    const db_ptr flat = Composite({a, b}, {}, {0.0, 0.0});
    int status = 0;
    // Messages of earlier calls are dropped first, so that the severity read below belongs to the
    // evaluation of the flat composite.
    mpm_DiscardPending(0);
    Eval(0, flat, 0.0, 0, &status);
    EXPECT_EQ(status, GDX_DEGEN_PARM);
    EXPECT_EQ(LastSeverity(), MPM_ERROR);
}

TEST_F(CompositeEval, ManyMembers)
{
    // More members than the lookup keeps on its stack.
    std::vector<db_ptr> members;
    // Member i covers [i, i + 1] along x, so the composite parameter equals the x coordinate. The
    // samples below take the two ends, the joint at 31 and two points inside members.
    for (int i = 0; i < 50; ++i)
        members.push_back(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
    const db_ptr comp = Composite(members);
    for (double t : {0.0, 17.5, 31.0, 49.25, 50.0})
        EXPECT_VEC_NEAR(Eval(0, comp, t, 0)[0], (Vec3{t, 0, 0}), 1e-13) << t;
}

// ---- trim curves ----

class TrimEval : public CurveModel {};

TEST_F(TrimEval, ParameterMapsOnOpenAndClosedBases)
{
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    // Sense 0 runs against the base from t0 = 1 down to t1 = 0. The trim's own parameter still
    // starts at 0 and rises to the trimmed length, so the base parameter is 1 - t and the
    // derivative changes sign.
    const db_ptr back = Trim(0, 1.0, 0.0, line);
    gdx_CurveRange r;
    ASSERT_EQ(gdx_GetCurveRange(0, back, r), 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 1.0);
    RunMapCases(back, {
                          {"sense 0 from t0 = 1", 0, 0.25, {0.75, 0, 0}, {-1, 0, 0}},
                          {"normalised", GDX_NORMALISED, 0.5, {0.5, 0, 0}, {-1, 0, 0}},
                      });

    // On a closed base the map wraps by the period.
    const db_ptr circle = Arc(0, 0, 0, 1.0, 0.0, 2 * kPi);
    // The end, 7 - 2 pi or about 0.717, is below the start 5 although the sense is forward, so the
    // piece crosses the seam at 2 pi. The length is found by adding a period to the end: 7 - 5 =
    // 2, within rounding.
    const db_ptr wrap = Trim(1, 5.0, 7.0 - 2 * kPi, circle);
    ASSERT_EQ(gdx_GetCurveRange(0, wrap, r), 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_NEAR(r[1], 2.0, 1e-14);
    // Parameter 1.5 on the trim is 5 + 1.5 = 6.5 on the base, past 2 pi, and one period less is
    // about 0.217. Parameter 0.5 gives 5.5, which needs no wrap.
    const double b = 6.5 - 2 * kPi;
    RunMapCases(wrap, {
                          {"past the seam", 0, 1.5, {std::cos(b), std::sin(b), 0}, {-std::sin(b), std::cos(b), 0}},
                          {"before the seam", 0, 0.5, {std::cos(5.5), std::sin(5.5), 0},
                           {-std::sin(5.5), std::cos(5.5), 0}},
                      });
}

TEST_F(TrimEval, ReversedBaseNegatesTheOddDerivatives)
{
    const db_ptr arc = Arc(0, 0, 0, 2.0, 0.0, 1.0);
    const db_ptr trim = Trim(0, 1.0, 0.0, arc);
    // The base parameter for 0.25 on the trim is 1 - 0.25 = 0.75. These values are exact in
    // binary, which is what allows the exact comparisons below.
    const auto m = Eval(0, arc, 0.75, 3);
    const auto e = Eval(0, trim, 0.25, 3);
    EXPECT_VEC_EQ(e[0], m[0]);
    EXPECT_VEC_EQ(e[1], (Vec3{-m[1].x, -m[1].y, -m[1].z}));
    EXPECT_VEC_EQ(e[2], m[2]);
    EXPECT_VEC_EQ(e[3], (Vec3{-m[3].x, -m[3].y, -m[3].z}));
}

TEST_F(TrimEval, OneSidedAtACornerOfAReversedBase)
{
    const db_ptr corner = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // Parameter 1 on the trim is 2 - 1 = 1 on the base, the corner. As with a reversed composite
    // member, the side has to be exchanged: the right of the trim reads the base's first segment,
    // whose derivative (1, 0, 0) is then negated.
    const db_ptr trim = Trim(0, 2.0, 0.0, corner);
    RunMapCases(trim, {
                          {"right", 0, 1.0, {1, 0, 0}, {-1, 0, 0}},
                          {"left", GDX_LEFT_U, 1.0, {1, 0, 0}, {0, -1, 0}},
                      });
}

TEST_F(TrimEval, ParametersBeyondTheTrimmedPieceAreRefused)
{
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    // The piece covers [0.2, 0.5] of the base, so its own range is [0, 0.3]. The parameters
    // refused below, 0.7 and -0.1, would fall at 0.9 and 0.1 on the base, both inside its range,
    // so the check has to be made against the trim's range.
    const db_ptr piece = Trim(1, 0.2, 0.5, line);
    EXPECT_VEC_NEAR(Eval(0, piece, 0.3, 0)[0], (Vec3{0.5, 0, 0}), 1e-15);
    int status = 0;
    Eval(0, piece, 0.7, 0, &status); // would be 0.9 on the base
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
    Eval(0, piece, -0.1, 0, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
}

TEST(TrimMaps, FarAndDegeneratePeriods)
{
    const double range[2] = {0.0, 1.0};
    // The piece starts at 0.25 on a base of period 1. Forward, 1e6 + 0.5 maps to 1e6 + 0.75 and
    // wraps to 0.75. Backward, 0.25 - (1e6 + 0.5) = -1e6 - 0.25 also wraps to 0.75. The tolerances
    // allow for the coarser spacing of doubles at that size, about 1.2e-10 near 1e6.
    const double trim[2] = {0.25, 0.75};
    double out = 0.0;
    // Many periods away: brought into the range without looping period by period.
    EXPECT_EQ(gdx__TrimToBaseParm(0, 1e6 + 0.5, 1, 1, trim, range, &out), 0);
    EXPECT_NEAR(out, 0.75, 1e-9);
    EXPECT_EQ(gdx__TrimToBaseParm(0, 1e6 + 0.5, 1, 0, trim, range, &out), 0);
    EXPECT_NEAR(out, 0.75, 1e-9);
    EXPECT_EQ(gdx__BaseToTrimParm(0, -3e7 + 0.5, 1, 1, trim, range, &out), 0);
    EXPECT_NEAR(out, 0.25, 1e-7);
    // A closed base of zero period is left as it is.
    const double empty[2] = {2.0, 2.0};
    // With a period of zero there is nothing to reduce by, and dividing by it would not give a
    // finite count of periods. The plain maps remain: 0.25 + 5 = 5.25, and for the reversed sense
    // 0.25 - 5 = -4.75.
    EXPECT_EQ(gdx__TrimToBaseParm(0, 5.0, 1, 1, trim, empty, &out), 0);
    EXPECT_EQ(out, 5.25);
    EXPECT_EQ(gdx__BaseToTrimParm(0, 5.0, 1, 0, trim, empty, &out), 0);
    EXPECT_EQ(out, -4.75);
    // On an open base nothing wraps.
    EXPECT_EQ(gdx__TrimToBaseParm(0, 3.0, 0, 1, trim, range, &out), 0);
    // The result 0.25 + 3 lies outside the base's range [0, 1] and still comes back with status 0:
    // the map does not check ranges, so a caller has to check the parameter itself.
    EXPECT_EQ(out, 3.25);
}

// ---- ranges, the closed test and the dispatcher ----

class CurveQueries : public CurveModel {};

TEST_F(CurveQueries, RangesOfEveryType)
{
    // Narrower than the knot domain [0, 1] of the NURB in the table, so the test tells whether the
    // range comes from the bounds or from the knots.
    const double bounds[2] = {0.25, 0.75};
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    struct Case {
        const char *what;
        db_ptr curve;
        double lo, hi;
    };
    // The conic shows that a range may come back with its first value above its second. The trim's
    // end is written as 0.4 - 0.1 because the comparison is exact and that difference is not the
    // same double as 0.3.
    const Case cases[] = {
        {"conic in its stored order", Conic(GDX_CONIC_ELLIPSE, {1, 1, 0, 0, 0}, 2.0, 0.5), 2.0, 0.5},
        {"NURB bounds", Nurb(1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {1, 0, 0, 1}}, false, false, bounds), 0.25, 0.75},
        {"arc", Arc(0, 0, 0, 1, 0.5, 2.0), 0.5, 2.0},
        {"spline", Spline(1, {1.0, 2.0, 4.0}, {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}}), 1.0, 4.0},
        {"polyline", Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 0.0, 2.0},
        {"one-point polyline", Polyline({{0, 0, 0}}), 0.0, 0.0},
        {"composite", Composite({line, line}), 0.0, 2.0},
        {"offset", Offset({0, 0, 1}, 1.0, 0.2, 0.6, line), 0.2, 0.6},
        {"trim", Trim(1, 0.1, 0.4, line), 0.0, 0.4 - 0.1},
    };
    for (const Case &c : cases) {
        gdx_CurveRange r = {-9, -9};
        EXPECT_EQ(gdx_GetCurveRange(0, c.curve, r), 0) << c.what;
        EXPECT_EQ(r[0], c.lo) << c.what;
        EXPECT_EQ(r[1], c.hi) << c.what;
    }
}

TEST_F(CurveQueries, EveryTypeRefusesParametersBeyondItsRangeBeforeWriting)
{
    const double tol = GDX_DEFAULT_PARM_SPACE_PNT_TOL;
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr circle = Arc(0, 0, 0, 1.0, 0.0, 2 * kPi);
    struct Case {
        const char *what;
        db_ptr curve;
    };
    const Case cases[] = {
        {"conic", Conic(GDX_CONIC_ELLIPSE, {1, 1, 0, 0, 0}, 0.5, 2.0)},
        {"NURB", Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}}, false)},
        {"rational NURB", Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 1, 0, 0.5}, {2, 0, 0, 1}}, true)},
        {"arc", Arc(0, 0, 0, 1, 0.5, 2.0)},
        {"spline", Spline(1, {1.0, 2.0, 4.0}, {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}})},
        {"polyline", Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}})},
        {"composite", Composite({line, line})},
        {"offset", Offset({0, 0, 1}, 1.0, 0.2, 0.6, line)},
        {"trim of an open base", Trim(1, 0.1, 0.4, line)},
        {"trim of a closed base", Trim(1, 5.0, 7.0 - 2 * kPi, circle)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gdx_CurveRange r;
        ASSERT_EQ(gdx_GetCurveRange(0, c.curve, r), 0);
        // Sorted because a range may be stored in descending order, and "below" and "above" have
        // to be probed at the true lower and upper ends.
        const double lo = std::min(r[0], r[1]);
        const double hi = std::max(r[0], r[1]);
        // The NURB curves accept their knot domain, which is their range here.
        for (double t : {lo - 2 * tol, hi + 2 * tol}) {
            int status = 0;
            mpm_DiscardPending(0);
            const auto e = Eval(0, c.curve, t, 2, &status);
            EXPECT_EQ(status, GDX_PARMOUTOFRANGE) << t;
            EXPECT_EQ(LastCode(), GDX_PARMOUTOFRANGE);
            // The value 1e300 marks an entry that was not written. Finding it in the point and in
            // both derivatives shows that the refusal came before any output, also for the curves
            // that evaluate through another curve.
            for (const Vec3 &v : e)
                EXPECT_EQ(v.x, 1e300);
        }
        int status = 0;
        Eval(GDX_NORMALISED, c.curve, 1 + 2 * tol, 0, &status);
        EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
        // Just inside the tolerance the end itself is evaluated.
        EXPECT_VEC_EQ(Eval(0, c.curve, hi + 0.5 * tol, 1)[0], Eval(0, c.curve, hi, 1)[0]);
        // Every path left the curve unlocked, and the pieces it evaluates through.
        EXPECT_EQ(LockCount(c.curve), 0u);
    }
    // The composite, the offset and the open trim evaluate through line, and the closed trim
    // through circle, so a lock left on a base by any of them would show here.
    EXPECT_EQ(LockCount(line), 0u);
    EXPECT_EQ(LockCount(circle), 0u);
}

TEST_F(CurveQueries, ClosedTest)
{
    const db_ptr circle = Arc(0, 0, 0, 1.0, 0.0, 2 * kPi);
    // A degenerate parabola whose ends coincide is still open.
    const db_ptr still = Conic(GDX_CONIC_PARABOLA, {1, 2, 0, 0, 0}, -1.0, 1.0);
    struct Case {
        const char *what;
        int flags;
        db_ptr curve;
        int closed;
    };
    // The last vertex of the polyline misses the first by 1e-5. That counts as closed under the
    // model space tolerance but as open under GDX_CLOSED_PARM_SPACE. The offset of the parabola is
    // open like its base, although the base's ends coincide.
    const Case cases[] = {
        {"full circle", 0, circle, 1},
        {"half circle", 0, Arc(0, 0, 0, 1.0, 0.0, kPi), 0},
        {"full ellipse", 0, Conic(GDX_CONIC_ELLIPSE, {3, 2, 0, 0, 0}, 0.0, 2 * kPi), 1},
        {"parabola with coincident ends", 0, still, 0},
        {"hyperbola", 0, Conic(GDX_CONIC_HYPERBOLA, {1, 1, 0, 0, 0}, -1.0, 1.0), 0},
        {"offset of a parabola", 0, Offset({0, 0, 1}, 1.0, -1.0, 1.0, still), 0},
        {"offset of a circle", 0, Offset({0, 0, 1}, 0.5, 0.0, 2 * kPi, circle), 1},
        {"nearly closed polyline", 0, Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1e-5, 0, 0}}), 1},
        {"the same in parameter space", GDX_CLOSED_PARM_SPACE,
         Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1e-5, 0, 0}}), 0},
        {"composite loop", 0, Composite({Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {0, 0, 0})}), 1},
    };
    for (const Case &c : cases) {
        int closed = -1;
        EXPECT_EQ(gdx_IsCurveClosed(c.flags, c.curve, &closed), 0) << c.what;
        EXPECT_EQ(closed, c.closed) << c.what;
    }
    // The tolerance is read at every call.
    const db_ptr gap = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1e-5, 0, 0}});
    // Now below the gap of 1e-5, so the polyline that counted as closed in the table has to be
    // open.
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 1e-6;
    int closed = -1;
    EXPECT_EQ(gdx_IsCurveClosed(0, gap, &closed), 0);
    EXPECT_EQ(closed, 0);
}

TEST_F(CurveQueries, EntitiesThatAreNotCurves)
{
    auto *vertex = NewRecord<gdx_vertex>(GDX_VERTEX);
    const db_ptr v = Store(vertex);
    int status = 0;
    mpm_DiscardPending(0);
    const auto e = Eval(0, v, 0.0, 1, &status);
    EXPECT_EQ(status, GDX_ENTITYNOTCURVE);
    EXPECT_EQ(LastSeverity(), MPM_ERROR);
    EXPECT_EQ(e[0].x, 1e300);
    gdx_CurveRange r;
    EXPECT_EQ(gdx_GetCurveRange(0, v, r), GDX_ENTITYNOTCURVE);
    int closed = 0;
    EXPECT_EQ(gdx_IsCurveClosed(0, v, &closed), GDX_ENTITYNOTCURVE);
    // The entity is unlocked again on the failure paths.
    EXPECT_EQ(LockCount(v), 0u);

    // A handle that names no entity: the lock's own code comes back.
    const db_ptr missing = mda_MakePtr(model_, 5000);
    void *record = nullptr;
    // The lock is called directly to learn its code, so the test compares with whatever the lock
    // reports and does not fix a particular value.
    const int lock_status = mda_Lock(0, missing, &record);
    ASSERT_NE(lock_status, 0);
    Eval(0, missing, 0.0, 0, &status);
    EXPECT_EQ(status, lock_status);
    // A composite over it passes the member's failure on.
    auto *rec = NewRecord<gdx_comp_curve>(GDX_COMP_CURVE);
    // The composite's record is filled by hand with the unusable handle as its one member. Its
    // evaluation has to return the code of the member's lock, not a code of its own.
    rec->num_of_curves = 1;
    Copy(rec, &rec->curves, &missing, 1);
    db_ptr comp = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(0, rec, &comp), 0);
    Eval(0, comp, 0.0, 0, &status);
    EXPECT_EQ(status, lock_status);
}

TEST_F(CurveQueries, NestedCompoundCurves)
{
    // A trim of a composite of an offset arc and a line, evaluated through all levels.
    const db_ptr arc = Arc(0, 0, 0, 2.0, 0.0, kPi / 2);
    const db_ptr off = Offset({0, 0, 1}, 0.5, 0.0, kPi / 2, arc); // radius 1.5
    const db_ptr line = Line({0, 1.5, 0}, {-1, 1.5, 0});
    const db_ptr comp = Composite({off, line});
    // The composite covers the offset arc on [0, pi / 2] and the line on the next unit, and the
    // trim starts at 1 on it. So 0.25 on the trim is 1.25 on the composite, the angle th on the
    // arc, and pi / 2 - 0.75 on the trim is 0.25 into the line, at x = -0.25.
    const db_ptr trim = Trim(1, 1.0, kPi / 2 + 0.5, comp);
    const double th = 1.25;
    const auto e = Eval(0, trim, th - 1.0, 1);
    EXPECT_VEC_NEAR(e[0], (Vec3{1.5 * std::cos(th), 1.5 * std::sin(th), 0}), 1e-14);
    EXPECT_VEC_NEAR(e[1], (Vec3{-1.5 * std::sin(th), 1.5 * std::cos(th), 0}), 1e-14);
    EXPECT_VEC_NEAR(Eval(0, trim, kPi / 2 + 0.25 - 1.0, 0)[0], (Vec3{-0.25, 1.5, 0}), 1e-14);
}

} // namespace
