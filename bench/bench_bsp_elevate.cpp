// Benchmarks of degree elevation and knot refinement on a cubic of 100 spans (clamped,
// rational, simple interior knots): one elevation to degree 4, and one refinement that
// inserts the 100 span mid-points. Each iteration works on a fresh copy of the curve;
// the copy alone is measured too, so that the difference is the routine's own time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bsp.h"
#include "bsp_private.h"
#include "mda.h"

namespace {

constexpr int kDegree = 3;
constexpr int kSpans = 100;

// Knots 0 x 4, 1 ... 99, 100 x 4; points and weights from a fixed linear congruential
// generator.
gdx_nurb_curve *MakeCurve()
{
    std::vector<double> U(kDegree + 1, 0.0);
    for (int i = 1; i < kSpans; ++i)
        U.push_back(i);
    U.resize(U.size() + kDegree + 1, static_cast<double>(kSpans));
    const int n = static_cast<int>(U.size()) - kDegree - 1;
    gdx_nurb_curve *c = nullptr;
    mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(gdx_nurb_curve)), &c);
    c->header.tf = gdx_MakeTF(GDX_NURB_CURVE);
    c->degree = kDegree;
    c->order = kDegree + 1;
    c->num_of_knots = static_cast<int32_t>(U.size());
    c->num_of_ctrl_pts = n;
    c->rational = 1;
    mda_AllocMem(0, c, static_cast<int32_t>(sizeof(double) * U.size()), &c->knots);
    mda_AllocMem(0, c, static_cast<int32_t>(sizeof(double) * 4 * n), &c->ctrl_pts);
    std::copy(U.begin(), U.end(), c->knots);
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 214013u + 2531011u;
        return static_cast<double>((state >> 16) & 0x7fff) / 32768.0;
    };
    for (int i = 0; i < n; ++i) {
        const double w = 0.5 + next();
        for (int k = 0; k < 3; ++k)
            c->ctrl_pts[4 * i + k] = w * next();
        c->ctrl_pts[4 * i + 3] = w;
    }
    c->bounds[0] = 0.0;
    c->bounds[1] = kSpans;
    return c;
}

void Copy(benchmark::State &state)
{
    gdx_nurb_curve *orig = MakeCurve();
    for (auto _ : state) {
        gdx_nurb_curve *c = nullptr;
        bsp__ScratchCurve(orig, &c);
        benchmark::DoNotOptimize(c->ctrl_pts);
        mda_FreeMem(0, c);
    }
    mda_FreeMem(0, orig);
}

void ElevateCubic(benchmark::State &state)
{
    gdx_nurb_curve *orig = MakeCurve();
    for (auto _ : state) {
        gdx_nurb_curve *c = nullptr;
        bsp__ScratchCurve(orig, &c);
        gdx_ElevateNurbCurveDegree(0, c);
        benchmark::DoNotOptimize(c->ctrl_pts);
        mda_FreeMem(0, c);
    }
    mda_FreeMem(0, orig);
}

void RefineCubic(benchmark::State &state)
{
    gdx_nurb_curve *orig = MakeCurve();
    std::vector<double> X;
    for (int i = 0; i < kSpans; ++i)
        X.push_back(i + 0.5);
    for (auto _ : state) {
        gdx_nurb_curve *c = nullptr;
        bsp__ScratchCurve(orig, &c);
        gdx__NurbCurveRefineKnots(0, c, X.data(), 1e-10, kSpans - 1);
        benchmark::DoNotOptimize(c->ctrl_pts);
        mda_FreeMem(0, c);
    }
    mda_FreeMem(0, orig);
}

} // namespace

BENCHMARK(Copy);
BENCHMARK(ElevateCubic);
BENCHMARK(RefineCubic);
