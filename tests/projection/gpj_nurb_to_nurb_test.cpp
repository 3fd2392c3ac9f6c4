// gpj_nurb_to_nurb_test.cpp - parameter curves of NURB curves on NURB surfaces: the image of
// every result on the surface stays within the tolerance of the model curve at dense
// samples (bicubic graph, across the seam of a closed cylinder, through the pole of a
// sphere), with the shortcuts (point curves, planes), the degree and size limits, the
// closing of closed curves on the seam, and the tolerance record restored.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../support/gpj_nurb_proj_support.h"
#include "bsp.h"
#include "gpj_private.h"

namespace {

using namespace gpj_nurb_test;

class NurbToNurb : public gdx_surf_test::SurfModel {
protected:
    gdx_nurb_curve *CurveRecord(int degree, const std::vector<double> &knots, const std::vector<Hom> &pts,
                                bool rational, bool closed = false)
    {
        auto *rec = NewRecord<gdx_nurb_curve>(GDX_NURB_CURVE);
        rec->degree = degree;
        rec->order = degree + 1;
        rec->num_of_knots = static_cast<int32_t>(knots.size());
        rec->num_of_ctrl_pts = static_cast<int32_t>(pts.size());
        rec->rational = rational;
        rec->closed = closed;
        Copy(rec, &rec->knots, knots.data(), knots.size());
        Copy(rec, &rec->ctrl_pts, &pts[0].wx, 4 * pts.size());
        rec->bounds[0] = knots[degree];
        rec->bounds[1] = knots[knots.size() - degree - 1];
        owned_.push_back(rec);
        return rec;
    }
    gdx_nurb_surf *Surface(const NurbDesc &d, int u_closed = 0, int v_closed = 0)
    {
        gdx_nurb_surf *rec = NurbRecord(d);
        rec->u_closed = static_cast<char>(u_closed);
        rec->v_closed = static_cast<char>(v_closed);
        owned_.push_back(rec);
        return rec;
    }
    void TearDown() override
    {
        FreeResult();
        for (void *rec : owned_)
            mda_FreeMem(0, rec);
        SurfModel::TearDown();
    }
    int Project(int flags, const gdx_nurb_surf *s, const gdx_nurb_curve *c, double tol, int limit, int d)
    {
        FreeResult();
        max_dev_ = -1.0;
        return gdx__ProjectNurbToNurbSurf(flags, model_, s, c, tol, limit, d, &out_, &count_, &max_dev_);
    }
    void FreeResult()
    {
        if (out_ != nullptr) {
            for (int i = 0; i < count_; ++i)
                mda_FreeMem(0, out_[i].record);
            std::free(out_);
        }
        out_ = nullptr;
        count_ = 0;
    }
    const gdx_nurb_curve *Result(int i) const { return out_[i].record; }

    // The parameter point of a result curve at t, by the Cox-de Boor recursion.
    static std::array<double, 2> ParmPoint(const gdx_nurb_curve *c, double t)
    {
        const std::vector<double> U(c->knots, c->knots + c->num_of_knots);
        double s[3] = {0, 0, 0};
        for (int i = 0; i < c->num_of_ctrl_pts; ++i) {
            const double b = gdx_surf_test::RefBasis(U, i, c->degree, t);
            const double *h = c->ctrl_pts + 4 * i;
            s[0] += b * h[0], s[1] += b * h[1], s[2] += b * (c->rational ? h[3] : 1.0);
        }
        return {s[0] / s[2], s[1] / s[2]};
    }
    // The largest distance of the surface image of every result from the exact model curve.
    double ImageDeviation(const NurbDesc &surf, const std::function<Vec3(double)> &exact, double t0, double t1)
    {
        double worst = 0.0;
        for (int k = 0; k < count_; ++k) {
            const gdx_nurb_curve *c = Result(k);
            EXPECT_FALSE(c->rational);
            for (int i = 0; i < c->num_of_ctrl_pts; ++i)
                EXPECT_EQ(c->ctrl_pts[4 * i + 2], 0.0);
            const int n = 300;
            for (int i = 0; i <= n; ++i) {
                const double t = c->bounds[0] + (c->bounds[1] - c->bounds[0]) * i / n;
                const auto uv = ParmPoint(c, t);
                EXPECT_GE(uv[0], surf.U.front() - 1e-9);
                EXPECT_LE(uv[0], surf.U.back() + 1e-9);
                const Vec3 img = gdx_surf_test::RefPoint(surf, uv[0], uv[1]);
                worst = std::max(worst, CurveDistance(exact, t0, t1, img, 600));
            }
        }
        return worst;
    }
    static bool SameTolerances(const gdx_TolRecord &a)
    {
        return std::memcmp(&a, gdx_Tolerances, sizeof(a)) == 0;
    }

    std::vector<void *> owned_;
    gdx_ProjCurve *out_ = nullptr;
    int count_ = 0;
    double max_dev_ = 0.0;
};

// The unit circle at height z as a curve: the ring's nine points, closed, on [0, 4].
std::vector<Hom> CircleAt(double z) { return Ring(1.0, z); }

Vec3 CirclePoint(double t, double z)
{
    // The ring's quarter arcs in closed form: w = cos 45 on the middle point.
    const int q = std::min(3, static_cast<int>(std::floor(t)));
    const double s = t - q, w = std::sqrt(0.5);
    const double b0 = (1 - s) * (1 - s), b1 = 2 * s * (1 - s) * w, b2 = s * s;
    const double a = q * kPi / 2;
    const double p0[2] = {std::cos(a), std::sin(a)}, p2[2] = {std::cos(a + kPi / 2), std::sin(a + kPi / 2)};
    const double p1[2] = {p0[0] + p2[0], p0[1] + p2[1]};
    const double W = b0 + b1 + b2;
    return {(b0 * p0[0] + b1 * p1[0] + b2 * p2[0]) / W, (b0 * p0[1] + b1 * p1[1] + b2 * p2[1]) / W, z};
}

TEST_F(NurbToNurb, FitDegreeOutsideOneToThirtyIsRefused)
{
    gdx_nurb_surf *s = Surface(Graph());
    gdx_nurb_curve *c = CurveRecord(3, {0, 0, 0, 0, 1, 1, 1, 1}, GraphCubic(), false);
    const gdx_TolRecord before = *gdx_Tolerances;
    for (int d : {0, 31, -2}) {
        EXPECT_EQ(Project(0, s, c, 1e-3, 100, d), GDX_BAD_FIT_DEGREE) << d;
        EXPECT_EQ(gdx_curve_test::LastCode(), GDX_BAD_FIT_DEGREE);
        EXPECT_EQ(out_, nullptr);
    }
    for (int d : {1, 30})
        EXPECT_EQ(Project(0, s, c, 1e-2, 4000, d), 0) << d;
    EXPECT_TRUE(SameTolerances(before));
}

TEST_F(NurbToNurb, PointCurveBecomesOnePointAtItsProjection)
{
    const NurbDesc cyl = gpj_nurb_test::Cylinder();
    gdx_nurb_surf *s = Surface(cyl, 1, 0);
    // Every control point at (0, 1.5, 0.7): the foot is (0, 1, 0.7), half a unit away,
    // at u = 1 (90 degrees) and v = 0.7.
    gdx_nurb_curve *c = CurveRecord(2, {0, 0, 0, 1, 1, 1}, {{0, 1.5, 0.7, 1}, {0, 1.5, 0.7, 1}, {0, 1.5, 0.7, 1}},
                                    false);
    ASSERT_EQ(Project(0, s, c, 1e-3, 100, 3), 0);
    ASSERT_EQ(count_, 1);
    const gdx_nurb_curve *p = Result(0);
    for (int i = 0; i < p->num_of_ctrl_pts; ++i) {
        EXPECT_NEAR(p->ctrl_pts[4 * i], 1.0, 1e-6);
        EXPECT_NEAR(p->ctrl_pts[4 * i + 1], 0.7, 1e-6);
    }
    EXPECT_NEAR(max_dev_, 0.5, 1e-6);
    EXPECT_EQ(p->header.origin, s->header.origin);
}

TEST_F(NurbToNurb, PlanarPatchIsExactUnlessTheDegreeFlagAsksForTheFit)
{
    NurbDesc flat;
    flat.U = flat.V = {0, 0, 1, 1};
    flat.nu = flat.nv = 2;
    flat.pts = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 2, 0, 1}, {2, 2, 0, 1}};
    gdx_nurb_surf *s = Surface(flat);
    // A cubic in the plane z = 0.
    gdx_nurb_curve *c =
        CurveRecord(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0.2, 0.2, 0, 1}, {0.8, 1.6, 0, 1}, {1.4, 0.1, 0, 1}, {1.8, 1.7, 0, 1}}, false);
    auto exact = [](double t) {
        const double b[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t), 3 * t * t * (1 - t), t * t * t};
        const double x[4] = {0.2, 0.8, 1.4, 1.8}, y[4] = {0.2, 1.6, 0.1, 1.7};
        Vec3 p{0, 0, 0};
        for (int i = 0; i < 4; ++i)
            p.x += b[i] * x[i], p.y += b[i] * y[i];
        return p;
    };
    ASSERT_EQ(Project(0, s, c, 1e-3, 100, 2), 0);
    ASSERT_EQ(count_, 1);
    EXPECT_EQ(Result(0)->degree, 3) << "the exact curve keeps the degree";
    EXPECT_LT(ImageDeviation(flat, exact, 0, 1), 1e-9);
    EXPECT_EQ(max_dev_, 0.0);
    ASSERT_EQ(Project(GDX_PROJNURB_PLANE_BY_DEGREE, s, c, 1e-3, 100, 2), 0);
    ASSERT_GE(count_, 1);
    for (int i = 0; i < count_; ++i)
        EXPECT_LE(Result(i)->degree, 2) << "fitted with the fit degree";
    EXPECT_LT(ImageDeviation(flat, exact, 0, 1), 1e-3);
}

TEST_F(NurbToNurb, ImageOfCubicOnBicubicStaysWithinTolerance)
{
    const NurbDesc g = Graph();
    gdx_nurb_surf *s = Surface(g);
    gdx_nurb_curve *c = CurveRecord(3, {0, 0, 0, 0, 1, 1, 1, 1}, GraphCubic(), false);
    const gdx_TolRecord before = *gdx_Tolerances;
    for (double tol : {1e-2, 1e-3, 1e-4}) {
        ASSERT_EQ(Project(0, s, c, tol, 1000, 3), 0) << tol;
        ASSERT_EQ(count_, 1);
        EXPECT_LT(ImageDeviation(g, GraphCubicPoint, 0, 1), tol) << tol;
        EXPECT_GE(max_dev_, 0.0);
        EXPECT_LT(max_dev_, tol);
        EXPECT_TRUE(SameTolerances(before));
    }
}

TEST_F(NurbToNurb, ClosedCircleOnCylinderEndsOnBothSeamBounds)
{
    const NurbDesc cyl = gpj_nurb_test::Cylinder();
    gdx_nurb_surf *s = Surface(cyl, 1, 0);
    gdx_nurb_curve *c = CurveRecord(2, kRingKnots, CircleAt(1.0), true, true);
    ASSERT_EQ(Project(0, s, c, 1e-3, 1000, 3), 0);
    ASSERT_GE(count_, 1);
    EXPECT_LT(ImageDeviation(cyl, [](double t) { return CirclePoint(t, 1.0); }, 0, 4), 1e-3);
    const gdx_nurb_curve *first = Result(0), *last = Result(count_ - 1);
    const double *A = first->ctrl_pts, *B = last->ctrl_pts + 4 * (last->num_of_ctrl_pts - 1);
    EXPECT_EQ(A[0], 0.0);
    EXPECT_EQ(B[0], 4.0);
    EXPECT_EQ(A[1], B[1]) << "both ends at the mean v";
    EXPECT_NEAR(A[1], 1.0, 1e-6);
}

TEST_F(NurbToNurb, ArcAcrossTheCylinderSeamStaysWithinTolerance)
{
    const NurbDesc cyl = gpj_nurb_test::Cylinder();
    gdx_nurb_surf *s = Surface(cyl, 1, 0);
    // A tilted rational quadratic arc from -60 to +60 degrees, rising from z = 0.6 to 1.4:
    // the middle control point (2, 0, 1) with weight 1/2 keeps it on the cylinder.
    const double h = std::sqrt(3.0) / 2.0;
    gdx_nurb_curve *c =
        CurveRecord(2, {0, 0, 0, 1, 1, 1}, {{0.5, -h, 0.6, 1}, {1.0, 0, 0.5, 0.5}, {0.5, h, 1.4, 1}}, true);
    auto arc = [&](double t) {
        const double b0 = (1 - t) * (1 - t), b1 = t * (1 - t), b2 = t * t;
        const double w = b0 + b1 + b2;
        return Vec3{(0.5 * b0 + 2 * b1 + 0.5 * b2) / w, (-h * b0 + h * b2) / w, (0.6 * b0 + b1 + 1.4 * b2) / w};
    };
    ASSERT_EQ(Project(0, s, c, 1e-3, 1000, 3), 0);
    ASSERT_EQ(count_, 2) << "split at the seam";
    EXPECT_LT(ImageDeviation(cyl, arc, 0, 1), 1e-3);
    const gdx_nurb_curve *a = Result(0), *b = Result(1);
    EXPECT_EQ(a->ctrl_pts[4 * (a->num_of_ctrl_pts - 1)], 4.0);
    EXPECT_EQ(b->ctrl_pts[0], 0.0);
}

TEST_F(NurbToNurb, MeridianThroughSpherePoleStaysWithinTolerance)
{
    const NurbDesc sph = gpj_nurb_test::Sphere();
    gdx_nurb_surf *s = Surface(sph, 1, 0);
    const double r2 = std::sqrt(0.5), ex = std::cos(kPi / 6), ey = std::sin(kPi / 6);
    const Vec3 p0{r2 * ex, r2 * ey, r2}, p2{-r2 * ex, -r2 * ey, r2};
    gdx_nurb_curve *c =
        CurveRecord(2, {0, 0, 0, 1, 1, 1}, {{p0.x, p0.y, p0.z, 1}, {0, 0, 1, r2}, {p2.x, p2.y, p2.z, 1}}, true);
    auto arc = [&](double t) {
        const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * r2, b2 = t * t;
        const double w = b0 + b1 + b2;
        return Vec3{(p0.x * b0 + p2.x * b2) / w, (p0.y * b0 + p2.y * b2) / w,
                    (p0.z * b0 + 2 * t * (1 - t) + p2.z * b2) / w};
    };
    ASSERT_EQ(Project(0, s, c, 1e-3, 1000, 3), 0);
    ASSERT_EQ(count_, 2) << "one piece up to the pole and one away from it";
    EXPECT_LT(ImageDeviation(sph, arc, 0, 1), 1e-3);
    const gdx_nurb_curve *a = Result(0), *b = Result(1);
    EXPECT_EQ(a->ctrl_pts[4 * (a->num_of_ctrl_pts - 1) + 1], 2.0);
    EXPECT_EQ(b->ctrl_pts[1], 2.0);
}

TEST_F(NurbToNurb, ControlPointLimitCapsTheFitAndFailsCleanly)
{
    const NurbDesc g = Graph();
    gdx_nurb_surf *s = Surface(g);
    gdx_nurb_curve *c = CurveRecord(3, {0, 0, 0, 0, 1, 1, 1, 1}, GraphCubic(), false);
    const gdx_TolRecord before = *gdx_Tolerances;
    // A tight tolerance needs more control points than 5.
    EXPECT_EQ(Project(0, s, c, 1e-7, 5, 3), GDX_NOCONVERGE);
    EXPECT_EQ(out_, nullptr);
    EXPECT_EQ(count_, 0);
    EXPECT_TRUE(SameTolerances(before));
    // A loose one fits within the limit.
    ASSERT_EQ(Project(0, s, c, 1e-2, 5, 3), 0);
    for (int i = 0; i < count_; ++i)
        EXPECT_LE(Result(i)->num_of_ctrl_pts, 5);
    EXPECT_TRUE(SameTolerances(before));
}

TEST_F(NurbToNurb, StoredResultsAreHandlesCarryingTheSurfaceOrigin)
{
    gdx_nurb_surf *s = Surface(Graph());
    gdx_nurb_curve *c = CurveRecord(3, {0, 0, 0, 0, 1, 1, 1, 1}, GraphCubic(), false);
    gdx_ProjCurve *out = nullptr;
    int count = 0;
    double dev = 0;
    ASSERT_EQ(gdx__ProjectNurbToNurbSurf(GDX_PROJNURB_STORE, model_, s, c, 1e-3, 1000, 3, &out, &count, &dev), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(mda_GetEntityTF(out[0].handle), gdx_MakeTF(GDX_NURB_CURVE));
    EXPECT_EQ(gdx_DeleteEntityTree(0, out[0].handle), 0);
    std::free(out);
}

} // namespace
