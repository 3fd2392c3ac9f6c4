// Tests of offset NURB surfaces: the exact plane, sphere, revolved and extruded offsets
// and the fitted offset against closed-form distances at dense samples (and against the
// projection onto a bicubic base), offsets past a curvature radius, the fit loop's bound,
// the sample points and normals against finite differences, the sphere centre, and the
// refinement of one offset iso curve.
#include <gtest/gtest.h>

#include "gcv_nurbsurf_support.h"

namespace {

using namespace gcv_nurbsurf_test;
using gdx_surf_test::RefPoint;

constexpr Vec3 kC{1.0, -2.0, 0.5};

class OffsetSurfTest : public NurbSurfTest {
protected:
    int Offset(int flags, const gdx_nurb_surf *s, double d, double tol, int limit, int du, int dv,
               gdx_nurb_surf **out)
    {
        *out = nullptr;
        const int status = gdx__OffsetNurbSurf(flags, model_, s, d, tol, limit, du, dv, out);
        Own(*out);
        return status;
    }
    // The largest value of gap(point) over a dense grid of the result.
    template <class F> static double Worst(const gdx_nurb_surf *r, F gap, int n = 40)
    {
        double worst = 0.0;
        for (int a = 0; a <= n; ++a)
            for (int b = 0; b <= n; ++b)
                worst = std::max(worst, gap(At(r, double(a) / n, double(b) / n)));
        return worst;
    }
};

// A plane marked as such is moved along its normal, either way.
TEST_F(OffsetSurfTest, PlaneIsMoved)
{
    NurbDesc d;
    d.p = d.q = 1;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    d.pts = {H(0, 0, 1), H(3, 0, 1), H(0, 2, 1), H(3, 2, 1)}; // normal +z
    const gdx_nurb_surf *s = Rec(d, GDX_NSURF_PLANE);
    const auto before = Snapshot(s);
    for (double dist : {2.0, -2.0}) {
        gdx_nurb_surf *r = nullptr;
        ASSERT_EQ(Offset(0, s, dist, 1e-6, 5, 3, 3, &r), 0);
        EXPECT_EQ(r->u_degree, 1); // the plane's own net, moved
        EXPECT_LT(Worst(r, [&](Vec3 x) { return std::fabs(x.z - (1.0 + dist)); }), 1e-12);
        const Vec3 c = At(r, 1, 1);
        EXPECT_NEAR(c.x, 3.0, 1e-12);
        EXPECT_NEAR(c.y, 2.0, 1e-12);
    }
    EXPECT_EQ(Snapshot(s), before);
}

// A surface marked as a plane that is not flat is not moved blindly: the fit keeps the
// offset.
TEST_F(OffsetSurfTest, FormByteIsNotTrusted)
{
    const gdx_nurb_surf *s = Rec(SphereOctant(2.0, kC), GDX_NSURF_PLANE);
    gdx_nurb_surf *r = nullptr;
    const double tol = 1e-3;
    ASSERT_EQ(Offset(0, s, -0.5, tol, 8, 3, 3, &r), 0);
    EXPECT_EQ(r->type, GDX_NSURF_AS_GENERAL);
    EXPECT_LT(Worst(r, [&](Vec3 x) { return std::fabs(Len(Sub(x, kC)) - 2.5); }), tol);
}

// A sphere grows or shrinks about its centre (its normal points inwards); an inward
// offset by the radius or more is refused.
TEST_F(OffsetSurfTest, SphereIsScaledAboutItsCentre)
{
    const gdx_nurb_surf *s = Rec(SphereOctant(4.0, kC), GDX_NSURF_SPHERE);
    const auto before = Snapshot(s);
    for (double dist : {-1.0, 1.0, 3.5}) {
        gdx_nurb_surf *r = nullptr;
        ASSERT_EQ(Offset(0, s, dist, 1e-6, 5, 3, 3, &r), 0) << dist;
        EXPECT_TRUE(r->rational);
        EXPECT_LT(Worst(r, [&](Vec3 x) { return std::fabs(Len(Sub(x, kC)) - (4.0 - dist)); }), 1e-9) << dist;
    }
    for (double dist : {4.0, 6.0}) {
        gdx_nurb_surf *r = nullptr;
        EXPECT_EQ(Offset(0, s, dist, 1e-6, 5, 3, 3, &r), GDX_DEGEN_SURFACE) << dist;
        EXPECT_EQ(r, nullptr);
    }
    EXPECT_EQ(Snapshot(s), before);
}

// A quarter cylinder of radius 5 about the vertical line through (1, -2), 3 high: the
// circle along u (normal away from the axis) or along v (normal towards it).
NurbDesc QuarterCylinder(bool circle_along_u)
{
    NurbDesc d;
    const double X[3] = {5, 5, 0}, Y[3] = {0, 5, 5}, w[3] = {1, kW, 1};
    d.rational = true;
    std::vector<double> ck = {0, 0, 0, 1, 1, 1}, lk = {0, 0, 1, 1};
    if (circle_along_u) {
        d.p = 2, d.q = 1, d.U = ck, d.V = lk, d.nu = 3, d.nv = 2;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
                d.pts.push_back(H(1 + X[i], -2 + Y[i], 3.0 * j, w[i]));
    } else {
        d.p = 1, d.q = 2, d.U = lk, d.V = ck, d.nu = 2, d.nv = 3;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 2; ++i)
                d.pts.push_back(H(1 + X[j], -2 + Y[j], 3.0 * i, w[j]));
    }
    return d;
}

// A cylinder's cross-sections are scaled about the axis: by 1.2 and 0.8 with the normal
// away from the axis, by 0.8 for 1 with the normal towards it; an offset onto the axis
// is refused.
TEST_F(OffsetSurfTest, CylinderIsScaledAboutItsAxis)
{
    struct Case {
        bool outward;
        double dist, radius;
    };
    for (Case c : {Case{true, 1.0, 6.0}, Case{true, -1.0, 4.0}, Case{false, 1.0, 4.0}}) {
        const gdx_nurb_surf *s = Rec(QuarterCylinder(c.outward), GDX_NSURF_CYLINDER);
        const auto before = Snapshot(s);
        gdx_nurb_surf *r = nullptr;
        ASSERT_EQ(Offset(0, s, c.dist, 1e-6, 5, 3, 3, &r), 0);
        EXPECT_EQ(r->type, GDX_NSURF_CYLINDER); // the net scaled, not a fit
        EXPECT_LT(Worst(r, [&](Vec3 x) { return std::fabs(std::hypot(x.x - 1, x.y + 2) - c.radius); }), 1e-9);
        EXPECT_LT(Worst(r, [&](Vec3 x) { return std::max(0.0, std::max(-x.z, x.z - 3.0)); }), 1e-9);
        EXPECT_EQ(Snapshot(s), before);
    }
    gdx_nurb_surf *r = nullptr;
    EXPECT_EQ(Offset(0, Rec(QuarterCylinder(true), GDX_NSURF_CYLINDER), -5.0, 1e-6, 5, 3, 3, &r), GDX_DEGEN_SURFACE);
    EXPECT_EQ(r, nullptr);
}

// A sphere of no recognised form is fitted: form 10, the requested degrees, within tol
// of the offset sphere at dense samples, MODEL_SPACE_PNT_TOL put back. An inward offset
// past the radius folds the samples over and is refused.
TEST_F(OffsetSurfTest, FittedOffsetOfASphere)
{
    const gdx_nurb_surf *s = Rec(SphereOctant(2.0, kC));
    const double mspt = Mspt();
    const double tol = 1e-3;
    for (double dist : {0.5, -1.0}) {
        gdx_nurb_surf *r = nullptr;
        ASSERT_EQ(Offset(0, s, dist, tol, 10, 3, 2, &r), 0) << dist;
        EXPECT_EQ(r->type, GDX_NSURF_AS_GENERAL);
        EXPECT_EQ(r->u_degree, 3);
        EXPECT_EQ(r->v_degree, 2);
        EXPECT_FALSE(r->rational);
        EXPECT_LT(Worst(r, [&](Vec3 x) { return std::fabs(Len(Sub(x, kC)) - (2.0 - dist)); }), tol) << dist;
        EXPECT_EQ(Mspt(), mspt);
    }
    gdx_nurb_surf *r = nullptr;
    EXPECT_EQ(Offset(0, s, 3.0, tol, 10, 3, 3, &r), GDX_DEGEN_SURFACE);
    EXPECT_EQ(r, nullptr);
}

// A bicubic: every point of the fit lies at the distance from the base, on the side the
// sign says, by projection onto the base.
TEST_F(OffsetSurfTest, FittedOffsetOfABicubic)
{
    const gdx_nurb_surf *s = Rec(Wave());
    const auto before = Snapshot(s);
    const double tol = 1e-3;
    for (double dist : {0.3, -0.2}) {
        gdx_nurb_surf *r = nullptr;
        ASSERT_EQ(Offset(0, s, dist, tol, 10, 3, 3, &r), 0) << dist;
        double worst = 0.0;
        const int n = 30;
        for (int a = 0; a <= n; ++a)
            for (int b = 0; b <= n; ++b) {
                const double u = double(a) / n, v = double(b) / n;
                const Vec3 x = At(r, u, v);
                const double X[3] = {x.x, x.y, x.z};
                double pu = u, pv = v, Y[3];
                gdx__InvertPointNurbSurf(0, s, X, u, v, 50, 1e-12, 1e-12, &pu, &pv, Y);
                double P[3], N[3], aux[3][3];
                int kind = 0;
                ASSERT_EQ(gdx__NurbSurfUnitNormal(0, s, pu, pv, P, N, aux, &kind), 0);
                const double signed_gap = (X[0] - Y[0]) * N[0] + (X[1] - Y[1]) * N[1] + (X[2] - Y[2]) * N[2];
                worst = std::max(worst, std::fabs(signed_gap - dist));
            }
        EXPECT_LT(worst, tol) << dist;
    }
    EXPECT_EQ(Snapshot(s), before);
}

// An extrusion upright on its profile's plane is offset exactly (the profile offset in
// its plane); a slanted one is fitted. Either way the points lie at the distance.
TEST_F(OffsetSurfTest, ExtrudedForms)
{
    const std::vector<Vec3> prof = ExtrusionProfile();
    const double tol = 1e-3;
    struct Case {
        bool lines_v;
        Vec3 vec;
        bool exact;
    };
    for (Case c : {Case{true, {0, 0, 1.5}, true}, Case{false, {0, 0, 1.5}, true}, Case{true, {0.3, 0, 1.5}, false}}) {
        const gdx_nurb_surf *s = Rec(Extrusion(c.lines_v, c.vec), GDX_NSURF_EXTRUDED);
        gdx_nurb_surf *r = nullptr;
        ASSERT_EQ(Offset(0, s, 0.25, tol, 8, 3, 3, &r), 0);
        EXPECT_EQ(r->type == GDX_NSURF_AS_GENERAL, !c.exact);
        if (!c.exact)
            continue; // the slanted extrusion's distance is not the distance in the plane
        // Distance in the plane z = const to the profile; the side from the normal at a corner.
        double P[3], N[3], aux[3][3];
        int kind = 0;
        ASSERT_EQ(gdx__NurbSurfUnitNormal(0, s, 0.5, 0.5, P, N, aux, &kind), 0);
        EXPECT_LT(Worst(r, [&](Vec3 x) {
                      return std::fabs(gdx_model_curve_test::DistToPolyline({x.x, x.y, 0.0}, prof) - 0.25);
                  }),
                  tol);
        const Vec3 mid = At(r, 0.5, 0.5);
        EXPECT_GT((mid.x - P[0]) * N[0] + (mid.y - P[1]) * N[1] + (mid.z - P[2]) * N[2], 0.0);
    }
}

// A revolution of a planar profile is offset through its profile; the points keep the
// distance from the profile in their meridian plane.
TEST_F(OffsetSurfTest, RevolvedForm)
{
    db_ptr prof_h = Nurb(2, {0, 0, 0, 1, 1, 1}, {{2, 0, 0, 1}, {3, 0, 0.5, 1}, {2, 0, 1, 1}}, false);
    void *lr = nullptr;
    ASSERT_EQ(mda_Lock(0, prof_h, &lr), 0);
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    gdx_nurb_surf *s = nullptr;
    ASSERT_EQ(gdx__RevolveNurbCurve(0, model_, o, z, static_cast<gdx_nurb_curve *>(lr), 0.0, 1.5707963267948966, &s),
              0);
    mda_Unlock(0, prof_h);
    Own(s);
    // The profile in the meridian plane (radius, height).
    std::vector<Vec3> meridian;
    for (int k = 0; k <= 1500; ++k) {
        const double t = k / 1500.0;
        meridian.push_back({2 + 2 * t * (1 - t), t, 0});
    }
    const double tol = 1e-3;
    double P[3], N[3], aux[3][3];
    int kind = 0;
    ASSERT_EQ(gdx__NurbSurfUnitNormal(0, s, 0.5, 0.5, P, N, aux, &kind), 0);
    for (double dist : {0.2, -0.2}) {
        gdx_nurb_surf *r = nullptr;
        ASSERT_EQ(Offset(0, s, dist, tol, 8, 3, 3, &r), 0);
        EXPECT_NE(r->type, GDX_NSURF_AS_GENERAL);
        EXPECT_LT(Worst(r, [&](Vec3 x) {
                      return std::fabs(gdx_model_curve_test::DistToPolyline({std::hypot(x.x, x.y), x.z, 0}, meridian) -
                                       0.2);
                  }),
                  tol);
        // The side: the mid point of the result lies along sign(dist) N from the base.
        double best = 1e300;
        Vec3 near{};
        for (int a = 0; a <= 40; ++a)
            for (int b = 0; b <= 40; ++b) {
                const Vec3 x = At(r, a / 40.0, b / 40.0);
                const double g = Len(Sub(x, {P[0], P[1], P[2]}));
                if (g < best)
                    best = g, near = x;
            }
        EXPECT_GT(((near.x - P[0]) * N[0] + (near.y - P[1]) * N[1] + (near.z - P[2]) * N[2]) * dist, 0.0);
    }
}

// The fit loop's bound: a limit below 1 or too small for the tolerance gives NOCONVERGE
// unissued; nothing is handed back or stored, MODEL_SPACE_PNT_TOL is put back.
TEST_F(OffsetSurfTest, FitLoopIsBounded)
{
    const gdx_nurb_surf *s = Rec(Wave());
    const double mspt = Mspt();
    const int live = Live();
    for (int limit : {0, 1}) {
        mpm_IssueMessage(0, GDX_BADDATA, MPM_INFO);
        db_ptr h = MDA_NULL_PTR;
        EXPECT_EQ(gdx__OffsetNurbSurf(GDX_CONV_STORE, model_, s, 0.3, 1e-10, limit, 3, 3, &h), GDX_NOCONVERGE);
        EXPECT_EQ(mpm_LastCode(), GDX_BADDATA);
        EXPECT_EQ(h, MDA_NULL_PTR);
        EXPECT_EQ(Mspt(), mspt);
        EXPECT_EQ(Live(), live);
    }
    gdx_nurb_surf *r = nullptr;
    EXPECT_EQ(Offset(0, nullptr, 0.3, 1e-3, 5, 3, 3, &r), GDX_BADDATA);
    EXPECT_EQ(Offset(0, s, 0.3, 0.0, 5, 3, 3, &r), GDX_BADDATA);
}

// Sample points and normals: the points against the reference evaluator, the normals
// against finite differences of it, at parameters out of order across several spans;
// on the sphere the normal at the pole (where Sv vanishes) is the limit direction.
TEST_F(OffsetSurfTest, SamplePointsAndNormals)
{
    const NurbDesc d = Wave();
    const gdx_nurb_surf *s = Rec(d);
    const double u[] = {0.0, 0.95, 0.1, 0.45, 0.31, 0.62, 1.0, 0.29};
    const double v[] = {1.0, 0.2, 0.5, 0.75, 0.0};
    const int nu = 8, nv = 5;
    std::vector<double> P(3 * nu * nv), N(3 * nu * nv);
    ASSERT_EQ(gdx__OffsetSamplePnts(0, s, u, nu, v, nv, P.data(), N.data()), 0);
    const double h = 1e-6;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const double *p = &P[3 * (j * nu + i)], *n = &N[3 * (j * nu + i)];
            const Vec3 ref = RefPoint(d, u[i], v[j]);
            EXPECT_LT(Len(Sub({p[0], p[1], p[2]}, ref)), 1e-12);
            const double ua = std::max(0.0, u[i] - h), ub = std::min(1.0, u[i] + h);
            const double va = std::max(0.0, v[j] - h), vb = std::min(1.0, v[j] + h);
            const Vec3 su = Sub(RefPoint(d, ub, v[j]), RefPoint(d, ua, v[j]));
            const Vec3 sv = Sub(RefPoint(d, u[i], vb), RefPoint(d, u[i], va));
            Vec3 c{su.y * sv.z - su.z * sv.y, su.z * sv.x - su.x * sv.z, su.x * sv.y - su.y * sv.x};
            const double l = Len(c);
            EXPECT_LT(Len(Sub({n[0], n[1], n[2]}, {c.x / l, c.y / l, c.z / l})), 1e-5); // one-sided at the ends
        }
    const gdx_nurb_surf *sphere = Rec(SphereOctant(2.0, kC));
    const double su[] = {0.3, 1.0}, sv[] = {0.0, 0.4, 1.0};
    std::vector<double> Q(18), M(18);
    ASSERT_EQ(gdx__OffsetSamplePnts(0, sphere, su, 2, sv, 3, Q.data(), M.data()), 0);
    for (int k = 0; k < 6; ++k) {
        const Vec3 x{Q[3 * k], Q[3 * k + 1], Q[3 * k + 2]};
        const Vec3 inward = Sub(kC, x);
        const double l = Len(inward);
        EXPECT_LT(Len(Sub({M[3 * k], M[3 * k + 1], M[3 * k + 2]}, {inward.x / l, inward.y / l, inward.z / l})), 1e-9)
            << k;
    }
    const double bad[] = {1.5};
    EXPECT_EQ(gdx__OffsetSamplePnts(0, s, bad, 1, v, 1, P.data(), N.data()), GDX_BADDATA);
}

// The sphere's centre and radius from two normal lines; a plane has parallel normals.
TEST_F(OffsetSurfTest, SphereCentreAndRadius)
{
    double radius = 0, centre[3], point[3];
    ASSERT_EQ(gdx__NurbSurfCurvRadius(0, Rec(SphereOctant(4.0, kC)), &radius, centre, point), 0);
    EXPECT_NEAR(radius, 4.0, 1e-9);
    EXPECT_NEAR(centre[0], kC.x, 1e-9);
    EXPECT_NEAR(centre[1], kC.y, 1e-9);
    EXPECT_NEAR(centre[2], kC.z, 1e-9);
    EXPECT_NEAR(point[0], kC.x + 4.0, 1e-12);
    NurbDesc d;
    d.p = d.q = 1;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    d.pts = {H(0, 0, 1), H(3, 0, 1), H(0, 2, 1), H(3, 2, 1)};
    EXPECT_EQ(gdx__NurbSurfCurvRadius(0, Rec(d), &radius, centre, point), MTH_PARALLELLINES);
}

// One offset iso curve refined until the curve fitted with the parameters and knots
// handed back keeps the offset within tol between the stations as well; a limit of 0
// is NOCONVERGE, issued.
TEST_F(OffsetSurfTest, RefineOneOffsetIsoCurve)
{
    const gdx_nurb_surf *s = Rec(SphereOctant(2.0, kC));
    const double dist = -0.5, tol = 1e-4;
    const int degree = 3;
    auto setup = [&](double **params, int *count, double **knots, int *ncp) {
        *count = 12;
        *params = static_cast<double *>(std::malloc(sizeof(double) * 12));
        for (int i = 0; i < 12; ++i)
            (*params)[i] = i / 11.0;
        *ncp = 4;
        *knots = static_cast<double *>(std::malloc(sizeof(double) * 8));
        const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        std::copy(k, k + 8, *knots);
    };
    for (int flags : {GDX_CONV_ISO_ALONG_V, 0}) {
        double *params = nullptr, *knots = nullptr;
        int count = 0, ncp = 0;
        setup(&params, &count, &knots, &ncp);
        ASSERT_EQ(gdx__RefineOffsetIsoParms(flags, s, 0.4, dist, &params, &count, &knots, degree, &ncp, tol, 10), 0);
        EXPECT_GT(ncp, 4);
        // The fit with what came back, against the offset sphere (radius 2.5).
        std::vector<double> P(3 * count), N(3 * count), X(3 * count);
        const double t = 0.4;
        if (flags)
            ASSERT_EQ(gdx__OffsetSamplePnts(0, s, &t, 1, params, count, P.data(), N.data()), 0);
        else
            ASSERT_EQ(gdx__OffsetSamplePnts(0, s, params, count, &t, 1, P.data(), N.data()), 0);
        for (int k = 0; k < 3 * count; ++k)
            X[k] = P[k] + dist * N[k];
        gdx_nurb_curve *c = nullptr;
        ASSERT_EQ(gdx__FitNurbCurveTol(0, X.data(), count, 3, &params, 1, &knots, 1, nullptr, 0, ncp, degree + 1,
                                       Mspt(), model_, &c),
                  0);
        double worst = 0.0;
        for (int k = 0; k <= 400; ++k) {
            double out[GDX_MAX_DEG + 1][3];
            ASSERT_EQ(gdx__EvalNurbCurve(0, c, k / 400.0, 0, out), 0);
            worst = std::max(worst, std::fabs(Len(Sub({out[0][0], out[0][1], out[0][2]}, kC)) - 2.5));
        }
        EXPECT_LT(worst, tol) << flags;
        mda_FreeMem(0, c);
        std::free(params);
        std::free(knots);
    }
    double *params = nullptr, *knots = nullptr;
    int count = 0, ncp = 0;
    setup(&params, &count, &knots, &ncp);
    EXPECT_EQ(gdx__RefineOffsetIsoParms(0, s, 0.4, dist, &params, &count, &knots, degree, &ncp, tol, 0),
              GDX_NOCONVERGE);
    EXPECT_EQ(mpm_LastCode(), GDX_NOCONVERGE);
    std::free(params);
    std::free(knots);
}

// The column sums follow the span: shifting by one span, by several, and backwards
// gives the sums computed afresh.
TEST_F(OffsetSurfTest, ShiftedColumnSumsMatchFreshOnes)
{
    const gdx_nurb_surf *s = Rec(Wave());
    const int qu = 4, qv = 4;
    const double v = 0.3;
    const int vspan = 3; // [0, 0.5)
    double vb[8];
    ASSERT_EQ(gdx__BasisFunsAndDerivs(s->v_knots, vspan, 3, v, 1, vb), 0);
    double cs[16], cds[16], fresh[16], fresh_d[16];
    int current = -1;
    for (int span : {3, 4, 5, 3, 5, 4}) {
        gdx__ShiftSampleArrays(0, s->ctrl_pts, qu, qv, current, span, vspan, vb, cs, cds);
        gdx__ShiftSampleArrays(0, s->ctrl_pts, qu, qv, -1, span, vspan, vb, fresh, fresh_d);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(cs[k], fresh[k]) << current << "->" << span;
            EXPECT_EQ(cds[k], fresh_d[k]);
        }
        // Against the net itself: column span - 3 + k, point and v derivative.
        for (int k = 0; k < qu; ++k) {
            double ref = 0.0;
            for (int l = 0; l < qv; ++l)
                ref += vb[l] * s->ctrl_pts[vspan - 3 + l][4 * (span - 3 + k)];
            EXPECT_NEAR(cs[4 * k], ref, 1e-14);
        }
        current = span;
    }
}

} // namespace
