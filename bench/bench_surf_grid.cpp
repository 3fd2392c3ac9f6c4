// Benchmarks of grid evaluation and meshing of a bicubic NURB surface of 20 x 20 spans:
// the grid evaluator on 100 x 100 and 1,000 x 1,000 parameters against point-by-point
// evaluation of the same nodes (interleaved rounds, ns per point and the ratio), and the
// mesh of the surface within the chord tolerances 1e-2, 1e-3 and 1e-4 (points produced
// and points per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_eval_support.h"
#include "bsp_private.h"
#include "eam.h"
#include "gdx.h"
#include "gdx_approx_private.h"
#include "mda.h"
#include "zox.h"

namespace {

// Measures work on one NURB record that is built on first use and then shared by the benchmarks.
// This folder object is a global, so it exists before main and therefore before Surface starts the
// library. The grid benchmark compares two closures writing to one buffer, while the mesh
// benchmark passes its settings and result through the library's current approximation workspace.
bench_eval::ScratchFolder g_folder("bench_surf_grid");

// A wavy bicubic surface on [0, 1]^2 with uniform interior knots, built once.
gdx_nurb_surf *Surface()
{
    // The lambda runs once, on the first call, and later calls return the same pointer. The record
    // is used directly and is never added to the model as an entity.
    static gdx_nurb_surf *rec = [] {
        zox_Init(0);
        gdx_Init(0);
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        gdx_SetModelTypeDefaults(0, &parms);
        int model = 0;
        mda_OpenModel(0, &parms, &model);
        const int spans = 20, p = 3, n = spans + p;
        gdx_nurb_surf *s = nullptr;
        mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), reinterpret_cast<void **>(&s));
        std::vector<double> U(static_cast<std::size_t>(n + p + 1));
        // With n = 23 and p = 3 there are 27 knots: k = 0 to 3 give 0, k = 4 gives 0.05, k = 22
        // gives 0.95 and k = 23 to 26 give 1. The same vector serves both directions.
        for (int k = 0; k < n + p + 1; ++k)
            U[static_cast<std::size_t>(k)] = k <= p ? 0.0 : k >= n ? 1.0 : static_cast<double>(k - p) / spans;
        std::vector<double> net(4 * static_cast<std::size_t>(n) * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Row j, point i, four doubles each: i = 2, j = 1 starts at 4 * (23 + 2) = 100.
                double *c = &net[4 * (static_cast<std::size_t>(j) * n + i)];
                c[0] = static_cast<double>(i) / (n - 1);
                c[1] = static_cast<double>(j) / (n - 1);
                c[2] = 0.05 * std::sin(0.9 * i) * std::cos(0.7 * j);
                c[3] = 1.0;
            }
        s->u_degree = s->v_degree = p;
        s->u_order = s->v_order = p + 1;
        bsp__SetSurfArrays(s, U.data(), n + p + 1, U.data(), n + p + 1, net.data(), n, n);
        s->u_bounds[0] = s->v_bounds[0] = 0.0;
        s->u_bounds[1] = s->v_bounds[1] = 1.0;
        return s;
    }();
    return rec;
}

void BM_GridAgainstPointwise(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    gdx_nurb_surf *rec = Surface();
    std::vector<double> L(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        L[static_cast<std::size_t>(i)] = static_cast<double>(i) / (n - 1);
    // Three doubles per node; at n = 1000 that is 3,000,000 doubles, or 24 MB.
    std::vector<double> out(3 * static_cast<std::size_t>(n) * n);
    gdx_NurbSurfEval ev;
    gdx__InitNurbSurfEval(rec, &ev);
    const int count = n * n;
    // Both closures ignore their count argument and always evaluate all n * n nodes, so count must
    // be passed to RunRounds as exactly that number. Capturing by reference is fine because they
    // are used only within this function.
    std::vector<bench_eval::Path> paths = {
        {"grid", [&](int) { gdx__EvalNurbSurfGrid(0, rec, L.data(), n, L.data(), n, out.data()); }},
        {"pointwise",
         [&](int) {
             double *o = out.data();
             for (int i = 0; i < n; ++i)
                 for (int j = 0; j < n; ++j, o += 3)
                     gdx__NurbSurfEvalPoint(&ev, 0, L[static_cast<std::size_t>(i)], L[static_cast<std::size_t>(j)], o);
         }},
    };
    // The 1 selects the pointwise path as the reference.
    bench_eval::RunRounds(state, paths, 1, count);
    benchmark::DoNotOptimize(out.data());
    // Doubled because both paths evaluate every node in an iteration: n = 100 gives 20,000 items.
    state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(count));
}
BENCHMARK(BM_GridAgainstPointwise)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_NurbMeshWithinTol(benchmark::State &state)
{
    // The argument is a negative power of ten, so 3 means a tolerance of 0.001.
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    gdx_nurb_surf *rec = Surface();
    int points = 0;
    for (auto _ : state) {
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        // The setters and the mesher take no workspace argument, so this must come before them.
        // Opening and freeing lie inside the loop and are part of the measured time.
        gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc);
        gdx_SetApproxTolerance(tol);
        gdx_SetApproxPointType(GDX_POINTS_AND_PARMS);
        gdx__ApproxNurbSurfMesh(0, rec);
        // Has to be read before gdx_FreeApproxWorkspace releases the workspace.
        points = gdx_ApproxWorkspaceStack->num_points;
        gdx_FreeApproxWorkspace();
    }
    state.counters["points"] = points;
    // Surface and tolerance are the same in each iteration, so the last point count stands for all
    // of them.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points));
}
BENCHMARK(BM_NurbMeshWithinTol)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
