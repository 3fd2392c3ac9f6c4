// Benchmarks of surface evaluation: a bicubic NURB surface of 20 x 20 spans, evaluated
// at 1,000,000 parameter pairs per iteration, point only and point with the first
// partials, through the public entry points (lock and dispatch included) and on the
// record directly. The counter per_eval is the time of one evaluation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "gdx.h"
#include "mda.h"
#include "zox.h"

namespace {

constexpr int kSpans = 20;
constexpr int kDegree = 3;
constexpr int kPoints = kSpans + kDegree; // per direction
constexpr int kParms = 1000000;

// A started library with one GDX model holding the surface; built once.
struct Setup {
    db_ptr surface = MDA_NULL_PTR;
    const gdx_nurb_surf *record = nullptr;
    std::vector<double> u, v;
    std::string folder;

    Setup()
    {
        char pattern[] = "/tmp/bench_surf_eval_XXXXXX";
        if (const char *made = mkdtemp(pattern))
            folder = made;
        setenv("ZOLLIB_TMP", folder.c_str(), 1);
        if (zox_Init(0) != 0 || gdx_Init(0) != 0)
            std::abort();
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        gdx_SetModelTypeDefaults(0, &parms);
        int model = 0;
        if (mda_OpenModel(0, &parms, &model) != 0)
            std::abort();

        void *mem = nullptr;
        if (mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), &mem) != 0)
            std::abort();
        auto *rec = static_cast<gdx_nurb_surf *>(mem);
        rec->u_degree = rec->v_degree = kDegree;
        rec->u_order = rec->v_order = kDegree + 1;
        rec->num_of_u_ctrl_pts = rec->num_of_v_ctrl_pts = kPoints;
        rec->num_of_u_knots = rec->num_of_v_knots = kPoints + kDegree + 1;
        rec->u_coords = 4 * kPoints;
        rec->rational = 0;
        const int nk = kPoints + kDegree + 1;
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
                p[0] = i;
                p[1] = j;
                p[2] = std::sin(0.3 * i) * std::cos(0.2 * j);
                p[3] = 1.0;
            }
        rec->u_bounds[0] = rec->v_bounds[0] = 0.0;
        rec->u_bounds[1] = rec->v_bounds[1] = 1.0;
        if (mda_AddEntity(MDA_ADD_KEEP_LOCKED, rec, &surface) != 0)
            std::abort();
        record = rec;

        // Parameters from the classic linear congruential generator.
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 214013u + 2531011u;
            return static_cast<double>((state >> 16) & 0x7fff) / 32767.0;
        };
        u.resize(kParms);
        v.resize(kParms);
        for (int k = 0; k < kParms; ++k) {
            u[k] = next();
            v[k] = next();
        }
    }
};

Setup &Get()
{
    static Setup setup;
    return setup;
}

void Report(benchmark::State &state)
{
    // The time of one evaluation, printed in seconds with an SI prefix ("130n" = 130 ns).
    state.counters["per_eval"] =
        benchmark::Counter(kParms, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SurfPoint(benchmark::State &state)
{
    Setup &s = Get();
    double p[3];
    for (auto _ : state) {
        for (int k = 0; k < kParms; ++k) {
            gdx_EvalSurfPoint(0, s.surface, s.u[k], s.v[k], p);
            benchmark::DoNotOptimize(p);
        }
    }
    Report(state);
}
BENCHMARK(BM_SurfPoint)->Unit(benchmark::kMillisecond);

void BM_SurfFirstPartials(benchmark::State &state)
{
    Setup &s = Get();
    static double table[GDX_SURF_STRIDE + 1][3];
    for (auto _ : state) {
        for (int k = 0; k < kParms; ++k) {
            gdx_EvalSurfDerivs(0, s.surface, s.u[k], s.v[k], 1, table);
            benchmark::DoNotOptimize(table);
        }
    }
    Report(state);
}
BENCHMARK(BM_SurfFirstPartials)->Unit(benchmark::kMillisecond);

void BM_NurbRecordPoint(benchmark::State &state)
{
    Setup &s = Get();
    double table[1][3];
    for (auto _ : state) {
        for (int k = 0; k < kParms; ++k) {
            gdx__EvalNurbSurf(0, s.record, 0, 0, s.u[k], s.v[k], table);
            benchmark::DoNotOptimize(table);
        }
    }
    Report(state);
}
BENCHMARK(BM_NurbRecordPoint)->Unit(benchmark::kMillisecond);

void BM_NurbRecordFirstPartials(benchmark::State &state)
{
    Setup &s = Get();
    static double table[GDX_SURF_STRIDE + 1][3];
    for (auto _ : state) {
        for (int k = 0; k < kParms; ++k) {
            gdx__EvalNurbSurf(0, s.record, 1, 1, s.u[k], s.v[k], table);
            benchmark::DoNotOptimize(table);
        }
    }
    Report(state);
}
BENCHMARK(BM_NurbRecordFirstPartials)->Unit(benchmark::kMillisecond);

} // namespace
