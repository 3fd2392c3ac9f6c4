// Benchmarks of surface evaluation: a bicubic NURB surface of 20 x 20 spans, evaluated
// at 1,000,000 parameter pairs per iteration, point only and point with the first
// partials, through the public entry points (lock and dispatch included) and on the
// record directly. The counter per_eval is the time of one evaluation. Where a SISL
// library was found at configure time, the same surface is evaluated with it as well and
// its cases report the ratio of our record evaluator's time to its time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "gdx.h"
#include "mda.h"
#include "zox.h"

#ifdef ZOLQA_WITH_SISL
extern "C" {
#include <sisl.h>
}
#endif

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

// ns per evaluation of each keyed case, for the ratios of the SISL cases.
std::map<std::string, double> &Results()
{
    static std::map<std::string, double> results;
    return results;
}

// The benchmark loop around body (all kParms evaluations); reports per_eval and, under
// a key, keeps the ns per evaluation.
template <class Body>
void Run(benchmark::State &state, const char *key, Body body)
{
    double ns = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state);
    if (key != nullptr && state.iterations() > 0)
        Results()[key] = ns / (static_cast<double>(state.iterations()) * kParms);
}

void BM_SurfPoint(benchmark::State &state)
{
    Setup &s = Get();
    double p[3];
    Run(state, nullptr, [&] {
        for (int k = 0; k < kParms; ++k) {
            gdx_EvalSurfPoint(0, s.surface, s.u[k], s.v[k], p);
            benchmark::DoNotOptimize(p);
        }
    });
}
BENCHMARK(BM_SurfPoint)->Unit(benchmark::kMillisecond);

void BM_SurfFirstPartials(benchmark::State &state)
{
    Setup &s = Get();
    static double table[GDX_SURF_STRIDE + 1][3];
    Run(state, nullptr, [&] {
        for (int k = 0; k < kParms; ++k) {
            gdx_EvalSurfDerivs(0, s.surface, s.u[k], s.v[k], 1, table);
            benchmark::DoNotOptimize(table);
        }
    });
}
BENCHMARK(BM_SurfFirstPartials)->Unit(benchmark::kMillisecond);

void BM_NurbRecordPoint(benchmark::State &state)
{
    Setup &s = Get();
    double table[1][3];
    Run(state, "record/0", [&] {
        for (int k = 0; k < kParms; ++k) {
            gdx__EvalNurbSurf(0, s.record, 0, 0, s.u[k], s.v[k], table);
            benchmark::DoNotOptimize(table);
        }
    });
}
BENCHMARK(BM_NurbRecordPoint)->Unit(benchmark::kMillisecond);

void BM_NurbRecordFirstPartials(benchmark::State &state)
{
    Setup &s = Get();
    static double table[GDX_SURF_STRIDE + 1][3];
    Run(state, "record/1", [&] {
        for (int k = 0; k < kParms; ++k) {
            gdx__EvalNurbSurf(0, s.record, 1, 1, s.u[k], s.v[k], table);
            benchmark::DoNotOptimize(table);
        }
    });
}
BENCHMARK(BM_NurbRecordFirstPartials)->Unit(benchmark::kMillisecond);

#ifdef ZOLQA_WITH_SISL
// The same surface in SISL (non-rational, dimension 3; coefficients with u running
// fastest, as the rows of ctrl_pts hold them), evaluated with s1421 up to the order given
// (0: the point; 1: the point and the first partials, in the order S, Su, Sv). Before
// timing, both evaluators are compared at a few parameters; a difference above 1e-9 in
// any coordinate ends the case with an error. The ratio is our record evaluator's time
// over SISL's.
void BM_Sisl(benchmark::State &state)
{
    const int order = static_cast<int>(state.range(0));
    Setup &s = Get();
    const gdx_nurb_surf *rec = s.record;
    std::vector<double> coef;
    coef.reserve(3 * kPoints * kPoints);
    for (int j = 0; j < kPoints; ++j)
        for (int i = 0; i < kPoints; ++i)
            for (int k = 0; k < 3; ++k)
                coef.push_back(rec->ctrl_pts[j][4 * i + k]);
    SISLSurf *surf = newSurf(kPoints, kPoints, kDegree + 1, kDegree + 1, rec->u_knots, rec->v_knots, coef.data(), 1,
                             3, 1);
    if (surf == nullptr) {
        state.SkipWithError("newSurf failed");
        return;
    }
    const int entries = (order + 1) * (order + 2) / 2; // S; S, Su, Sv
    double out[9];
    double normal[3];
    int left1 = 0;
    int left2 = 0;
    int status = 0;

    // Agreement with our evaluator: the corners, a knot crossing and some of the
    // benchmark's own parameters.
    {
        std::vector<std::pair<double, double>> checks = {
            {0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {0.5, 0.25}, {0.123, 0.987}};
        for (int k = 0; k < kParms; k += kParms / 16)
            checks.emplace_back(s.u[k], s.v[k]);
        static double table[GDX_SURF_STRIDE + 1][3];
        const int index[3] = {gdx_SurfIndex(0, 0), gdx_SurfIndex(1, 0), gdx_SurfIndex(0, 1)};
        for (const auto &uv : checks) {
            double par[2] = {uv.first, uv.second};
            s1421(surf, order, par, &left1, &left2, out, normal, &status);
            if (status < 0 || gdx__EvalNurbSurf(0, rec, order, order, par[0], par[1], table) != 0) {
                freeSurf(surf);
                state.SkipWithError("evaluation failed at a check parameter");
                return;
            }
            for (int e = 0; e < entries; ++e)
                for (int c = 0; c < 3; ++c)
                    if (std::fabs(out[3 * e + c] - table[index[e]][c]) > 1e-9) {
                        freeSurf(surf);
                        state.SkipWithError("SISL and our evaluator differ by more than 1e-9");
                        return;
                    }
        }
        left1 = left2 = 0;
    }

    const std::string key = "sisl/" + std::to_string(order);
    Run(state, key.c_str(), [&] {
        for (int k = 0; k < kParms; ++k) {
            double par[2] = {s.u[k], s.v[k]};
            s1421(surf, order, par, &left1, &left2, out, normal, &status);
            benchmark::DoNotOptimize(out);
        }
    });
    freeSurf(surf);
    const auto ours = Results().find("record/" + std::to_string(order));
    const auto theirs = Results().find(key);
    if (ours != Results().end() && theirs != Results().end())
        state.counters["ratio_ours_to_sisl"] = ours->second / theirs->second;
}
BENCHMARK(BM_Sisl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace
