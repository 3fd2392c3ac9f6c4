// Benchmarks of the approximation driver on the host's road (point mesh, polygon shell):
// a torus (R = 3, r = 1) approximated within 1e-2, 1e-3 and 1e-4, the whole request from
// opening the workspace to the freed result; and the result record alone, built from a
// ready workspace of an n x n point grid in strips, planar and with every quadrilateral
// twisted (so that each is split), counted in polygons per second; and an offset surface
// (a bicubic 6 x 6 NURB bump offset by 0.2) as an iso-line net and as a polygon shell.
#include <benchmark/benchmark.h>

#include "bench_gdx_model.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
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


// A bicubic NURB bump over [0, 5] x [0, 5] on clamped uniform knots, offset by 0.2.
db_ptr OffsetBump()
{
    static db_ptr offset = [] {
        constexpr int n = 6, p = 3;
        void *record = nullptr;
        mda_AllocEntityMem(0, Model(), gdx_MakeTF(GDX_NURB_SURF), &record);
        auto *rec = static_cast<gdx_nurb_surf *>(record);
        const double knots[n + p + 1] = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
        rec->u_degree = rec->v_degree = p;
        rec->u_order = rec->v_order = p + 1;
        rec->num_of_u_knots = rec->num_of_v_knots = n + p + 1;
        rec->num_of_u_ctrl_pts = rec->num_of_v_ctrl_pts = n;
        rec->u_coords = 4 * n;
        for (double **field : {&rec->u_knots, &rec->v_knots}) {
            mda_AllocMem(0, rec, static_cast<int32_t>(sizeof knots), field);
            std::memcpy(*field, knots, sizeof knots);
        }
        mda_AllocArray(0, rec, sizeof(double), &rec->ctrl_pts, 2, n, 4 * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                double *c = rec->ctrl_pts[j] + 4 * i;
                c[0] = i;
                c[1] = j;
                c[2] = 0.8 * std::sin(1.1 * i) * std::cos(0.7 * j);
                c[3] = 1.0;
            }
        rec->u_bounds[0] = rec->v_bounds[0] = 0.0;
        rec->u_bounds[1] = rec->v_bounds[1] = 3.0;
        db_ptr base = MDA_NULL_PTR;
        mda_AddEntity(MDA_ADD_BACKPTRS, record, &base);
        mda_AllocEntityMem(0, Model(), gdx_MakeTF(GDX_OFFSET_SURF), &record);
        auto *off = static_cast<gdx_offset_surf *>(record);
        off->off_distance = 0.2;
        off->surface = base;
        db_ptr h = MDA_NULL_PTR;
        mda_AddEntity(MDA_ADD_BACKPTRS, record, &h);
        return h;
    }();
    return offset;
}

// Arguments: the tolerance exponent and the mesh flag (0 iso-line net, 1 polygon shell).
void BM_OffsetNurbSurf(benchmark::State &state)
{
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const bool mesh = state.range(1) != 0;
    const db_ptr surface = OffsetBump();
    gdx_LinearApproxParms p;
    gdx_LinearApproxDefaults(0, &p);
    p.tolerance = tol;
    p.mesh_flag = mesh ? 1 : 0;
    int size = 0;
    for (auto _ : state) {
        int count = 0;
        void **results = nullptr;
        if (gdx_LinearApprox(mesh ? GDX_LINAPPROX_POLYGONS : 0, &p, surface, Model(), &count, &results) != 0 ||
            count < 1) {
            state.SkipWithError("the offset surface could not be approximated");
            break;
        }
        size = count;
        if (mesh)
            size = static_cast<const gdx_poly_shell *>(results[0])->num_polygons;
        gdx__ApproxFreeResults(mesh ? GDX_LINAPPROX_POLYGONS : 0, count, results);
    }
    state.counters[mesh ? "polygons" : "results"] = size;
}
BENCHMARK(BM_OffsetNurbSurf)->ArgsProduct({{2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
