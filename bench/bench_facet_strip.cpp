// Benchmarks of strip stitching: two neighbouring grid-line columns of one chain each
// (n points on the left, 2n - 1 shifted points on the right), and columns of four chains
// each (a domain with three holes), stitched into strips in a workspace opened once. The
// counters give the pairs written per call and the pairs per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "eam.h"
#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "zox.h"

namespace {

void Start()
{
    static bool started = [] {
        zox_Init(0);
        gdx_Init(0);
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc);
        gdx_SetApproxPointType(GDX_POINTS_AND_PARMS);
        gdx__ApproxAllocStrips();
        return true;
    }();
    (void)started;
}

// A fresh workspace content: two columns at u = 0 and u = 1, each of `chains` chains
// splitting [0, 1] in v evenly with gaps between them; nl and nr points per chain.
void Columns(int chains, int nl, int nr)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    ws->num_points = ws->num_chains = ws->num_pairs = ws->num_strips = 0;
    ws->chain_start = 0;
    for (int side = 0; side < 2; ++side) {
        const int n = side == 0 ? nl : nr;
        for (int c = 0; c < chains; ++c) {
            const double lo = static_cast<double>(c) / chains, hi = lo + 0.8 / chains;
            gdx__ApproxEnsureCapacity(0, n);
            for (int k = 0; k < n; ++k) {
                const int i = ws->num_points++;
                const double v = lo + (hi - lo) * k / (n - 1);
                ws->points[i][0] = ws->parms[i][0] = side;
                ws->points[i][1] = ws->parms[i][1] = v;
                ws->points[i][2] = 0.0;
            }
            gdx__ApproxEndChain();
        }
    }
}

void BM_TriangulateStrip(benchmark::State &state)
{
    Start();
    const int chains = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    std::vector<int> flags(2 * chains, chains > 1 ? -1 : 1);
    long pairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Columns(chains, n, 2 * n - 1);
        state.ResumeTiming();
        int lp = 0, rp = n * chains, lc = 0, rc = chains;
        gdx__FacetTriangulateStrip(&lp, &rp, &lc, &rc, 1e-9, flags.data(), flags.data(), 0, 0);
        pairs += gdx_ApproxWorkspaceStack->num_pairs;
    }
    state.counters["pairs"] = static_cast<double>(pairs) / static_cast<double>(state.iterations());
    state.counters["pairs_per_s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TriangulateStrip)->Args({1, 100})->Args({1, 10000})->Args({4, 2500});

} // namespace
