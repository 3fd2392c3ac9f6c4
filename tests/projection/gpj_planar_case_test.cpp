// gpj_planar_case_test.cpp - the cheap cases of the NURB-on-NURB projection: point curves,
// the plane of a control net, and the exact parameter curve on a parallelogram patch,
// checked by mapping the result back through the patch's closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gcv.h"
#include "gdx_private.h"
#include "gpj_fit_support.h"
#include "gpj_private.h"

namespace {

using gpj_fit_test::Hom;
using gpj_fit_test::RefCurvePoint;
using gpj_fit_test::Vec3;
using gdx_surf_test::NurbDesc;

class PlanarCase : public gpj_fit_test::FitModel {
protected:
    double Tol() const { return gdx_Tolerances->MODEL_SPACE_PNT_TOL; }
    // A degree-1 x 1 patch with corners P00, P10, P01, P11 over [0, 2] x [1, 3].
    gdx_nurb_surf *Patch(Vec3 p00, Vec3 p10, Vec3 p01, Vec3 p11, bool rational = false)
    {
        NurbDesc d;
        d.U = {0, 0, 2, 2}, d.V = {1, 1, 3, 3}, d.nu = 2, d.nv = 2, d.rational = rational;
        d.pts = {{p00.x, p00.y, p00.z, 1}, {p10.x, p10.y, p10.z, 1}, {p01.x, p01.y, p01.z, 1}, {p11.x, p11.y, p11.z, 1}};
        gdx_nurb_surf *rec = NurbRecord(d);
        records_.push_back(rec);
        return rec;
    }
};

TEST_F(PlanarCase, PointCurveTable)
{
    const double t = 1.5 * Tol(); // one step beyond the tolerance
    struct Case {
        const char *name;
        std::vector<Hom> pts;
        bool xy_planar;
        int expected;
    };
    const double h = 0.4; // a step as a fraction of the tolerance
    std::vector<Hom> chain;
    for (int i = 0; i < 20; ++i)
        chain.push_back({i * h * Tol(), 0, 0, 1});
    const std::vector<Case> cases = {
        {"one control point", {{1, 2, 3, 1}}, false, 1},
        {"all within the tolerance of the first", {{1, 2, 3, 1}, {1 + h * Tol(), 2, 3, 1}, {1, 2 - h * Tol(), 3, 1}}, false, 1},
        {"rational, coincident after division", {{2, 4, 6, 2}, {0.5, 1, 1.5, 0.5}}, false, 1},
        {"one step beyond", {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, t, 0, 1}}, false, 0},
        // Steps each shorter than the tolerance that add up to 8 tolerances are a curve.
        {"chain of short steps", chain, false, 0},
        {"xy-planar ignores z", {{0, 0, 0, 1}, {0, 0, 5, 1}}, true, 1},
        {"z counts otherwise", {{0, 0, 0, 1}, {0, 0, 5, 1}}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> knots(c.pts.size() + 2, 0.0);
        for (std::size_t i = c.pts.size(); i < knots.size(); ++i)
            knots[i] = 1.0;
        // Degree 1 (degree 0 for a single point: knots 0 1).
        gdx_nurb_curve *rec = c.pts.size() == 1 ? CurveRec(0, {0, 1}, c.pts, false, c.xy_planar)
                                                : CurveRec(1, knots, c.pts, c.pts[0].w != 1, c.xy_planar);
        EXPECT_EQ(gdx__IsNurbCurvePoint(rec), c.expected);
    }
}

TEST_F(PlanarCase, PlaneOfTheControlNet)
{
    // Corner nets: flat (in a tilted plane), and one corner lifted.
    const Vec3 a{0, 0, 1}, b{2, 0, 2}, c{0, 1, 1};
    const Vec3 d{2, 1, 2};
    int not_planar = -1;
    mth_Plane plane{};
    gdx_nurb_surf *flat = Patch(a, b, c, d);
    ASSERT_EQ(gdx__NurbSurfPlane(0, flat, &plane, &not_planar), 0);
    EXPECT_EQ(not_planar, 0);
    EXPECT_NEAR(std::hypot(plane.normal[0], plane.normal[1], plane.normal[2]), 1.0, 1e-12);
    for (const Vec3 &p : {a, b, c, d})
        EXPECT_NEAR(plane.normal[0] * p.x + plane.normal[1] * p.y + plane.normal[2] * p.z, plane.d, 1e-12);
    ASSERT_EQ(gdx__NurbSurfPlane(0, Patch(a, b, c, {2, 1, 2.1}), &plane, &not_planar), 0);
    EXPECT_EQ(not_planar, 1);

    // A 3 x 3 net of degree 2: the least-squares fit, planar or not.
    for (double bump : {0.0, 0.05}) {
        SCOPED_TRACE(bump);
        NurbDesc n;
        n.p = n.q = 2, n.U = {0, 0, 0, 1, 1, 1}, n.V = n.U, n.nu = 3, n.nv = 3;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                n.pts.push_back({double(i), double(j), 0.5 * i - 0.25 * j + (i == 1 && j == 1 ? bump : 0.0), 1});
        gdx_nurb_surf *rec = NurbRecord(n);
        records_.push_back(rec);
        not_planar = -1;
        ASSERT_EQ(gdx__NurbSurfPlane(0, rec, &plane, &not_planar), 0);
        EXPECT_EQ(not_planar, bump == 0.0 ? 0 : 1);
        if (bump == 0.0) {
            for (const Hom &p : n.pts)
                EXPECT_NEAR(plane.normal[0] * p.wx + plane.normal[1] * p.wy + plane.normal[2] * p.wz, plane.d, 1e-9);
        }
    }
}

// The patch as the affine map of its knot domain [0, 2] x [1, 3].
Vec3 PatchPoint(Vec3 p00, Vec3 a, Vec3 b, double u, double v)
{
    const double s = u / 2.0, t = (v - 1.0) / 2.0;
    return {p00.x + s * a.x + t * b.x, p00.y + s * a.y + t * b.y, p00.z + s * a.z + t * b.z};
}

TEST_F(PlanarCase, ParallelogramImageLiesOnTheCurve)
{
    const double r3 = std::sqrt(3.0);
    struct Case {
        const char *name;
        Vec3 p00, a, b; // corner and edge vectors; P11 = P00 + a + b
    };
    const std::vector<Case> cases = {
        {"square in z = 0", {0, 0, 0}, {4, 0, 0}, {0, 4, 0}},
        {"rhombus, tilted", {1, -1, 2}, {2, 0, 1}, {1, r3 * std::sqrt(5.0) / 2.0, 0.5}},
        {"parallelogram", {0, 0, 0}, {3, 0, 0}, {1, 2, 0}},
    };
    // A rational quarter circle (form 2) of radius 1 about (1.5, 1.5) in the patch's
    // frame: points are mapped into each patch's plane through its edge vectors.
    const double w = std::sqrt(0.5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto in_plane = [&](double x, double y) {
            const Vec3 ua{c.a.x / std::hypot(c.a.x, c.a.y, c.a.z), c.a.y / std::hypot(c.a.x, c.a.y, c.a.z),
                          c.a.z / std::hypot(c.a.x, c.a.y, c.a.z)};
            // A second in-plane direction: b minus its a component, normalised.
            const double ab = ua.x * c.b.x + ua.y * c.b.y + ua.z * c.b.z;
            Vec3 ub{c.b.x - ab * ua.x, c.b.y - ab * ua.y, c.b.z - ab * ua.z};
            const double lb = std::hypot(ub.x, ub.y, ub.z);
            ub = {ub.x / lb, ub.y / lb, ub.z / lb};
            return Vec3{c.p00.x + x * ua.x + y * ub.x, c.p00.y + x * ua.y + y * ub.y, c.p00.z + x * ua.z + y * ub.z};
        };
        const Vec3 q0 = in_plane(2.5, 1.5), q1 = in_plane(2.5, 2.5), q2 = in_plane(1.5, 2.5);
        gdx_nurb_curve *arc = CurveRec(2, {0, 0, 0, 1, 1, 1},
                                       {{q0.x, q0.y, q0.z, 1}, {w * q1.x, w * q1.y, w * q1.z, w}, {q2.x, q2.y, q2.z, 1}},
                                       true);
        arc->type = GDX_NURB_CIRCULAR_ARC;
        const Vec3 p11{c.p00.x + c.a.x + c.b.x, c.p00.y + c.a.y + c.b.y, c.p00.z + c.a.z + c.b.z};
        gdx_nurb_surf *patch = Patch(c.p00, {c.p00.x + c.a.x, c.p00.y + c.a.y, c.p00.z + c.a.z},
                                     {c.p00.x + c.b.x, c.p00.y + c.b.y, c.p00.z + c.b.z}, p11);
        gdx_nurb_curve *uv = nullptr;
        ASSERT_EQ(gdx__ProjectNurbCurveToParallelogram(0, model_, arc, patch, &uv), 0);
        ASSERT_NE(uv, nullptr);
        records_.push_back(uv);
        EXPECT_EQ(uv->type, GDX_NURB_ELLIPTIC_ARC);
        EXPECT_EQ(uv->rational, 1);
        EXPECT_EQ(uv->xy_planar, 1);
        EXPECT_EQ(uv->plane_normal[2], 1.0);
        ASSERT_EQ(uv->num_of_knots, 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(uv->knots[i], arc->knots[i]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(uv->ctrl_pts[4 * i + 3], arc->ctrl_pts[4 * i + 3]);
            EXPECT_EQ(uv->ctrl_pts[4 * i + 2], 0.0);
        }
        for (int k = 0; k <= 100; ++k) {
            const double t = k / 100.0;
            const Vec3 m = RefCurvePoint(arc, t), p = RefCurvePoint(uv, t);
            EXPECT_LT(gpj_fit_test::Gap(PatchPoint(c.p00, c.a, c.b, p.x, p.y), m), 1e-12) << t;
        }
    }
}

TEST_F(PlanarCase, ParallelogramRefusals)
{
    const Vec3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, xy{1, 1, 0};
    const double tilt = 10 * gdx_Tolerances->ANGLE_TOL * std::sqrt(2.0);
    struct Case {
        const char *name;
        gdx_nurb_surf *patch;
    };
    NurbDesc big;
    big.U = {0, 0, 0.5, 1, 1}, big.V = {0, 0, 1, 1}, big.nu = 3, big.nv = 2;
    big.pts = {{0, 0, 0, 1}, {0.5, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0.5, 1, 0, 1}, {1, 1, 0, 1}};
    gdx_nurb_surf *three = NurbRecord(big);
    records_.push_back(three);
    const std::vector<Case> cases = {
        {"trapezoid", Patch(o, x, y, {0.5, 1, 0})},
        {"fourth corner tilted up", Patch(o, x, y, {1, 1, tilt})},
        {"fourth corner tilted down", Patch(o, x, y, {1, 1, -tilt})},
        {"rational", Patch(o, x, y, xy, true)},
        {"three control points in u", three},
    };
    gdx_nurb_curve *line = CurveRec(1, {0, 0, 1, 1}, {{0.2, 0.2, 0, 1}, {0.8, 0.6, 0, 1}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gdx_nurb_curve *out = nullptr;
        const mpm_MsgCode last = gdx_curve_test::LastCode();
        EXPECT_EQ(gdx__ProjectNurbCurveToParallelogram(0, model_, line, c.patch, &out), GDX_NOPLANE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(gdx_curve_test::LastCode(), last); // returned, not issued
    }
    // A tilt below ANGLE_TOL is flat.
    gdx_nurb_curve *out = nullptr;
    EXPECT_EQ(gdx__ProjectNurbCurveToParallelogram(0, model_, line, Patch(o, x, y, {1, 1, tilt / 100}), &out), 0);
    records_.push_back(out);
}

TEST_F(PlanarCase, ParallelogramStoredResult)
{
    gdx_nurb_curve *line = CurveRec(1, {0, 0, 1, 1}, {{0.5, 0.5, 0, 1}, {1.5, 1.0, 0, 1}});
    gdx_nurb_surf *patch = Patch({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0});
    db_ptr handle = MDA_NULL_PTR;
    ASSERT_EQ(gdx__ProjectNurbCurveToParallelogram(GDX_CONV_STORE, model_, line, patch, &handle), 0);
    ASSERT_NE(handle, MDA_NULL_PTR);
    double D[2][3];
    ASSERT_EQ(gdx_EvalCurveDerivs(0, handle, 1.0, 0, D), 0);
    // (1.5, 1.0) on the patch over [0, 2] x [1, 3] with edges of length 2: u = 1.5, v = 2.
    EXPECT_NEAR(D[0][0], 1.5, 1e-14);
    EXPECT_NEAR(D[0][1], 2.0, 1e-14);
}

} // namespace
