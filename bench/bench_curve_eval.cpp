// Benchmarks of curve evaluation: the point, and the point with two derivatives, of a
// cubic NURB curve of 100 spans and of a rational quadratic full circle, at 1,000,000
// parameters spread over the range, through gdx_EvalCurveDerivs (locking the curve at
// every call) and through the record evaluator on a curve locked once. Each reports
// ns_per_eval. Where a SISL library was found at configure time, the same curves are
// evaluated with it as well and its cases report the ratio of our time to its time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include "gdx.h"
#include "gdx_eval_private.h"
#include "mda.h"
#include "zox.h"

#ifdef ZOLQA_WITH_SISL
extern "C" {
#include <sisl.h>
}
#endif

namespace {

constexpr int kParams = 1000000;

// One curve's data: knots and homogeneous control points.
struct CurveData {
    int degree = 0;
    bool rational = false;
    std::vector<double> knots;
    std::vector<double> points; // w x, w y, w z, w
};

CurveData CubicOf100Spans()
{
    CurveData c;
    c.degree = 3;
    for (int i = 0; i < 4; ++i)
        c.knots.push_back(0.0);
    for (int i = 1; i < 100; ++i)
        c.knots.push_back(i);
    for (int i = 0; i < 4; ++i)
        c.knots.push_back(100.0);
    const int count = static_cast<int>(c.knots.size()) - 4;
    for (int i = 0; i < count; ++i) {
        c.points.insert(c.points.end(), {double(i), std::sin(0.3 * i), std::cos(0.17 * i), 1.0});
    }
    return c;
}

CurveData RationalCircle()
{
    CurveData c;
    c.degree = 2;
    c.rational = true;
    c.knots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    const double h = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; ++i) {
        const double w = (i % 2) ? h : 1.0;
        c.points.insert(c.points.end(), {w * xy[i][0], w * xy[i][1], 0.0, w});
    }
    return c;
}

// Parameters spread over [a, b] in a scattered order (the classic generator).
std::vector<double> Parameters(double a, double b)
{
    std::vector<double> t(kParams);
    uint32_t state = 1;
    for (double &x : t) {
        state = state * 214013u + 2531011u;
        const uint32_t r = (state >> 16) & 0x7fff;
        state = state * 214013u + 2531011u;
        const uint32_t s = (state >> 16) & 0x7fff;
        x = a + (b - a) * ((r << 15) | s) / double((1u << 30) - 1);
    }
    return t;
}

// The library started with one GDX model holding the curve.
struct Session {
    std::string dir;
    int model = 0;
    db_ptr curve = MDA_NULL_PTR;
    explicit Session(const CurveData &c)
    {
        char name[] = "/tmp/zolqa-bench-curve-XXXXXX";
        if (mkdtemp(name) != nullptr)
            dir = name;
        setenv("ZOLLIB_TMP", dir.c_str(), 1);
        zox_Init(0);
        gdx_Init(0);
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        gdx_SetModelTypeDefaults(0, &parms);
        mda_OpenModel(0, &parms, &model);
        void *record = nullptr;
        mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_CURVE), &record);
        auto *rec = static_cast<gdx_nurb_curve *>(record);
        rec->degree = c.degree;
        rec->order = c.degree + 1;
        rec->num_of_knots = static_cast<int32_t>(c.knots.size());
        rec->num_of_ctrl_pts = static_cast<int32_t>(c.points.size() / 4);
        rec->rational = c.rational ? 1 : 0;
        mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * c.knots.size()), &rec->knots);
        mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * c.points.size()), &rec->ctrl_pts);
        std::copy(c.knots.begin(), c.knots.end(), rec->knots);
        std::copy(c.points.begin(), c.points.end(), rec->ctrl_pts);
        rec->bounds[0] = c.knots[c.degree];
        rec->bounds[1] = c.knots[c.knots.size() - c.degree - 1];
        mda_AddEntity(0, rec, &curve);
    }
    ~Session()
    {
        mda_CloseModel(0, model);
        gdx_Terminate(0);
        zox_Terminate(0);
        if (DIR *d = opendir(dir.c_str())) {
            while (const dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    unlink((dir + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(dir.c_str());
    }
};

// ns per evaluation of each case, for the ratios of the SISL cases.
std::map<std::string, double> &Results()
{
    static std::map<std::string, double> results;
    return results;
}

template <class Body>
void Run(benchmark::State &state, const std::string &key, Body body)
{
    double ns = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    const double per = ns / (static_cast<double>(state.iterations()) * kParams);
    state.counters["ns_per_eval"] = per;
    Results()[key] = per;
}

void BM_EvalCurveDerivs(benchmark::State &state, CurveData (*make)(), const char *key)
{
    const int n = static_cast<int>(state.range(0));
    const CurveData c = make();
    Session s(c);
    const std::vector<double> t = Parameters(c.knots[c.degree], c.knots[c.knots.size() - c.degree - 1]);
    double out[3][3];
    Run(state, std::string(key) + "/" + std::to_string(n), [&] {
        for (double x : t) {
            gdx_EvalCurveDerivs(0, s.curve, x, n, out);
            benchmark::DoNotOptimize(out);
        }
    });
}

void BM_EvalNurbRecord(benchmark::State &state, CurveData (*make)(), const char *key)
{
    const int n = static_cast<int>(state.range(0));
    const CurveData c = make();
    Session s(c);
    const std::vector<double> t = Parameters(c.knots[c.degree], c.knots[c.knots.size() - c.degree - 1]);
    void *record = nullptr;
    mda_Lock(0, s.curve, &record);
    const auto *rec = static_cast<const gdx_nurb_curve *>(record);
    double out[3][3];
    Run(state, std::string(key) + "/record/" + std::to_string(n), [&] {
        for (double x : t) {
            gdx__EvalNurbCurve(0, rec, x, n, out);
            benchmark::DoNotOptimize(out);
        }
    });
    mda_Unlock(0, s.curve);
}

BENCHMARK_CAPTURE(BM_EvalCurveDerivs, cubic_100_spans, CubicOf100Spans, "cubic")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvalCurveDerivs, rational_circle, RationalCircle, "circle")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvalNurbRecord, cubic_100_spans, CubicOf100Spans, "cubic")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EvalNurbRecord, rational_circle, RationalCircle, "circle")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

#ifdef ZOLQA_WITH_SISL
// The same curves in SISL (homogeneous coefficients for the rational one); the ratio is
// our record evaluator's time over SISL's.
void BM_Sisl(benchmark::State &state, CurveData (*make)(), const char *key)
{
    const int n = static_cast<int>(state.range(0));
    CurveData c = make();
    const int count = static_cast<int>(c.points.size() / 4);
    std::vector<double> coef;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < (c.rational ? 4 : 3); ++k)
            coef.push_back(c.points[4 * i + k]);
    SISLCurve *curve = newCurve(count, c.degree + 1, c.knots.data(), coef.data(), c.rational ? 2 : 1, 3, 1);
    const std::vector<double> t = Parameters(c.knots[c.degree], c.knots[c.knots.size() - c.degree - 1]);
    double out[9];
    int left = 0;
    int status = 0;
    Run(state, std::string(key) + "/sisl/" + std::to_string(n), [&] {
        for (double x : t) {
            s1221(curve, n, x, &left, out, &status);
            benchmark::DoNotOptimize(out);
        }
    });
    freeCurve(curve);
    const auto ours = Results().find(std::string(key) + "/record/" + std::to_string(n));
    if (ours != Results().end())
        state.counters["ratio_ours_to_sisl"] = ours->second / Results()[std::string(key) + "/sisl/" + std::to_string(n)];
}
BENCHMARK_CAPTURE(BM_Sisl, cubic_100_spans, CubicOf100Spans, "cubic")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Sisl, rational_circle, RationalCircle, "circle")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

} // namespace
