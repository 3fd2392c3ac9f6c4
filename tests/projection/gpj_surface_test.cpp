// gpj_surface_test.cpp - point projection onto stored surfaces: cylinders, spheres and
// planes built as NURB surfaces checked against their closed-form feet, a wavy bicubic
// checked by round trips and surface normals from finite differences, the grid cache.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "eam.h"
#include "gdx_approx_private.h"
#include "gdx_surf_support.h"
#include "gpj_private.h"

namespace {

using gdx_curve_test::Lcg;
using gdx_surf_test::Hom;
using gdx_surf_test::NurbDesc;
using gdx_surf_test::RefPoint;
using gdx_surf_test::Vec3;

const double kH = std::sqrt(0.5);

// The unit circle as a closed rational quadratic on [0, 4]: (x, y, weight).
const double kCircle[9][3] = {{1, 0, 1}, {1, 1, kH}, {0, 1, 1}, {-1, 1, kH}, {-1, 0, 1},
                              {-1, -1, kH}, {0, -1, 1}, {1, -1, kH}, {1, 0, 1}};
const std::vector<double> kCircleKnots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};

double Dist(const Vec3 &a, const double *b) { return std::sqrt(std::pow(a.x - b[0], 2) + std::pow(a.y - b[1], 2) + std::pow(a.z - b[2], 2)); }

int WorkspaceDepth()
{
    int n = 0;
    for (gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack; ws; ws = ws->previous)
        ++n;
    return n;
}

class SurfaceProjection : public gdx_surf_test::SurfModel {
protected:
    // Radius 1 about the z axis, z from 0 to 2: u around (closed), v along the axis.
    NurbDesc CylinderDesc()
    {
        NurbDesc d;
        d.p = 2, d.q = 1, d.U = kCircleKnots, d.V = {0, 0, 2, 2}, d.nu = 9, d.nv = 2, d.rational = true;
        for (int j = 0; j < 2; ++j)
            for (const auto &c : kCircle)
                d.pts.push_back({c[0] * c[2], c[1] * c[2], 2.0 * j * c[2], c[2]});
        return d;
    }
    // The unit sphere: u around, v from the south pole to the north pole (both poles).
    NurbDesc SphereDesc()
    {
        const double prof[5][3] = {{0, -1, 1}, {1, -1, kH}, {1, 0, 1}, {1, 1, kH}, {0, 1, 1}}; // (r, z, w)
        NurbDesc d;
        d.p = 2, d.q = 2, d.U = kCircleKnots, d.V = {0, 0, 0, 1, 1, 2, 2, 2}, d.nu = 9, d.nv = 5, d.rational = true;
        for (const auto &p : prof)
            for (const auto &c : kCircle) {
                const double w = p[2] * c[2];
                d.pts.push_back({c[0] * p[0] * w, c[1] * p[0] * w, p[1] * w, w});
            }
        return d;
    }
    // A wavy open bicubic over [0, 1] x [0, 1] spanning [0, 5] x [0, 5].
    NurbDesc WavyDesc()
    {
        NurbDesc d;
        d.p = d.q = 3, d.U = d.V = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1}, d.nu = d.nv = 6;
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 6; ++i)
                d.pts.push_back({double(i), double(j), 0.6 * std::sin(1.3 * i) * std::cos(0.9 * j), 1});
        return d;
    }
    // The unit square z = 0 as a bilinear patch.
    NurbDesc PlaneDesc()
    {
        NurbDesc d;
        d.U = d.V = {0, 0, 1, 1}, d.nu = d.nv = 2;
        d.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
        return d;
    }
    int Project(int flags, db_ptr s, gdx_rect_mesh **cache, Vec3 P, double u, double v, double foot[3], double *ou,
                double *ov)
    {
        const double p[3] = {P.x, P.y, P.z};
        return gdx__ProjectPointSurfaceDb(flags, model_, s, cache, p, u, v, 10, foot, ou, ov);
    }
    double Tol() const { return gdx_Tolerances->MODEL_SPACE_PNT_TOL; }
};

// Points off a cylinder and a sphere project to their closed-form feet, and the returned
// parameters give that foot on the exact surface; seam (u = 0 / 4) and pole points are
// among them.
TEST_F(SurfaceProjection, ClosedFormFeetOfCylinderAndSphere)
{
    const NurbDesc cyl = CylinderDesc(), sph = SphereDesc();
    const db_ptr c = NurbSurf(cyl, nullptr, nullptr, 1, 0), s = NurbSurf(sph, nullptr, nullptr, 1, 0);
    gdx_rect_mesh *cc = nullptr, *sc = nullptr;
    Lcg rng(7);
    std::vector<double> angles = {0.0, 1e-9, -1e-9, M_PI / 2, M_PI, 2 * M_PI - 1e-7};
    for (int k = 0; k < 30; ++k)
        angles.push_back(rng.Uniform(0, 2 * M_PI));
    for (double a : angles) {
        const double z = rng.Uniform(0.1, 1.9), r = rng.Uniform(0.3, 3.0);
        double foot[3], u, v;
        ASSERT_EQ(Project(GDX_PROJ_SEARCH, c, &cc, {r * std::cos(a), r * std::sin(a), z}, 0, 0, foot, &u, &v), 0)
            << a;
        const Vec3 exact{std::cos(a), std::sin(a), z};
        EXPECT_LT(Dist(exact, foot), Tol()) << a;
        EXPECT_LT(Dist(RefPoint(cyl, u, v), foot), 1e-9) << a;

        const double el = rng.Uniform(-1.5, 1.5); // also near the poles at +-pi/2
        const Vec3 dir{std::cos(el) * std::cos(a), std::cos(el) * std::sin(a), std::sin(el)};
        ASSERT_EQ(Project(GDX_PROJ_SEARCH, s, &sc, {r * dir.x, r * dir.y, r * dir.z}, 0, 0, foot, &u, &v), 0) << a;
        EXPECT_LT(Dist(dir, foot), Tol()) << a << " " << el;
        EXPECT_LT(Dist(RefPoint(sph, u, v), foot), 1e-9);
    }
    // Exactly above a pole: the foot is the pole itself.
    double foot[3], u, v;
    ASSERT_EQ(Project(GDX_PROJ_SEARCH, s, &sc, {0, 0, 2.5}, 0, 0, foot, &u, &v), 0);
    EXPECT_LT(Dist({0, 0, 1}, foot), Tol());
    EXPECT_EQ(v, 2.0);
    mda_FreeMem(0, cc);
    mda_FreeMem(0, sc);
}

// On a wavy bicubic: surface points come back to their parameters, and points moved
// along the finite-difference normal come back to the same foot.
TEST_F(SurfaceProjection, WavyBicubicRoundTripsAndNormalOffsets)
{
    const NurbDesc d = WavyDesc();
    const db_ptr s = NurbSurf(d);
    gdx_rect_mesh *cache = nullptr;
    Lcg rng(11);
    for (int k = 0; k < 40; ++k) {
        const double u0 = rng.Uniform(0, 1), v0 = rng.Uniform(0, 1), h = 1e-6;
        const Vec3 S = RefPoint(d, u0, v0);
        double foot[3], u, v;
        ASSERT_EQ(Project(GDX_PROJ_SEARCH, s, &cache, S, 0, 0, foot, &u, &v), 0);
        EXPECT_LT(Dist(S, foot), Tol());
        // Newton stops within the point tolerance, so the parameters are as close as
        // tol / |Su| (|Su|, |Sv| >= 1 here).
        EXPECT_NEAR(u, u0, Tol());
        EXPECT_NEAR(v, v0, Tol());

        const double ua = std::max(0.0, u0 - h), ub = std::min(1.0, u0 + h);
        const double va = std::max(0.0, v0 - h), vb = std::min(1.0, v0 + h);
        const Vec3 A = RefPoint(d, ua, v0), B = RefPoint(d, ub, v0), C = RefPoint(d, u0, va), D = RefPoint(d, u0, vb);
        const Vec3 su{B.x - A.x, B.y - A.y, B.z - A.z}, sv{D.x - C.x, D.y - C.y, D.z - C.z};
        Vec3 n{su.y * sv.z - su.z * sv.y, su.z * sv.x - su.x * sv.z, su.x * sv.y - su.y * sv.x};
        const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const double off = 0.05; // well inside the radii of curvature
        const Vec3 P{S.x + off * n.x / l, S.y + off * n.y / l, S.z + off * n.z / l};
        ASSERT_EQ(Project(0, s, &cache, P, 0.5, 0.5, foot, &u, &v), 0);
        EXPECT_LT(Dist(S, foot), 1e-5) << u0 << " " << v0;
    }
    mda_FreeMem(0, cache);
}

// Newton from a poor start still finds the foot (the grid takes over), and a point
// beyond an open corner gives the corner with exact normalised parameters.
TEST_F(SurfaceProjection, PoorStartsAndBoundaryFeet)
{
    const NurbDesc d = WavyDesc();
    const db_ptr s = NurbSurf(d);
    gdx_rect_mesh *cache = nullptr;
    double foot[3], u, v;
    const Vec3 S = RefPoint(d, 0.83, 0.17);
    ASSERT_EQ(Project(0, s, &cache, S, 0.0, 1.0, foot, &u, &v), 0);
    EXPECT_LT(Dist(S, foot), Tol());

    ASSERT_EQ(Project(GDX_PROJ_SEARCH | GDX_PROJ_NORMALISED, s, &cache, {-1, -1, 0}, 0, 0, foot, &u, &v), 0);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(v, 0.0);
    ASSERT_EQ(Project(GDX_PROJ_SEARCH | GDX_PROJ_NORMALISED, s, &cache, {7, 2.5, 0}, 0, 0, foot, &u, &v), 0);
    EXPECT_EQ(u, 1.0);
    EXPECT_LT(Dist(RefPoint(d, 1.0, v), foot), 1e-9);
    mda_FreeMem(0, cache);
}

// A bilinear patch gives a 2 x 2 grid with one start: points above the plane project
// straight down, with the exact (linear) parameters.
TEST_F(SurfaceProjection, BilinearPlaneFeet)
{
    const db_ptr s = NurbSurf(PlaneDesc());
    double foot[3], u, v;
    const double pts[][3] = {{0.25, 0.75, 3}, {0.5, 0.5, -1}, {0.9, 0.1, 0.2}, {0, 0.3, 1}};
    for (const auto &p : pts) {
        ASSERT_EQ(gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, s, p, 0, 0, 10, foot, &u, &v), 0);
        EXPECT_NEAR(u, p[0], 1e-12);
        EXPECT_NEAR(v, p[1], 1e-12);
        EXPECT_NEAR(foot[2], 0.0, 1e-12);
    }
}

// The grid cache: not built for an on-surface point with a good start; built once and
// handed back; reused unchanged; replaced when passed for another surface or after the
// surface changed. The workspace stack and tolerances are left as found.
TEST_F(SurfaceProjection, GridCacheBuiltReusedAndInvalidated)
{
    NurbDesc d = WavyDesc();
    const db_ptr s = NurbSurf(d);
    const db_ptr other = NurbSurf(PlaneDesc());
    const double tol_before = Tol();
    const int depth = WorkspaceDepth();
    gdx_rect_mesh *cache = nullptr;
    double foot[3], u, v;

    const Vec3 S = RefPoint(d, 0.4, 0.6);
    ASSERT_EQ(Project(0, s, &cache, S, 0.4, 0.6, foot, &u, &v), 0);
    EXPECT_EQ(cache, nullptr);

    ASSERT_EQ(Project(GDX_PROJ_SEARCH, s, &cache, {2, 3, 1}, 0, 0, foot, &u, &v), 0);
    ASSERT_NE(cache, nullptr);
    gdx_rect_mesh *first = cache;
    EXPECT_GT(first->num_u_points, 2);
    for (int i = 0; i < first->num_u_points; ++i) // lines of constant u, points along v
        for (int j = 0; j < first->num_v_points; ++j)
            ASSERT_LT(Dist(RefPoint(d, first->mesh_parms[i][j][0], first->mesh_parms[i][j][1]),
                           first->mesh_points[i][j]),
                      1e-12);
    const double fu = u, fv = v;
    ASSERT_EQ(Project(GDX_PROJ_SEARCH, s, &cache, {2, 3, 1}, 0, 0, foot, &u, &v), 0);
    EXPECT_EQ(cache, first);
    EXPECT_EQ(u, fu);
    EXPECT_EQ(v, fv);

    // Passed for another surface: replaced by that surface's grid.
    ASSERT_EQ(Project(GDX_PROJ_SEARCH, other, &cache, {0.3, 0.3, 1}, 0, 0, foot, &u, &v), 0);
    EXPECT_NEAR(u, 0.3, 1e-12);
    EXPECT_EQ(cache->header.origin, other);

    // Back on the first surface, then the surface is lifted by 1: the stale grid goes.
    ASSERT_EQ(Project(GDX_PROJ_SEARCH, s, &cache, {2, 3, 1}, 0, 0, foot, &u, &v), 0);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, s, &rec), 0);
    auto *n = static_cast<gdx_nurb_surf *>(rec);
    for (int j = 0; j < n->num_of_v_ctrl_pts; ++j)
        for (int i = 0; i < n->num_of_u_ctrl_pts; ++i)
            n->ctrl_pts[j][4 * i + 2] += 1.0;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, s), 0);
    for (auto &p : d.pts)
        p.wz += 1.0;
    const Vec3 T = RefPoint(d, 0.7, 0.2);
    ASSERT_EQ(Project(GDX_PROJ_SEARCH, s, &cache, T, 0, 0, foot, &u, &v), 0);
    EXPECT_LT(Dist(T, foot), Tol());
    for (int i = 0; i < cache->num_u_points; ++i)
        ASSERT_LT(Dist(RefPoint(d, cache->mesh_parms[i][0][0], cache->mesh_parms[i][0][1]), cache->mesh_points[i][0]),
                  1e-12);

    // A local change away from the grid's corners and middle (control point (1, 0)
    // reaches u < 2/3, v < 1/3 only) is seen too: every grid point lies on the changed
    // surface afterwards.
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, s, &rec), 0);
    static_cast<gdx_nurb_surf *>(rec)->ctrl_pts[0][4 * 1 + 2] += 0.5;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, s), 0);
    d.pts[1].wz += 0.5;
    ASSERT_EQ(Project(GDX_PROJ_SEARCH, s, &cache, T, 0, 0, foot, &u, &v), 0);
    for (int i = 0; i < cache->num_u_points; ++i)
        for (int j = 0; j < cache->num_v_points; ++j)
            ASSERT_LT(Dist(RefPoint(d, cache->mesh_parms[i][j][0], cache->mesh_parms[i][j][1]), cache->mesh_points[i][j]),
                      1e-12);
    mda_FreeMem(0, cache);
    EXPECT_EQ(WorkspaceDepth(), depth);
    EXPECT_EQ(Tol(), tol_before);
}

// Surfaces whose closed forms are not available here, and bad handles, are refused.
TEST_F(SurfaceProjection, Errors)
{
    const db_ptr plane = Plane(2, 2);
    double foot[3], u, v;
    const double p[3] = {1, 1, 1};
    EXPECT_EQ(gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, plane, p, 0, 0, 10, foot, &u, &v),
              GDX_ENTITYNOTSUPPORTED);
    EXPECT_NE(gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, MDA_NULL_PTR, p, 0, 0, 10, foot, &u, &v), 0);
    EXPECT_EQ(WorkspaceDepth(), 0);
}

// The grid density table: points per segment by degree, folds and dense directions.
TEST_F(SurfaceProjection, GridDensity)
{
    struct Case {
        int p, nctrl;   // degree and control points per direction (uniform knots)
        bool fold;      // the first row doubles back
        int expected;
    } cases[] = {{1, 3, false, 2}, {2, 4, false, 8}, {3, 5, false, 6}, {5, 7, false, 10},
                 {3, 30, false, 2}, {3, 30, true, 4}};
    for (const auto &c : cases) {
        NurbDesc d;
        d.p = d.q = c.p, d.nu = d.nv = c.nctrl;
        auto knots = [&] {
            std::vector<double> k(static_cast<size_t>(c.p + 1), 0.0);
            for (int i = 1; i < c.nctrl - c.p; ++i)
                k.push_back(double(i));
            k.insert(k.end(), static_cast<size_t>(c.p + 1), double(c.nctrl - c.p));
            return k;
        };
        d.U = d.V = knots();
        for (int j = 0; j < c.nctrl; ++j)
            for (int i = 0; i < c.nctrl; ++i)
                d.pts.push_back({c.fold && i == 2 ? 0.5 : double(i), c.fold && j == 2 ? 0.5 : double(j), 0, 1});
        gdx_nurb_surf *rec = NurbRecord(d);
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 0, 0, 0, &desc), 0);
        ASSERT_EQ(gdx__ProjectPointGridDensity(0, rec), 0);
        EXPECT_EQ(gdx_ApproxWorkspaceStack->settings->u_pnts_per_seg, c.expected) << c.p << " " << c.nctrl;
        EXPECT_EQ(gdx_ApproxWorkspaceStack->settings->v_pnts_per_seg, c.expected);
        EXPECT_EQ(gdx_ApproxWorkspaceStack->method, GDX_NUM_OF_POINTS_PER_SEG);
        gdx_FreeApproxWorkspace();
        mda_FreeMem(0, rec);
    }
}

} // namespace
