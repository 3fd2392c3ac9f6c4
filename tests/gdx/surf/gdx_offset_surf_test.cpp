// Tests of offset surfaces: offset points of planes, spheres and cylinders against their
// closed forms, offset derivatives against finite differences of offset points over a
// table of base types, parameters and orders, offsets of offsets, the short-normal rules
// at poles, the failures, and what the offset points leave in their workspace.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx.h"
#include "gdx_curve_support.h"
#include "gdx_offset_private.h"
#include "mda.h"
#include "mpm.h"

namespace {

using gdx_curve_test::CurveModel;
using gdx_curve_test::Dist;
using gdx_curve_test::Hom;
using gdx_curve_test::LastSeverity;
using gdx_curve_test::Norm;
using gdx_curve_test::Vec3;

constexpr int kS = GDX_SURF_STRIDE;
constexpr double kPi = 3.141592653589793;

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 V(const double *p) { return {p[0], p[1], p[2]}; }

// A table large enough for order 3, filled with a canary.
struct Table {
    std::vector<double> raw = std::vector<double>(3 * (3 * kS + 4), 1e300);
    gdx_SurfDerivs get() { return reinterpret_cast<double(*)[3]>(raw.data()); }
    Vec3 at(int i, int j) const { return {raw[3 * (i + kS * j)], raw[3 * (i + kS * j) + 1], raw[3 * (i + kS * j) + 2]}; }
};

class OffsetSurface : public CurveModel {
protected:
    static void Set3(double *field, Vec3 v)
    {
        field[0] = v.x;
        field[1] = v.y;
        field[2] = v.z;
    }
    // A new analytic record of the type with center c, axis a and reference direction x.
    template <class Rec> Rec *Analytic(int type, Vec3 c, Vec3 a, Vec3 x)
    {
        auto *rec = NewRecord<Rec>(type);
        Set3(rec->center, c);
        Set3(rec->axis_vec, a);
        Set3(rec->ref_vec, x);
        return rec;
    }
    db_ptr Plane(Vec3 c, Vec3 a, Vec3 x, double u_parm, double v_parm)
    {
        auto *rec = Analytic<gdx_plane>(GDX_PLANE, c, a, x);
        rec->u_parm = u_parm;
        rec->v_parm = v_parm;
        return Store(rec);
    }
    db_ptr Cylinder(Vec3 c, Vec3 a, Vec3 x, double radius, double top)
    {
        auto *rec = Analytic<gdx_cylinder>(GDX_CYLINDER, c, a, x);
        rec->radius = radius;
        rec->top_parm = top;
        return Store(rec);
    }
    db_ptr Cone(Vec3 c, Vec3 a, Vec3 x, double radius, double angle, double top)
    {
        auto *rec = Analytic<gdx_cone>(GDX_CONE, c, a, x);
        rec->radius = radius;
        rec->angle = angle;
        rec->top_parm = top;
        return Store(rec);
    }
    db_ptr Sphere(Vec3 c, Vec3 a, Vec3 x, double radius)
    {
        auto *rec = Analytic<gdx_sphere>(GDX_SPHERE, c, a, x);
        rec->radius = radius;
        return Store(rec);
    }
    db_ptr Torus(Vec3 c, Vec3 a, Vec3 x, double R, double r)
    {
        auto *rec = Analytic<gdx_torus>(GDX_TORUS, c, a, x);
        rec->maj_radius = R;
        rec->min_radius = r;
        return Store(rec);
    }
    // A NURB surface from homogeneous control points, points[i][j] of u index i, v index j.
    db_ptr NurbSurf(int p, int q, const std::vector<double> &U, const std::vector<double> &Vk,
                    const std::vector<std::vector<Hom>> &points, bool rational)
    {
        auto *rec = NewRecord<gdx_nurb_surf>(GDX_NURB_SURF);
        const int nu = static_cast<int>(points.size());
        const int nv = static_cast<int>(points[0].size());
        rec->u_degree = p;
        rec->v_degree = q;
        rec->u_order = p + 1;
        rec->v_order = q + 1;
        rec->num_of_u_knots = static_cast<int32_t>(U.size());
        rec->num_of_v_knots = static_cast<int32_t>(Vk.size());
        rec->num_of_u_ctrl_pts = nu;
        rec->num_of_v_ctrl_pts = nv;
        rec->u_coords = 4 * nu;
        rec->rational = rational ? 1 : 0;
        Copy(rec, &rec->u_knots, U.data(), U.size());
        Copy(rec, &rec->v_knots, Vk.data(), Vk.size());
        EXPECT_EQ(mda_AllocArray(0, rec, sizeof(double), &rec->ctrl_pts, 2, nv, 4 * nu), 0);
        for (int j = 0; j < nv; ++j)
            for (int i = 0; i < nu; ++i) {
                rec->ctrl_pts[j][4 * i + 0] = points[i][j].wx;
                rec->ctrl_pts[j][4 * i + 1] = points[i][j].wy;
                rec->ctrl_pts[j][4 * i + 2] = points[i][j].wz;
                rec->ctrl_pts[j][4 * i + 3] = points[i][j].w;
            }
        rec->u_bounds[0] = U[p];
        rec->u_bounds[1] = U[U.size() - p - 1];
        rec->v_bounds[0] = Vk[q];
        rec->v_bounds[1] = Vk[Vk.size() - q - 1];
        return Store(rec);
    }
    // A wavy bicubic Bezier patch over [0, 1]^2 (weights 1, or varying with rational).
    db_ptr WavyPatch(bool rational)
    {
        std::vector<std::vector<Hom>> pts(4, std::vector<Hom>(4));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const double w = rational ? 1.0 + 0.3 * ((i + 2 * j) % 3) : 1.0;
                const double z = 0.4 * std::sin(1.3 * i + 0.7 * j) + 0.1 * i * j;
                pts[i][j] = {w * i, w * (j + 0.2 * i), w * z, w};
            }
        const std::vector<double> K = {0, 0, 0, 0, 1, 1, 1, 1};
        return NurbSurf(3, 3, K, K, pts, rational);
    }
    db_ptr Offset(db_ptr base, double d)
    {
        auto *rec = NewRecord<gdx_offset_surf>(GDX_OFFSET_SURF);
        rec->off_distance = d;
        rec->surface = base;
        return Store(rec);
    }
    db_ptr Ext(db_ptr curve, Vec3 E, double v_parm)
    {
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        Set3(rec->extrude_vec, E);
        rec->gen_curve = curve;
        rec->v_parm = v_parm;
        return Store(rec);
    }
    db_ptr Rev(db_ptr curve, Vec3 p0, Vec3 axis, double a0, double a1)
    {
        auto *rec = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
        Set3(rec->revolve_pnt, p0);
        Set3(rec->revolve_vec, axis);
        rec->start_angle = a0;
        rec->end_angle = a1;
        rec->gen_curve = curve;
        return Store(rec);
    }
    db_ptr RectTrim(db_ptr base)
    {
        auto *rec = NewRecord<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF);
        rec->u_sense = 1;
        rec->v_sense = 1;
        rec->u0 = 0.1;
        rec->u1 = 0.9;
        rec->v0 = 0.1;
        rec->v1 = 0.9;
        rec->surface = base;
        return Store(rec);
    }

    static Vec3 Point(int flags, db_ptr surface, double u, double v, int *status = nullptr)
    {
        double p[3] = {1e300, 1e300, 1e300};
        const int s = gdx_EvalSurfPoint(flags, surface, u, v, p);
        if (status)
            *status = s;
        else
            EXPECT_EQ(s, 0) << "at (" << u << ", " << v << ")";
        return V(p);
    }
    // The offset point through the record routine, with an in-memory offset record.
    static int OffsetPoint(int flags, db_ptr base, double d, double u, double v, Vec3 *out)
    {
        gdx_offset_surf rec{};
        rec.off_distance = d;
        rec.surface = base;
        double p[3] = {1e300, 1e300, 1e300};
        const int s = gdx__OffsetSurfPoint(flags, &rec, u, v, p);
        *out = V(p);
        return s;
    }
};

const Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// ---- closed forms ----

TEST_F(OffsetSurface, OffsetOfAPlaneIsTheParallelPlane)
{
    const db_ptr plane = Plane({1, 2, 3}, kZ, kX, 10, 5);
    const db_ptr off = Offset(plane, 2.0);
    const double params[][2] = {{0, 0}, {2.5, 1.25}, {10, 5}, {7.1, 0.3}};
    for (const auto &uv : params) {
        const Vec3 expected{1 + uv[0], 2 + uv[1], 3 + 2.0};
        const Vec3 o = Point(0, off, uv[0], uv[1]);
        EXPECT_VEC_EQ(o, expected);
    }
    // Normalised parameters reach the same points.
    EXPECT_VEC_EQ(Point(GDX_NORMALISED, off, 0.25, 0.25), (Vec3{3.5, 3.25, 5}));
}

TEST_F(OffsetSurface, OffsetOfASphereIsAConcentricSphere)
{
    const Vec3 c{1, -2, 0.5};
    const double r = 2.0;
    const db_ptr sphere = Sphere(c, kZ, kX, r);
    for (double d : {0.75, -0.5}) {
        const db_ptr off = Offset(sphere, d);
        for (double u : {0.0, 1.0, 2.5, 4.0, 6.0})
            for (double v : {-1.2, -0.3, 0.0, 0.8, 1.5}) {
                // The sphere's point in closed form, and the offset point on the ray through it.
                const Vec3 e{std::cos(u), std::sin(u), 0};
                const Vec3 dir = Add(Scale(std::cos(v), e), Scale(std::sin(v), kZ));
                const Vec3 o = Point(0, off, u, v);
                EXPECT_VEC_NEAR(o, Add(c, Scale(r + d, dir)), 1e-13);
            }
    }
}

TEST_F(OffsetSurface, OffsetOfACylinderIsACoaxialCylinder)
{
    const Vec3 c{0, 1, 2};
    const db_ptr cyl = Cylinder(c, kY, kZ, 1.5, 4.0); // axis y, u = 0 along z
    const db_ptr off = Offset(cyl, 0.25);
    for (double u : {0.0, 0.7, 3.0, 5.5})
        for (double v : {0.0, 1.0, 4.0}) {
            const Vec3 o = Point(0, off, u, v);
            const Vec3 rel = Sub(o, c);
            EXPECT_NEAR(rel.y, v, 1e-14);                              // along the axis
            EXPECT_NEAR(std::hypot(rel.x, rel.z), 1.75, 1e-14);        // radius r + d
            EXPECT_NEAR(std::atan2(rel.x, rel.z), std::atan2(std::sin(u), std::cos(u)), 1e-13);
        }
}

// ---- derivatives ----

TEST_F(OffsetSurface, SphereOffsetDerivativesAreThoseOfTheLargerSphere)
{
    const Vec3 c{0.5, 0, -1};
    const double r = 1.5, d = 0.5, R = r + d;
    const db_ptr off = Offset(Sphere(c, kZ, kX, r), d);
    const double u = 0.9, v = 0.4;
    Table t;
    ASSERT_EQ(gdx_EvalSurfDerivs(0, off, u, v, 2, t.get()), 0);
    const Vec3 e{std::cos(u), std::sin(u), 0}, de{-std::sin(u), std::cos(u), 0};
    EXPECT_VEC_NEAR(t.at(0, 0), Add(c, Scale(R, Add(Scale(std::cos(v), e), Scale(std::sin(v), kZ)))), 1e-13);
    EXPECT_VEC_NEAR(t.at(1, 0), Scale(R * std::cos(v), de), 1e-13);
    EXPECT_VEC_NEAR(t.at(0, 1), Scale(R, Sub(Scale(std::cos(v), kZ), Scale(std::sin(v), e))), 1e-13);
    EXPECT_VEC_NEAR(t.at(2, 0), Scale(-R * std::cos(v), e), 1e-13);
    EXPECT_VEC_NEAR(t.at(1, 1), Scale(-R * std::sin(v), de), 1e-13);
    EXPECT_VEC_NEAR(t.at(0, 2), Scale(-R, Add(Scale(std::sin(v), kZ), Scale(std::cos(v), e))), 1e-13);
}

struct FdCase {
    const char *name;
    int base; // index into the bases built in the test
    double d;
    double u, v;
};

TEST_F(OffsetSurface, DerivativesAgreeWithFiniteDifferencesOfOffsetPoints)
{
    const Vec3 a = {0, 0.6, 0.8}, x = {1, 0, 0}; // a tilted frame
    const db_ptr bases[] = {
        Sphere({1, 2, 3}, a, x, 1.5),
        Cylinder({0, 0, 1}, a, x, 0.8, 3.0),
        Cone({0, 1, 0}, kZ, kX, 1.0, 0.3, 2.0),
        Torus({0, 0, 0}, a, x, 3.0, 1.0),
        WavyPatch(false),
        WavyPatch(true),
        Offset(Torus({1, 0, 0}, kZ, kX, 2.0, 0.7), 0.2), // an offset of an offset
        // Offset through the centre of the tube: the inner offset is a torus of tube
        // radius 0.3 whose normal points into it.
        Offset(Torus({1, 0, 0}, kZ, kX, 2.0, 0.7), -1.0),
        Offset(Offset(Sphere({0, 0, 1}, a, x, 1.0), 0.3), 0.2), // three levels
    };
    const FdCase cases[] = {
        {"sphere", 0, 0.4, 1.0, 0.3},         {"sphere inside", 0, -0.6, 4.0, -0.9},
        {"cylinder", 1, 0.3, 2.0, 1.5},       {"cone", 2, 0.25, 0.8, 1.2},
        {"torus outer", 3, 0.5, 0.4, 1.1},    {"torus inner", 3, 0.2, 2.9, 5.0},
        {"bicubic", 4, 0.3, 0.35, 0.6},       {"bicubic near a corner", 4, -0.2, 0.05, 0.9},
        {"rational bicubic", 5, 0.25, 0.6, 0.45}, {"offset of an offset", 6, 0.3, 1.0, 2.0},
        {"offset of an offset inside", 6, -0.1, 4.0, 0.5},
        {"offset of a reversed offset", 7, 0.1, 1.0, 2.0},
        {"offset of an offset of an offset", 8, -0.4, 2.0, 0.5},
    };
    const double h = 1e-4;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const db_ptr off = Offset(bases[c.base], c.d);
        auto P = [&](double du, double dv) { return Point(0, off, c.u + du, c.v + dv); };
        const Vec3 O = P(0, 0);
        const Vec3 Ou = Scale(1 / (2 * h), Sub(P(h, 0), P(-h, 0)));
        const Vec3 Ov = Scale(1 / (2 * h), Sub(P(0, h), P(0, -h)));
        const Vec3 Ouu = Scale(1 / (h * h), Add(Sub(P(h, 0), Scale(2, O)), P(-h, 0)));
        const Vec3 Ovv = Scale(1 / (h * h), Add(Sub(P(0, h), Scale(2, O)), P(0, -h)));
        const Vec3 Ouv = Scale(1 / (4 * h * h), Add(Sub(P(h, h), P(h, -h)), Sub(P(-h, -h), P(-h, h))));

        Table t2;
        ASSERT_EQ(gdx_EvalSurfDerivs(0, off, c.u, c.v, 2, t2.get()), 0);
        EXPECT_VEC_NEAR(t2.at(0, 0), O, 1e-13);
        EXPECT_VEC_NEAR(t2.at(1, 0), Ou, 1e-6);
        EXPECT_VEC_NEAR(t2.at(0, 1), Ov, 1e-6);
        EXPECT_VEC_NEAR(t2.at(2, 0), Ouu, 2e-5);
        EXPECT_VEC_NEAR(t2.at(1, 1), Ouv, 2e-5);
        EXPECT_VEC_NEAR(t2.at(0, 2), Ovv, 2e-5);

        // Order 1 gives the same first partials and writes nothing of order 2.
        Table t1;
        ASSERT_EQ(gdx__EvalOffsetSurfDerivs(0, nullptr, 1, c.u, c.v, t1.get()), GDX_BADDATA);
        void *rec = nullptr;
        ASSERT_EQ(mda_Lock(0, off, &rec), 0);
        EXPECT_EQ(gdx__EvalOffsetSurfDerivs(0, static_cast<gdx_offset_surf *>(rec), 1, c.u, c.v, t1.get()), 0);
        ASSERT_EQ(mda_Unlock(0, off), 0);
        EXPECT_VEC_NEAR(t1.at(1, 0), t2.at(1, 0), 1e-13);
        EXPECT_VEC_NEAR(t1.at(0, 1), t2.at(0, 1), 1e-13);
        EXPECT_EQ(t1.at(1, 1).x, 1e300);
        EXPECT_EQ(t1.at(2, 0).x, 1e300);
    }
}

TEST_F(OffsetSurface, OrderThreeLeavesTheThirdOrderZeroAndNothingBeyondTheTriangle)
{
    const db_ptr off = Offset(Torus({0, 0, 0}, kZ, kX, 3.0, 1.0), 0.5);
    Table t;
    ASSERT_EQ(gdx_EvalSurfDerivs(0, off, 0.5, 0.5, 3, t.get()), 0);
    for (int i = 0; i <= 3; ++i)
        EXPECT_VEC_EQ(t.at(i, 3 - i), (Vec3{0, 0, 0})) << i;
    EXPECT_GT(Norm(t.at(2, 0)), 0.1);
    EXPECT_EQ(t.at(2, 2).x, 1e300); // (2, 2) lies outside the triangle
    EXPECT_EQ(t.at(3, 1).x, 1e300);
    // Order 0 writes the point alone.
    Table t0;
    ASSERT_EQ(gdx_EvalSurfDerivs(0, off, 0.5, 0.5, 0, t0.get()), 0);
    EXPECT_VEC_EQ(t0.at(0, 0), t.at(0, 0));
    EXPECT_EQ(t0.at(1, 0).x, 1e300);
}

TEST_F(OffsetSurface, OffsetOfAnOffsetAddsTheDistances)
{
    const Vec3 c{0, 0, 0};
    const db_ptr inner = Offset(Sphere(c, kZ, kX, 1.0), 0.5);
    const db_ptr outer = Offset(inner, 0.25);
    for (double u : {0.3, 2.0, 5.0})
        for (double v : {-1.0, 0.2, 1.3}) {
            const Vec3 dir{std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)};
            EXPECT_VEC_NEAR(Point(0, outer, u, v), Scale(1.75, dir), 1e-13);
        }
    // An inner offset through the axis of a cylinder turns the normal around: the outer
    // offset then moves back towards the axis. Radius 1, inner -1.5, outer 0.25: the
    // points lie at -0.75 e(u), and so do the derivatives of that cylinder.
    const db_ptr turned = Offset(Offset(Cylinder(c, kZ, kX, 1.0, 2.0), -1.5), 0.25);
    const double u = 0.7, v = 1.2;
    const Vec3 e{std::cos(u), std::sin(u), 0}, de{-std::sin(u), std::cos(u), 0};
    Table t;
    ASSERT_EQ(gdx_EvalSurfDerivs(0, turned, u, v, 2, t.get()), 0);
    EXPECT_VEC_NEAR(t.at(0, 0), Add(Scale(-0.75, e), Vec3{0, 0, v}), 1e-14);
    EXPECT_VEC_NEAR(t.at(1, 0), Scale(-0.75, de), 1e-14);
    EXPECT_VEC_NEAR(t.at(0, 1), kZ, 1e-14);
    EXPECT_VEC_NEAR(t.at(2, 0), Scale(0.75, e), 1e-14);
    EXPECT_VEC_NEAR(t.at(1, 1), (Vec3{0, 0, 0}), 1e-14);
    EXPECT_VEC_NEAR(t.at(0, 2), (Vec3{0, 0, 0}), 1e-14);
    EXPECT_VEC_NEAR(Point(0, turned, u, v), t.at(0, 0), 1e-14);
}

// ---- short normals ----

TEST_F(OffsetSurface, PolesKeepThePointWhereTheNormalVanishes)
{
    // Sphere: the normal at the pole is far below NORMAL_MAG_TOL and is used as it is.
    const Vec3 c{1, 1, 1};
    const db_ptr sphere = Sphere(c, kZ, kX, 2.0);
    Vec3 o;
    ASSERT_EQ(OffsetPoint(0, sphere, 0.5, 1.0, kPi / 2, &o), 0);
    EXPECT_VEC_NEAR(o, (Vec3{1, 1, 3}), 1e-14);
    // The derivatives have no normal to differentiate there.
    Table t;
    EXPECT_EQ(gdx_EvalSurfDerivs(0, Offset(sphere, 0.5), 1.0, kPi / 2, 1, t.get()), GDX_DEGEN_PARM);
    EXPECT_EQ(LastSeverity(), MPM_ERROR);
    EXPECT_EQ(t.at(0, 0).x, 1e300);

    // A revolved quarter circle whose end lies on the axis: the pole is the exact base point.
    const db_ptr arc = Arc(0, 0, 0, 1.0, 0.0, kPi / 2); // (cos t, sin t, 0), ends on the y axis
    const db_ptr rev = Rev(arc, {0, 0, 0}, kY, 0.0, 2 * kPi);
    const Vec3 pole = Point(0, rev, kPi / 2, 1.0);
    ASSERT_EQ(OffsetPoint(0, rev, 0.5, kPi / 2, 1.0, &o), 0);
    EXPECT_VEC_EQ(o, pole);
    // Elsewhere the revolved offset is a concentric sphere; this surface's normal
    // Su x Sv = -cos t C(t) points towards the centre, so its radius is 1 - 0.5.
    ASSERT_EQ(OffsetPoint(0, rev, 0.5, 0.6, 1.0, &o), 0);
    EXPECT_NEAR(Norm(o), 0.5, 1e-13);
}

// ---- extruded bases ----

TEST_F(OffsetSurface, ExtrudedBaseOffsetsAcrossTheExtrusion)
{
    const db_ptr line = Line({0, 0, 0}, {4, 0, 0});
    const db_ptr ext = Ext(line, {0, 0, 2}, 1.0);
    Vec3 o;
    // Su = (4, 0, 0), Sv = (0, 0, 2): n = (0, -1, 0).
    ASSERT_EQ(OffsetPoint(0, ext, 1.5, 0.25, 0.5, &o), 0);
    EXPECT_VEC_NEAR(o, (Vec3{1, -1.5, 1}), 1e-15);
}

TEST_F(OffsetSurface, ExtrusionAlongTheGeneratrixHasNoNormal)
{
    const db_ptr line = Line({0, 0, 0}, {4, 0, 0});
    const db_ptr ext = Ext(line, {2, 0, 0}, 1.0);
    Vec3 o;
    EXPECT_EQ(OffsetPoint(0, ext, 1.0, 0.5, 0.5, &o), GDX_DEGEN_PARM);
    EXPECT_EQ(LastSeverity(), MPM_ERROR);
}

// ---- failures ----

TEST_F(OffsetSurface, RefusedParametersAndBases)
{
    const db_ptr sphere = Sphere({0, 0, 0}, kZ, kX, 1.0);
    Vec3 o;
    struct Case {
        const char *name;
        int flags;
        db_ptr base;
        double u, v;
        int status;
    };
    const Case cases[] = {
        {"u beyond 2 pi", 0, sphere, 6.3, 0.0, GDX_PARMOUTOFRANGE},
        {"v below the south pole", 0, sphere, 1.0, -1.6, GDX_PARMOUTOFRANGE},
        {"normalised u above 1", GDX_NORMALISED, sphere, 1.01, 0.5, GDX_PARMOUTOFRANGE},
        {"a rectangular trimmed base", 0, RectTrim(WavyPatch(false)), 0.2, 0.2, GDX_ENTITYNOTSURFACE},
        {"a curve as base", 0, Line({0, 0, 0}, {1, 0, 0}), 0.2, 0.2, GDX_ENTITYNOTSURFACE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OffsetPoint(c.flags, c.base, 0.5, c.u, c.v, &o), c.status);
        EXPECT_EQ(LastSeverity(), MPM_ERROR);
        EXPECT_EQ(o.x, 1e300); // nothing written
    }
    // A parameter within PARM_SPACE_PNT_TOL outside the range is taken at the range end.
    ASSERT_EQ(OffsetPoint(0, sphere, 0.5, 0.0, -kPi / 2 - 0.5e-8, &o), 0);
    EXPECT_VEC_NEAR(o, (Vec3{0, 0, -1}), 1e-14);
    Table t;
    EXPECT_EQ(gdx_EvalSurfDerivs(0, Offset(sphere, 0.5), 7.0, 0.0, 1, t.get()), GDX_PARMOUTOFRANGE);
}

TEST_F(OffsetSurface, SplineBaseOffsetsItsPatchAndRefusesARecordWithoutPatches)
{
    // One bilinear patch S = (s, t, s t) over [0, 1] x [0, 2] (local parameters from the
    // lower breakpoints): Su = (1, 0, t), Sv = (0, 1, s).
    double c00[3] = {0, 0, 0}, c10[3] = {1, 0, 0}, c01[3] = {0, 1, 0}, c11[3] = {0, 0, 1};
    double *row0[2] = {c00, c10}, *row1[2] = {c01, c11};
    double **rows[2] = {row0, row1};
    gdx_poly_surf patch{};
    patch.patches = rows;
    gdx_poly_surf *column[1] = {&patch};
    double ub[2] = {0, 1}, vb[2] = {0, 2};
    gdx_spline_surf spline{};
    spline.u_degree = spline.v_degree = 1;
    spline.u_order = spline.v_order = 2;
    spline.nusegs = spline.nvsegs = 1;
    spline.ubrkpt = ub;
    spline.vbrkpt = vb;
    spline.poly_surf = column;

    double p[3];
    const double u = 0.3, v = 0.8, d = 0.5;
    ASSERT_EQ(gdx__OffsetPointSplineSurf(0, &spline, d, u, v, p), 0);
    const Vec3 n{-v, -u, 1};
    EXPECT_VEC_NEAR(V(p), Add(Vec3{u, v, u * v}, Scale(d / Norm(n), n)), 1e-15);
    // Normalised parameters are mapped onto the breakpoint ranges.
    double q[3];
    ASSERT_EQ(gdx__OffsetPointSplineSurf(GDX_NORMALISED, &spline, d, 0.3, 0.4, q), 0);
    EXPECT_VEC_NEAR(V(q), V(p), 1e-15);
    // A parameter in no breakpoint interval.
    EXPECT_EQ(gdx__OffsetPointSplineSurf(0, &spline, d, 1.5, 0.5, p), GDX_PARMOUTOFRANGE);
    // No patches: refused, not a made-up point.
    spline.nvsegs = 0;
    p[0] = 1e300;
    EXPECT_EQ(gdx__OffsetPointSplineSurf(0, &spline, d, 0.0, 0.0, p), GDX_BADDATA);
    EXPECT_EQ(LastSeverity(), MPM_ERROR);
    EXPECT_EQ(p[0], 1e300);
}

TEST_F(OffsetSurface, NurbBaseUsesItsBoundsForRangeAndNormalisedParameters)
{
    const db_ptr patch = WavyPatch(false);
    void *locked = nullptr;
    ASSERT_EQ(mda_Lock(0, patch, &locked), 0);
    auto *rec = static_cast<gdx_nurb_surf *>(locked);
    rec->u_bounds[0] = 0.2;
    rec->u_bounds[1] = 0.8;
    rec->v_bounds[0] = 0.1;
    rec->v_bounds[1] = 0.9;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, patch), 0);
    const db_ptr off = Offset(patch, 0.3);
    // Normalised (0.5, 0.25) stands for (0.5, 0.3).
    EXPECT_VEC_NEAR(Point(GDX_NORMALISED, off, 0.5, 0.25), Point(0, off, 0.5, 0.3), 1e-15);
    EXPECT_VEC_NEAR(Point(GDX_NORMALISED, off, 0.0, 1.0), Point(0, off, 0.2, 0.9), 1e-15);
    // Inside the knot domain but outside the bounds.
    int status = 0;
    Point(0, off, 0.1, 0.5, &status);
    EXPECT_EQ(status, GDX_PARMOUTOFRANGE);
}

// ---- workspace ----

TEST_F(OffsetSurface, OffsetPointLeavesTheBasePartialsInItsWorkspace)
{
    const db_ptr patch = WavyPatch(true);
    Table base;
    ASSERT_EQ(gdx_EvalSurfDerivs(0, patch, 0.3, 0.7, 1, base.get()), 0);
    Vec3 o;
    ASSERT_EQ(OffsetPoint(0, patch, 0.4, 0.3, 0.7, &o), 0);
    EXPECT_VEC_NEAR(V(gdx_OffsetDerivWork[0]), base.at(0, 0), 1e-15);
    EXPECT_VEC_NEAR(V(gdx_OffsetDerivWork[1]), base.at(1, 0), 1e-14);
    EXPECT_VEC_NEAR(V(gdx_OffsetDerivWork[kS]), base.at(0, 1), 1e-14);
    // The offset point is the base point moved by d along unit(Su x Sv).
    const Vec3 N = Cross(base.at(1, 0), base.at(0, 1));
    EXPECT_VEC_NEAR(o, Add(base.at(0, 0), Scale(0.4 / Norm(N), N)), 1e-14);
    EXPECT_NEAR(Dot(Sub(o, base.at(0, 0)), base.at(1, 0)), 0.0, 1e-14);
}

} // namespace
