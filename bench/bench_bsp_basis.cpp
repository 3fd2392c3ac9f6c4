// Benchmarks of the basis functions of a cubic on a clamped knot vector of 100 spans:
// the functions with first and second derivatives at 1,000,000 parameters spread over
// the domain, by both multi-function routines, with and without the span search.
// One iteration is 1,000,000 calls, so its time in milliseconds reads as nanoseconds
// per call; items per second counts calls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bsp.h"

namespace {

constexpr int kDegree = 3;
constexpr int kSpans = 100;
constexpr int kParams = 1000000;

// Knots 0 x 4, 1 ... 99, 100 x 4 (103 control points).
std::vector<double> MakeKnots()
{
    std::vector<double> U(kDegree + 1, 0.0);
    for (int i = 1; i < kSpans; ++i)
        U.push_back(i);
    U.resize(U.size() + kDegree + 1, static_cast<double>(kSpans));
    return U;
}

// Parameters from a fixed linear congruential generator, with their spans.
struct Params {
    std::vector<double> t;
    std::vector<int> span;
};
Params MakeParams(const std::vector<double> &U)
{
    Params p;
    uint32_t state = 12345;
    for (int i = 0; i < kParams; ++i) {
        state = state * 214013u + 2531011u;
        const double x = static_cast<double>((state >> 16) & 0x7fff) / 32768.0 * kSpans;
        p.t.push_back(x);
        p.span.push_back(gdx__FindKnotSpanLinear(U.data(), static_cast<int>(U.size()) - 1, kDegree + 1, x, 1));
    }
    return p;
}

template <int (*Basis)(const double *, int, int, double, int, double *)>
void RunBasis(benchmark::State &state)
{
    const std::vector<double> U = MakeKnots();
    const Params p = MakeParams(U);
    double out[3 * (kDegree + 1)];
    for (auto _ : state) {
        for (int i = 0; i < kParams; ++i) {
            Basis(U.data(), p.span[i], kDegree, p.t[i], 2, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}

void BM_BasisFunsAndDerivs(benchmark::State &state) { RunBasis<gdx__BasisFunsAndDerivs>(state); }
void BM_DersBasisFuns(benchmark::State &state) { RunBasis<gdx__DersBasisFuns>(state); }

// The span search and the basis with two derivatives, as an evaluation does it.
void BM_SpanAndBasisFunsAndDerivs(benchmark::State &state)
{
    const std::vector<double> U = MakeKnots();
    const Params p = MakeParams(U);
    const int last = static_cast<int>(U.size()) - 1;
    double out[3 * (kDegree + 1)];
    for (auto _ : state) {
        for (int i = 0; i < kParams; ++i) {
            const int span = gdx__FindKnotSpanLinear(U.data(), last, kDegree + 1, p.t[i], 1);
            gdx__BasisFunsAndDerivs(U.data(), span, kDegree, p.t[i], 2, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kParams);
}

BENCHMARK(BM_BasisFunsAndDerivs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DersBasisFuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpanAndBasisFunsAndDerivs)->Unit(benchmark::kMillisecond);

} // namespace
