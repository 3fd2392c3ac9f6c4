// Benchmarks of NURB curve approximation: a spatial cubic of 100 spans (about 100 units
// across) and a rational quadratic full circle of radius 10, each within chord
// tolerances of 1e-2, 1e-3 and 1e-4 of its size, and the offsets by 1 (normal z) of the
// circle and of the cubic flattened into the xy plane. Each iteration writes one chain
// into a workspace opened once; the counters give the points produced and the points per
// second.
#include <benchmark/benchmark.h>

#include "bench_gdx_model.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>


#include "eam.h"
#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "mda.h"
#include "zox.h"

namespace {

int Model() { return bench_gdx::Model("bench_approx_curve"); }

// An unstored NURB record from knots and homogeneous points.
gdx_nurb_curve *MakeNurb(int degree, const std::vector<double> &knots, const std::vector<double> &points,
                         bool rational)
{
    void *record = nullptr;
    mda_AllocEntityMem(0, Model(), gdx_MakeTF(GDX_NURB_CURVE), &record);
    auto *rec = static_cast<gdx_nurb_curve *>(record);
    rec->degree = degree;
    rec->order = degree + 1;
    rec->num_of_knots = static_cast<int32_t>(knots.size());
    rec->num_of_ctrl_pts = static_cast<int32_t>(points.size() / 4);
    rec->rational = rational ? 1 : 0;
    mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * knots.size()), &rec->knots);
    mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * points.size()), &rec->ctrl_pts);
    std::copy(knots.begin(), knots.end(), rec->knots);
    std::copy(points.begin(), points.end(), rec->ctrl_pts);
    rec->bounds[0] = knots[degree];
    rec->bounds[1] = knots[knots.size() - degree - 1];
    return rec;
}

gdx_nurb_curve *CubicOf100Spans(double z_scale = 1.0)
{
    std::vector<double> knots(4, 0.0), points;
    for (int i = 1; i < 100; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), 4, 100.0);
    for (int i = 0; i < 103; ++i)
        points.insert(points.end(), {double(i), 3 * std::sin(0.3 * i), z_scale * 2 * std::cos(0.17 * i), 1.0});
    return MakeNurb(3, knots, points, false);
}

gdx_nurb_curve *RationalCircle()
{
    const double w = std::sqrt(0.5), r = 10;
    const double xs[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
    const double ys[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<double> points;
    for (int i = 0; i < 9; ++i) {
        const double wi = i % 2 ? w : 1.0;
        points.insert(points.end(), {wi * r * xs[i], wi * r * ys[i], 0.0, wi});
    }
    return MakeNurb(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, points, true);
}

// The curve itself, or its offset by distance with normal z.
void Approximate(benchmark::State &state, gdx_nurb_curve *rec, double tol, bool offset = false,
                 double distance = 0.0)
{
    const double normal[3] = {0.0, 0.0, 1.0};
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc);
    gdx_SetApproxTolerance(tol);
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    int points = 0;
    for (auto _ : state) {
        ws->num_points = 0;
        ws->chain_start = 0;
        const int status = offset ? gdx__ApproxOffsetCurve(0, rec, normal, distance, rec->bounds[0], rec->bounds[1])
                                  : gdx__ApproxNurbCurve(0, rec);
        if (status != 0) {
            state.SkipWithError("approximation failed");
            break;
        }
        points = ws->num_points;
        benchmark::DoNotOptimize(ws->points);
    }
    gdx_FreeApproxWorkspace();
    mda_FreeMem(0, rec);
    state.counters["points"] = points;
    state.counters["points_per_s"] =
        benchmark::Counter(static_cast<double>(points) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ApproxCubic100Spans(benchmark::State &state)
{
    Approximate(state, CubicOf100Spans(), 100.0 * std::pow(10.0, -static_cast<double>(state.range(0))));
}
BENCHMARK(BM_ApproxCubic100Spans)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_ApproxRationalCircle(benchmark::State &state)
{
    Approximate(state, RationalCircle(), 20.0 * std::pow(10.0, -static_cast<double>(state.range(0))));
}
BENCHMARK(BM_ApproxRationalCircle)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_ApproxOffsetPlanarCubic100Spans(benchmark::State &state)
{
    Approximate(state, CubicOf100Spans(0.0), 100.0 * std::pow(10.0, -static_cast<double>(state.range(0))), true, 1.0);
}
BENCHMARK(BM_ApproxOffsetPlanarCubic100Spans)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_ApproxOffsetRationalCircle(benchmark::State &state)
{
    Approximate(state, RationalCircle(), 20.0 * std::pow(10.0, -static_cast<double>(state.range(0))), true, 1.0);
}
BENCHMARK(BM_ApproxOffsetRationalCircle)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
