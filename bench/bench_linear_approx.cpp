// Benchmarks of the approximation driver on the host's road (point mesh, polygon shell):
// a torus (R = 3, r = 1) approximated within 1e-2, 1e-3 and 1e-4, the whole request from
// opening the workspace to the freed result; and the result record alone, built from a
// ready workspace of an n x n point grid in strips, planar and with every quadrilateral
// twisted (so that each is split), counted in polygons per second.
#include <benchmark/benchmark.h>

#include "bench_gdx_model.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "mda.h"
#include "mda_mem.h"
#include "zox.h"

namespace {

int Model() { return bench_gdx::Model("bench_linear_approx"); }

db_ptr Torus()
{
    static db_ptr torus = [] {
        void *record = nullptr;
        mda_AllocEntityMem(0, Model(), gdx_MakeTF(GDX_TORUS), &record);
        auto *rec = static_cast<gdx_torus *>(record);
        rec->axis_vec[2] = 1.0;
        rec->ref_vec[0] = 1.0;
        rec->maj_radius = 3.0;
        rec->min_radius = 1.0;
        db_ptr h = MDA_NULL_PTR;
        mda_AddEntity(MDA_ADD_BACKPTRS, record, &h);
        return h;
    }();
    return torus;
}

void BM_TorusPolygonShell(benchmark::State &state)
{
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const db_ptr torus = Torus();
    gdx_LinearApproxParms p;
    gdx_LinearApproxDefaults(0, &p);
    p.tolerance = tol;
    p.mesh_flag = 1;
    int polygons = 0;
    for (auto _ : state) {
        int count = 0;
        void **results = nullptr;
        if (gdx_LinearApprox(GDX_LINAPPROX_POLYGONS, &p, torus, Model(), &count, &results) != 0 || count != 1) {
            state.SkipWithError("the torus could not be approximated");
            break;
        }
        polygons = static_cast<const gdx_poly_shell *>(results[0])->num_polygons;
        gdx__FreeEntityRecordTree(0, results[0]);
        std::free(results);
    }
    state.counters["polygons"] = polygons;
    state.counters["polygons/s"] =
        benchmark::Counter(static_cast<double>(polygons) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TorusPolygonShell)->DenseRange(2, 4)->Unit(benchmark::kMillisecond);

// A workspace holding an n x n grid (z = 0, or z alternating 0 and 1 so that no
// quadrilateral is planar) joined into n - 1 strips.
void FillGrid(int n, bool twisted)
{
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    gdx_NewApproxWorkspace(GDX_APPROX_NESTED, n * n, -1, 0, &desc);
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double *q = ws->points[ws->num_points++];
            q[0] = j;
            q[1] = i;
            q[2] = twisted ? ((i + j) % 2) : 0.0;
        }
        gdx__ApproxEndChain();
    }
    gdx__ApproxEnsurePairs(n * (n - 1));
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < n; ++j)
            gdx__ApproxAddPair(i * n + j, (i + 1) * n + j);
        gdx__ApproxEndStrip();
    }
}

void BM_PolygonShellFromGrid(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const bool twisted = state.range(1) != 0;
    const gdx__ApproxResultSpec spec{GDX_LINAPPROX_POLYGONS, Model(), GDX_CURVE_BOUNDED_SURF, 0, nullptr,
                                     MDA_NULL_PTR, MDA_NULL_PTR};
    int polygons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FillGrid(n, twisted);
        state.ResumeTiming();
        void *record = nullptr;
        int type = -1;
        if (gdx__ApproxWorkspaceToRecord(spec, &record, &type) != 0) {
            state.SkipWithError("no record");
            break;
        }
        polygons = static_cast<const gdx_poly_shell *>(record)->num_polygons;
        state.PauseTiming();
        mda_FreeMem(0, record);
        gdx_FreeApproxWorkspace();
        state.ResumeTiming();
    }
    state.counters["polygons"] = polygons;
    state.counters["polygons/s"] =
        benchmark::Counter(static_cast<double>(polygons) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PolygonShellFromGrid)->Args({100, 0})->Args({100, 1})->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMillisecond);

} // namespace
