// End-to-end tests of the facetting of curve-bounded surfaces through the approximation
// driver: the polygon shell of a trimmed surface tiles its domain (uv area of the loops,
// one orientation, no polygon without area, no NaN), keeps the tolerance everywhere
// (measured against an independent evaluation of the surface), gets no worse with a
// finer tolerance, and leaves the input surface as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "facet_mesh_support.h"
#include "mda_lock.h"

namespace {

using namespace facet_mesh_test;

// What a polygon shell shows: its triangles in uv and model space.
struct ShellReport {
    int status = -1;
    int polygons = 0;
    double area = 0.0;
    double min_area = 1e300;
    double deviation = 0.0; // against the surface at the facet points' own parameters
    double distance = 0.0;  // to the surface: the facet points projected onto it
    int outside = 0;
    bool finite = true;
};

// The distance of x from the surface: Gauss-Newton on |S(u, v) - x|^2 from (u, v), the
// derivatives by central differences of the reference evaluation, kept inside 0..1.
double SurfaceDistance(const NurbDesc &surf, const double x[3], double u, double v)
{
    auto at = [&](double a, double b) {
        const gdx_curve_test::Vec3 p = gdx_surf_test::RefPoint(surf, a, b);
        return std::array<double, 3>{p.x - x[0], p.y - x[1], p.z - x[2]};
    };
    auto norm = [](const std::array<double, 3> &r) { return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]); };
    double best = norm(at(u, v));
    constexpr double h = 1e-6;
    for (int it = 0; it < 6; ++it) {
        const std::array<double, 3> r = at(u, v);
        const double ua = std::max(u - h, 0.0), ub = std::min(u + h, 1.0);
        const double va = std::max(v - h, 0.0), vb = std::min(v + h, 1.0);
        const std::array<double, 3> pu0 = at(ua, v), pu1 = at(ub, v), pv0 = at(u, va), pv1 = at(u, vb);
        double su[3], sv[3];
        for (int k = 0; k < 3; ++k) {
            su[k] = (pu1[k] - pu0[k]) / (ub - ua);
            sv[k] = (pv1[k] - pv0[k]) / (vb - va);
        }
        const double a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2];
        const double b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2];
        const double c = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
        const double gu = -(su[0] * r[0] + su[1] * r[1] + su[2] * r[2]);
        const double gv = -(sv[0] * r[0] + sv[1] * r[1] + sv[2] * r[2]);
        const double det = a * c - b * b;
        if (!(det > 0.0))
            break;
        u = std::clamp(u + (c * gu - b * gv) / det, 0.0, 1.0);
        v = std::clamp(v + (a * gv - b * gu) / det, 0.0, 1.0);
        best = std::min(best, norm(at(u, v)));
    }
    return best;
}

class CbsDriver : public MeshModel {
protected:
    // Facets every case of the table (the curved ones or the others); strict adds the
    // area and the tolerance-halving checks.
    void CheckShells(bool curved, bool strict);

    // A curve-bounded surface as the host hands it over: bounds of parameter lines whose
    // edge curves then get their model curves.
    db_ptr HostCbs(db_ptr surface, const Domain &d)
    {
        const db_ptr cbs = Cbs(surface, d);
        EXPECT_EQ(gdx_CBSGenerateModelCurves(0, 100.0 * gdx_Tolerances->MODEL_SPACE_PNT_TOL, 10, 3, cbs), 0);
        return cbs;
    }
    ShellReport Facet(db_ptr cbs, const NurbDesc &surf, const Domain &d, double tol)
    {
        ShellReport r;
        gdx_LinearApproxParms p;
        gdx_LinearApproxDefaults(0, &p);
        p.tolerance = tol;
        p.mesh_flag = 1;
        p.uv_data = 1;
        int count = 0;
        void **results = nullptr;
        r.status = gdx_LinearApprox(GDX_LINAPPROX_POLYGONS, &p, cbs, model_, &count, &results);
        if (r.status != 0)
            return r;
        EXPECT_EQ(count, 1);
        auto *shell = static_cast<gdx_poly_shell *>(results[0]);
        EXPECT_EQ(gdx_RecordType(shell), GDX_POLY_SHELL);
        EXPECT_NE(shell->parms, nullptr);
        const double slack = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
        for (int i = 0; i < shell->num_points; ++i)
            for (double x : {shell->points[i][0], shell->points[i][1], shell->points[i][2], shell->parms[i][0],
                             shell->parms[i][1]})
                r.finite = r.finite && std::isfinite(x);
        r.polygons = shell->num_polygons;
        for (int k = 0; k < shell->num_polygons; ++k) {
            const gdx_polygon &poly = shell->polygons[k];
            const int n = poly.num_polygon_pnts - 1; // the first index repeats at the end
            EXPECT_TRUE(n == 3 || n == 4) << n;
            for (int t = 1; t + 1 < n; ++t) {
                const int c[3] = {poly.polygon_pnts[0], poly.polygon_pnts[t], poly.polygon_pnts[t + 1]};
                const double *a = shell->parms[c[0]], *b = shell->parms[c[1]], *e = shell->parms[c[2]];
                const double area = 0.5 * ((b[0] - a[0]) * (e[1] - a[1]) - (b[1] - a[1]) * (e[0] - a[0]));
                r.area += area;
                r.min_area = std::min(r.min_area, area);
                const double cu = (a[0] + b[0] + e[0]) / 3, cv = (a[1] + b[1] + e[1]) / 3;
                if (!Inside(d, cu, cv) && BoundaryDistance(d, cu, cv) > slack)
                    ++r.outside;
                const double w[4][3] = {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
                for (const auto &wt : w) {
                    double x[3] = {0, 0, 0}, q[2] = {0, 0};
                    for (int j = 0; j < 3; ++j) {
                        for (int m = 0; m < 3; ++m)
                            x[m] += wt[j] * shell->points[c[j]][m];
                        q[0] += wt[j] * shell->parms[c[j]][0];
                        q[1] += wt[j] * shell->parms[c[j]][1];
                    }
                    const gdx_curve_test::Vec3 s = gdx_surf_test::RefPoint(surf, q[0], q[1]);
                    const double off = std::hypot(x[0] - s.x, std::hypot(x[1] - s.y, x[2] - s.z));
                    r.deviation = std::max(r.deviation, off);
                    // The projected distance is at most the deviation at the point's own
                    // parameters: only a point that could raise the largest one is projected.
                    if (off > r.distance)
                        r.distance = std::max(r.distance, SurfaceDistance(surf, x, q[0], q[1]));
                }
            }
        }
        gdx__FreeEntityRecordTree(0, shell);
        std::free(results);
        return r;
    }
};

TEST_F(CbsDriver, PolygonShellTilesTheTrimmedSurfaceWithinTheTolerance)
{
    CheckShells(false, true);
}

// Strips narrower than the point tolerance are real parts of the domain: the polygon shell
// keeps their triangles, so the curved cases tile their domains as well.
TEST_F(CbsDriver, CurvedPolygonShellKeepsEveryThinTriangle)
{
    CheckShells(true, true);
}

// Halving the tolerance never makes the facets of the curved cases worse: the distance of
// their centres and edge midpoints from the surface (projected onto it) shrinks with it.
TEST_F(CbsDriver, HalvingTheToleranceDoesNotMakeTheDeviationWorse)
{
    const SurfaceCase cases[] = {
        {"bicubic, circle with a circular hole", Bicubic(0.2),
         {Circle(0.5, 0.5, 0.45, 48), Circle(0.5, 0.5, 0.2, 24, true)}},
        {"bicubic, hole touching the box", Bicubic(0.2), {Rect(0, 0, 1, 1), Rect(0.4, 0.0, 0.6, 0.5, false)}},
        {"steep bicubic, concave outer loop", Bicubic(0.6),
         {{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.6, 0.9}, {0.6, 0.4}, {0.4, 0.4}, {0.4, 0.9}, {0.1, 0.9}, {0.1, 0.1}}}},
    };
    for (const SurfaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        const db_ptr cbs = HostCbs(NurbSurf(c.surf), c.domain);
        double previous = 1e300;
        for (double tol : {1e-2, 5e-3, 2.5e-3}) {
            SCOPED_TRACE(tol);
            const ShellReport r = Facet(cbs, c.surf, c.domain, tol);
            ASSERT_EQ(r.status, 0);
            EXPECT_GT(r.distance, 0.0);
            EXPECT_LE(r.distance, tol);
            EXPECT_LE(r.distance, previous * 1.0000001);
            previous = r.distance;
        }
    }
}

void CbsDriver::CheckShells(bool curved, bool strict)
{
    struct Case {
        const char *name;
        NurbDesc surf;
        Domain domain;
        bool curved;
    };
    const Case cases[] = {
        {"plane with two holes", Bilinear({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}),
         {Rect(0, 0, 1, 1), Rect(0.1, 0.2, 0.3, 0.7, false), Circle(0.7, 0.5, 0.2, 24, true)}, false},
        {"twisted bilinear patch with straight boundaries", Bilinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}),
         {Rect(0, 0, 1, 1)}, false},
        {"bicubic, circle with a circular hole", Bicubic(0.2),
         {Circle(0.5, 0.5, 0.45, 48), Circle(0.5, 0.5, 0.2, 24, true)}, true},
        {"bicubic, hole touching the box", Bicubic(0.2), {Rect(0, 0, 1, 1), Rect(0.4, 0.0, 0.6, 0.5, false)}, true},
    };
    for (const Case &c : cases) {
        if (c.curved != curved)
            continue;
        SCOPED_TRACE(c.name);
        const db_ptr surface = NurbSurf(c.surf);
        const db_ptr cbs = HostCbs(surface, c.domain);
        double previous = 1e300;
        for (double tol : {4e-3, 2e-3}) {
            SCOPED_TRACE(tol);
            const double mspt = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
            const ShellReport r = Facet(cbs, c.surf, c.domain, tol);
            ASSERT_EQ(r.status, 0);
            EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, mspt);
            EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
            EXPECT_TRUE(r.finite);
            EXPECT_GT(r.min_area, 0.0);
            EXPECT_EQ(r.outside, 0);
            EXPECT_LE(r.deviation, tol);
            if (strict) {
                EXPECT_NEAR(r.area, DomainArea(c.domain), Perimeter(c.domain) * std::min(mspt, 0.01 * tol) * 2);
                EXPECT_LE(r.deviation, previous * 1.0000001);
            }
            previous = r.deviation;
        }
        // The input surface keeps its own bounds.
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, cbs, &record), 0);
        const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
        EXPECT_EQ(rec->surf, surface);
        EXPECT_EQ(rec->num_of_bounds, static_cast<int>(c.domain.size()));
    }
}

TEST_F(CbsDriver, WithoutTheMeshFlagOnlyIsoLinesAndLoopsAreDrawn)
{
    const NurbDesc flat = Bilinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    const db_ptr cbs = HostCbs(NurbSurf(flat), {Rect(0, 0, 1, 1)});
    gdx_LinearApproxParms p;
    gdx_LinearApproxDefaults(0, &p);
    int count = 0;
    void **results = nullptr;
    ASSERT_EQ(gdx_LinearApprox(0, &p, cbs, model_, &count, &results), 0);
    ASSERT_EQ(count, 1);
    // Three lines each way and the loop: seven polylines.
    ASSERT_EQ(gdx_RecordType(results[0]), GDX_CURVE_MESH);
    EXPECT_EQ(static_cast<gdx_curve_mesh *>(results[0])->num_surf_curves, 7);
    gdx__FreeEntityRecordTree(0, results[0]);
    std::free(results);
}

} // namespace
