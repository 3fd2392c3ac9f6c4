// Tests of the pieces of the fitted iso curves: the cubic interpolation with end tangents
// against its conditions, the span sampling, the knot reduction, the point curve of a
// collapsed ruled iso line and the parameter range of an offset iso fit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gcv.h"
#include "gcv_private.h"
#include "gdx_iso_support.h"
#include "gdx_model_curve_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_model_curve_test::Len;
using gdx_model_curve_test::Sub;

// Fixture for tests that look inside stored records. Each lock taken through Rec is held until the
// test ends.
class IsoFitTest : public gdx_iso_test::IsoModel {
protected:
    // The flag 0 means t is the curve's own parameter, not the normalised one. Entry 0 of the
    // result is the point and entry 1 the first derivative.
    static std::vector<Vec3> Derivs(db_ptr c, double t, int n) { return Eval(0, c, t, n); }
    // Locks the record and remembers the handle, so the returned pointer can be used for the rest
    // of the test without a matching unlock.
    const void *Rec(db_ptr h)
    {
        void *r = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &r), 0);
        locked_.push_back(h);
        return r;
    }
    void TearDown() override
    {
        // All locks are released before the base class tears down, so none is still held at that
        // point. A handle locked twice is listed twice and unlocked twice.
        for (db_ptr h : locked_)
            mda_Unlock(0, h);
        IsoModel::TearDown();
    }
    std::vector<db_ptr> locked_;
};

TEST_F(IsoFitTest, CubicInterpolationMeetsPointsAndEndTangents)
{
    // Points of a helix at uneven given parameters, tangents of the helix at the ends.
    auto helix = [](double t) { return Vec3{std::cos(t), std::sin(t), 0.3 * t}; };
    // Two points is the smallest accepted input, where only the ends and their tangents count;
    // three has a single interior condition, and seven gives a longer system.
    for (int n : {2, 3, 7}) {
        std::vector<double> params, pts;
        for (int k = 0; k < n; ++k) {
            // The sine term makes the spacing uneven without breaking the order. For n = 3 the
            // middle parameter is 0.65 + 0.05 * sin(1), about 0.692. For n = 7 the step is about
            // 0.217 and the shifts are at most 0.05 each, so the values still rise.
            const double t = n == 2 ? k * 1.3 : 1.3 * k / (n - 1) + 0.05 * std::sin(k);
            // The last parameter is set to exactly 1.3, because the end tangent below is taken
            // there.
            params.push_back(k == n - 1 ? 1.3 : t);
        }
        for (double t : params) {
            const Vec3 p = helix(t);
            pts.insert(pts.end(), {p.x, p.y, p.z});
        }
        const double t0[3] = {-std::sin(params[0]), std::cos(params[0]), 0.3};
        const double t1[3] = {-std::sin(1.3), std::cos(1.3), 0.3};
        // The parameters go in through the address of a pointer. The 1 after it in the call says
        // that they are supplied; the next test passes 0 and gets an array back.
        double *given = params.data();
        db_ptr c = MDA_NULL_PTR;
        ASSERT_EQ(gdx__InterpolateCubicNurb(0, model_, reinterpret_cast<const double(*)[3]>(pts.data()), n, &given, 1,
                                            t0, t1, 1e-3, &c),
                  0);
        const auto *rec = static_cast<const gdx_nurb_curve *>(Rec(c));
        // n points and two end tangents are n + 2 conditions, which fix n + 2 control points.
        EXPECT_EQ(rec->num_of_ctrl_pts, n + 2);
        EXPECT_EQ(rec->degree, 3);
        for (int k = 0; k < n; ++k)
            EXPECT_LT(Len(Sub(Derivs(c, params[k], 0)[0], helix(params[k]))), 1e-12) << n << " " << k;
        // The derivative must match the given tangent in length as well as direction, so the
        // tangents passed in have to be scaled to the parameters.
        EXPECT_LT(Len(Sub(Derivs(c, params[0], 1)[1], {t0[0], t0[1], t0[2]})), 1e-12);
        EXPECT_LT(Len(Sub(Derivs(c, 1.3, 1)[1], {t1[0], t1[1], t1[2]})), 1e-12);
    }
}

TEST_F(IsoFitTest, CubicInterpolationParametersAndRefusals)
{
    const double pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {4, 2, 0}};
    const double t[3] = {1, 0, 0};
    double *params = nullptr;
    db_ptr c = MDA_NULL_PTR;
    // With 0 and a null pointer the function computes the parameters itself and returns them in an
    // allocated array, which the caller must free.
    ASSERT_EQ(gdx__InterpolateCubicNurb(0, model_, pts, 4, &params, 0, t, t, 1e-3, &c), 0);
    ASSERT_NE(params, nullptr);
    // Chord lengths 1, 2, 3 over the total 6.
    EXPECT_DOUBLE_EQ(params[1], 1.0 / 6);
    EXPECT_DOUBLE_EQ(params[2], 0.5);
    EXPECT_EQ(params[3], 1.0);
    std::free(params);
    const auto *rec = static_cast<const gdx_nurb_curve *>(Rec(c));
    // Points and tangents all have z = 0, so the curve is marked planar and each control point
    // must have z exactly 0, without rounding left over from the solver.
    EXPECT_EQ(rec->xy_planar, 1);
    for (int i = 0; i < rec->num_of_ctrl_pts; ++i)
        EXPECT_EQ(rec->ctrl_pts[4 * i + 2], 0.0);
    // The first two points coincide, so the chord between them is zero and their parameters would
    // be equal. This is refused with its own code, apart from the one for too few points.
    const double twice[3][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(gdx__InterpolateCubicNurb(0, model_, twice, 3, nullptr, 0, t, t, 1e-3, &c), GDX_COINPNTS);
    EXPECT_EQ(gdx__InterpolateCubicNurb(0, model_, pts, 1, nullptr, 0, t, t, 1e-3, &c), GDX_BADDATA);
    // The handle still held the curve from the successful call above, so the null shows that a
    // refusal resets the output.
    EXPECT_EQ(c, MDA_NULL_PTR);
}

TEST_F(IsoFitTest, KnotReductionRemovesWhatTheShapeDoesNotNeed)
{
    // An interpolant of points of one cubic with its exact end tangents is that cubic:
    // every interior knot can go.
    auto cubic = [](double t) { return Vec3{t, t * t, t * t * t - t}; };
    std::vector<double> pts, params;
    for (int k = 0; k < 9; ++k) {
        const double t = k / 8.0;
        const Vec3 p = cubic(t);
        pts.insert(pts.end(), {p.x, p.y, p.z});
        params.push_back(t);
    }
    // The derivative of the cubic is (1, 2t, 3t^2 - 1), which gives (1, 0, -1) at 0 and (1, 2, 2)
    // at 1.
    const double t0[3] = {1, 0, -1}, t1[3] = {1, 2, 2};
    double *given = params.data();
    db_ptr c = MDA_NULL_PTR;
    ASSERT_EQ(gdx__InterpolateCubicNurb(0, model_, reinterpret_cast<const double(*)[3]>(pts.data()), 9, &given, 1,
                                        t0, t1, 1e-3, &c),
              0);
    db_ptr reduced = MDA_NULL_PTR;
    ASSERT_EQ(gdx__ReduceNurbCurveKnots(0, model_, c, 1e-6, &reduced), 0);
    ASSERT_NE(reduced, MDA_NULL_PTR);
    // Nine points give 11 control points and 15 knots, 7 of them interior. With those removed, 8
    // remain: four at each end of a single cubic span.
    EXPECT_EQ(static_cast<const gdx_nurb_curve *>(Rec(reduced))->num_of_knots, 8);
    for (int i = 0; i <= 40; ++i)
        EXPECT_LT(Len(Sub(Derivs(reduced, i / 40.0, 0)[0], cubic(i / 40.0))), 1e-6);
    // One span: nothing to remove.
    const db_ptr bezier = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 1, 1}, {3, 1, 1, 1}},
                               false);
    // Success with a null result means that nothing was removed. The caller must go on with the
    // input curve and not treat the null as a failure.
    ASSERT_EQ(gdx__ReduceNurbCurveKnots(0, model_, bezier, 1e-3, &reduced), 0);
    EXPECT_EQ(reduced, MDA_NULL_PTR);
}

TEST_F(IsoFitTest, SamplesDropNearPointsButEndOnTheSpanEnd)
{
    // A ruled surface 0.03 long in u: samples 0.0005 apart, nearer than the point tolerance.
    const db_ptr shortr = Ruled(0, Line({0, 0, 0}, {0.03, 0, 0}), Line({0, 1, 0}, {0.03, 1, 0}));
    const db_ptr longr = Ruled(0, Line({0, 0, 0}, {3, 0, 0}), Line({0, 1, 0}, {3, 1, 1}));
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    for (db_ptr surf : {shortr, longr}) {
        const auto *rec = static_cast<const gdx_ruled_surf *>(Rec(surf));
        double *pts = nullptr, *prm = nullptr, length = 0.0;
        int count = 0;
        // Samples the iso line at 0.5 over the span from 0.2 to 0.9. Points and parameters come
        // back in two allocated arrays that are freed at the end of each pass.
        ASSERT_EQ(gdx__SampleCurve60(0, rec, 0.5, 0.2, 0.9, &pts, &prm, &count, &length), 0);
        ASSERT_GE(count, 2);
        ASSERT_LE(count, 60);
        // Both span ends must be hit exactly, whichever samples between them are dropped, so that
        // neighbouring spans can join without a gap.
        EXPECT_EQ(prm[0], 0.2);
        EXPECT_EQ(prm[count - 1], 0.9);
        double sum = 0.0;
        for (int k = 1; k < count; ++k) {
            const double d = std::hypot(pts[3 * k] - pts[3 * k - 3], pts[3 * k + 1] - pts[3 * k - 2],
                                        pts[3 * k + 2] - pts[3 * k - 1]);
            // The last gap is left out of the check: the span end is kept even when it lies within
            // the tolerance of the sample before it.
            if (k < count - 1) {
                EXPECT_GT(d, tol);
            }
            sum += d;
        }
        if (surf == longr) {
            EXPECT_EQ(count, 60);
            // The factor is 1/59, for 60 samples with 59 steps. The comparison is exact, so the
            // order of the operations matters as well as the value. The last sample is left out
            // here because it is set to the span end and not computed.
            for (int i = 0; i < 59; ++i)
                EXPECT_EQ(prm[i], i * (0.9 - 0.2) * 0.01694915254237288 + 0.2);
            // The returned length is the sum of the chords between the kept samples, not the arc
            // length of the true curve.
            EXPECT_NEAR(length, sum, 1e-12);
        } else {
            EXPECT_LT(count, 60);
        }
        std::free(pts);
        std::free(prm);
    }
}

TEST_F(IsoFitTest, RuledIsoBetweenPointRailsIsAPointCurve)
{
    // Both rails collapse to points (and break at 0.5): every span is degenerate.
    const db_ptr a = Nurb(1, {0, 0, 0.5, 1, 1}, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, false);
    const db_ptr b = Nurb(1, {0, 0, 0.5, 1, 1}, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, false);
    const db_ptr ruled = Ruled(0, a, b);
    db_ptr iso = MDA_NULL_PTR;
    // Calls the fit directly and not through the public entry point, so that the ruled fit itself
    // has to deal with spans that have no length.
    ASSERT_EQ(gdx__ExtractRuledSurfIsoFit(GDX_CONV_STORE, static_cast<const gdx_ruled_surf *>(Rec(ruled)), model_,
                                          0.5, reinterpret_cast<void **>(&iso)),
              0);
    const auto *rec = static_cast<const gdx_nurb_curve *>(Rec(iso));
    // The result is still a NURB record, marked as a point, and it can be evaluated like any other
    // curve.
    EXPECT_EQ(rec->type, GDX_NURB_POINT);
    EXPECT_LT(Len(Sub(CurveAt(iso, 0.5), {1, 1, 1})), 1e-12);
}

TEST_F(IsoFitTest, OffsetIsoFitCarriesTheBaseParameter)
{
    // Over a plane 2 x 3 the curve runs over the base's range in its running direction.
    const db_ptr off = OffsetSurf(Plane(2.0, 3.0), 0.5);
    db_ptr iso = MDA_NULL_PTR;
    // u is held at 1.5 and v runs, so the curve takes the plane's v range of 0 to 3 and not a
    // normalised 0 to 1.
    ASSERT_EQ(gdx__ExtractOffsetSurfIsoFit(GDX_CONV_STORE | GDX_CONV_ISO_ALONG_V,
                                           static_cast<const gdx_offset_surf *>(Rec(off)), model_, 1.5, 1e-4,
                                           reinterpret_cast<void **>(&iso)),
              0);
    gdx_CurveRange range;
    ASSERT_EQ(gdx_GetCurveRange(0, iso, range), 0);
    EXPECT_EQ(range[0], 0.0);
    EXPECT_EQ(range[1], 3.0);
    // The parameter is the surface's v itself: at 1.1 the curve must lie near (1.5, 1.1, 0.5),
    // with the offset of 0.5 as z.
    for (double v : {0.0, 1.1, 3.0})
        EXPECT_LT(Len(Sub(Derivs(iso, v, 0)[0], {1.5, v, 0.5})), 1e-4);
    gdx_nurb_curve *unstored = nullptr;
    ASSERT_EQ(gdx__ExtractOffsetSurfIsoFit(0, static_cast<const gdx_offset_surf *>(Rec(off)), model_, 1.0, 1e-4,
                                           reinterpret_cast<void **>(&unstored)),
              0);
    // Now u runs, so the upper bound is the plane's other extent, 2. The record was not stored and
    // has to be freed by the caller.
    EXPECT_EQ(unstored->bounds[1], 2.0);
    gdx__FreeEntityRecordTree(0, unstored);
}

} // namespace
