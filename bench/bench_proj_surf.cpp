// Benchmarks of point projection onto a bicubic NURB surface of 8 x 8 spans: points near
// the surface projected from the grid with a fresh grid every time (cold cache) and with
// one grid kept for the run (warm cache), and the NURB record inversion from its
// evaluation grid kept by the caller. Items per second are projections per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench_eval_support.h"
#include "bench_gdx_model.h"
#include "bsp.h"
#include "gdx.h"
#include "gpj.h"
#include "mda.h"
#include "zox.h"

namespace {

constexpr int kSpans = 8, kDegree = 3, kPoints = kSpans + kDegree, kSamples = 4096;

struct Setup {
    int model = bench_gdx::Model("bench_proj_surf");
    db_ptr surface = MDA_NULL_PTR;
    gdx_nurb_surf *record = nullptr;
    std::vector<double> points; // 3 per sample

    Setup()
    {
        gdx_nurb_surf *rec = bench_gdx::UniformNurbSurf(model, kSpans, kDegree, false, [](int i, int j, double *p) {
            p[0] = i, p[1] = j, p[2] = std::sin(0.5 * i) * std::cos(0.4 * j), p[3] = 1.0;
        });
        if (mda_AddEntity(MDA_ADD_KEEP_LOCKED, rec, &surface) != 0)
            std::abort();
        record = rec;
        bench_eval::Lcg rng(99);
        for (int k = 0; k < kSamples; ++k) {
            points.push_back(rng.Next() * (kPoints - 1));
            points.push_back(rng.Next() * (kPoints - 1));
            points.push_back(rng.Next() * 2.0 - 0.5);
        }
    }
};

Setup &Get()
{
    static Setup s;
    return s;
}

void BM_ProjectPointSurfaceColdCache(benchmark::State &state)
{
    Setup &s = Get();
    int k = 0;
    for (auto _ : state) {
        double foot[3], u, v;
        const int rc = gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, s.surface, &s.points[3 * k], 0, 0, 10, foot,
                                                     &u, &v);
        benchmark::DoNotOptimize(rc);
        k = (k + 1) % kSamples;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProjectPointSurfaceColdCache);

void BM_ProjectPointSurfaceWarmCache(benchmark::State &state)
{
    Setup &s = Get();
    gdx_rect_mesh *cache = nullptr;
    int k = 0;
    for (auto _ : state) {
        double foot[3], u, v;
        const int rc = gdx__ProjectPointSurfaceDb(GDX_PROJ_SEARCH, s.model, s.surface, &cache, &s.points[3 * k], 0, 0,
                                                  10, foot, &u, &v);
        benchmark::DoNotOptimize(rc);
        k = (k + 1) % kSamples;
    }
    mda_FreeMem(0, cache);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProjectPointSurfaceWarmCache);

void BM_ProjectPointNurbSurfKeptGrid(benchmark::State &state)
{
    Setup &s = Get();
    const gdx_SurfRange range = {0, 1, 0, 1};
    int ku = 0, kv = 0, k = 0;
    gdx_PointNet net = nullptr;
    for (auto _ : state) {
        double foot[3], u, v;
        int status = 0;
        const int rc = gdx__ProjectPointNurbSurf(0, s.record, &s.points[3 * k], -1, -1, net ? 1 : 0, &ku, &kv, &net,
                                                 &range, 8, 1e-10, 4e-6, &u, &v, foot, &status);
        benchmark::DoNotOptimize(rc);
        k = (k + 1) % kSamples;
    }
    gdx__FreePointNet(net);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProjectPointNurbSurfKeptGrid);

} // namespace
