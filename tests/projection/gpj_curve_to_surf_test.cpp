// gpj_curve_to_surf_test.cpp - parameter curves of model-space curves on surfaces: the
// dispatch (fit degree, collapsed curves, planes), the general path on analytic and NURB
// surfaces checked by the distance of the image on the surface from the model curve at
// dense samples, seams, closure, and the tolerance record after every exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "../support/gdx_surf_support.h"
#include "gpj.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
constexpr double kPi = std::numbers::pi;

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The distance of p from the segment ab.
double SegDist(Vec3 p, Vec3 a, Vec3 b)
{
    const Vec3 d = Sub(b, a);
    const double L = Dot(d, d);
    double s = L > 0 ? Dot(Sub(p, a), d) / L : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    const Vec3 q{a.x + s * d.x, a.y + s * d.y, a.z + s * d.z};
    return gdx_curve_test::Dist(p, q);
}

class CurveToSurf : public gdx_surf_test::SurfModel {
protected:
    struct Result {
        int status = -1;
        std::vector<db_ptr> curves;
        double dev = -1;
    };
    Result Project(db_ptr surface, db_ptr curve, double tol = 1e-3, int degree = 3, int flags = GDX_PROJCRV_STORE,
                   int limit = 10)
    {
        Result r;
        gdx_ProjCurve *out = nullptr;
        int count = -1;
        r.status = gdx__ProjectCurveToSurf(flags, model_, surface, curve, tol, limit, degree, &out, &count, &r.dev);
        if (r.status == 0) {
            EXPECT_NE(out, nullptr);
            for (int i = 0; i < count; ++i)
                r.curves.push_back(out[i].handle);
        } else {
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(count, 0);
        }
        std::free(out);
        return r;
    }
    gdx_nurb_curve *Lock(db_ptr h)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        EXPECT_EQ(mda_Unlock(0, h), 0);
        return static_cast<gdx_nurb_curve *>(rec);
    }
    Vec3 SurfAt(db_ptr s, double u, double v)
    {
        double p[3];
        EXPECT_EQ(gdx_EvalSurfPoint(0, s, u, v, p), 0);
        return {p[0], p[1], p[2]};
    }
    Vec3 At(db_ptr c, double s) { return Eval(GDX_NORMALISED, c, s, 0)[0]; }
    // The model curve as a dense polyline.
    std::vector<Vec3> Dense(db_ptr c, int n = 4000)
    {
        std::vector<Vec3> p;
        for (int i = 0; i <= n; ++i)
            p.push_back(At(c, static_cast<double>(i) / n));
        return p;
    }
    // The largest distance from the image S(p(t)) of the parameter curves (400 samples
    // each) to the model curve, and the uv ends of every curve.
    double ImageDeviation(db_ptr surface, db_ptr model_curve, const std::vector<db_ptr> &curves)
    {
        const std::vector<Vec3> poly = Dense(model_curve);
        double worst = 0;
        for (db_ptr c : curves)
            for (int i = 0; i <= 400; ++i) {
                const Vec3 uv = At(c, i / 400.0);
                EXPECT_NEAR(uv.z, 0.0, 1e-12);
                const Vec3 p = SurfAt(surface, uv.x, uv.y);
                double best = 1e300;
                for (std::size_t k = 0; k + 1 < poly.size(); ++k)
                    best = std::min(best, SegDist(p, poly[k], poly[k + 1]));
                worst = std::max(worst, best);
            }
        return worst;
    }
    // The image polyline of the parameter curves: S(p(t)) at 400 samples of each.
    std::vector<Vec3> Image(db_ptr surface, const std::vector<db_ptr> &curves, double range[4])
    {
        std::vector<Vec3> out;
        for (db_ptr c : curves)
            for (int i = 0; i <= 400; ++i) {
                const Vec3 uv = At(c, i / 400.0);
                EXPECT_GE(uv.x, range[0] - 1e-9);
                EXPECT_LE(uv.x, range[1] + 1e-9);
                EXPECT_GE(uv.y, range[2] - 1e-9);
                EXPECT_LE(uv.y, range[3] + 1e-9);
                out.push_back(SurfAt(surface, uv.x, uv.y));
            }
        return out;
    }
    // The largest distance of the model curve's dense samples from the image: the image
    // covers the whole curve.
    double Coverage(db_ptr surface, db_ptr model_curve, const std::vector<db_ptr> &curves)
    {
        double range[4];
        EXPECT_EQ(gdx_GetSurfaceRange(0, surface, range), 0);
        std::vector<std::vector<Vec3>> images;
        for (db_ptr c : curves)
            images.push_back(Image(surface, {c}, range));
        double worst = 0;
        for (int i = 0; i <= 500; ++i) {
            const Vec3 p = At(model_curve, i / 500.0);
            double best = 1e300;
            for (const auto &image : images)
                for (std::size_t k = 0; k + 1 < image.size(); ++k)
                    best = std::min(best, SegDist(p, image[k], image[k + 1]));
            worst = std::max(worst, best);
        }
        return worst;
    }
    // A rational quadratic full circle of radius r about the z axis, starting at angle a0,
    // lifted to z = slope x + h (an ellipse on the cylinder of radius r).
    db_ptr Ellipse(double r, double slope, double h, double a0)
    {
        std::vector<Hom> pts;
        const double w = std::sqrt(0.5);
        for (int k = 0; k <= 8; ++k) {
            const double a = a0 + k * kPi / 4;
            const double rad = (k % 2) ? r / w : r;
            const double x = rad * std::cos(a), y = rad * std::sin(a), z = slope * x + h;
            const double wk = (k % 2) ? w : 1.0;
            pts.push_back({wk * x, wk * y, wk * z, wk});
        }
        return Nurb(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, pts, true);
    }
    // An arc of radius r in the plane spanned by x and z through the origin.
    db_ptr Meridian(double r, double a0, double a1)
    {
        const mth_Matrix34 m = {{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0}};
        return Arc(0, 0, 0, r, a0, a1, &m);
    }
    db_ptr Cone(double radius, double angle, double top)
    {
        auto *rec = AnalyticRecord<gdx_cone>(GDX_CONE);
        rec->radius = radius;
        rec->angle = angle;
        rec->top_parm = top;
        return Store(rec);
    }
    db_ptr Sphere(double radius)
    {
        auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
        rec->radius = radius;
        return Store(rec);
    }
    // A flat bicubic patch over [0, 1]^2 in z = 0 whose control net is spaced unevenly, so
    // that its parameters are not a linear map of the plane.
    db_ptr FlatBicubic()
    {
        gdx_surf_test::NurbDesc d;
        d.p = d.q = 3;
        d.U = d.V = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
        d.nu = d.nv = 5;
        const double x[5] = {0, 0.4, 1.5, 2.8, 4};
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
                d.pts.push_back({x[i], x[j] * (1 + 0.05 * i), 0, 1});
        return NurbSurf(d);
    }
    static std::string Flushed()
    {
        CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        std::string text = GetCapturedStderr();
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    }
    db_ptr Cyl(double radius, double top) { return Cylinder(radius, top); }
};

TEST_F(CurveToSurf, FitDegreeOutsideOneToThirty)
{
    const db_ptr plane = Plane(4, 4);
    const db_ptr line = Line({1, 1, 0}, {3, 2, 0});
    for (int degree : {0, 31, -2}) {
        mpm_FlushPending(MPM_FLUSH_ALL);
        EXPECT_EQ(Project(plane, line, 1e-3, degree).status, GDX_BAD_FIT_DEGREE);
        EXPECT_EQ(gdx_curve_test::LastSeverity(), MPM_ERROR);
        const std::string text = Flushed();
        EXPECT_NE(text.find("A degree of " + std::to_string(degree) +
                            " was specified to fit a GDX NURB Curve.  The degree of a GDX NURB Curve must satisfy "
                            "the following:  0 < degree < 31."),
                  std::string::npos)
            << text;
    }
    for (int degree : {1, 30})
        EXPECT_EQ(Project(plane, line, 1e-3, degree).status, 0) << degree;
}

// A curve that collapses to a point gives one point curve at the foot of its start;
// the deviation is that point's distance from the surface.
TEST_F(CurveToSurf, CollapsedCurveIsOnePointCurve)
{
    const db_ptr cyl = Cyl(2, 5);
    const Vec3 p{3 * std::cos(1.0), 3 * std::sin(1.0), 2.5};
    const db_ptr dot = Line(p, {p.x + 1e-9, p.y, p.z});
    const Result r = Project(cyl, dot);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.curves.size(), 1u);
    EXPECT_NEAR(r.dev, 1.0, 1e-9);
    const gdx_nurb_curve *c = Lock(r.curves[0]);
    EXPECT_EQ(c->type, GDX_NURB_POINT);
    const Vec3 uv = At(r.curves[0], 0.3);
    EXPECT_NEAR(uv.x, 1.0, 1e-7);
    EXPECT_NEAR(uv.y, 2.5, 1e-7);
}

// On a plane the curve keeps its knots and weights and its control points take the
// plane's parameters: the image is the curve itself, and a circle stays a circle only
// when the parameter ranges are equal.
TEST_F(CurveToSurf, PlaneKeepsTheCurveAndMapsItsForm)
{
    struct Case {
        double u_parm, v_parm;
        bool trimmed;
        int form;
    } cases[] = {{4, 4, false, GDX_NURB_CIRCULAR_ARC},
                 {4, 2, false, GDX_NURB_ELLIPTIC_ARC},
                 {-1, -1, false, GDX_NURB_GENERAL},
                 {-1, -1, true, GDX_NURB_CIRCULAR_ARC}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.u_parm << " x " << k.v_parm << (k.trimmed ? " trimmed" : ""));
        db_ptr surface = Plane(k.u_parm, k.v_parm);
        if (k.trimmed)
            surface = RectTrim(surface, 1, 1, -3, 3, -3, 3);
        // A rational quarter circle of radius 1 about (1, 1), and a cubic.
        const double w = std::sqrt(0.5);
        const db_ptr arc = Nurb(2, {0, 0, 0, 1, 1, 1}, {{2, 1, 0, 1}, {2 * w, 2 * w, 0, w}, {1, 2, 0, 1}}, true);
        Lock(arc)->type = GDX_NURB_CIRCULAR_ARC;
        const Result r = Project(surface, arc);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.curves.size(), 1u);
        const gdx_nurb_curve *c = Lock(r.curves[0]);
        EXPECT_EQ(c->type, k.form);
        EXPECT_EQ(c->rational, 1);
        EXPECT_EQ(c->xy_planar, 1);
        EXPECT_NEAR(r.dev, 0.0, 1e-12);
        db_ptr base = surface;
        if (k.trimmed) {
            void *rec = nullptr;
            ASSERT_EQ(mda_Lock(0, surface, &rec), 0);
            base = static_cast<gdx_rect_trim_surf *>(rec)->surface;
            ASSERT_EQ(mda_Unlock(0, surface), 0);
        }
        for (int i = 0; i <= 20; ++i) {
            const Vec3 uv = At(r.curves[0], i / 20.0);
            EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear, SurfAt(base, uv.x, uv.y), At(arc, i / 20.0), 1e-12);
        }
    }
}

// The plane's distance of the control points is the deviation; an arc entity is
// converted first; a tilted frame with a reference vector that is not a unit vector.
TEST_F(CurveToSurf, PlaneDeviationAndConvertedCurves)
{
    auto *rec = AnalyticRecord<gdx_plane>(GDX_PLANE);
    const double s = std::sqrt(0.5);
    const double axis[3] = {0, s, s}, ref[3] = {2, 0, 0}, centre[3] = {1, -1, 3};
    std::memcpy(rec->axis_vec, axis, sizeof axis);
    std::memcpy(rec->ref_vec, ref, sizeof ref);
    std::memcpy(rec->center, centre, sizeof centre);
    rec->u_parm = 3;
    rec->v_parm = 5;
    const db_ptr plane = Store(rec);
    // A line whose far end lies 0.25 above the plane.
    const Vec3 a = SurfAt(plane, 0.5, 1), b0 = SurfAt(plane, 2, 4);
    const Vec3 b{b0.x, b0.y + 0.25 * s, b0.z + 0.25 * s};
    Result r = Project(plane, Line(a, b));
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.dev, 0.25, 1e-12);
    const Vec3 end = At(r.curves[0], 1);
    EXPECT_NEAR(end.x, 2, 1e-12);
    EXPECT_NEAR(end.y, 4, 1e-12);

    // An arc in the xy-plane on the plane z = 0: converted, then mapped.
    const db_ptr flat = Plane(6, 6);
    const db_ptr arc = Arc(3, 3, 0, 2, 0.3, 2.5);
    r = Project(flat, arc);
    ASSERT_EQ(r.status, 0);
    EXPECT_LE(ImageDeviation(flat, arc, r.curves), 1e-6);
}

// Without the store flag the records come back in memory; each carries the surface's
// origin; a failed call leaves no entity behind.
TEST_F(CurveToSurf, InMemoryResultsAndOrigin)
{
    const db_ptr plane = Plane(4, 4);
    gdx_ProjCurve *out = nullptr;
    int count = 0;
    double dev = 0;
    ASSERT_EQ(gdx__ProjectCurveToSurf(0, model_, plane, Line({1, 1, 0}, {2, 3, 0}), 1e-3, 10, 3, &out, &count, &dev),
              0);
    ASSERT_EQ(count, 1);
    const auto *hdr = reinterpret_cast<const mda_EntityHeader *>(out[0].record);
    EXPECT_EQ(hdr->origin, plane);
    EXPECT_EQ(out[0].record->num_of_ctrl_pts, 2);
    EXPECT_DOUBLE_EQ(out[0].record->ctrl_pts[4], 2.0);
    EXPECT_DOUBLE_EQ(out[0].record->ctrl_pts[5], 3.0);
    mda_FreeMem(0, out[0].record);
    std::free(out);
}

// The general path: the image of the parameter curves on the surface stays within the
// tolerance of the model curve and covers all of it, across seams, through an apex and
// over a pole, on analytic surfaces and on a NURB surface whose parameters are not a
// linear map of its plane.
TEST_F(CurveToSurf, ImageFollowsTheCurveOnCurvedSurfaces)
{
    const double tol = 1e-3;
    const double r2 = 2 * std::tan(0.5);
    struct Case {
        const char *name;
        db_ptr surface, curve;
    } cases[] = {
        {"line along a cylinder", Cyl(2, 5), Line({2 * std::cos(0.7), 2 * std::sin(0.7), 0.5},
                                                  {2 * std::cos(0.7), 2 * std::sin(0.7), 4.5})},
        {"arc around a cylinder across its seam", Cyl(2, 5), Arc(0, 0, 1.5, 2, 5.5, 7.0)},
        {"tilted ellipse around a cylinder", Cyl(2, 5), Ellipse(2, 0.3, 2.5, 1.0)},
        {"two generators of a cone through its apex", Cone(0, 0.5, 3),
         Nurb(1, {0, 0, 1, 2, 2}, {{r2, 0, 2, 1}, {0, 0, 0, 1}, {-r2, 0, 2, 1}}, false)},
        {"meridian over the pole of a sphere", Sphere(1.5), Meridian(1.5, kPi / 4, 3 * kPi / 4)},
        {"arc on a flat bicubic patch", FlatBicubic(), Arc(2, 2, 0, 1.2, 0.3, 5.0)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const Result r = Project(k.surface, k.curve, tol);
        ASSERT_EQ(r.status, 0);
        ASSERT_FALSE(r.curves.empty());
        EXPECT_LE(r.dev, tol);
        EXPECT_LE(ImageDeviation(k.surface, k.curve, r.curves), tol);
        EXPECT_LE(Coverage(k.surface, k.curve, r.curves), tol);
        for (db_ptr c : r.curves) {
            const gdx_nurb_curve *rec = Lock(c);
            EXPECT_EQ(rec->rational, 0);
            EXPECT_LE(rec->degree, 3);
        }
    }
}

// A NURB curve on a NURB surface goes to the NURB projection: iso curves of a bumpy
// bicubic patch, exact NURB curves on it, come back within the tolerance.
TEST_F(CurveToSurf, IsoCurvesOfABicubicPatch)
{
    gdx_surf_test::NurbDesc d;
    d.p = d.q = 3;
    d.U = d.V = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
    d.nu = d.nv = 6;
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i)
            d.pts.push_back({i / 5.0, j / 5.0, 0.3 * std::sin(1.3 * i + 0.4) * std::cos(0.9 * j - 0.3), 1});
    const db_ptr surface = NurbSurf(d);
    for (bool along_v : {true, false}) {
        SCOPED_TRACE(along_v);
        // The iso curve at 0.37 of the other parameter: its control points blend the net.
        std::vector<Hom> pts;
        for (int k = 0; k < 6; ++k) {
            Hom h{0, 0, 0, 1};
            for (int m = 0; m < 6; ++m) {
                const double b = gdx_surf_test::RefBasis(along_v ? d.U : d.V, m, 3, 0.37);
                const Hom &c = along_v ? d.P(m, k) : d.P(k, m);
                h.wx += b * c.wx, h.wy += b * c.wy, h.wz += b * c.wz;
            }
            pts.push_back(h);
        }
        const db_ptr iso = Nurb(3, d.U, pts, false);
        const Result r = Project(surface, iso);
        ASSERT_EQ(r.status, 0);
        EXPECT_LE(ImageDeviation(surface, iso, r.curves), 1e-3);
        EXPECT_LE(Coverage(surface, iso, r.curves), 1e-3);
    }
}

// A closed curve around a cylinder: starting on the seam, its uv ends lie on the two u
// bounds at the same v; starting elsewhere, the pieces on both sides of the seam end
// where the first began.
TEST_F(CurveToSurf, ClosedCurveAroundACylinderClosesItsParameterLoop)
{
    const db_ptr cyl = Cyl(2, 5);
    for (double a0 : {0.0, 1.0}) {
        SCOPED_TRACE(a0);
        const Result r = Project(cyl, Ellipse(2, 0.3, 2.5, a0));
        ASSERT_EQ(r.status, 0);
        ASSERT_FALSE(r.curves.empty());
        const gdx_nurb_curve *first = Lock(r.curves.front()), *last = Lock(r.curves.back());
        const double *P = first->ctrl_pts, *Q = last->ctrl_pts + 4 * (last->num_of_ctrl_pts - 1);
        EXPECT_EQ(P[1], Q[1]);
        if (a0 == 0.0) {
            EXPECT_EQ(std::min(P[0], Q[0]), 0.0);
            EXPECT_EQ(std::max(P[0], Q[0]), 2 * kPi);
        } else {
            EXPECT_EQ(P[0], Q[0]);
            EXPECT_NEAR(P[0], 1.0, 1e-6);
            EXPECT_GE(r.curves.size(), 2u);
        }
    }
}

// An arc across the seam comes back as two pieces, one ending on u = 2 pi and the next
// starting on u = 0: a jump of a whole period keeps them apart.
TEST_F(CurveToSurf, PiecesOnBothSidesOfASeamStaySeparate)
{
    const db_ptr cyl = Cyl(2, 5);
    const Result r = Project(cyl, Arc(0, 0, 1.5, 2, 5.5, 7.0));
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.curves.size(), 2u);
    EXPECT_NEAR(At(r.curves[0], 0).x, 5.5, 1e-6);
    EXPECT_NEAR(At(r.curves[0], 1).x, 2 * kPi, 1e-9);
    EXPECT_NEAR(At(r.curves[1], 0).x, 0.0, 1e-9);
    EXPECT_NEAR(At(r.curves[1], 1).x, 7.0 - 2 * kPi, 1e-6);
}

// Under the degree flag a cubic on a plane with fit degree 2 is fitted by the general
// path; without it the plane projection keeps the cubic.
TEST_F(CurveToSurf, DegreeFlagSendsHigherDegreesToTheGeneralPath)
{
    const db_ptr plane = Plane(4, 4);
    const db_ptr cubic =
        Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0.5, 0.5, 0, 1}, {1.5, 3, 0, 1}, {2.5, 0.2, 0, 1}, {3.5, 3.5, 0, 1}}, false);
    Result r = Project(plane, cubic, 1e-3, 2);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(Lock(r.curves[0])->degree, 3);
    r = Project(plane, cubic, 1e-3, 2, GDX_PROJCRV_STORE | GDX_PROJCRV_PLANE_BY_DEGREE);
    ASSERT_EQ(r.status, 0);
    for (db_ptr c : r.curves)
        EXPECT_LE(Lock(c)->degree, 2);
    EXPECT_LE(ImageDeviation(plane, cubic, r.curves), 1e-3);
}

// Both point tolerances come back bit for bit after every route, failures included.
TEST_F(CurveToSurf, ToleranceRecordIsRestoredBitForBit)
{
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 1.2345678901234567e-6;
    gdx_Tolerances->PARM_SPACE_PNT_TOL = 3.0000000000000004e-9;
    const gdx_TolRecord before = *gdx_Tolerances;
    const db_ptr cyl = Cyl(2, 5), plane = Plane(4, 4);
    const db_ptr ellipse = Ellipse(2, 0.3, 2.5, 1.0);
    struct Case {
        const char *name;
        db_ptr surface, curve;
        double tol;
        int degree, limit;
        int status;
    } cases[] = {
        {"general path", cyl, ellipse, 1e-3, 3, 10, 0},
        {"fit degree", cyl, ellipse, 1e-3, 0, 10, GDX_BAD_FIT_DEGREE},
        {"fit loop out of passes", cyl, ellipse, 1e-11, 3, 1, GDX_NOCONVERGE},
        {"plane", plane, Line({1, 1, 0}, {2, 2, 0}), 1e-3, 3, 10, 0},
        {"collapsed curve", cyl, Line({3, 0, 1}, {3, 0, 1}), 1e-3, 3, 10, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const Result r = Project(k.surface, k.curve, k.tol, k.degree, GDX_PROJCRV_STORE, k.limit);
        EXPECT_EQ(r.status, k.status);
        EXPECT_EQ(std::memcmp(gdx_Tolerances, &before, sizeof before), 0);
    }
}

} // namespace
