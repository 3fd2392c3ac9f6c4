// Benchmarks of iso lines of a bicubic NURB surface of 20 x 20 spans (23 x 23 units,
// plain and rational): one iso line along u, and the net of 5 x 5 iso lines, within
// chord tolerances 1e-2, 1e-3 and 1e-5. Counters: points produced per line or net, and
// points per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench_eval_support.h"
#include "eam.h"
#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "mda.h"
#include "zox.h"

namespace {

constexpr int kSpans = 20;
constexpr int kDegree = 3;
constexpr int kPoints = kSpans + kDegree;

struct Setup {
    bench_eval::ScratchFolder folder{"bench_surf_iso"};
    int model = 0;
    gdx_nurb_surf *plain = nullptr;
    gdx_nurb_surf *rational = nullptr;

    gdx_nurb_surf *Make(bool rat)
    {
        void *mem = nullptr;
        if (mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), &mem) != 0)
            std::abort();
        auto *rec = static_cast<gdx_nurb_surf *>(mem);
        rec->u_degree = rec->v_degree = kDegree;
        rec->u_order = rec->v_order = kDegree + 1;
        rec->num_of_u_ctrl_pts = rec->num_of_v_ctrl_pts = kPoints;
        const int nk = kPoints + kDegree + 1;
        rec->num_of_u_knots = rec->num_of_v_knots = nk;
        rec->u_coords = 4 * kPoints;
        rec->rational = rat ? 1 : 0;
        if (mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * nk), &rec->u_knots) != 0 ||
            mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * nk), &rec->v_knots) != 0 ||
            mda_AllocArray(0, rec, sizeof(double), &rec->ctrl_pts, 2, kPoints, 4 * kPoints) != 0)
            std::abort();
        for (int k = 0; k < nk; ++k) {
            const int c = k < kDegree ? 0 : (k > kPoints ? kSpans : k - kDegree);
            rec->u_knots[k] = rec->v_knots[k] = static_cast<double>(c) / kSpans;
        }
        for (int j = 0; j < kPoints; ++j)
            for (int i = 0; i < kPoints; ++i) {
                const double s = std::sin(0.7 * i + 0.3 * j);
                const double w = rat ? 1.0 + 0.5 * s * s : 1.0;
                double *p = rec->ctrl_pts[j] + 4 * i;
                p[0] = w * i;
                p[1] = w * j;
                p[2] = w * 2.0 * std::sin(0.3 * i) * std::cos(0.2 * j);
                p[3] = w;
            }
        rec->u_bounds[0] = rec->v_bounds[0] = 0.0;
        rec->u_bounds[1] = rec->v_bounds[1] = 1.0;
        return rec;
    }
    Setup()
    {
        if (zox_Init(0) != 0 || gdx_Init(0) != 0)
            std::abort();
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        gdx_SetModelTypeDefaults(0, &parms);
        if (mda_OpenModel(0, &parms, &model) != 0)
            std::abort();
        plain = Make(false);
        rational = Make(true);
    }
    ~Setup()
    {
        mda_FreeMem(0, plain);
        mda_FreeMem(0, rational);
        mda_CloseAllModels(0);
        gdx_Terminate(0);
        zox_Terminate(0);
    }
};

Setup &Shared()
{
    static Setup setup;
    return setup;
}

void OpenWorkspace(double tol)
{
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    if (gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc) != 0 || gdx_SetApproxTolerance(tol) != 0 ||
        gdx_SetApproxMethod(GDX_TOLERANCE) != 0 || gdx_SetApproxPointType(GDX_POINTS_AND_PARMS) != 0)
        std::abort();
}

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
    const gdx_nurb_surf *rec = state.range(1) ? Shared().rational : Shared().plain;
    OpenWorkspace(tol);
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    int64_t points = 0;
    for (auto _ : state) {
        Empty(ws);
        if (gdx__ApproxNurbSurfIso(GDX_NORMALISED, rec, 1, 0.37, 0.0, 1.0) != 0)
            std::abort();
        points += ws->num_points;
        benchmark::DoNotOptimize(ws->points);
    }
    state.counters["points_per_line"] = static_cast<double>(ws->num_points);
    state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    gdx_FreeApproxWorkspace();
}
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
        points += ws->num_points;
        benchmark::DoNotOptimize(ws->points);
    }
    state.counters["points_per_net"] = static_cast<double>(ws->num_points);
    state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    gdx_FreeApproxWorkspace();
}
BENCHMARK(BM_NurbIsoNet)->ArgsProduct({{2, 3, 5}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace
