// Benchmarks of curve fitting and knot removal: a cubic fitted within 1e-4 to 1,000 and
// 10,000 samples of a space curve by the callers' loop (least squares, check and refine
// until nothing is added), and knot removal on a cubic of 1,000 spans made by refining
// a cubic of 10 spans (every one of the 990 added knots removed one value at a time,
// and the data reduction over 3,000 data points). Removal works on a fresh copy per
// iteration. Degree reduction lowers that curve, raised to degree 4, back to 3 (a fresh
// copy per iteration); the fit to an evaluation function follows a helix of three turns
// within 1e-4 and 1e-6 at degree 3, the fitted curve deleted after each run.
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

int Model() { return bench_gdx::Model("bench_bsp_fit"); }

std::vector<double> Samples(int m)
{
    std::vector<double> Q;
    for (int i = 0; i < m; ++i) {
        const double s = 6.0 * i / (m - 1);
        Q.insert(Q.end(), {std::cos(s), std::sin(s), 0.2 * s + 0.1 * std::sin(3 * s)});
    }
    return Q;
}

void BM_FitCubicWithinTol(benchmark::State &state)
{
    const int m = static_cast<int>(state.range(0));
    const auto Q = Samples(m);
    const int model = Model();
    int nctrl = 0;
    for (auto _ : state) {
        nctrl = 4;
        double *tp = nullptr, *kp = nullptr;
        int cap = 64;
        int *flags = static_cast<int *>(std::malloc(sizeof(int) * cap));
        flags[0] = cap;
        for (int s = 1; s < cap; ++s)
            flags[s] = 2;
        gdx_nurb_curve *c = nullptr;
        gdx__FitNurbCurveTol(0, Q.data(), m, 3, &tp, 0, &kp, 0, nullptr, 0, nctrl, 4, 1e-9, model, &c);
        for (int round = 0; round < 40 && c != nullptr; ++round) {
            double *nk = nullptr, dev = 0.0;
            int added = 0;
            if (gdx__RefineFitKnots(0, c, Q.data(), tp, m, 1e-8, &flags, &nk, &dev, &added) != 0 || added == 0)
                break;
            mda_FreeMem(0, c);
            std::free(kp);
            kp = nk;
            nctrl += added;
            gdx__FitNurbCurveTol(0, Q.data(), m, 3, &tp, 1, &kp, 1, nullptr, 0, nctrl, 4, 1e-9, model, &c);
        }
        benchmark::DoNotOptimize(c);
        if (c != nullptr)
            mda_FreeMem(0, c);
        std::free(tp);
        std::free(kp);
        std::free(flags);
    }
    state.counters["ctrl_pts"] = nctrl;
}
BENCHMARK(BM_FitCubicWithinTol)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A cubic of 10 spans refined to 1,000 spans; *added receives the added values.
gdx_nurb_curve *RefinedCurve(std::vector<double> *added)
{
    std::vector<double> U(4, 0.0);
    for (int i = 1; i < 10; ++i)
        U.push_back(i);
    U.resize(U.size() + 4, 10.0);
    const int n = static_cast<int>(U.size()) - 4;
    gdx_nurb_curve *c = nullptr;
    mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(gdx_nurb_curve)), &c);
    c->header.tf = gdx_MakeTF(GDX_NURB_CURVE);
    c->degree = 3;
    c->order = 4;
    c->num_of_knots = static_cast<int32_t>(U.size());
    c->num_of_ctrl_pts = n;
    mda_AllocMem(0, c, static_cast<int32_t>(sizeof(double) * U.size()), &c->knots);
    mda_AllocMem(0, c, static_cast<int32_t>(sizeof(double) * 4 * n), &c->ctrl_pts);
    std::copy(U.begin(), U.end(), c->knots);
    for (int i = 0; i < n; ++i) {
        const double p[4] = {double(i), std::sin(i), std::cos(0.7 * i), 1.0};
        std::copy(p, p + 4, c->ctrl_pts + 4 * i);
    }
    c->bounds[0] = 0;
    c->bounds[1] = 10;
    added->clear();
    for (int s = 0; s < 10; ++s)
        for (int j = 1; j < 100; ++j)
            added->push_back(s + j / 100.0);
    gdx__NurbCurveRefineKnots(0, c, added->data(), 1e-10, static_cast<int>(added->size()) - 1);
    return c;
}

void BM_RemoveKnotsOneByOne(benchmark::State &state)
{
    std::vector<double> added;
    gdx_nurb_curve *base = RefinedCurve(&added);
    int total = 0;
    for (auto _ : state) {
        gdx_nurb_curve *c = nullptr;
        bsp__ScratchCurve(base, &c);
        total = 0;
        for (double u : added) {
            int removed = 0;
            gdx__RemoveNurbCurveKnot(0, c, u, 1, 1e-9, &removed);
            total += removed;
        }
        benchmark::DoNotOptimize(c);
        mda_FreeMem(0, c);
    }
    state.counters["removed"] = total;
    mda_FreeMem(0, base);
}
BENCHMARK(BM_RemoveKnotsOneByOne)->Unit(benchmark::kMillisecond);

void BM_DataReduction(benchmark::State &state)
{
    std::vector<double> added;
    gdx_nurb_curve *base = RefinedCurve(&added);
    const int m = 3000;
    std::vector<double> t(m);
    for (int i = 0; i < m; ++i)
        t[i] = 10.0 * i / (m - 1);
    int left = 0;
    for (auto _ : state) {
        gdx_nurb_curve *c = nullptr;
        bsp__ScratchCurve(base, &c);
        std::vector<double> errors(m, 0.0);
        gdx__RemoveKnotsWithinTol(0, c, t.data(), errors.data(), m, 1e-6);
        left = c->num_of_ctrl_pts;
        benchmark::DoNotOptimize(c);
        mda_FreeMem(0, c);
    }
    state.counters["ctrl_pts_left"] = left;
    mda_FreeMem(0, base);
}
BENCHMARK(BM_DataReduction)->Unit(benchmark::kMillisecond);

// The refined cubic raised to degree 4, as a record of the model (the reduction makes
// its working record for the curve's model).
gdx_nurb_curve *ElevatedInModel(const gdx_nurb_curve *base)
{
    gdx_nurb_curve *c = nullptr;
    bsp__NewCurve(Model(), base->degree, base->num_of_knots, base->num_of_ctrl_pts, &c);
    std::copy(base->knots, base->knots + base->num_of_knots, c->knots);
    std::copy(base->ctrl_pts, base->ctrl_pts + 4 * base->num_of_ctrl_pts, c->ctrl_pts);
    c->bounds[0] = base->bounds[0];
    c->bounds[1] = base->bounds[1];
    gdx_ElevateNurbCurveDegree(0, c);
    return c;
}

void BM_ReduceDegree(benchmark::State &state)
{
    std::vector<double> added;
    gdx_nurb_curve *base = RefinedCurve(&added);
    gdx_nurb_curve *quartic = ElevatedInModel(base);
    int degree = 0;
    for (auto _ : state) {
        gdx_nurb_curve *c = nullptr;
        bsp__NewCurve(Model(), quartic->degree, quartic->num_of_knots, quartic->num_of_ctrl_pts, &c);
        std::copy(quartic->knots, quartic->knots + quartic->num_of_knots, c->knots);
        std::copy(quartic->ctrl_pts, quartic->ctrl_pts + 4 * quartic->num_of_ctrl_pts, c->ctrl_pts);
        double dev = 0.0;
        gdx__ReduceNurbCurveDegree(0, c, 1, 1e-9, &dev);
        degree = c->degree;
        benchmark::DoNotOptimize(c);
        mda_FreeMem(0, c);
    }
    state.counters["degree"] = degree;
    int spans = 0;
    for (int i = 0; i + 1 < quartic->num_of_knots; ++i)
        spans += quartic->knots[i + 1] > quartic->knots[i];
    state.counters["spans"] = spans;
    mda_FreeMem(0, quartic);
    mda_FreeMem(0, base);
}
BENCHMARK(BM_ReduceDegree)->Unit(benchmark::kMillisecond);

int Helix(double t, int with_derivative, double out[6])
{
    out[0] = std::cos(t), out[1] = std::sin(t), out[2] = 0.2 * t;
    if (with_derivative)
        out[3] = -std::sin(t), out[4] = std::cos(t), out[5] = 0.2;
    return 0;
}

void BM_FitToFunction(benchmark::State &state)
{
    const double tol = state.range(0) == 4 ? 1e-4 : 1e-6;
    const int model = Model();
    int nctrl = 0;
    for (auto _ : state) {
        db_ptr h = MDA_NULL_PTR;
        if (gdx__FitNurbCurveToFunc(0, model, Helix, 0.0, 6.0 * M_PI, 3, tol, 0.01 * tol, 1, &h) != 0) {
            state.SkipWithError("fit failed");
            break;
        }
        state.PauseTiming();
        void *rec = nullptr;
        mda_Lock(0, h, &rec);
        nctrl = static_cast<gdx_nurb_curve *>(rec)->num_of_ctrl_pts;
        mda_Unlock(0, h);
        mda_DeleteEntity(0, h);
        state.ResumeTiming();
    }
    state.counters["ctrl_pts"] = nctrl;
}
BENCHMARK(BM_FitToFunction)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

} // namespace
