// End-to-end facetting of a curve-bounded surface whose loops are given in model space:
// every edge curve holds only its model-space curve, so the facetting first projects
// the curves onto the surface for their parameter curves. The polygon shell must tile the
// same trimmed domain as the one made from parameter-space loops, within the tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "facet_mesh_support.h"
#include "mda_lock.h"

namespace {

using namespace facet_mesh_test;

struct Shell {
    int status = -1;
    int polygons = 0;
    double area = 0.0;      // in the unit parameter square
    double deviation = 0.0; // facet points against the surface at their parameters
};

class ModelSpaceLoops : public MeshModel {
protected:
    // The loops of the domain as edge curves of parameter lines (handles kept in edges).
    db_ptr ParmCbs(db_ptr surface, const Domain &d, std::vector<std::vector<db_ptr>> *edges)
    {
        std::vector<db_ptr> loops;
        for (const UVLoop &l : d) {
            edges->emplace_back();
            for (std::size_t i = 0; i + 1 < l.size(); ++i) {
                const db_ptr parm = ParmLine(l[i][0], l[i][1], l[i + 1][0], l[i + 1][1]);
                db_ptr ec = 0;
                EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surface, 1, &parm, 0, model_, &ec), 0);
                edges->back().push_back(ec);
            }
            loops.push_back(Loop(edges->back(), std::vector<int>(edges->back().size(), 1)));
        }
        db_ptr cbs = 0;
        EXPECT_EQ(gcr_CurveBoundedSurf2(0, 0, surface, 0, 1, static_cast<int>(loops.size()), loops.data(), model_,
                                        &cbs),
                  0);
        return cbs;
    }
    // The same loops with new edge curves that hold only the model curves of the old ones.
    db_ptr ModelCbs(db_ptr surface, const std::vector<std::vector<db_ptr>> &edges)
    {
        std::vector<db_ptr> loops;
        for (const auto &loop : edges) {
            std::vector<db_ptr> model_edges;
            for (db_ptr ec : loop) {
                void *rec = nullptr;
                mda_LockGuard lock;
                EXPECT_EQ(lock.Lock(0, ec, &rec), 0);
                const db_ptr mod = static_cast<gdx_edge_curve *>(rec)->mod_curve;
                EXPECT_NE(mod, MDA_NULL_PTR);
                db_ptr bare = 0;
                EXPECT_EQ(gcr_EdgeCurve2(0, 0, mod, 1, &surface, 0, nullptr, 1, model_, &bare), 0);
                model_edges.push_back(bare);
            }
            loops.push_back(Loop(model_edges, std::vector<int>(model_edges.size(), 1)));
        }
        db_ptr cbs = 0;
        EXPECT_EQ(gcr_CurveBoundedSurf2(0, 0, surface, 0, 1, static_cast<int>(loops.size()), loops.data(), model_,
                                        &cbs),
                  0);
        return cbs;
    }
    Shell Facet(db_ptr cbs, const NurbDesc &surf, double tol)
    {
        Shell r;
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
        r.polygons = shell->num_polygons;
        for (int k = 0; k < shell->num_polygons; ++k) {
            const gdx_polygon &poly = shell->polygons[k];
            const int n = poly.num_polygon_pnts - 1;
            for (int t = 1; t + 1 < n; ++t) {
                const int c[3] = {poly.polygon_pnts[0], poly.polygon_pnts[t], poly.polygon_pnts[t + 1]};
                const double *a = shell->parms[c[0]], *b = shell->parms[c[1]], *e = shell->parms[c[2]];
                r.area += 0.5 * ((b[0] - a[0]) * (e[1] - a[1]) - (b[1] - a[1]) * (e[0] - a[0]));
            }
            for (int j = 0; j < n; ++j) {
                const int i = poly.polygon_pnts[j];
                const gdx_curve_test::Vec3 s = gdx_surf_test::RefPoint(surf, shell->parms[i][0], shell->parms[i][1]);
                const double *x = shell->points[i];
                r.deviation = std::max(r.deviation, std::hypot(x[0] - s.x, std::hypot(x[1] - s.y, x[2] - s.z)));
            }
        }
        gdx__FreeEntityRecordTree(0, shell);
        std::free(results);
        return r;
    }
};

TEST_F(ModelSpaceLoops, LoopsGivenInModelSpaceFacetLikeTheirParameterLoops)
{
    const NurbDesc desc = Bicubic(0.15);
    const db_ptr surface = NurbSurf(desc);
    // The outer square and a slanted hole.
    const Domain d = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
                      {{0.3, 0.35}, {0.4, 0.7}, {0.7, 0.6}, {0.65, 0.3}, {0.3, 0.35}}};
    std::vector<std::vector<db_ptr>> edges;
    const db_ptr parm_cbs = ParmCbs(surface, d, &edges);
    ASSERT_EQ(gdx_CBSGenerateModelCurves(0, 100.0 * gdx_Tolerances->MODEL_SPACE_PNT_TOL, 10, 3, parm_cbs), 0);
    const db_ptr model_cbs = ModelCbs(surface, edges);
    const double tol = 2e-3;
    const Shell ref = Facet(parm_cbs, desc, tol);
    const Shell got = Facet(model_cbs, desc, tol);
    ASSERT_EQ(ref.status, 0);
    ASSERT_EQ(got.status, 0);
    EXPECT_GT(got.polygons, 0);
    EXPECT_NEAR(got.area, ref.area, 1e-3);
    EXPECT_LE(got.deviation, tol);
    EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
}

} // namespace
