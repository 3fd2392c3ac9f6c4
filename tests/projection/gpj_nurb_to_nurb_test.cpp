// gpj_nurb_to_nurb_test.cpp - parameter curves of NURB curves on NURB surfaces: the image of
// every result on the surface stays within the tolerance of the model curve at dense
// samples (bicubic graph, across the seam of a closed cylinder, through the pole of a
// sphere), with the shortcuts (point curves, planes), the degree and size limits, the
// closing of closed curves on the seam, and the tolerance record restored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../support/gpj_nurb_proj_support.h"
#include "bsp.h"
#include "gpj_private.h"

namespace {

using namespace gpj_nurb_test;

double SegmentDistance(const Vec3 &q, const Vec3 &a, const Vec3 &b);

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
    // The distance between the surface image of the results and the exact model curve, both
    // ways: every image point from the curve, and every curve point from the image (a dense
    // polyline of it), so that a piece left out shows as well as a piece astray.
    double ImageDeviation(const NurbDesc &surf, const std::function<Vec3(double)> &exact, double t0, double t1)
    {
        double worst = 0.0;
        std::vector<std::vector<Vec3>> images;
        for (int k = 0; k < count_; ++k) {
            const gdx_nurb_curve *c = Result(k);
            std::vector<Vec3> poly;
            const int n = 2000;
            for (int i = 0; i <= n; ++i) {
                const auto uv = ParmPoint(c, c->bounds[0] + (c->bounds[1] - c->bounds[0]) * i / n);
                poly.push_back(gdx_surf_test::RefPoint(surf, uv[0], uv[1]));
            }
            images.push_back(poly);
        }
        for (int i = 0; i <= 400; ++i) {
            const Vec3 q = exact(t0 + (t1 - t0) * i / 400);
            double best = 1e300;
            for (const auto &poly : images)
                for (std::size_t j = 0; j + 1 < poly.size(); ++j)
                    best = std::min(best, SegmentDistance(q, poly[j], poly[j + 1]));
            worst = std::max(worst, best);
        }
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

double SegmentDistance(const Vec3 &q, const Vec3 &a, const Vec3 &b)
{
    const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e[3] = {q.x - a.x, q.y - a.y, q.z - a.z};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double s = dd > 0 ? std::clamp((d[0] * e[0] + d[1] * e[1] + d[2] * e[2]) / dd, 0.0, 1.0) : 0.0;
    return std::sqrt((e[0] - s * d[0]) * (e[0] - s * d[0]) + (e[1] - s * d[1]) * (e[1] - s * d[1]) +
                     (e[2] - s * d[2]) * (e[2] - s * d[2]));
}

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

namespace {

TEST_F(NurbToNurb, PolylineRunGivesDegreeOneThroughItsVertices)
{
    const NurbDesc g = Graph();
    gdx_nurb_surf *s = Surface(g);
    // A degree-1 curve whose vertices lie on the graph surface, where a vertex (x, y, z)
    // has the parameters (x, y); it turns gently, so it stays one piecewise-linear run.
    const double uv[4][2] = {{0.1, 0.1}, {0.4, 0.2}, {0.7, 0.35}, {0.95, 0.55}};
    std::vector<Hom> pts;
    for (const auto &p : uv) {
        const Vec3 q = GraphPoint(p[0], p[1]);
        pts.push_back({q.x, q.y, q.z, 1});
    }
    gdx_nurb_curve *c = CurveRecord(1, {0, 0, 1, 2, 3, 3}, pts, false);
    ASSERT_EQ(Project(0, s, c, 1e-3, 1000, 3), 0);
    ASSERT_EQ(count_, 1);
    const gdx_nurb_curve *r = Result(0);
    EXPECT_EQ(r->degree, 1) << "never a fit";
    for (const auto &p : uv) {
        double best = 1e300;
        for (int i = 0; i < r->num_of_ctrl_pts; ++i)
            best = std::min(best, std::hypot(r->ctrl_pts[4 * i] - p[0], r->ctrl_pts[4 * i + 1] - p[1]));
        EXPECT_LT(best, 5e-5) << p[0] << ", " << p[1]; // the Newton tolerance of the lowered point tolerance
    }
}

} // namespace

namespace {

// A plane section of the cylinder, z = 1 + 0.5 x: the closed ring with its heights
// mapped affinely (exact, as rational curves follow affine maps of their points),
// starting at 90 degrees so that it crosses the seam half way.
TEST_F(NurbToNurb, TiltedClosedSectionOfCylinderCrossesTheSeamWithinTolerance)
{
    const NurbDesc cyl = gpj_nurb_test::Cylinder();
    gdx_nurb_surf *s = Surface(cyl, 1, 0);
    std::vector<Hom> pts;
    for (const Hom &h : Ring(1.0, 0.0)) {
        const double x = -h.wy / h.w, y = h.wx / h.w; // turned by 90 degrees
        pts.push_back({h.w * x, h.w * y, h.w * (1.0 + 0.5 * x), h.w});
    }
    gdx_nurb_curve *c = CurveRecord(2, kRingKnots, pts, true, true);
    auto exact = [](double t) {
        const Vec3 p = CirclePoint(t, 0.0);
        return Vec3{-p.y, p.x, 1.0 - 0.5 * p.y};
    };
    const gdx_TolRecord before = *gdx_Tolerances;
    ASSERT_EQ(Project(0, s, c, 1e-3, 1000, 3), 0);
    ASSERT_GE(count_, 1);
    EXPECT_LT(ImageDeviation(cyl, exact, 0, 4), 1e-3);
    EXPECT_LT(max_dev_, 1e-3);
    // The trace closes: the first curve starts where the last one ends (u = 1 at 90 degrees).
    const gdx_nurb_curve *first = Result(0), *last = Result(count_ - 1);
    const double *A = first->ctrl_pts, *B = last->ctrl_pts + 4 * (last->num_of_ctrl_pts - 1);
    EXPECT_EQ(A[0], B[0]);
    EXPECT_EQ(A[1], B[1]);
    EXPECT_NEAR(A[0], 1.0, 1e-4);
    EXPECT_TRUE(SameTolerances(before));
}

// A quarter of a small circle of the sphere through its north pole, not along a meridian:
// the plane through the pole with normal (sin 60, 0, cos 60).
TEST_F(NurbToNurb, SmallCircleArcThroughSpherePoleStaysWithinTolerance)
{
    const NurbDesc sph = gpj_nurb_test::Sphere();
    gdx_nurb_surf *s = Surface(sph, 1, 0);
    const double beta = kPi / 3, dd = std::cos(beta), r = std::sin(beta);
    const Vec3 n{std::sin(beta), 0, std::cos(beta)}, ctr{dd * n.x, dd * n.y, dd * n.z};
    const Vec3 e1{(0 - ctr.x) / r, (0 - ctr.y) / r, (1 - ctr.z) / r};
    const Vec3 e2{n.y * e1.z - n.z * e1.y, n.z * e1.x - n.x * e1.z, n.x * e1.y - n.y * e1.x};
    const double a = kPi / 4, w = std::cos(a);
    const Vec3 p0 = ArcPoint(ctr, r, e1, e2, -a), p2 = ArcPoint(ctr, r, e1, e2, a);
    const Vec3 p1{ctr.x + r / w * e1.x, ctr.y + r / w * e1.y, ctr.z + r / w * e1.z};
    gdx_nurb_curve *c = CurveRecord(
        2, {0, 0, 0, 1, 1, 1}, {{p0.x, p0.y, p0.z, 1}, {w * p1.x, w * p1.y, w * p1.z, w}, {p2.x, p2.y, p2.z, 1}}, true);
    // The rational parameter t maps to the angle 2 atan(tan(a) (2t - 1)) about the centre.
    auto exact = [&](double t) { return ArcPoint(ctr, r, e1, e2, 2.0 * std::atan(std::tan(a / 2) * (2 * t - 1))); };
    ASSERT_EQ(Project(0, s, c, 1e-3, 1000, 3), 0);
    ASSERT_GE(count_, 2) << "the pass through the pole splits the trace";
    EXPECT_LT(ImageDeviation(sph, exact, 0, 1), 1e-3);
    EXPECT_LT(max_dev_, 1e-3);
}

} // namespace

namespace {

// The cubic of the graph surface split at t = 0.5 (de Casteljau) into two Bezier pieces
// behind a triple knot: two intervals, projected one after the other and joined.
TEST_F(NurbToNurb, TwoSpanCubicOnBicubicIsJoinedWithinTolerance)
{
    const NurbDesc g = Graph();
    gdx_nurb_surf *s = Surface(g);
    const std::vector<Hom> b = GraphCubic();
    auto mid = [](const Hom &p, const Hom &q) {
        return Hom{0.5 * (p.wx + q.wx), 0.5 * (p.wy + q.wy), 0.5 * (p.wz + q.wz), 1.0};
    };
    const Hom b01 = mid(b[0], b[1]), b12 = mid(b[1], b[2]), b23 = mid(b[2], b[3]);
    const Hom b012 = mid(b01, b12), b123 = mid(b12, b23), m = mid(b012, b123);
    gdx_nurb_curve *c = CurveRecord(3, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1},
                                    {b[0], b01, b012, m, b123, b23, b[3]}, false);
    const gdx_TolRecord before = *gdx_Tolerances;
    ASSERT_EQ(Project(0, s, c, 1e-3, 1000, 3), 0);
    EXPECT_EQ(count_, 1) << "the two pieces meet and are joined";
    EXPECT_LT(ImageDeviation(g, GraphCubicPoint, 0, 1), 1e-3);
    EXPECT_LT(max_dev_, 1e-3);
    EXPECT_TRUE(SameTolerances(before));
}

} // namespace

namespace {

// Great circles of the sphere tilted by beta from the equator (turned 20 degrees about the
// axis first): closed, crossing the seam twice and passing ever nearer the poles, up to
// the meridian circle through both. Near a pole the trace sweeps through u between
// samples, where a fit that only meets the samples strays from the curve.
TEST_F(NurbToNurb, TiltedGreatCirclesOfTheSphereStayWithinTolerance)
{
    const NurbDesc sph = gpj_nurb_test::Sphere();
    gdx_nurb_surf *s = Surface(sph, 1, 0);
    const double g = 0.35;
    const gdx_TolRecord before = *gdx_Tolerances;
    for (double beta : {0.4, 1.2, 1.5, 1.55, kPi / 2}) {
        auto turn = [&](double x, double y) {
            const double x1 = std::cos(g) * x - std::sin(g) * y, y1 = std::sin(g) * x + std::cos(g) * y;
            return Vec3{std::cos(beta) * x1, y1, -std::sin(beta) * x1};
        };
        std::vector<Hom> pts;
        for (const Hom &h : Ring(1.0, 0.0)) {
            const Vec3 p = turn(h.wx / h.w, h.wy / h.w);
            pts.push_back({h.w * p.x, h.w * p.y, h.w * p.z, h.w});
        }
        gdx_nurb_curve *c = CurveRecord(2, kRingKnots, pts, true, true);
        auto exact = [&](double t) {
            const Vec3 p = CirclePoint(t, 0.0);
            return turn(p.x, p.y);
        };
        for (double tol : {1e-2, 1e-3}) {
            ASSERT_EQ(Project(0, s, c, tol, 1000, 3), 0) << beta << " " << tol;
            EXPECT_LT(ImageDeviation(sph, exact, 0, 4), tol) << beta << " " << tol;
            EXPECT_LT(max_dev_, tol) << beta << " " << tol;
            EXPECT_TRUE(SameTolerances(before));
        }
    }
}

} // namespace

namespace {

// A V of two generators of a cone meeting at its apex (the v-min pole): one piece down to
// the apex and one up from it, on the generators' own u.
TEST_F(NurbToNurb, GeneratorsThroughTheConeApexGiveOnePieceEach)
{
    NurbDesc cone;
    cone.p = 2;
    cone.q = 1;
    cone.U = kRingKnots;
    cone.V = {0, 0, 1, 1};
    cone.nu = 9;
    cone.nv = 2;
    cone.rational = true;
    const std::vector<Hom> ring = Ring(1.0, 1.0);
    for (int i = 0; i < 9; ++i)
        cone.pts.push_back({0, 0, 0, ring[i].w});
    for (const Hom &h : ring)
        cone.pts.push_back(h);
    gdx_nurb_surf *s = Surface(cone, 1, 0);
    for (double b : {2.0, 4.5}) {
        const double a = 0.5;
        const std::vector<Hom> pts = {{0.6 * std::cos(a), 0.6 * std::sin(a), 0.6, 1},
                                      {0, 0, 0, 1},
                                      {0.8 * std::cos(b), 0.8 * std::sin(b), 0.8, 1}};
        gdx_nurb_curve *c = CurveRecord(1, {0, 0, 1, 2, 2}, pts, false);
        auto exact = [&](double t) {
            const Hom &p = t <= 1 ? pts[0] : pts[2];
            const double f = t <= 1 ? 1 - t : t - 1;
            return Vec3{f * p.wx, f * p.wy, f * p.wz};
        };
        for (double tol : {1e-2, 1e-3}) {
            ASSERT_EQ(Project(0, s, c, tol, 1000, 3), 0);
            ASSERT_EQ(count_, 2) << "the pieces meet at the apex with different u";
            EXPECT_LT(ImageDeviation(cone, exact, 0, 2), tol);
            const gdx_nurb_curve *down = Result(0), *up = Result(1);
            EXPECT_EQ(down->ctrl_pts[4 * (down->num_of_ctrl_pts - 1) + 1], 0.0) << "ends on the apex side";
            EXPECT_EQ(up->ctrl_pts[1], 0.0);
        }
    }
}

} // namespace

namespace {

// Curves that touch the north pole of the sphere at an end: a quarter meridian up to the
// pole, the same curve reversed, and a closed small circle that starts on the pole.
TEST_F(NurbToNurb, CurvesEndingOrStartingAtTheSpherePoleStayWithinTolerance)
{
    const NurbDesc sph = gpj_nurb_test::Sphere();
    gdx_nurb_surf *s = Surface(sph, 1, 0);
    const double r2 = std::sqrt(0.5), ex = std::cos(kPi / 6), ey = std::sin(kPi / 6);
    const Vec3 p0{ex, ey, 0}, p1{ex, ey, 1}; // the corner point, weight cos 45
    auto quarter = [&](double t) {
        const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * r2, b2 = t * t, w = b0 + b1 + b2;
        return Vec3{(b0 * p0.x + b1 * p1.x) / w, (b0 * p0.y + b1 * p1.y) / w, (b1 * p1.z + b2) / w};
    };
    const Hom up[3] = {{p0.x, p0.y, p0.z, 1}, {r2 * p1.x, r2 * p1.y, r2 * p1.z, r2}, {0, 0, 1, 1}};
    gdx_nurb_curve *to_pole = CurveRecord(2, {0, 0, 0, 1, 1, 1}, {up[0], up[1], up[2]}, true);
    gdx_nurb_curve *from_pole = CurveRecord(2, {0, 0, 0, 1, 1, 1}, {up[2], up[1], up[0]}, true);
    // The small circle of the plane through the pole with normal (sin 60, 0, cos 60), its
    // ring turned so that it starts on the pole.
    const double beta = kPi / 3, dd = std::cos(beta), r = std::sin(beta);
    const Vec3 n{std::sin(beta), 0, std::cos(beta)}, ctr{dd * n.x, dd * n.y, dd * n.z};
    const Vec3 e1{-ctr.x / r, -ctr.y / r, (1 - ctr.z) / r};
    const Vec3 e2{n.y * e1.z - n.z * e1.y, n.z * e1.x - n.x * e1.z, n.x * e1.y - n.y * e1.x};
    auto on_circle = [&](double x, double y) {
        return Vec3{ctr.x + r * (x * e1.x + y * e2.x), ctr.y + r * (x * e1.y + y * e2.y),
                    ctr.z + r * (x * e1.z + y * e2.z)};
    };
    std::vector<Hom> ring;
    for (const Hom &h : Ring(1.0, 0.0)) {
        const Vec3 p = on_circle(h.wx / h.w, h.wy / h.w);
        ring.push_back({h.w * p.x, h.w * p.y, h.w * p.z, h.w});
    }
    gdx_nurb_curve *circle = CurveRecord(2, kRingKnots, ring, true, true);
    const struct {
        const gdx_nurb_curve *c;
        std::function<Vec3(double)> exact;
        double t1;
    } cases[] = {
        {to_pole, quarter, 1},
        {from_pole, [&](double t) { return quarter(1 - t); }, 1},
        {circle, [&](double t) { const Vec3 q = CirclePoint(t, 0); return on_circle(q.x, q.y); }, 4},
    };
    const gdx_TolRecord before = *gdx_Tolerances;
    for (const auto &k : cases)
        for (double tol : {1e-2, 1e-3}) {
            ASSERT_EQ(Project(0, s, k.c, tol, 1000, 3), 0);
            EXPECT_LT(ImageDeviation(sph, k.exact, 0, k.t1), tol) << k.t1 << " " << tol;
            EXPECT_LT(max_dev_, tol);
            EXPECT_TRUE(SameTolerances(before));
        }
}

} // namespace

namespace {

// A C2 cubic of seven spans on the graph surface with a wavy parameter trace: u = t, v a
// cubic B-spline swinging across the patch, and z = Cu(u) + Cv(v) a cubic spline on the same
// knots (the coefficients of the cubic Cu(t) are its blossoms at the knot triples).
TEST_F(NurbToNurb, WavySevenSpanCubicOnBicubicStaysWithinTolerance)
{
    const NurbDesc g = Graph();
    gdx_nurb_surf *s = Surface(g);
    const std::vector<double> U = {0, 0, 0, 0, 1.0 / 7, 2.0 / 7, 3.0 / 7, 4.0 / 7, 5.0 / 7, 6.0 / 7, 1, 1, 1, 1};
    const double yc[10] = {0.1, 0.6, 0.2, 0.9, 0.3, 0.8, 0.15, 0.7, 0.4, 0.85};
    auto blossom = [](const double a[4], double u1, double u2, double u3) {
        return a[0] + a[1] * (u1 + u2 + u3) / 3 + a[2] * (u1 * u2 + u1 * u3 + u2 * u3) / 3 + a[3] * u1 * u2 * u3;
    };
    const double x_poly[4] = {0, 1, 0, 0}, cu_poly[4] = {0, -0.2, 0, 0.3};
    std::vector<Hom> pts;
    for (int i = 0; i < 10; ++i) {
        const double x = blossom(x_poly, U[i + 1], U[i + 2], U[i + 3]);
        const double z = blossom(cu_poly, U[i + 1], U[i + 2], U[i + 3]) + 0.3 * yc[i];
        pts.push_back({x, yc[i], z, 1});
    }
    gdx_nurb_curve *c = CurveRecord(3, U, pts, false);
    auto exact = [&](double t) {
        double y = 0;
        for (int i = 0; i < 10; ++i)
            y += gdx_surf_test::RefBasis(U, i, 3, t) * yc[i];
        return GraphPoint(t, y);
    };
    const gdx_TolRecord before = *gdx_Tolerances;
    for (double tol : {1e-2, 1e-3, 1e-4}) {
        ASSERT_EQ(Project(0, s, c, tol, 1000, 3), 0) << tol;
        EXPECT_LT(ImageDeviation(g, exact, 0, 1), tol) << tol;
        EXPECT_LT(max_dev_, tol);
        EXPECT_TRUE(SameTolerances(before));
    }
}

} // namespace
