// End-to-end tests of the facetting of curve-bounded surfaces on closed NURB surfaces
// through the approximation driver: cylinders, spheres, tori and a revolved profile,
// trimmed across their seams or not at all. The triangles are checked against the exact
// surfaces: the trimmed area, the deviation, the normals, no degenerate triangle, and no
// edge left open along a seam or a pole.
#include <cmath>

#include <gtest/gtest.h>

#include "facet_closed_support.h"
#include "facet_mesh_support.h"

namespace {

using namespace facet_closed_test;

class ClosedSurfaces : public facet_mesh_test::MeshModel {
protected:
    void CheckCases();
    // The host's road: bounds of parameter lines whose edge curves get model curves.
    db_ptr HostCbs(db_ptr surface, const std::vector<SegLoop> &loops)
    {
        std::vector<db_ptr> bounds;
        for (const SegLoop &l : loops) {
            std::vector<db_ptr> edges;
            for (const Segment &s : l) {
                const db_ptr parm = ParmLine(s.a[0], s.a[1], s.b[0], s.b[1]);
                db_ptr ec = 0;
                EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surface, 1, &parm, 0, model_, &ec), 0);
                edges.push_back(ec);
            }
            bounds.push_back(Loop(edges, std::vector<int>(edges.size(), 1)));
        }
        db_ptr cbs = 0;
        EXPECT_EQ(gcr_CurveBoundedSurf2(0, 0, surface, 0, 1, static_cast<int>(bounds.size()), bounds.data(), model_,
                                        &cbs),
                  0);
        EXPECT_EQ(gdx_CBSGenerateModelCurves(0, 100.0 * gdx_Tolerances->MODEL_SPACE_PNT_TOL, 10, 3, cbs), 0);
        return cbs;
    }
    // The triangles of the polygon shell (quadrilaterals split at their first corner).
    int Facet(db_ptr cbs, double tol, std::vector<Tri> *tris)
    {
        gdx_LinearApproxParms p;
        gdx_LinearApproxDefaults(0, &p);
        p.tolerance = tol;
        p.mesh_flag = 1;
        int count = 0;
        void **results = nullptr;
        const int status = gdx_LinearApprox(GDX_LINAPPROX_POLYGONS, &p, cbs, model_, &count, &results);
        if (status != 0)
            return status;
        EXPECT_EQ(count, 1);
        const auto *shell = static_cast<const gdx_poly_shell *>(results[0]);
        auto at = [&](int i) { return Vec3{shell->points[i][0], shell->points[i][1], shell->points[i][2]}; };
        for (int k = 0; k < shell->num_polygons; ++k) {
            const gdx_polygon &poly = shell->polygons[k];
            const int n = poly.num_polygon_pnts - 1;
            EXPECT_TRUE(n == 3 || n == 4) << n;
            for (int t = 1; t + 1 < n; ++t)
                tris->push_back({at(poly.polygon_pnts[0]), at(poly.polygon_pnts[t]), at(poly.polygon_pnts[t + 1])});
        }
        gdx__FreeEntityRecordTree(0, results[0]);
        std::free(results);
        return 0;
    }
};

// Facets each case at two tolerances and checks the triangles against the exact surface.
void ClosedSurfaces::CheckCases()
{
    for (const ClosedCase &c : ClosedCases()) {
        SCOPED_TRACE(c.name);
        const db_ptr surface = NurbSurf(c.surface.desc, nullptr, nullptr, 1, c.surface.v_closed);
        const db_ptr cbs = HostCbs(surface, c.loops);
        for (const double rel : {4e-3, 1e-3}) {
            const double tol = rel * c.surface.size;
            SCOPED_TRACE(tol);
            std::vector<Tri> tris;
            if (const int status = Facet(cbs, tol, &tris)) {
                ADD_FAILURE() << "status " << status;
                break;
            }
            EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
            const MeshReport m = CheckMesh(tris, c.surface, c.loops, tol);
            EXPECT_GT(m.triangles, 0);
            EXPECT_NEAR(m.area, c.area, c.area * 2 * tol / c.surface.r_min);
            EXPECT_LE(m.deviation, tol);
            EXPECT_LE(m.worst_angle, 5.0);
            EXPECT_GT(m.min_area, 1e-9 * c.surface.size * c.surface.size);
            EXPECT_EQ(m.flipped, 0);
            EXPECT_EQ(m.open, 0) << "edges of one triangle away from the trimming loops";
            EXPECT_EQ(m.overlaps, 0);
        }
    }
}

TEST_F(ClosedSurfaces, TrianglesCoverTheTrimmedSurfaceWithoutCracksWithinTheTolerance)
{
    CheckCases();
}

// The grid follows the tolerance rather than a much finer mesh: on a sphere of radius R a
// flat triangle stays within t of it when its circumradius is at most sqrt(2 R t), so
// equilateral triangles of that size cover it with about 4 pi R^2 / (3 sqrt(3) / 4 * 2 R t)
// = 4.84 R / t of them; the mesh may take some times more (the strips follow the
// parameter lines and cells shrink towards the poles), but not twenty times.
TEST_F(ClosedSurfaces, ASphereIsMeshedNoFinerThanItsToleranceNeeds)
{
    const Exact sphere = Sphere(1);
    const double R = 1.0;
    const db_ptr surface = NurbSurf(sphere.desc, nullptr, nullptr, 1, sphere.v_closed);
    const db_ptr cbs = HostCbs(surface, {Box(0, 0, 1, 1)});
    for (const double tol : {4e-3, 1e-3}) {
        SCOPED_TRACE(tol);
        std::vector<Tri> tris;
        ASSERT_EQ(Facet(cbs, tol, &tris), 0);
        const double fewest = 4 * kPi * R * R / (3 * std::sqrt(3.0) / 4 * 2 * R * tol);
        EXPECT_LE(static_cast<double>(tris.size()), 18 * fewest);
        EXPECT_LE(CheckMesh(tris, sphere, {Box(0, 0, 1, 1)}, tol).deviation, tol);
    }
}

} // namespace
