// gpj_analytic_test.cpp - closed-form projection onto analytic surfaces and rectangular trimmed surfaces,
// checked by round trips along finite-difference normals and by the degenerate points of each form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "../support/gdx_surf_support.h"
#include "gdx_approx.h"
#include "gpj.h"

namespace {

using gdx_curve_test::Vec3;
constexpr double kPi = std::numbers::pi;

// Fixture for closed-form projection. The helpers build an analytic record, evaluate a stored
// surface and run the projection on its locked record. The tests compare what comes back with
// points whose parameters are known beforehand.
class AnalyticProjection : public gdx_surf_test::SurfModel {
protected:
    // A tilted frame about a shifted centre: axis A, reference R perpendicular to it.
    template <class Rec> Rec *Tilted(int type)
    {
        // A has length 1, since its squares are 1/3 each, and A . R = s/n - s/n = 0, so the frame
        // is orthonormal. With no axis along z and the centre off the origin, a projection that
        // skipped the change into the local frame would return wrong parameters.
        auto *rec = AnalyticRecord<Rec>(type);
        const double s = std::sqrt(1.0 / 3.0);
        const double A[3] = {s, s, s};
        const double n = std::sqrt(2.0);
        const double R[3] = {1 / n, -1 / n, 0};
        const double C[3] = {1, -2, 0.5};
        std::memcpy(rec->axis_vec, A, sizeof A);
        std::memcpy(rec->ref_vec, R, sizeof R);
        std::memcpy(rec->center, C, sizeof C);
        return rec;
    }
    static Vec3 Point(db_ptr s, double u, double v)
    {
        double p[3];
        EXPECT_EQ(gdx_EvalSurfPoint(0, s, u, v, p), 0);
        return {p[0], p[1], p[2]};
    }
    // The unit normal by central differences of the evaluator.
    static Vec3 Normal(db_ptr s, double u, double v)
    {
        // The differences are not divided by 2h, because only the direction of the cross product
        // survives the final scaling to length 1. The surface must be regular at (u, v): at a pole
        // or an apex the product vanishes and no direction is left.
        const double h = 1e-6;
        const Vec3 a = Point(s, u + h, v), b = Point(s, u - h, v), c = Point(s, u, v + h), d = Point(s, u, v - h);
        const Vec3 su = {a.x - b.x, a.y - b.y, a.z - b.z}, sv = {c.x - d.x, c.y - d.y, c.z - d.z};
        Vec3 n = {su.y * sv.z - su.z * sv.y, su.z * sv.x - su.x * sv.z, su.x * sv.y - su.y * sv.x};
        const double l = gdx_curve_test::Norm(n);
        return {n.x / l, n.y / l, n.z / l};
    }
    int Project(int flags, db_ptr s, Vec3 p, Vec3 *foot, double *u, double *v)
    {
        void *rec = nullptr;
        // The projection takes the record itself rather than its handle, so the lock is held
        // across the call and given back before the status is returned, whether the call succeeded
        // or not.
        EXPECT_EQ(mda_Lock(0, s, &rec), 0);
        const double P[3] = {p.x, p.y, p.z};
        double q[3];
        const int status = gdx__ProjectPointAnalytic(flags, rec, P, q, u, v);
        EXPECT_EQ(mda_Unlock(0, s), 0);
        *foot = {q[0], q[1], q[2]};
        return status;
    }
};

TEST_F(AnalyticProjection, PointsAlongTheNormalComeBackToTheirParameters)
{
    auto *plane = Tilted<gdx_plane>(GDX_PLANE);
    // A negative extent leaves a direction unbounded. That is why the plane can be sampled from u
    // = -3 and the cone, further down, from v = -1.5.
    plane->u_parm = plane->v_parm = -1;
    auto *cyl = Tilted<gdx_cylinder>(GDX_CYLINDER);
    cyl->radius = 1.5;
    cyl->top_parm = 4;
    auto *cone = Tilted<gdx_cone>(GDX_CONE);
    cone->radius = 1;
    cone->angle = 0.4;
    cone->top_parm = -1;
    auto *sphere = Tilted<gdx_sphere>(GDX_SPHERE);
    sphere->radius = 2;
    auto *torus = Tilted<gdx_torus>(GDX_TORUS);
    torus->maj_radius = 3;
    torus->min_radius = 1;
    // Angles run from 0.1 to 6.2 to keep clear of the seam at 0 and 2 pi, and the sphere's v stops
    // at 1.4, short of the pole. An inward offset must not reach the axis or centre, or the foot
    // would change sides. The cone is tightest: at v = -1.5 its radius is 1 - 1.5 tan 0.4, about
    // 0.37, and the axis is about 0.40 away along the normal, more than the offset 0.3.
    struct Case {
        db_ptr s;
        double u0, u1, v0, v1, offset;
    } cases[] = {{Store(plane), -3, 3, -2, 5, 0.7},        {Store(cyl), 0.1, 6.2, 0.2, 3.8, 0.5},
                 {Store(cone), 0.1, 6.2, -1.5, 3, 0.3},    {Store(sphere), 0.1, 6.2, -1.4, 1.4, 0.6},
                 {Store(torus), 0.1, 6.2, 0.1, 6.2, 0.4}};
    for (const Case &c : cases)
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j) {
                // The product with i is a double before the division by 4, so nothing is
                // truncated: the plane's u takes -3, -1.5, 0, 1.5 and 3.
                const double u = c.u0 + (c.u1 - c.u0) * i / 4, v = c.v0 + (c.v1 - c.v0) * j / 4;
                const Vec3 S = Point(c.s, u, v), n = Normal(c.s, u, v);
                // Offset 0 tests a point on the surface itself. Using both signs covers both
                // sides, whichever way su x sv points.
                for (double d : {0.0, c.offset, -c.offset}) {
                    Vec3 foot;
                    double pu = 0, pv = 0;
                    ASSERT_EQ(Project(0, c.s, {S.x + d * n.x, S.y + d * n.y, S.z + d * n.z}, &foot, &pu, &pv), 0);
                    // The finite-difference normal is good to about 1e-9.
                    EXPECT_NEAR(pu, u, 1e-7) << c.s << " u " << u << " v " << v << " d " << d;
                    EXPECT_NEAR(pv, v, 1e-7) << "u " << u << " v " << v << " d " << d;
                    EXPECT_VEC_NEAR(foot, S, 1e-7);
                }
            }
}

TEST_F(AnalyticProjection, AxisApexAndBoundPoints)
{
    auto *sphere = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
    sphere->radius = 2;
    const db_ptr sph = Store(sphere);
    auto *cone = AnalyticRecord<gdx_cone>(GDX_CONE);
    cone->radius = 1;
    cone->angle = kPi / 4;
    cone->top_parm = 2;
    const db_ptr cn = Store(cone);
    const db_ptr cyl = Cylinder(1, -1);
    const db_ptr plane = Plane(2, 3);
    // On an axis the angle is undetermined, and u = 0 is expected. The cone's radius is 1 + v, so
    // its apex is at z = -1. For (0.5, 0, -3) the nearest point of the cone extended through the
    // apex has v = -2.25 on the ruling u = pi; clamping v alone to 0 gives (-1, 0, 0), although
    // (1, 0, 0) is closer.
    struct Case {
        db_ptr s;
        Vec3 p;
        double u, v;
        Vec3 foot;
    } cases[] = {
        {sph, {0, 0, 5}, 0, kPi / 2, {0, 0, 2}},          // on the axis above the centre
        {sph, {0, 0, -5}, 0, -kPi / 2, {0, 0, -2}},       // and below it
        {cyl, {0, 0, 7}, 0, 7, {1, 0, 7}},                // on the axis of an unbounded cylinder
        {cn, {0.5, 0, -3}, kPi, 0, {-1, 0, 0}},           // below the apex: the far side, v clamped to 0
        {cn, {3, 0, 9}, 0, 2, {3, 0, 2}},                 // beyond the top
        {plane, {-1, 5, 2}, 0, 3, {0, 3, 0}},             // outside a bounded plane
    };
    for (const Case &c : cases) {
        Vec3 foot;
        // No case expects -1, so an output that was never written fails the comparison.
        double u = -1, v = -1;
        ASSERT_EQ(Project(0, c.s, c.p, &foot, &u, &v), 0);
        EXPECT_NEAR(u, c.u, 1e-12) << c.p;
        EXPECT_NEAR(v, c.v, 1e-12) << c.p;
        EXPECT_VEC_NEAR(foot, c.foot, 1e-12);
    }
    // Normalised results on bounded directions only.
    Vec3 foot;
    double u = 0, v = 0;
    // The point lies at angle pi / 2, a quarter of the full turn, hence 0.25.
    ASSERT_EQ(Project(GDX_PROJ_NORMALISED, cn, {0, 3, 1}, &foot, &u, &v), 0);
    EXPECT_NEAR(u, 0.25, 1e-12);
    // Without a top there is no length to divide v by, so it stays the plain height 7 while u is
    // still scaled.
    ASSERT_EQ(Project(GDX_PROJ_NORMALISED, cyl, {0, 3, 7}, &foot, &u, &v), 0);
    EXPECT_NEAR(u, 0.25, 1e-12);
    EXPECT_EQ(v, 7.0);
    // A record that is no analytic surface.
    void *rec = nullptr;
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(mda_Lock(0, line, &rec), 0);
    const double P[3] = {0, 0, 0};
    double q[3];
    EXPECT_EQ(gdx__ProjectPointAnalytic(0, rec, P, q, &u, &v), GDX_NOT_ANAL_SURF);
    EXPECT_EQ(gdx_curve_test::LastSeverity(), MPM_ERROR);
    EXPECT_EQ(mda_Unlock(0, line), 0);
}

TEST_F(AnalyticProjection, TrimmedCylinderKeepsTheFootOnItsArc)
{
    const db_ptr cyl = Cylinder(1, 2);
    // Trimmed parameters count from the start of the trim: height z gives v = z - 0.5. The
    // backward surface runs from pi / 2 down to 0, so angle 0.5 gives u = pi / 2 - 0.5.
    const db_ptr forward = RectTrim(cyl, 1, 1, 0, kPi / 2, 0.5, 1.5);
    const db_ptr backward = RectTrim(cyl, 0, 1, kPi / 2, 0, 0.5, 1.5);
    // Outside the arc the nearer end by angle wins. Angle pi is 0.5 pi past the end but pi from
    // the start; 1.3 pi is 0.8 pi past the end and only 0.7 pi from the start across the seam.
    struct Case {
        db_ptr s;
        double angle, z;
        double u, v; // trimmed parameters
    } cases[] = {
        {forward, 0.5, 1.0, 0.5, 0.5},
        {forward, kPi / 2 + 0.1, 1.0, kPi / 2, 0.5},  // just past the end
        {forward, -0.1, 1.0, 0.0, 0.5},               // just before the start, across the seam
        {forward, kPi, 3.0, kPi / 2, 1.0},            // nearer the end; above the trim
        {forward, 1.3 * kPi, 0.0, 0.0, 0.0},          // nearer the start the other way round
        {backward, 0.5, 1.0, kPi / 2 - 0.5, 0.5},
        {backward, -0.1, 1.0, kPi / 2, 0.5},
    };
    for (const Case &c : cases) {
        // Distance 3 from the axis puts each point off the cylinder of radius 1 without changing
        // its expected parameters.
        const double P[3] = {3 * std::cos(c.angle), 3 * std::sin(c.angle), c.z};
        double foot[3], u = -1, v = -1;
        ASSERT_EQ(gdx__ProjectPointSurfGridFree(0, c.s, P, 0, 0, 10, foot, &u, &v), 0);
        EXPECT_NEAR(u, c.u, 1e-12) << c.angle;
        EXPECT_NEAR(v, c.v, 1e-12) << c.angle;
        // Evaluating the trimmed surface at the expected parameters ties the foot to them,
        // including the reversed direction.
        double expect[3];
        ASSERT_EQ(gdx_EvalSurfPoint(0, c.s, c.u, c.v, expect), 0);
        EXPECT_VEC_NEAR((Vec3{foot[0], foot[1], foot[2]}), (Vec3{expect[0], expect[1], expect[2]}), 1e-12);
        ASSERT_EQ(gdx__ProjectPointSurfGridFree(GDX_PROJ_NORMALISED, c.s, P, 0, 0, 10, foot, &u, &v), 0);
        // The arc spans pi / 2, so u is divided by that; the trim is 1 high, so v keeps its value.
        EXPECT_NEAR(u, c.u / (kPi / 2), 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
        // The count is read on the underlying cylinder, which has to end up unlocked as well after
        // projecting through the trimmed surface.
        EXPECT_EQ(gdx_curve_test::LockCount(cyl), 0u);
    }
}

// An extruded surface of unbounded length: any height along the extrusion projects
// back to its own parameters, far outside the bounded copy's range.
TEST_F(AnalyticProjection, UnboundedExtrusionAnswersInItsOwnParameters)
{
    const db_ptr gen = Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                            {{0, 0, 0, 1}, {1, 1, 0.5, 1}, {2, -1, 0, 1}, {3, 0.5, 0.2, 1}, {4, 0, 0, 1}}, false);
    auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
    const double E[3] = {0.4, 1.2, 1.6};
    std::memcpy(rec->extrude_vec, E, sizeof E);
    rec->gen_curve = gen;
    rec->v_parm = -1;
    const db_ptr ext = Store(rec);
    for (double u : {0.1, 0.45, 0.8})
        for (double v : {-40.0, 0.3, 250.0}) {
            const Vec3 S = Point(ext, u, v), n = Normal(ext, u, v);
            // A small offset keeps the original point the nearest one on this curved surface, so u
            // and v remain the expected answer.
            const double d = 0.05;
            const double P[3] = {S.x + d * n.x, S.y + d * n.y, S.z + d * n.z};
            double foot[3], pu = -1, pv = -1;
            ASSERT_EQ(gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, ext, P, 0, 0, 10, foot, &pu, &pv), 0);
            EXPECT_NEAR(pu, u, 1e-6) << u << " " << v;
            EXPECT_NEAR(pv, v, 1e-6) << u << " " << v;
            EXPECT_VEC_NEAR((Vec3{foot[0], foot[1], foot[2]}), S, 1e-6);
            // Having no bounds, v must come back unscaled even with the normalising flag, -40 and
            // 250 included.
            ASSERT_EQ(gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH | GDX_PROJ_NORMALISED, ext, P, 0, 0, 10, foot, &pu,
                                                    &pv),
                      0);
            EXPECT_NEAR(pu, u, 1e-6); // the generatrix runs over [0, 1]
            EXPECT_NEAR(pv, v, 1e-6);
        }
    EXPECT_EQ(gdx_curve_test::LockCount(ext), 0u);
    // A workspace still on the stack here would mean that a search had not released its own.
    EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);

    // A generatrix along the extrusion leaves no normal.
    const db_ptr straight = Line({0, 0, 0}, {E[0], E[1], E[2]});
    auto *flat = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
    std::memcpy(flat->extrude_vec, E, sizeof E);
    flat->gen_curve = straight;
    flat->v_parm = -1;
    const db_ptr degenerate = Store(flat);
    const double P[3] = {1, 1, 1};
    double foot[3], pu, pv;
    // Capturing starts right before the call, so the text compared below holds this diagnostic
    // alone. It must be fetched before another capture can begin.
    testing::internal::CaptureStdout();
    EXPECT_EQ(gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, degenerate, P, 0, 0, 10, foot, &pu, &pv),
              GDX_DEGEN_SURFACE);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The message names the entity twice: as #model:entity, split from the handle, and as the
    // whole handle in hexadecimal.
    const std::string ptr = "#" + std::to_string(mda_PtrModel(degenerate)) + ":" +
                            std::to_string(degenerate & MDA_ENTITY_MASK);
    char raw[32];
    std::snprintf(raw, sizeof raw, "0x%lx", static_cast<unsigned long>(degenerate)); // the raw-handle form
    EXPECT_EQ(printed, "Degenerate entity " + ptr + " (" + raw + ")... ");
}

} // namespace
