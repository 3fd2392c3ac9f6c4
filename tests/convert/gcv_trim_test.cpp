// Tests of the trim-curve conversion: for every base type, both senses, and ranges that
// run through the seam of a closed base or not, the converted piece traces the trim
// curve's own evaluation point for point, keeps the base's type, and leaves the base as
// it was; stored and unstored results; the refusal of a base that is no curve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gcv.h"
#include "gdx_curve_support.h"

namespace {

using namespace gdx_curve_test;

constexpr double kPi = 3.141592653589793;

// Builds the base curves, several of them closed, because only a closed base lets a trim curve run
// through its seam.
class TrimConversion : public CurveModel {
protected:
    // Sets the closed byte of a stored curve that the test builders leave open.
    template <class R>
    void MarkClosed(db_ptr h)
    {
        void *rec = nullptr;
        ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, h, &rec), 0);
        // The cast is unchecked, so R has to be the record type that h really refers to.
        static_cast<R *>(rec)->closed = 1;
        ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, h), 0);
    }
    // A closed cubic loop around the origin over [0, 1] (first and last control points
    // equal, interior knots uneven so that the parameter is not trivial).
    db_ptr ClosedCubic()
    {
        // Seven control points at degree 3 call for 7 + 3 + 1 = 11 knots.
        const db_ptr h = Nurb(3, {0, 0, 0, 0, 0.3, 0.55, 0.8, 1, 1, 1, 1},
                              {{2, 0, 0, 1}, {2, 2, 0.5, 1}, {-1, 2.5, 0, 1}, {-2.5, 0, -0.5, 1},
                               {-1, -2, 0, 1}, {2, -2, 0.3, 1}, {2, 0, 0, 1}},
                              false);
        MarkClosed<gdx_nurb_curve>(h);
        return h;
    }
    db_ptr ClosedSquare()
    {
        // The first vertex is repeated to close the loop, and the fourth is raised to 0.5 so that
        // the loop does not lie in one plane.
        const db_ptr h = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.5}, {0, 0, 0}});
        MarkClosed<gdx_polyline>(h);
        return h;
    }
    // A closed composite: the upper half circle from (1, 0) to (-1, 0), then a straight
    // line stored from (1, 0) to (-1, 0) and used reversed.
    db_ptr ClosedComposite()
    {
        const db_ptr arc = Arc(0, 0, 0, 1, 0, kPi);
        const db_ptr line = Line({1, 0, 0}, {-1, 0, 0}, 0.0, 2.0);
        const db_ptr h = Composite({arc, line}, {1, 0});
        MarkClosed<gdx_comp_curve>(h);
        return h;
    }
    // The unit circle as a rational quadratic NURB curve of four quarter spans over
    // [0, 1] (homogeneous points), smooth across its seam at (1, 0, 0).
    db_ptr Circle()
    {
        // The weight of a quarter span is cos(pi / 4). Points are stored already multiplied by it,
        // so the corner (1, 1) appears as (w, w, 0, w).
        const double w = std::sqrt(0.5);
        const db_ptr h = Nurb(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                              {{1, 0, 0, 1}, {w, w, 0, w}, {0, 1, 0, 1}, {-w, w, 0, w}, {-1, 0, 0, 1},
                               {-w, -w, 0, w}, {0, -1, 0, 1}, {w, -w, 0, w}, {1, 0, 0, 1}},
                              true);
        MarkClosed<gdx_nurb_curve>(h);
        return h;
    }
    // The points of a curve at n + 1 normalised parameters.
    static std::vector<Vec3> Samples(db_ptr curve, int n)
    {
        std::vector<Vec3> out;
        for (int i = 0; i <= n; ++i)
            out.push_back(Eval(GDX_NORMALISED, curve, static_cast<double>(i) / n, 0)[0]);
        return out;
    }
};

struct TrimCase {
    const char *name;
    // Holds a BaseKind value, kept as int because the enum is declared further down.
    int base_kind;
    int sense;
    // Given in the order of travel. With sense 1, t0 above t1 means that the piece passes through
    // the seam; with sense 0, t0 below t1 does.
    double t0, t1;
};
std::ostream &operator<<(std::ostream &os, const TrimCase &c) { return os << c.name; }

enum BaseKind { kNurb, kArc, kEllipse, kParabola, kPolyline, kComposite, kOffset, kSpline, kTrimOfTrim };

class TrimTable : public TrimConversion, public testing::WithParamInterface<TrimCase> {
protected:
    // Makes a new base on each call and reports through type the entity type that the converted
    // piece must have.
    db_ptr MakeBase(int kind, int *type)
    {
        switch (kind) {
        case kNurb:
            *type = GDX_NURB_CURVE;
            return ClosedCubic();
        case kArc:
            *type = GDX_ARC;
            return Arc(1, -2, 0.5, 3, 0, 2 * kPi);
        case kEllipse:
            *type = GDX_CONIC;
            return Conic(GDX_CONIC_ELLIPSE, {3, 1.5, 0.5, -1, 2}, 0, 2 * kPi, 0.3);
        case kParabola:
            *type = GDX_CONIC;
            return Conic(GDX_CONIC_PARABOLA, {1, 2, 0.5, 0, 0}, -2, 3);
        case kPolyline:
            *type = GDX_POLYLINE;
            return ClosedSquare();
        case kComposite:
            *type = GDX_COMP_CURVE;
            return ClosedComposite();
        case kOffset:
            *type = GDX_OFFSET_CURVE;
            // The circle is smooth across its seam, so its offset also meets itself there and a
            // piece through the seam has no gap.
            return Offset({0, 0, 1}, 0.25, 0, 1, Circle());
        case kSpline: {
            *type = GDX_SPLINE_CURVE;
            // Each span has three coefficients for each of x, y and z, lowest power first. At the
            // end of the first span x is 0 + 1 + 0.5 = 1.5 with slope 1 + 2 * 0.5 = 2, which are
            // the first two numbers of the second span; y and z join in the same way.
            std::vector<std::vector<double>> coefs = {{0, 1, 0.5, 0, 2, -1, 0, 0.25, 0},
                                                      {1.5, 2, 0.5, 1, 0, 1, 0.25, 0.25, 0}};
            return Spline(2, {0, 1, 2}, coefs);
        }
        default:
            *type = GDX_TRIM_CURVE;
            // The expected type is again a trim curve: a piece of a trim curve is not resolved
            // down to the cubic beneath it.
            return Trim(1, 0.2, 0.9, ClosedCubic());
        }
    }
};

TEST_P(TrimTable, PieceTracesTheTrimCurveAndKeepsTheBaseType)
{
    const TrimCase &c = GetParam();
    int type = 0;
    const db_ptr base = MakeBase(c.base_kind, &type);
    const std::vector<Vec3> base_before = Samples(base, 16);
    const db_ptr trim = Trim(c.sense, c.t0, c.t1, base);
    // Sampled before any conversion, so a conversion that damaged the base could not alter the
    // expected points along with the result.
    const std::vector<Vec3> expected = Samples(trim, 64);

    // The same trim curve is converted twice, so the second round also shows that the first one
    // left it usable.
    for (int store : {1, 0}) {
        SCOPED_TRACE(store ? "stored" : "unstored");
        db_ptr piece = MDA_NULL_PTR;
        if (store) {
            ASSERT_EQ(gdx_ConvertTrimCurve(GDX_CONV_STORE, trim, model_, &piece), 0);
        } else {
            void *record = nullptr;
            // Without the store flag the last argument receives a record in memory instead of a
            // database pointer.
            ASSERT_EQ(gdx_ConvertTrimCurve(0, trim, model_, &record), 0);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(mda_PtrNumber(static_cast<mda_EntityHeader *>(record)->self), 0) << "record is not stored";
            // Storing the record gives the samples below a database pointer to evaluate, so both
            // modes go through the same checks.
            piece = Store(record);
        }
        EXPECT_EQ(gdx_TypeCode(mda_GetEntityTF(piece)), type);
        const std::vector<Vec3> got = Samples(piece, 64);
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_VEC_NEAR(got[i], expected[i], 1e-9) << "sample " << i;
        // Deletes the piece with everything under it before the base is sampled again, so a piece
        // that shared parts with its base would show up there.
        EXPECT_EQ(gdx_DeleteEntityTree(0, piece), 0);
    }
    const std::vector<Vec3> base_after = Samples(base, 16);
    // Compared exactly, since an untouched base has to evaluate to the very same numbers.
    for (std::size_t i = 0; i < base_after.size(); ++i)
        EXPECT_VEC_EQ(base_after[i], base_before[i]);
}

// Closed bases come in both senses, mostly with and without the seam; the parabola, the spline and
// the nested trim have no seam cases. In nurb_seam_end the end value 0.0 lies below the start 0.6,
// so it stands for the far side of the seam, at parameter 1.
INSTANTIATE_TEST_SUITE_P(
    BaseTypes, TrimTable,
    testing::Values(TrimCase{"nurb_forward", kNurb, 1, 0.25, 0.75}, TrimCase{"nurb_backward", kNurb, 0, 0.75, 0.25},
                    TrimCase{"nurb_forward_through_seam", kNurb, 1, 0.75, 0.25},
                    TrimCase{"nurb_backward_through_seam", kNurb, 0, 0.25, 0.75},
                    TrimCase{"nurb_seam_end", kNurb, 1, 0.6, 0.0},
                    TrimCase{"arc_forward", kArc, 1, 1.0, 2.5}, TrimCase{"arc_backward", kArc, 0, 2.5, 1.0},
                    TrimCase{"arc_forward_through_zero", kArc, 1, 5.5, 0.5},
                    TrimCase{"arc_backward_through_zero", kArc, 0, 0.5, 5.5},
                    TrimCase{"ellipse_forward_through_seam", kEllipse, 1, 5.0, 1.0},
                    TrimCase{"ellipse_backward", kEllipse, 0, 4.0, 1.0},
                    TrimCase{"ellipse_backward_through_seam", kEllipse, 0, 1.0, 5.0},
                    TrimCase{"parabola_forward", kParabola, 1, -1.0, 2.0},
                    TrimCase{"parabola_backward", kParabola, 0, 2.0, -1.0},
                    TrimCase{"polyline_forward", kPolyline, 1, 1.0, 3.0},
                    TrimCase{"polyline_backward", kPolyline, 0, 3.0, 1.0},
                    TrimCase{"polyline_forward_through_seam", kPolyline, 1, 3.0, 1.0},
                    TrimCase{"polyline_backward_through_seam", kPolyline, 0, 1.0, 3.0},
                    TrimCase{"composite_forward", kComposite, 1, 0.5, 4.0},
                    TrimCase{"composite_backward", kComposite, 0, 4.0, 0.5},
                    TrimCase{"composite_forward_through_seam", kComposite, 1, 4.0, 1.0},
                    TrimCase{"composite_backward_through_seam", kComposite, 0, 1.0, 4.0},
                    TrimCase{"offset_forward", kOffset, 1, 0.2, 0.7}, TrimCase{"offset_backward", kOffset, 0, 0.7, 0.2},
                    TrimCase{"offset_forward_through_seam", kOffset, 1, 0.7, 0.2},
                    TrimCase{"offset_backward_through_seam", kOffset, 0, 0.2, 0.7},
                    TrimCase{"spline_forward", kSpline, 1, 0.5, 1.75},
                    TrimCase{"spline_backward", kSpline, 0, 1.75, 0.5},
                    TrimCase{"trim_forward", kTrimOfTrim, 1, 0.1, 0.5},
                    TrimCase{"trim_backward", kTrimOfTrim, 0, 0.5, 0.1}),
    [](const testing::TestParamInfo<TrimCase> &info) { return std::string(info.param.name); });

// The wrapping NURB piece of sense 1 is the two cut pieces joined in their own direction
// (not reversed), so its start is base(0.75) and its middle lies past the seam.
TEST_F(TrimConversion, WrappingNurbPieceIsJoinedForward)
{
    const db_ptr base = ClosedCubic();
    const db_ptr trim = Trim(1, 0.75, 0.25, base);
    void *record = nullptr;
    ASSERT_EQ(gdx_ConvertTrimCurve(0, trim, model_, &record), 0);
    auto *piece = static_cast<gdx_nurb_curve *>(record);
    // The joined form shows that the piece was put together from two cuts.
    EXPECT_EQ(piece->type, GDX_NURB_JOINED);
    const db_ptr h = Store(record);
    EXPECT_VEC_NEAR(Eval(GDX_NORMALISED, h, 0.0, 0)[0], Eval(0, base, 0.75, 0)[0], 1e-12);
    // The piece covers 0.75 to 1 and then 0 to 0.25, two equal stretches, so its halfway point
    // falls exactly on the seam.
    EXPECT_VEC_NEAR(Eval(GDX_NORMALISED, h, 0.5, 0)[0], Eval(0, base, 0.0, 0)[0], 1e-9);
    EXPECT_VEC_NEAR(Eval(GDX_NORMALISED, h, 1.0, 0)[0], Eval(0, base, 0.25, 0)[0], 1e-12);
}

TEST_F(TrimConversion, ArcThroughZeroBecomesOneArcPastTwoPi)
{
    const db_ptr trim = Trim(1, 5.5, 0.5, Arc(0, 0, 0, 2, 0, 2 * kPi));
    void *record = nullptr;
    ASSERT_EQ(gdx_ConvertTrimCurve(0, trim, model_, &record), 0);
    auto *arc = static_cast<gdx_arc *>(record);
    EXPECT_EQ(arc->start_angle, 5.5);
    // The end is raised by a full turn, to about 6.783, so that it stays above the start of 5.5
    // and one arc covers the whole piece.
    EXPECT_EQ(arc->end_angle, 0.5 + 6.283185307179586);
    // This record was never stored, so the test has to free it itself.
    mda_FreeMem(0, record);
}

TEST_F(TrimConversion, RefusesBasesThatAreNoCurves)
{
    // The trim curve is put together by hand so that its base can be a vertex.
    auto *rec = NewRecord<gdx_trim_curve>(GDX_TRIM_CURVE);
    auto *vertex = NewRecord<gdx_vertex>(GDX_VERTEX);
    rec->sense = 1;
    rec->t1 = 1.0;
    rec->curve = Store(vertex);
    const db_ptr trim = Store(rec);
    db_ptr out = MDA_NULL_PTR;
    EXPECT_EQ(gdx_ConvertTrimCurve(GDX_CONV_STORE, trim, model_, &out), GDX_ENTITYNOTCURVE);
    // A refusal must leave the output pointer as the caller set it.
    EXPECT_EQ(out, MDA_NULL_PTR);
    EXPECT_EQ(gdx_ConvertTrimCurve(GDX_CONV_STORE, rec->curve, model_, &out), GDX_ENTITYNOTCURVE);
    // The refusal comes after the trim curve has been looked at, so the early return must not
    // leave it locked.
    EXPECT_EQ(LockCount(trim), 0u);
}

} // namespace
