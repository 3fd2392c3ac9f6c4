// Benchmarks of iso lines of a bicubic NURB surface of 20 x 20 spans (23 x 23 units,
// plain and rational): one iso line along u, and the net of 5 x 5 iso lines, within
// chord tolerances 1e-2, 1e-3 and 1e-5. Counters: points produced per line or net, and
// points per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench_eval_support.h"
#include "bench_gdx_model.h"
#include "eam.h"
#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "mda.h"
#include "zox.h"

namespace {

// Measures how fast iso lines are approximated on a plain and a rational surface built once and
// shared. Each benchmark opens one workspace, empties it before every iteration, lets the
// approximator fill it through the library's global stack, and frees it after the counters have
// been read. Reusing the workspace keeps its creation out of the timed loop.
constexpr int kSpans = 20;
constexpr int kDegree = 3;
constexpr int kPoints = kSpans + kDegree;

struct Setup {
    // Initialised before the constructor body runs, which Make depends on since it builds both
    // records in this model.
    int model = bench_gdx::Model("bench_surf_iso");
    gdx_nurb_surf *plain = nullptr;
    gdx_nurb_surf *rational = nullptr;

    gdx_nurb_surf *Make(bool rat)
    {
        return bench_gdx::UniformNurbSurf(model, kSpans, kDegree, rat, [rat](int i, int j, double *p) {
            const double s = std::sin(0.7 * i + 0.3 * j);
            // The weight stays between 1 and 1.5, and the coordinates are stored multiplied by it,
            // so both surfaces have the same control points in space.
            const double w = rat ? 1.0 + 0.5 * s * s : 1.0;
            p[0] = w * i;
            p[1] = w * j;
            p[2] = w * 2.0 * std::sin(0.3 * i) * std::cos(0.2 * j);
            p[3] = w;
        });
    }
    Setup()
    {
        plain = Make(false);
        rational = Make(true);
    }
    // The records were never added to the model as entities, so they are freed directly by
    // pointer.
    ~Setup()
    {
        mda_FreeMem(0, plain);
        mda_FreeMem(0, rational);
    }
};

Setup &Shared()
{
    static Setup setup;
    return setup;
}

// Makes a new workspace current and then configures it; the short-circuit order matters because
// the setters act on the current workspace. Every call needs a matching gdx_FreeApproxWorkspace.
void OpenWorkspace(double tol)
{
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    if (gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc) != 0 || gdx_SetApproxTolerance(tol) != 0 ||
        gdx_SetApproxMethod(GDX_TOLERANCE) != 0 || gdx_SetApproxPointType(GDX_POINTS_AND_PARMS) != 0)
        std::abort();
}

// Resets the counts but leaves the point buffer in place, so num_points afterwards covers one
// iteration only and the storage can be used again.
void Empty(gdx_ApproxWorkspace *ws)
{
    ws->num_points = 0;
    ws->num_chains = 0;
    ws->chain_start = 0;
}

// args: tolerance exponent (1e-k), rational flag
void BM_NurbIsoLine(benchmark::State &state)
{
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    // The first call to Shared builds both surfaces, and it happens here, before the timed loop.
    const gdx_nurb_surf *rec = state.range(1) ? Shared().rational : Shared().plain;
    OpenWorkspace(tol);
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    int64_t points = 0;
    for (auto _ : state) {
        Empty(ws);
        if (gdx__ApproxNurbSurfIso(GDX_NORMALISED, rec, 1, 0.37, 0.0, 1.0) != 0)
            std::abort();
        // Summed over all iterations for the rate, whereas the per-line counter below takes only
        // the last iteration's count.
        points += ws->num_points;
        benchmark::DoNotOptimize(ws->points);
    }
    state.counters["points_per_line"] = static_cast<double>(ws->num_points);
    state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    // ws points at the workspace freed here, so it must not be read after this.
    gdx_FreeApproxWorkspace();
}
// Every tolerance is combined with both surfaces, giving six runs; {5, 1} is the rational surface
// at 1e-5.
BENCHMARK(BM_NurbIsoLine)->ArgsProduct({{2, 3, 5}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_NurbIsoNet(benchmark::State &state)
{
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const gdx_nurb_surf *rec = state.range(1) ? Shared().rational : Shared().plain;
    OpenWorkspace(tol);
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    int64_t points = 0;
    for (auto _ : state) {
        Empty(ws);
        if (gdx__ApproxNurbSurf(0, rec) != 0)
            std::abort();
        // Here num_points covers all the lines of the net together, not a single one.
        points += ws->num_points;
        benchmark::DoNotOptimize(ws->points);
    }
    state.counters["points_per_net"] = static_cast<double>(ws->num_points);
    state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    gdx_FreeApproxWorkspace();
}
BENCHMARK(BM_NurbIsoNet)->ArgsProduct({{2, 3, 5}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace
