// Benchmark of the trimmed-domain mesh: a bicubic 6 x 6 NURB patch of size 1 (heights up
// to 0.2) trimmed by a circle of radius 0.45 with a circular hole of radius 0.2 (256 and
// 128 chords in the parameter square), meshed at the tolerances 1e-2, 1e-3 and 1e-4 of
// its size. The counters give the triangles of the mesh and the largest distance,
// measured after the timed runs, between the facets (at their centres and edge
// midpoints) and the surface at the same parameters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_gdx_model.h"
#include "eam.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mth.h"

namespace {

db_ptr Patch()
{
    static const db_ptr surface = [] {
        const int model = bench_gdx::Model("bench_facet_mesh");
        gdx_nurb_surf *rec = bench_gdx::UniformNurbSurf(model, 3, 3, false, [](int i, int j, double *c) {
            c[0] = i / 5.0;
            c[1] = j / 5.0;
            c[2] = 0.2 * std::sin(1.3 * i + 0.4) * std::cos(0.9 * j - 0.3);
            c[3] = 1.0;
        });
        db_ptr handle = MDA_NULL_PTR;
        if (mda_AddEntity(MDA_ADD_BACKPTRS, rec, &handle) != 0)
            std::abort();
        return handle;
    }();
    return surface;
}

// The two loops (outer counter-clockwise, hole clockwise), each closed.
struct Loops {
    std::vector<int> counts;
    std::vector<double> uv, xyz;
};
const Loops &TrimLoops()
{
    static const Loops loops = [] {
        Loops l;
        const struct {
            double r;
            int n;
            double turn;
        } circles[] = {{0.45, 256, 1.0}, {0.2, 128, -1.0}};
        for (const auto &c : circles) {
            l.counts.push_back(c.n + 1);
            for (int i = 0; i <= c.n; ++i) {
                const double a = c.turn * 2.0 * M_PI * (i % c.n) / c.n;
                const double u = 0.5 + c.r * std::cos(a), v = 0.5 + c.r * std::sin(a);
                double p[3];
                gdx_EvalSurfPoint(GDX_NORMALISED, Patch(), u, v, p);
                l.uv.insert(l.uv.end(), {u, v});
                l.xyz.insert(l.xyz.end(), p, p + 3);
            }
        }
        return l;
    }();
    return loops;
}

template <class T>
T *HeapCopy(const std::vector<T> &v)
{
    auto *p = static_cast<T *>(std::malloc(v.size() * sizeof(T)));
    std::memcpy(p, v.data(), v.size() * sizeof(T));
    return p;
}

// One mesh into a fresh workspace at tol; the workspace stays open.
void MeshOnce(double tol)
{
    while (gdx_ApproxWorkspaceStack)
        gdx_FreeApproxWorkspace();
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc);
    gdx_SetApproxTolerance(tol);
    const gdx__ApproxPointTolGuard point_tol(tol);
    const Loops &src = TrimLoops();
    gdx__FacetLoops L;
    L.nloops = 2;
    L.counts = HeapCopy(src.counts);
    L.uv = HeapCopy(src.uv);
    L.model = HeapCopy(src.xyz);
    L.total = static_cast<int>(src.uv.size() / 2);
    mth_UpdateBox(0, 2, L.total, L.uv, L.min, L.max);
    L.extent[0] = L.max[0] - L.min[0];
    L.extent[1] = L.max[1] - L.min[1];
    if (gdx__FacetMeshLoops(Patch(), L) != 0)
        std::abort();
}

// Triangles of the strips (cells split along A-C, those with a repeated corner left out)
// and their largest distance from the surface.
void Measure(int *triangles, double *deviation)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    *triangles = 0;
    *deviation = 0.0;
    auto check = [&](int a, int b, int c) {
        if (a == b || b == c || a == c)
            return;
        ++*triangles;
        const int corner[3] = {a, b, c};
        const double w[4][3] = {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}};
        for (const auto &wt : w) {
            double x[3] = {0, 0, 0}, uv[2] = {0, 0}, s[3];
            for (int k = 0; k < 3; ++k) {
                for (int d = 0; d < 3; ++d)
                    x[d] += wt[k] * ws->points[corner[k]][d];
                uv[0] += wt[k] * ws->parms[corner[k]][0];
                uv[1] += wt[k] * ws->parms[corner[k]][1];
            }
            gdx_EvalSurfPoint(GDX_NORMALISED, Patch(), uv[0], uv[1], s);
            *deviation = std::max(*deviation, mth_Distance(3, x, s));
        }
    };
    int from = 0;
    for (int st = 0; st < ws->num_strips; ++st) {
        for (int k = from; k + 1 < ws->strip_ends[st]; ++k) {
            const int A = ws->pairs[k].first, B = ws->pairs[k].second;
            const int D = ws->pairs[k + 1].first, C = ws->pairs[k + 1].second;
            check(A, B, C);
            check(A, C, D);
        }
        from = ws->strip_ends[st];
    }
}

void BM_FacetMeshTrimmedBicubic(benchmark::State &state)
{
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    Patch();
    TrimLoops();
    for (auto _ : state)
        MeshOnce(tol);
    int triangles = 0;
    double deviation = 0.0;
    Measure(&triangles, &deviation);
    state.counters["triangles"] = triangles;
    state.counters["max_deviation"] = deviation;
    state.counters["tolerance"] = tol;
    while (gdx_ApproxWorkspaceStack)
        gdx_FreeApproxWorkspace();
}
BENCHMARK(BM_FacetMeshTrimmedBicubic)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
