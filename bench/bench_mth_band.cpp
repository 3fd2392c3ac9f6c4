// Benchmarks of the band solver on systems of the size a curve fit meets: 1000 unknowns,
// half bandwidth 3 to 7 (B-splines of order 4 to 8), factored once and solved per
// coordinate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "mth.h"
#include "zox.h"

namespace {

constexpr int kUnknowns = 1000;

// A diagonally dominant band matrix in band storage, from a fixed generator.
std::vector<double> MakeBand(int n, int w)
{
    uint32_t state = 4711;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<double>((state >> 16) & 0x7fff) / 32767.0 - 0.5;
    };
    const int rowlen = 2 * w + 1;
    std::vector<double> band(static_cast<size_t>(n) * rowlen, 0.0);
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = i - w; j <= i + w; ++j) {
            if (j < 0 || j >= n || j == i)
                continue;
            const double v = next();
            band[mth_BandIndex(w, i, j)] = v;
            sum += v < 0 ? -v : v;
        }
        band[mth_BandIndex(w, i, i)] = sum + 1.0;
    }
    return band;
}

std::vector<double> MakeRhs(int n)
{
    std::vector<double> rhs(n);
    for (int i = 0; i < n; ++i)
        rhs[i] = (i % 17) * 0.25 - 2.0;
    return rhs;
}

// Factorisation, including a copy of the band storage (about a tenth of the time).
void BM_BandDecomp(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0));
    const std::vector<double> original = MakeBand(kUnknowns, w);
    std::vector<double> band(original.size());
    for (auto _ : state) {
        std::memcpy(band.data(), original.data(), original.size() * sizeof(double));
        if (mth_BandDecomp(0, band.data(), kUnknowns, w) != 0)
            state.SkipWithError("singular");
        benchmark::DoNotOptimize(band.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnknowns);
}

// One substitution with the factors (forward and back), including a copy of the
// right-hand side.
void BM_BandSolve(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0));
    std::vector<double> band = MakeBand(kUnknowns, w);
    if (mth_BandDecomp(0, band.data(), kUnknowns, w) != 0) {
        state.SkipWithError("singular");
        return;
    }
    const std::vector<double> b = MakeRhs(kUnknowns);
    std::vector<double> rhs(kUnknowns), x(kUnknowns);
    for (auto _ : state) {
        std::memcpy(rhs.data(), b.data(), b.size() * sizeof(double));
        mth_BandSolve(0, band.data(), kUnknowns, w, rhs.data(), x.data());
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUnknowns);
}

// A whole fit's linear algebra: factor once, solve for x, y and z.
void BM_BandFitXYZ(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0));
    const std::vector<double> original = MakeBand(kUnknowns, w);
    const std::vector<double> b = MakeRhs(kUnknowns);
    std::vector<double> band(original.size()), rhs(kUnknowns), x(3 * kUnknowns);
    for (auto _ : state) {
        std::memcpy(band.data(), original.data(), original.size() * sizeof(double));
        if (mth_BandDecomp(0, band.data(), kUnknowns, w) != 0)
            state.SkipWithError("singular");
        for (int c = 0; c < 3; ++c) {
            std::memcpy(rhs.data(), b.data(), b.size() * sizeof(double));
            mth_BandSolve(0, band.data(), kUnknowns, w, rhs.data(), x.data() + c * kUnknowns);
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_BandDecomp)->DenseRange(3, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandSolve)->DenseRange(3, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandFitXYZ)->DenseRange(3, 7)->Unit(benchmark::kMicrosecond);
