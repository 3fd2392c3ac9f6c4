// Benchmarks of the refit loop: the conversion of a rational circle (quadratic) to a
// non-rational cubic within 1e-4 and 1e-6, of a quintic space curve with a corner to a
// cubic within 1e-4 (two pieces, joined), and the family refit of a cubic of 40 spans to
// a quadratic within 1e-4 from a single Bezier span.
#include <benchmark/benchmark.h>

#include "bench_gdx_model.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bsp.h"
#include "bsp_private.h"
#include "gdx.h"
#include "mda.h"
#include "zox.h"

namespace {

int Model() { return bench_gdx::Model("bench_bsp_refit"); }

// A curve record for the model from knots, Cartesian points and weights (empty: 1).
gdx_nurb_curve *Curve(int degree, const std::vector<double> &U, const std::vector<double> &xyz,
                      const std::vector<double> &w)
{
    const int n = static_cast<int>(xyz.size() / 3);
    gdx_nurb_curve *c = nullptr;
    bsp__NewCurve(Model(), degree, static_cast<int>(U.size()), n, &c);
    std::copy(U.begin(), U.end(), c->knots);
    for (int i = 0; i < n; ++i) {
        const double wi = w.empty() ? 1.0 : w[i];
        for (int k = 0; k < 3; ++k)
            c->ctrl_pts[4 * i + k] = wi * xyz[3 * i + k];
        c->ctrl_pts[4 * i + 3] = wi;
    }
    c->rational = w.empty() ? 0 : 1;
    c->bounds[0] = U[degree];
    c->bounds[1] = U[n];
    return c;
}

gdx_nurb_curve *Circle()
{
    const double r = 2.0, h = std::sqrt(0.5);
    return Curve(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4},
                 {r, 0, 0, r, r, 0, 0, r, 0, -r, r, 0, -r, 0, 0, -r, -r, 0, 0, -r, 0, r, -r, 0, r, 0, 0},
                 {1, h, 1, h, 1, h, 1, h, 1});
}

gdx_nurb_curve *KinkedQuintic()
{
    return Curve(5, {0, 0, 0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1, 1, 1.4, 2, 2, 2, 2, 2, 2},
                 {0, 0, 0, 1, 2, 0.5, 2, 3, 1, 3, 2, 0, 4, 1, -1, 5, 2, 0, 6, 4, 1,
                  6.5, 2, 2, 5, 0, 3, 4, -1, 2, 3, -3, 1, 2, -2, 0, 1, -4, 0.5, 0, -2, 1},
                 {});
}

// A cubic of 40 spans through a space curve's control polygon.
gdx_nurb_curve *LongCubic()
{
    std::vector<double> U(4, 0.0), xyz;
    for (int i = 1; i < 40; ++i)
        U.push_back(i);
    U.insert(U.end(), 4, 40.0);
    const int n = static_cast<int>(U.size()) - 4;
    for (int i = 0; i < n; ++i)
        xyz.insert(xyz.end(), {double(i), 3.0 * std::sin(0.4 * i), std::cos(0.3 * i)});
    return Curve(3, U, xyz, {});
}

void Convert(benchmark::State &state, gdx_nurb_curve *c, int degree, double tol)
{
    int ncp = 0;
    for (auto _ : state) {
        gdx_nurb_curve *out = nullptr;
        if (gdx__ConvertNurbToNurbCurve(0, Model(), c, tol, 30, degree, &out) != 0) {
            state.SkipWithError("conversion failed");
            break;
        }
        ncp = out->num_of_ctrl_pts;
        benchmark::DoNotOptimize(out);
        mda_FreeMem(0, out);
    }
    state.counters["ctrl_pts"] = ncp;
    mda_FreeMem(0, c);
}

void BM_CircleToCubic(benchmark::State &state)
{
    Convert(state, Circle(), 3, state.range(0) == 4 ? 1e-4 : 1e-6);
}
BENCHMARK(BM_CircleToCubic)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_KinkedQuinticToCubic(benchmark::State &state) { Convert(state, KinkedQuintic(), 3, 1e-4); }
BENCHMARK(BM_KinkedQuinticToCubic)->Unit(benchmark::kMillisecond);

void BM_FamilyRefitToQuadratic(benchmark::State &state)
{
    gdx_nurb_curve *c = LongCubic();
    int ncp = 0;
    for (auto _ : state) {
        int N = 3, n = 20;
        double *Z = static_cast<double *>(std::malloc(sizeof(double) * 6));
        for (int i = 0; i < 3; ++i) {
            Z[i] = 0.0;
            Z[3 + i] = 40.0;
        }
        double *U = nullptr;
        gdx__RefitSampleParms(0, c->knots, c->num_of_knots, 0.0, 40.0, &U, &n);
        if (gdx__RefitNurbCurveDegree(0, Model(), c, &U, &n, &Z, 2, &N, 1e-4, 40) != 0)
            state.SkipWithError("refit failed");
        ncp = N;
        benchmark::DoNotOptimize(Z);
        std::free(U);
        std::free(Z);
    }
    state.counters["ctrl_pts"] = ncp;
    mda_FreeMem(0, c);
}
BENCHMARK(BM_FamilyRefitToQuadratic)->Unit(benchmark::kMillisecond);

} // namespace
