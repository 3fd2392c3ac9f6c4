// Tests of sub-curve extraction: for every curve type the piece coincides with the source
// over the sub-range, the polyline piece has the vertices of its closed form, the
// composite pieces take the right members (inside one member, from a joint, within a
// joint's tolerance, reversed end members), and the refusals name their codes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gcv.h"
#include "gdx_curve_support.h"

namespace {

using namespace gdx_curve_test;

// Builds source curves with the fixture's makers, cuts a parameter range out of them with
// gdx_ExtractSubCurve and compares piece and source by evaluating both. SubCurve supplies the
// three-member composite, the extraction call and the point comparison; SubCurveTable picks a
// source by number, so one test body serves a table of curve types. Extract asks for a stored
// piece and gets a handle, while the polyline test takes a plain record and has to free it.
constexpr double kPi = 3.141592653589793;

class SubCurve : public CurveModel {
protected:
    // A composite of a cubic over [0, 2], an arc used reversed (length pi / 2) and a line
    // over [0, 1]; its joints lie at 2 and 2 + pi / 2.
    db_ptr ThreeMembers(bool lengths = false)
    {
        const db_ptr cubic = Nurb(3, {0, 0, 0, 0, 0.8, 2, 2, 2, 2},
                                  {{0, 0, 0, 1}, {0.5, 1, 0, 1}, {1, 1.5, 0.2, 1}, {1.5, 0.5, 0, 1}, {2, 1, 0, 1}},
                                  false);
        // The arc from (3, 0) to (2, 1) about (2, 0), used reversed: from where the cubic
        // ends to where the line starts.
        const db_ptr back = Arc(2, 0, 0, 1, 0, kPi / 2);
        const db_ptr line = Line({3, 0, 0}, {4, 1, 0});
        // The given lengths equal the parameter lengths the members have anyway, 2, pi / 2 and 1,
        // so the joints stay put and the same expected points hold for both forms.
        if (lengths)
            return Composite({cubic, back, line}, {1, 0, 1}, {2.0, kPi / 2, 1.0});
        return Composite({cubic, back, line}, {1, 0, 1});
    }
    static double Joint1() { return 2.0; }
    static double Joint2() { return 2.0 + kPi / 2; }
    static double Total() { return 3.0 + kPi / 2; }

    // Checks that the stored piece traces the source over [s0, s1] (both normalised
    // maps affine), at 41 points.
    void ExpectTraces(db_ptr piece, db_ptr source, double s0, double s1, double tol = 1e-9)
    {
        for (int i = 0; i <= 40; ++i) {
            const double s = i / 40.0;
            // The piece is read by normalised parameter and the source by its own, so s = 0.25 of
            // a piece over [0.5, 1.5] is checked against the source at 0.75.
            EXPECT_VEC_NEAR(Eval(GDX_NORMALISED, piece, s, 0)[0], Eval(0, source, s0 + s * (s1 - s0), 0)[0], tol)
                << "at " << s;
        }
    }
    // With a status pointer the result goes to the caller unchecked, which the refusal test needs;
    // without one a nonzero result fails the test. The handle starts out null, so a refused call
    // that writes nothing also yields a null handle.
    db_ptr Extract(db_ptr curve, double s0, double s1, int *status = nullptr)
    {
        db_ptr out = MDA_NULL_PTR;
        const int s = gdx_ExtractSubCurve(GDX_CONV_STORE, curve, model_, s0, s1, 1e-6, &out);
        if (status)
            *status = s;
        else
            EXPECT_EQ(s, 0);
        return out;
    }
    int MemberCount(db_ptr comp)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, comp, &rec), 0);
        const int n = static_cast<gdx_comp_curve *>(rec)->num_of_curves;
        mda_Unlock(0, comp);
        return n;
    }
};

struct SubCase {
    const char *name;
    // Numbers 0 to 5 and 7 have their own branch in Make; 6 falls to the default, the composite
    // without lengths.
    int kind;
    double s0, s1;
};
std::ostream &operator<<(std::ostream &os, const SubCase &c) { return os << c.name; }

class SubCurveTable : public SubCurve, public testing::WithParamInterface<SubCase> {
protected:
    db_ptr Make(int kind, int *type)
    {
        switch (kind) {
        case 0:
            *type = GDX_CONIC;
            return Conic(GDX_CONIC_HYPERBOLA, {1, 0.5, 0, 0, 1}, -1, 1, 0.2);
        case 1:
            *type = GDX_NURB_CURVE;
            return Nurb(2, {0, 0, 0, 1, 3, 3, 3}, {{0, 0, 0, 1}, {2, 4, 2, 2}, {3, 0, 0, 1}, {4, 1, 1, 1}}, true);
        case 2:
            *type = GDX_ARC;
            return Arc(1, 1, 2, 3, 0.5, 4.0);
        case 3: {
            *type = GDX_SPLINE_CURVE;
            return Spline(2, {0, 1, 2}, {{0, 1, 0.5, 0, 2, -1, 0, 0.25, 0}, {1.5, 2, 0.5, 1, 0, 1, 0.25, 0.25, 0}});
        }
        case 4:
            *type = GDX_OFFSET_CURVE;
            // The inner Make writes the base's type over the one just set, so the test sets the
            // type again for kinds 4 and 5.
            return Offset({0, 0, 1}, 0.3, 0.2, 2.8, Make(1, type));
        case 5:
            *type = GDX_TRIM_CURVE;
            return Trim(0, 2.5, 0.5, Make(1, type));
        case 7:
            *type = GDX_COMP_CURVE;
            return ThreeMembers(true);
        default:
            *type = GDX_COMP_CURVE;
            return ThreeMembers();
        }
    }
};

TEST_P(SubCurveTable, PieceCoincidesWithTheSourceOverItsRange)
{
    const SubCase &c = GetParam();
    int type = 0;
    const db_ptr source = Make(c.kind, &type);
    if (c.kind == 4)
        type = GDX_OFFSET_CURVE;
    if (c.kind == 5)
        type = GDX_TRIM_CURVE;
    // The range 2.3 to 3.2 lies between the joints at 2 and about 3.571, so the reversed arc alone
    // supplies the piece.
    if (std::string(c.name) == "composite_in_reversed_member")
        type = GDX_ARC; // one member's piece, not a composite
    const db_ptr piece = Extract(source, c.s0, c.s1);
    ASSERT_NE(piece, MDA_NULL_PTR);
    EXPECT_EQ(gdx_TypeCode(mda_GetEntityTF(piece)), type);
    ExpectTraces(piece, source, c.s0, c.s1);
}

// The composite ranges are chosen against joints at 2 and about 3.571: 1.0 to 3.9 takes the
// cubic's tail, the whole arc and the line up to 0.329, while 2.5 to 4.2 starts 0.5 into the arc
// and ends at 0.629 on the line.
INSTANTIATE_TEST_SUITE_P(
    Types, SubCurveTable,
    testing::Values(SubCase{"conic", 0, -0.5, 0.75}, SubCase{"nurb", 1, 0.4, 2.2}, SubCase{"arc", 2, 1.0, 3.5},
                    SubCase{"spline", 3, 0.25, 1.5}, SubCase{"offset", 4, 0.5, 2.5}, SubCase{"trim", 5, 0.25, 1.5},
                    SubCase{"composite_across_members", 6, 1.0, 3.9},
                    SubCase{"composite_in_reversed_member", 6, 2.3, 3.2},
                    SubCase{"composite_from_reversed_member", 6, 2.5, 4.2},
                    SubCase{"composite_with_lengths", 7, 1.0, 3.9}),
    [](const testing::TestParamInfo<SubCase> &info) { return std::string(info.param.name); });

TEST_F(SubCurve, PolylinePieceHasTheInterpolatedEnds)
{
    const db_ptr poly = Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 4, 2}});
    void *record = nullptr;
    // Parameter i lies at vertex i, so 0.5 is halfway along the first side and 2.25 gives (2, 2,
    // 1) + 0.25 * (-2, 2, 1) = (1.5, 2.5, 1.25). Without the store flag the result is a record in
    // memory, released below with mda_FreeMem.
    ASSERT_EQ(gdx_ExtractSubCurve(0, poly, model_, 0.5, 2.25, 1e-6, &record), 0);
    auto *piece = static_cast<gdx_polyline *>(record);
    ASSERT_EQ(piece->num_of_pnts, 4);
    const Vec3 expected[4] = {{1, 0, 0}, {2, 0, 0}, {2, 2, 1}, {1.5, 2.5, 1.25}};
    for (int i = 0; i < 4; ++i)
        EXPECT_VEC_EQ((Vec3{piece->points[i][0], piece->points[i][1], piece->points[i][2]}), expected[i]);
    // The four vertices satisfy z = y / 2, so the piece is planar though its heights differ.
    EXPECT_EQ(piece->planar, 1);
    EXPECT_EQ(piece->closed, 0);
    mda_FreeMem(0, record);
}

TEST_F(SubCurve, CompositePieceInsideOneMemberIsThatMembersPiece)
{
    const db_ptr comp = ThreeMembers();
    const db_ptr piece = Extract(comp, 0.5, 1.5);
    EXPECT_EQ(gdx_TypeCode(mda_GetEntityTF(piece)), GDX_NURB_CURVE);
    ExpectTraces(piece, comp, 0.5, 1.5);
}

TEST_F(SubCurve, CompositePieceFromAJointTakesNothingBeforeIt)
{
    const db_ptr comp = ThreeMembers();
    const db_ptr piece = Extract(comp, Joint1(), Total());
    ASSERT_EQ(gdx_TypeCode(mda_GetEntityTF(piece)), GDX_COMP_CURVE);
    EXPECT_EQ(MemberCount(piece), 2);
    ExpectTraces(piece, comp, Joint1(), Total());
    // Ending exactly at the second joint: the cubic's tail and the whole arc.
    const db_ptr head = Extract(comp, 1.0, Joint2());
    EXPECT_EQ(MemberCount(head), 2);
    ExpectTraces(head, comp, 1.0, Joint2());
}

TEST_F(SubCurve, CompositePieceWithinAJointsToleranceIsAStraightPiece)
{
    const db_ptr comp = ThreeMembers();
    const double s0 = Joint1();
    // The span is far shorter than the 1e-6 tolerance Extract passes, yet the ends are compared to
    // 1e-12, so a piece collapsed to one point would fail.
    const double s1 = Joint1() + 1e-9;
    const db_ptr piece = Extract(comp, s0, s1);
    ASSERT_EQ(gdx_TypeCode(mda_GetEntityTF(piece)), GDX_POLYLINE);
    EXPECT_VEC_NEAR(Eval(0, piece, 0.0, 0)[0], Eval(0, comp, s0, 0)[0], 1e-12);
    EXPECT_VEC_NEAR(Eval(0, piece, 1.0, 0)[0], Eval(0, comp, s1, 0)[0], 1e-12);
}

TEST_F(SubCurve, RefusalsNameTheirCodes)
{
    const db_ptr arc = Arc(0, 0, 0, 1, 0.5, 2.0);
    const db_ptr poly = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const db_ptr comp = ThreeMembers();
    const db_ptr nurb = Line({0, 0, 0}, {1, 1, 1});
    const db_ptr conic = Conic(GDX_CONIC_PARABOLA, {0, 0, 1, 0, 0}, -1, 1);
    const db_ptr offset = Offset({0, 0, 1}, 0.1, 0.2, 0.8, nurb);
    const db_ptr trim = Trim(1, 0.1, 0.6, nurb);
    const db_ptr spline = Spline(1, {0, 1}, {{0, 1, 0, 1, 0, 0}});
    struct Bad {
        db_ptr curve;
        double s0, s1;
    };
    // The ranges are empty, reversed or stick out past an end: the composite ends near 4.571, the
    // offset begins at 0.2, and the trim runs from 0 to 0.5 although it covers 0.1 to 0.6 of its
    // base.
    const Bad cases[] = {{arc, 1.0, 1.0},    {arc, 0.4, 1.0},     {arc, 1.0, 2.1},    {poly, -0.5, 1.0},
                         {poly, 0.5, 2.5},   {poly, 1.0, 0.5},    {comp, 1.0, 5.0},   {comp, 2.0, 2.0},
                         {nurb, 0.5, 0.5},   {nurb, -0.5, 0.5},   {conic, 0.5, 1.5},  {offset, 0.1, 0.5},
                         {trim, 0.2, 0.6},   {trim, -0.1, 0.2},   {spline, 0.5, 1.5}, {spline, 0.7, 0.2}};
    for (const Bad &c : cases) {
        int status = 0;
        const db_ptr out = Extract(c.curve, c.s0, c.s1, &status);
        EXPECT_EQ(status, GDX_BADSUBPARMS) << c.curve << " [" << c.s0 << ", " << c.s1 << "]";
        EXPECT_EQ(out, MDA_NULL_PTR);
        EXPECT_EQ(LockCount(c.curve), 0u);
    }
    db_ptr out = MDA_NULL_PTR;
    // This range is valid for the arc, so the model number is the reason for the refusal.
    EXPECT_EQ(gdx_ExtractSubCurve(GDX_CONV_STORE, arc, model_ + 1, 0.6, 1.0, 1e-6, &out), GDX_INVALIDMODEL);
    const db_ptr vertex = Store(NewRecord<gdx_vertex>(GDX_VERTEX));
    EXPECT_EQ(gdx_ExtractSubCurve(GDX_CONV_STORE, vertex, model_, 0.0, 1.0, 1e-6, &out), GDX_INVALIDENTITYTYPE);
    EXPECT_EQ(out, MDA_NULL_PTR);
}

} // namespace
