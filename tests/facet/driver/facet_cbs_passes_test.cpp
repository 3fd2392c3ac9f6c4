// Tests of the two passes of a curve-bounded surface on hand-built surfaces whose bounds
// hold parameter lines: the mesh of the trimmed domain (tiling, tolerance, the boundary
// deviation handed back) and the iso-line pass (lines at the even steps of the box,
// clipped by the loops, then one chain per loop).
#include <gtest/gtest.h>

#include "facet_mesh_support.h"
#include "mda_lock.h"

namespace {

using namespace facet_mesh_test;

class CbsPasses : public MeshModel {
protected:
    // Runs a pass on the locked record of the curve-bounded surface.
    template <class Pass>
    int OnRecord(db_ptr cbs, Pass pass, double *deviation)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, cbs, &record), 0);
        return pass(0, static_cast<const gdx_curve_bounded_surf *>(record), deviation);
    }
    // The chains of the current workspace as lists of (u, v).
    static std::vector<std::vector<UV>> Chains(int from_chain = 0)
    {
        const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
        std::vector<std::vector<UV>> out;
        int from = from_chain == 0 ? 0 : ws->chain_ends[from_chain - 1];
        for (int c = from_chain; c < ws->num_chains; ++c) {
            std::vector<UV> chain;
            for (int p = from; p < ws->chain_ends[c]; ++p)
                chain.push_back({ws->parms[p][0], ws->parms[p][1]});
            out.push_back(chain);
            from = ws->chain_ends[c];
        }
        return out;
    }
};

TEST_F(CbsPasses, MeshTilesTheTrimmedDomainWithinTheTolerance)
{
    struct Case {
        const char *name;
        NurbDesc surf;
        Domain domain;
    };
    const Case cases[] = {
        {"plane with a hole", Bilinear({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}),
         {Rect(0, 0, 1, 1), Rect(0.3, 0.2, 0.5, 0.6, false)}},
        {"twisted patch, concave outer loop", Bilinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}),
         {{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.6, 0.9}, {0.6, 0.4}, {0.4, 0.4}, {0.4, 0.9}, {0.1, 0.9}, {0.1, 0.1}}}},
        {"bicubic, circle with a circular hole", Bicubic(0.2),
         {Circle(0.5, 0.5, 0.45, 48), Circle(0.5, 0.5, 0.2, 24, true)}},
    };
    const double tol = 2e-3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const db_ptr surface = NurbSurf(c.surf);
        const db_ptr cbs = Cbs(surface, c.domain);
        ASSERT_EQ(OpenWorkspace(tol), 0);
        const gdx__ApproxPointTolGuard point_tol(tol);
        const double slack = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
        double deviation = -1.0;
        ASSERT_EQ(OnRecord(cbs, gdx__ApproxCBSMesh, &deviation), 0);
        EXPECT_GE(deviation, 0.0);
        EXPECT_LE(deviation, tol);
        const MeshReport r = Check(c.surf, c.domain, slack);
        EXPECT_NEAR(r.area, DomainArea(c.domain), Perimeter(c.domain) * slack);
        EXPECT_LE(r.deviation, tol);
        EXPECT_EQ(r.outside, 0);
        EXPECT_EQ(r.crossings, 0);
        EXPECT_GT(r.min_area, 0.0);
        // The edge columns take the edge's u for boundary points within the point
        // tolerance's step of it; their model points stay.
        EXPECT_LE(r.point_error, 2.0 * slack);
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(CbsPasses, IsoLinesAreClippedByTheLoopsAndFollowedByTheLoops)
{
    const NurbDesc flat = Bilinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0});
    const db_ptr surface = NurbSurf(flat);
    struct Case {
        const char *name;
        Domain domain;
        int mesh_curves;
        std::vector<std::vector<double>> lines; // per line: u or v, then the ends of its pieces
    };
    const Case cases[] = {
        {"square, five lines each way", {Rect(0, 0, 1, 1)}, 5,
         {{0.25, 0, 1}, {0.5, 0, 1}, {0.75, 0, 1}, {0.25, 0, 1}, {0.5, 0, 1}, {0.75, 0, 1}}},
        {"a hole cuts the middle lines", {Rect(0, 0, 1, 1), Rect(0.4, 0.4, 0.6, 0.6, false)}, 5,
         {{0.25, 0, 1}, {0.5, 0, 0.4, 0.6, 1}, {0.75, 0, 1}, {0.25, 0, 1}, {0.5, 0, 0.4, 0.6, 1}, {0.75, 0, 1}}},
        {"two lines each way draw none", {Rect(0, 0, 1, 1)}, 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const db_ptr cbs = Cbs(surface, c.domain);
        ASSERT_EQ(OpenWorkspace(1e-3), 0);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        gdx_ApproxWorkspaceStack->u_mesh_curves = gdx_ApproxWorkspaceStack->v_mesh_curves = c.mesh_curves;
        double deviation = -1.0;
        ASSERT_EQ(OnRecord(cbs, gdx__ApproxCBSIsoLines, &deviation), 0);
        EXPECT_GE(deviation, 0.0);
        const auto chains = Chains();
        std::size_t expected = c.domain.size();
        for (const auto &line : c.lines)
            expected += (line.size() - 1) / 2;
        ASSERT_EQ(chains.size(), expected);
        std::size_t k = 0;
        for (std::size_t l = 0; l < c.lines.size(); ++l) {
            const bool u_line = l < c.lines.size() / 2;
            const auto &line = c.lines[l];
            for (std::size_t piece = 1; piece + 1 < line.size(); piece += 2, ++k) {
                const auto &chain = chains[k];
                ASSERT_GE(chain.size(), 2u);
                for (const UV &p : chain)
                    EXPECT_NEAR(p[u_line ? 0 : 1], line[0], 1e-12);
                EXPECT_NEAR(chain.front()[u_line ? 1 : 0], line[piece], 1e-9);
                EXPECT_NEAR(chain.back()[u_line ? 1 : 0], line[piece + 1], 1e-9);
            }
        }
        // Then each loop as one closed chain.
        for (std::size_t loop = 0; loop < c.domain.size(); ++loop, ++k) {
            ASSERT_GE(chains[k].size(), 4u);
            EXPECT_EQ(chains[k].front(), chains[k].back());
        }
        gdx_FreeApproxWorkspace();
    }
}

} // namespace
