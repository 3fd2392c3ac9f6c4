// Tests of the planar offset of NURB curves and of the NURB form of offset curves: exact
// lines and arcs, refined curves whose samples lie at the distance from the input (the
// distance measured by dense sampling of the input), the iteration limit, tangents along
// the normal, and offset curves over NURB and arc bases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bsp.h"
#include "gcv.h"
#include "gdx_curve_support.h"
#include "gdx_eval_private.h"

namespace {

using namespace gdx_curve_test;

constexpr double kPi = 3.141592653589793;

class PlanarOffset : public CurveModel {
protected:
    gdx_nurb_curve *Record(db_ptr h)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        locked_.push_back(h);
        return static_cast<gdx_nurb_curve *>(rec);
    }
    gdx_nurb_curve *Offset(const gdx_nurb_curve *rec, double d, double tol, int limit, int *status = nullptr)
    {
        const double n[3] = {0, 0, 1};
        void *raw = nullptr;
        const int s = gdx__OffsetNurbCurveToNurb(0, rec, model_, n, d, tol, limit, &raw);
        if (status)
            *status = s;
        else
            EXPECT_EQ(s, 0);
        if (raw)
            owned_.push_back(raw);
        return static_cast<gdx_nurb_curve *>(raw);
    }
    static Vec3 At(const gdx_nurb_curve *rec, double t)
    {
        double out[1][3];
        EXPECT_EQ(gdx__EvalNurbCurve(0, rec, t, 0, out), 0);
        return {out[0][0], out[0][1], out[0][2]};
    }
    // The distance from p to the curve, by dense sampling of its domain.
    static double DistanceTo(const gdx_nurb_curve *rec, const Vec3 &p)
    {
        const double lo = rec->knots[rec->degree], hi = rec->knots[rec->num_of_ctrl_pts];
        double best = HUGE_VAL;
        for (int i = 0; i <= 20000; ++i)
            best = std::min(best, Dist(At(rec, lo + (hi - lo) * i / 20000.0), p));
        return best;
    }
    void TearDown() override
    {
        for (db_ptr h : locked_)
            mda_Unlock(0, h);
        for (void *r : owned_)
            mda_FreeMem(0, r);
        CurveModel::TearDown();
    }
    std::vector<db_ptr> locked_;
    std::vector<void *> owned_;
};

TEST_F(PlanarOffset, LineMovesToTheLeftOfTravel)
{
    const double a[3] = {0, 0, 0}, b[3] = {3, 4, 0};
    void *raw = nullptr;
    ASSERT_EQ(gdx_MakeNurbLine(0, model_, a, b, &raw), 0);
    owned_.push_back(raw);
    const auto *line = static_cast<gdx_nurb_curve *>(raw);
    const gdx_nurb_curve *off = Offset(line, 2.0, 1e-6, 10);
    EXPECT_EQ(off->type, GDX_NURB_LINE);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(off->knots[i], line->knots[i]);
    // Left of (3, 4) / 5 is (-4, 3) / 5.
    EXPECT_VEC_NEAR(At(off, 0.0), (Vec3{-1.6, 1.2, 0}), 1e-15);
    EXPECT_VEC_NEAR(At(off, 1.0), (Vec3{1.4, 5.2, 0}), 1e-15);
}

TEST_F(PlanarOffset, ArcIsScaledAboutItsCentre)
{
    const db_ptr arc = Arc(1, 2, 0, 10, 0.2, 2.0);
    void *raw = nullptr;
    ASSERT_EQ(gdx_ConvertCurveToNurbCurve(0, arc, model_, 1e-6, 3, 10, &raw), 0);
    owned_.push_back(raw);
    const auto *nurb = static_cast<gdx_nurb_curve *>(raw);
    // The arc runs counter-clockwise: with normal +z the left side is towards the centre.
    for (const auto &[d, r] : {std::pair{3.0, 7.0}, std::pair{-3.0, 13.0}}) {
        const gdx_nurb_curve *off = Offset(nurb, d, 1e-6, 10);
        EXPECT_EQ(off->type, GDX_NURB_CIRCULAR_ARC);
        for (int i = 0; i < nurb->num_of_knots; ++i)
            EXPECT_EQ(off->knots[i], nurb->knots[i]);
        for (int i = 0; i < nurb->num_of_ctrl_pts; ++i)
            EXPECT_EQ(off->ctrl_pts[4 * i + 3], nurb->ctrl_pts[4 * i + 3]);
        for (int i = 0; i <= 50; ++i) {
            const Vec3 p = At(off, i / 50.0);
            EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), r, 1e-9);
        }
    }
    int status = 0;
    EXPECT_EQ(Offset(nurb, 10.0, 1e-6, 10, &status), nullptr);
    EXPECT_EQ(status, GDX_DEGNURBCURVE);
}

TEST_F(PlanarOffset, GeneralCurveIsRefinedUntilTheDistanceHolds)
{
    const db_ptr h = Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                          {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}}, false, true);
    const gdx_nurb_curve *cubic = Record(h);
    const double tol = 1e-4;
    const gdx_nurb_curve *off = Offset(cubic, 0.3, tol, 20);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->type, GDX_NURB_PLANAR_OFFSET);
    EXPECT_GT(off->num_of_ctrl_pts, cubic->num_of_ctrl_pts) << "the knots were refined";
    for (int i = 0; i <= 200; ++i) {
        const Vec3 p = At(off, i / 200.0);
        EXPECT_NEAR(DistanceTo(cubic, p), 0.3, tol + 1e-6) << "at " << i / 200.0;
    }
    // The same with too few passes, and with none.
    int status = 0;
    EXPECT_EQ(Offset(cubic, 0.3, tol, 1, &status), nullptr);
    EXPECT_EQ(status, GDX_NOCONVERGE);
    EXPECT_EQ(Offset(cubic, 0.3, tol, 0, &status), nullptr);
    EXPECT_EQ(status, GDX_NOCONVERGE);
}

TEST_F(PlanarOffset, TangentAlongTheNormalIsAZeroVectorWithoutMessage)
{
    const db_ptr h = Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}}, false);
    const mpm_MsgCode before = LastCode();
    int status = 0;
    EXPECT_EQ(Offset(Record(h), 0.5, 1e-6, 10, &status), nullptr);
    EXPECT_EQ(status, MTH_ZERO_VECTOR);
    EXPECT_EQ(LastCode(), before);
}

TEST_F(PlanarOffset, OffsetCurvesOverNurbAndArcBases)
{
    const db_ptr cubic = Nurb(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                              {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0.5, 0, 1}}, false, true);
    const db_ptr arc = Arc(0, 0, 0, 2, 0.5, 2.5);
    struct Case {
        db_ptr base;
        double t0, t1;
    };
    for (const Case &c : {Case{cubic, 0.4, 1.6}, Case{arc, 0.8, 2.0}}) {
        const db_ptr offset = gdx_curve_test::CurveModel::Offset({0, 0, 1}, -0.25, c.t0, c.t1, c.base);
        void *raw = nullptr;
        ASSERT_EQ(gdx_ConvertCurveToNurbCurve(0, offset, model_, 1e-5, 3, 20, &raw), 0);
        owned_.push_back(raw);
        const auto *nurb = static_cast<gdx_nurb_curve *>(raw);
        EXPECT_EQ(LockCount(c.base), 0u);
        if (c.base == cubic) {
            EXPECT_EQ(nurb->bounds[0], 0.4);
            EXPECT_EQ(nurb->bounds[1], 1.6);
        }
        EXPECT_VEC_NEAR(At(nurb, nurb->bounds[0]), Eval(0, offset, c.t0, 0)[0], 1e-5);
        EXPECT_VEC_NEAR(At(nurb, nurb->bounds[1]), Eval(0, offset, c.t1, 0)[0], 1e-5);
        // At the offset distance from the base: by dense sampling of the cubic, in closed
        // form for the arc (radius 2 + 0.25: the negative distance points away from the
        // centre of a counter-clockwise arc).
        const gdx_nurb_curve *cubic_rec = c.base == cubic ? Record(cubic) : nullptr;
        for (int i = 0; i <= 40; ++i) {
            const double t = nurb->bounds[0] + (nurb->bounds[1] - nurb->bounds[0]) * i / 40.0;
            const Vec3 p = At(nurb, t);
            const double d = cubic_rec ? DistanceTo(cubic_rec, p) : std::hypot(p.x, p.y) - 2.0;
            EXPECT_NEAR(d, 0.25, 1e-5 + 1e-7) << "at " << t;
        }
    }
}

} // namespace
