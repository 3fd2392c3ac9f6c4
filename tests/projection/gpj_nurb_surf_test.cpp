// gpj_nurb_surf_test.cpp - NURB surface inversion against the closed-form feet of a sphere
// built as a NURB surface, its evaluation grid (counts, modes, reuse, bound snapping), and
// the closest points of two curves against the closed form of two lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bsp.h"
#include "gdx_surf_support.h"
#include "gpj.h"
#include "mda.h"

namespace {

using gdx_curve_test::Lcg;
using gdx_surf_test::Hom;
using gdx_surf_test::NurbDesc;
using gdx_surf_test::RefPoint;
using gdx_surf_test::Vec3;

const double kH = std::sqrt(0.5);
const double kCircle[9][3] = {{1, 0, 1}, {1, 1, kH}, {0, 1, 1}, {-1, 1, kH}, {-1, 0, 1},
                              {-1, -1, kH}, {0, -1, 1}, {1, -1, kH}, {1, 0, 1}};

double Dist(const Vec3 &a, const double *b) { return std::sqrt(std::pow(a.x - b[0], 2) + std::pow(a.y - b[1], 2) + std::pow(a.z - b[2], 2)); }

// A degree-1 net of nu x nv points on the plane z = 0 over [0, 1]^2.
NurbDesc FlatDesc(int nu, int nv)
{
    NurbDesc d;
    auto knots = [](int n) {
        std::vector<double> k = {0};
        for (int i = 0; i < n; ++i)
            k.push_back(double(i) / (n - 1));
        k.push_back(1);
        return k;
    };
    d.U = knots(nu), d.V = knots(nv), d.nu = nu, d.nv = nv;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            d.pts.push_back({double(i) / (nu - 1), double(j) / (nv - 1), 0, 1});
    return d;
}

class NurbSurfInversion : public gdx_surf_test::SurfModel {
protected:
    // The unit sphere, u around (closed), v from the south to the north pole.
    NurbDesc SphereDesc()
    {
        const double prof[5][3] = {{0, -1, 1}, {1, -1, kH}, {1, 0, 1}, {1, 1, kH}, {0, 1, 1}};
        NurbDesc d;
        d.p = d.q = 2, d.U = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, d.V = {0, 0, 0, 1, 1, 2, 2, 2};
        d.nu = 9, d.nv = 5, d.rational = true;
        for (const auto &p : prof)
            for (const auto &c : kCircle) {
                const double w = p[2] * c[2];
                d.pts.push_back({c[0] * p[0] * w, c[1] * p[0] * w, p[1] * w, w});
            }
        return d;
    }
    // A cone: u runs from the unit circle at z = 0 (u = 0) up to the apex (0, 0, 1) at
    // u = 1, a pole on the u-max side; v goes around, closed.
    NurbDesc ConeDesc()
    {
        NurbDesc d;
        d.p = 1, d.q = 2, d.U = {0, 0, 1, 1}, d.V = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
        d.nu = 2, d.nv = 9, d.rational = true;
        for (const auto &c : kCircle) {
            d.pts.push_back({c[0] * c[2], c[1] * c[2], 0, c[2]});
            d.pts.push_back({0, 0, c[2], c[2]});
        }
        return d;
    }
    double Tol() const { return gdx_Tolerances->MODEL_SPACE_PNT_TOL; }
};

// The foot of P on the cone's generator in P's half-plane: the segment (r, z) from (1, 0)
// to (0, 1).
Vec3 ConeFoot(const double P[3])
{
    const double r = std::hypot(P[0], P[1]);
    double t = ((1.0 - r) + P[2]) / 2.0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double fr = 1.0 - t, c = r > 0 ? P[0] / r : 1.0, s = r > 0 ? P[1] / r : 0.0;
    return {fr * c, fr * s, t};
}

// Points near the apex of a cone, whose nearest grid points lie on the collapsed side,
// reach their closed-form feet through both entries (the grid of the inversion and the
// projection grid of the stored surface).
TEST_F(NurbSurfInversion, ConeApexFeet)
{
    const NurbDesc d = ConeDesc();
    gdx_nurb_surf *rec = NurbRecord(d);
    rec->v_closed = 1;
    const db_ptr stored = NurbSurf(d, nullptr, nullptr, 0, 1);
    const gdx_SurfRange range = {0, 1, 0, 4};
    gdx_rect_mesh *cache = nullptr;
    Lcg rng(5);
    for (int k = 0; k < 25; ++k) {
        const double a = rng.Uniform(0, 2 * M_PI), r = rng.Uniform(0.0, 0.2), z = rng.Uniform(0.9, 1.3);
        const double P[3] = {r * std::cos(a), r * std::sin(a), z};
        const Vec3 F = ConeFoot(P);
        double u, v, S[3];
        int ku = 0, kv = 0, status = 0;
        gdx_PointNet net = nullptr;
        ASSERT_EQ(gdx__ProjectPointNurbSurf(0, rec, P, -1, -1, -1, &ku, &kv, &net, &range, 8, 1e-10, 4e-6, &u, &v, S,
                                            &status),
                  0);
        EXPECT_LT(Dist(F, S), Tol()) << a << " " << r << " " << z;
        EXPECT_LT(Dist(RefPoint(d, u, v), S), 1e-9);

        ASSERT_EQ(gdx__ProjectPointSurfaceDb(GDX_PROJ_SEARCH, model_, stored, &cache, P, 0, 0, 10, S, &u, &v), 0);
        EXPECT_LT(Dist(F, S), Tol()) << a << " " << r << " " << z;
    }
    // The apex itself and points on the generators next to it: Newton converges on the
    // pole side, the pole coming from the control net's collapsed column.
    int pole_flags[4] = {0, 0, 0, 0};
    EXPECT_EQ(gdx__NurbSurfPoleFlags(0, rec, pole_flags), 1);
    EXPECT_EQ(pole_flags[GDX_POLE_U_MAX], 1);
    for (const Vec3 &p : {Vec3{0, 0, 1}, Vec3{1e-4, 0, 1 - 1e-4}, Vec3{0, -3e-4, 1 - 3e-4}}) {
        const double P[3] = {p.x, p.y, p.z};
        double u = -1, v = -1, S[3];
        int ku = 0, kv = 0, status = 0;
        gdx_PointNet net = nullptr;
        ASSERT_EQ(gdx__ProjectPointNurbSurf(0, rec, P, -1, -1, -1, &ku, &kv, &net, &range, 8, 1e-10, 4e-6, &u, &v, S,
                                            &status),
                  0);
        EXPECT_GT(status, 0) << p;
        EXPECT_LT(Dist(p, S), Tol()) << p;
        EXPECT_LT(Dist(RefPoint(d, u, v), p), Tol()) << p;
    }
    mda_FreeMem(0, cache);
    mda_FreeMem(0, rec);
}

// The Newton iteration: a limit below 1 writes nothing; on a closed direction a start just
// before the seam crosses it to a foot just after it.
TEST_F(NurbSurfInversion, NewtonLimitAndSeamWrap)
{
    const NurbDesc d = ConeDesc();
    gdx_nurb_surf *rec = NurbRecord(d);
    rec->v_closed = 1;
    const double P[3] = {1.0, 0.05, 0.3};
    double u = -5, v = -5, S[3] = {-5, -5, -5};
    EXPECT_EQ(gdx__InvertPointNurbSurf(0, rec, P, 0.5, 3.9, 0, 1e-10, 4e-6, &u, &v, S), GDX_NEWTON_LIMIT);
    EXPECT_EQ(u, -5);
    EXPECT_EQ(S[0], -5);
    EXPECT_GT(gdx__InvertPointNurbSurf(0, rec, P, 0.5, 3.95, 10, 1e-10, 4e-6, &u, &v, S), 0);
    EXPECT_LT(Dist(ConeFoot(P), S), Tol());
    EXPECT_LT(v, 0.5); // wrapped past the seam at v = 4 to the start of the range
    mda_FreeMem(0, rec);
}

// Points around a sphere (seam and poles included) invert to their radial feet from the
// grid; the grid handed back in mode 0 serves later calls in mode 1 with the same feet.
TEST_F(NurbSurfInversion, SphereFeetFromTheGrid)
{
    const NurbDesc d = SphereDesc();
    gdx_nurb_surf *rec = NurbRecord(d);
    rec->u_closed = 1;
    const gdx_SurfRange range = {0, 4, 0, 2};
    int ku = 0, kv = 0;
    gdx_PointNet net = nullptr;
    Lcg rng(3);
    for (int k = 0; k < 40; ++k) {
        const double a = k == 0 ? 0.0 : rng.Uniform(0, 2 * M_PI), el = k == 1 ? 1.5707 : rng.Uniform(-1.55, 1.55);
        const double r = rng.Uniform(0.4, 2.5);
        const Vec3 dir{std::cos(el) * std::cos(a), std::cos(el) * std::sin(a), std::sin(el)};
        const double P[3] = {r * dir.x, r * dir.y, r * dir.z};
        double u, v, S[3];
        int status = 0;
        ASSERT_EQ(gdx__ProjectPointNurbSurf(0, rec, P, -1, -1, k == 0 ? 0 : 1, &ku, &kv, &net, &range, 8, 1e-10, 4e-6,
                                            &u, &v, S, &status),
                  0);
        EXPECT_GT(status, 0) << a << " " << el;
        EXPECT_LT(Dist(dir, S), Tol()) << a << " " << el;
        EXPECT_LT(Dist(RefPoint(d, u, v), S), 1e-9);
        if (k == 0) {
            EXPECT_EQ(ku, 13); // 9 control points
            EXPECT_EQ(kv, 13);
            ASSERT_NE(net, nullptr);
        }
    }
    gdx__FreePointNet(net);
    mda_FreeMem(0, rec);
}

// The grid counts from the control counts; a start on the bounds does not ask for a grid,
// one below them does.
TEST_F(NurbSurfInversion, GridCountsAndStarts)
{
    struct Case {
        int nu, nv, ku, kv;
    } cases[] = {{2, 40, 5, 37}, {12, 12, 25, 25}, {3, 3, 13, 13}, {40, 3, 37, 13}};
    for (const auto &c : cases) {
        const NurbDesc d = FlatDesc(c.nu, c.nv);
        gdx_nurb_surf *rec = NurbRecord(d);
        const gdx_SurfRange range = {0, 1, 0, 1};
        const double P[3] = {0.3, 0.6, 1};
        int ku = 0, kv = 0, status = 0;
        gdx_PointNet net = nullptr;
        double u, v, S[3];
        ASSERT_EQ(gdx__ProjectPointNurbSurf(0, rec, P, -1, -1, -1, &ku, &kv, &net, &range, 8, 1e-10, 4e-6, &u, &v, S,
                                            &status),
                  0);
        EXPECT_EQ(ku, c.ku) << c.nu << "x" << c.nv;
        EXPECT_EQ(kv, c.kv) << c.nu << "x" << c.nv;
        EXPECT_EQ(net, nullptr); // mode -1 frees its grid
        EXPECT_NEAR(u, 0.3, 1e-9);
        EXPECT_NEAR(v, 0.6, 1e-9);

        ku = kv = 0;
        ASSERT_EQ(gdx__ProjectPointNurbSurf(0, rec, P, 0.0, 0.0, -1, &ku, &kv, &net, &range, 8, 1e-10, 4e-6, &u, &v, S,
                                            &status),
                  0);
        EXPECT_EQ(ku, 0); // the start on the bounds was used
        EXPECT_NEAR(u, 0.3, 1e-9);
        mda_FreeMem(0, rec);
    }
}

// A result half the snap width inside the u start is put onto the bound.
TEST_F(NurbSurfInversion, BoundSnap)
{
    const NurbDesc d = FlatDesc(3, 3);
    gdx_nurb_surf *rec = NurbRecord(d);
    const double h = 100 * gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const double P[3] = {0.5 * h, 0.4, 0.0};
    double u, v, S[3];
    int status = 0;
    ASSERT_EQ(gdx__ProjectPointNurbSurf(0, rec, P, 0.2, 0.2, -1, nullptr, nullptr, nullptr, nullptr, 8, 1e-10, 4e-6,
                                        &u, &v, S, &status),
              0);
    EXPECT_EQ(u, 0.0);
    EXPECT_NEAR(v, 0.4, 1e-12);
    EXPECT_EQ(S[0], 0.0);
    mda_FreeMem(0, rec);
}

// Closest points of lines: crossing lines meet in the second iteration at the closed-form
// crossing; skew lines give their common perpendicular; parallel lines are singular.
TEST_F(NurbSurfInversion, ClosestPointsOfLines)
{
    const db_ptr a = Nurb(1, {0, 0, 1, 1}, {{-1, 0, 0, 1}, {3, 0, 0, 1}}, false, true);
    const db_ptr b = Nurb(1, {0, 0, 1, 1}, {{1, -2, 0, 1}, {1, 2, 0, 1}}, false, true);
    const db_ptr skew = Nurb(1, {0, 0, 1, 1}, {{0, -1, 2, 1}, {2, 1, 2, 1}}, false);
    const db_ptr par = Nurb(1, {0, 0, 1, 1}, {{-1, 1, 0, 1}, {3, 1, 0, 1}}, false, true);
    const double ranges[4] = {0, 1, 0, 1};
    double ta, tb, A[3], B[3];
    EXPECT_EQ(gdx__CurveCurveClosestPnts(0, a, b, 0.1, 0.9, ranges, 17, 5e-5, 1e-9, &ta, &tb, A, B), 2);
    EXPECT_NEAR(ta, 0.5, 1e-12);
    EXPECT_NEAR(tb, 0.5, 1e-12);
    // a(t) = (-1 + 4t, 0, 0), skew(s) = (2s, -1 + 2s, 2): perpendicular at s = 0.5, t = 0.5.
    const int st = gdx__CurveCurveClosestPnts(0, a, skew, 0.0, 0.0, ranges, 17, 5e-5, 1e-9, &ta, &tb, A, B);
    EXPECT_GT(st, 0);
    EXPECT_NEAR(ta, 0.5, 1e-9);
    EXPECT_NEAR(tb, 0.5, 1e-9);
    EXPECT_NEAR(std::hypot(A[0] - B[0], A[1] - B[1], A[2] - B[2]), 2.0, 1e-9);
    EXPECT_EQ(gdx__CurveCurveClosestPnts(0, a, par, 0.2, 0.7, ranges, 17, 5e-5, 1e-9, &ta, &tb, A, B),
              GDX_NEWTON_SINGULAR);

    void *ra = nullptr, *rb = nullptr, *rp = nullptr;
    ASSERT_EQ(mda_Lock(0, a, &ra), 0);
    ASSERT_EQ(mda_Lock(0, b, &rb), 0);
    ASSERT_EQ(mda_Lock(0, par, &rp), 0);
    const auto *ca = static_cast<gdx_nurb_curve *>(ra), *cb = static_cast<gdx_nurb_curve *>(rb);
    EXPECT_EQ(gdx__NurbCurvesClosestPnts(0, ca, cb, 0.1, 0.9, ranges, 17, 5e-5, 1e-9, &ta, &tb, A, B), 2);
    EXPECT_NEAR(ta, 0.5, 1e-12);
    EXPECT_EQ(gdx__NurbCurvesClosestPnts(0, ca, static_cast<gdx_nurb_curve *>(rp), 0.2, 0.7, ranges, 17, 5e-5, 1e-9,
                                         &ta, &tb, A, B),
              GDX_NEWTON_SINGULAR);
    // A range narrower than the bounds keeps the iteration inside it.
    const double narrow[4] = {0, 0.25, 0, 1};
    gdx__NurbCurvesClosestPnts(0, ca, cb, 0.1, 0.9, narrow, 17, 5e-5, 1e-9, &ta, &tb, A, B);
    EXPECT_LE(ta, 0.25);
    mda_Unlock(0, a);
    mda_Unlock(0, b);
    mda_Unlock(0, par);
}

} // namespace
