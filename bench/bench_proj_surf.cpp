// Benchmarks of point projection onto a bicubic NURB surface of 8 x 8 spans: points near
// the surface projected from the grid with a fresh grid every time (cold cache) and with
// one grid kept for the run (warm cache), and the NURB record inversion from its
// evaluation grid kept by the caller. Items per second are projections per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench_eval_support.h"
#include "bsp.h"
#include "gdx.h"
#include "gpj.h"
#include "mda.h"
#include "zox.h"

namespace {

constexpr int kSpans = 8, kDegree = 3, kPoints = kSpans + kDegree, kSamples = 4096;

struct Setup {
    bench_eval::ScratchFolder folder{"bench_proj_surf"};
    int model = 0;
    db_ptr surface = MDA_NULL_PTR;
    gdx_nurb_surf *record = nullptr;
    std::vector<double> points; // 3 per sample

    Setup()
    {
        if (zox_Init(0) != 0 || gdx_Init(0) != 0)
            std::abort();
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        gdx_SetModelTypeDefaults(0, &parms);
        if (mda_OpenModel(0, &parms, &model) != 0)
            std::abort();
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
                double *p = rec->ctrl_pts[j] + 4 * i;
                p[0] = i, p[1] = j, p[2] = std::sin(0.5 * i) * std::cos(0.4 * j), p[3] = 1.0;
            }
        rec->u_bounds[0] = rec->v_bounds[0] = 0.0;
        rec->u_bounds[1] = rec->v_bounds[1] = 1.0;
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
