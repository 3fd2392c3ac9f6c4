// Benchmarks of block files: 100,000 blocks of mixed sizes stored, read back in random
// order, and freed and stored again, through the default 16 page buffers of 4 KB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "dof.h"
#include "zox.h"

namespace {

// Each benchmark stores this many blocks, and the items-per-second figures are computed from it.
constexpr int kBlocks = 100000;

// Sizes: mostly small records, some of a few pages, a few large ones; fixed sequence.
std::vector<int> MixedSizes()
{
    std::vector<int> sizes(kBlocks);
    uint32_t state = 12345;
    // The state wraps modulo 2^32 and bits 16 to 30 are returned, so values run from 0 to 32767.
    // The seed is fixed, so every benchmark stores the same sizes in the same order.
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7fff;
    };
    for (int &s : sizes) {
        // About 70 percent of the sizes fall in 16..256, 25 percent in 256..4096 and 5 percent in
        // 4096..16384. For example, a kind of 80 takes the middle branch, where a remainder of
        // 3840 gives 256 + 3840 = 4096.
        const uint32_t kind = next() % 100;
        if (kind < 70)
            s = 16 + static_cast<int>(next() % 241);
        else if (kind < 95)
            s = 256 + static_cast<int>(next() % 3841);
        else
            s = 4096 + static_cast<int>(next() % 12289);
    }
    return sizes;
}

// A random permutation of 0..n-1, fixed.
std::vector<int> Shuffled(int n)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = i;
    uint32_t state = 777;
    // Fisher-Yates from the end: slot i swaps with one of 0..i, itself included, so the result
    // stays a permutation.
    for (int i = n - 1; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        std::swap(order[static_cast<size_t>(i)], order[state % static_cast<uint32_t>(i + 1)]);
    }
    return order;
}

// Declared first in each benchmark, so it is destroyed last and the library outlives everything
// the function does with the file.
struct Library {
    std::string dir;
    Library()
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array. If it fails, dir
        // stays empty.
        char name[] = "/tmp/zolqa-bench-XXXXXX";
        if (mkdtemp(name) != nullptr)
            dir = name;
        setenv("ZOLLIB_TMP", dir.c_str(), 1);
        zox_Init(0);
    }
    ~Library()
    {
        zox_Terminate(0);
        // rmdir removes only an empty directory, so it comes after zox_Terminate and works only if
        // no temporary file is left.
        rmdir(dir.c_str());
    }
};

// Allocates and writes each block in turn, recording its place in offsets, which must already be
// as long as sizes. The same data is written for every block, so it must be at least as long as
// the largest size. A failure is reported only through state, and the remaining offsets are left
// as they were.
void Store(benchmark::State &state, dof_File *file, const std::vector<int> &sizes, std::vector<int32_t> &offsets,
           const std::vector<char> &data)
{
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (dof_AllocBlock(file, sizes[i], &offsets[i]) != 0 ||
            dof_Transfer(1, file, sizes[i], offsets[i], const_cast<char *>(data.data())) != 0) {
            state.SkipWithError("store failed");
            return;
        }
    }
}

void SetFileCounters(benchmark::State &state, const dof_File *file, double stored)
{
    // Converting pages first makes the product floating point, so a large file cannot overflow an
    // integer.
    const double file_bytes = static_cast<double>(file->pages) * file->page_size;
    state.counters["file_MB"] = file_bytes / 1e6;
    state.counters["stored_MB"] = stored / 1e6;
    state.counters["file_per_stored"] = file_bytes / stored;
    state.counters["hit_ratio"] = file->page_requests > 0 ? double(file->page_hits) / file->page_requests : 0.0;
}

void BM_DofStore(benchmark::State &state)
{
    Library library;
    const std::vector<int> sizes = MixedSizes();
    std::vector<int32_t> offsets(sizes.size());
    // 32768 bytes, twice the largest size MixedSizes can give (16384).
    const std::vector<char> data(1 << 15, 'x');
    double stored = 0;
    for (int s : sizes)
        stored += s;
    for (auto _ : state) {
        dof_File *file = nullptr;
        if (dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, 0, 0, &file) != 0) {
            state.SkipWithError("open failed");
            break;
        }
        Store(state, file, sizes, offsets, data);
        // Opening and storing are timed; reading the counters and closing are not. The counters
        // are read while the file is still open, and each iteration overwrites the previous one's
        // values.
        state.PauseTiming();
        SetFileCounters(state, file, stored);
        dof_Close(0, file);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_DofStore)->Unit(benchmark::kMillisecond);

void BM_DofReadBackRandomOrder(benchmark::State &state)
{
    Library library;
    const std::vector<int> sizes = MixedSizes();
    const std::vector<int> order = Shuffled(kBlocks);
    std::vector<int32_t> offsets(sizes.size());
    std::vector<char> data(1 << 15, 'x');
    double stored = 0;
    for (int s : sizes)
        stored += s;
    dof_File *file = nullptr;
    if (dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, 0, 0, &file) != 0) {
        state.SkipWithError("open failed");
        return;
    }
    // Filled once before the loop, so only the reads are timed.
    Store(state, file, sizes, offsets, data);
    for (auto _ : state) {
        for (int i : order) {
            if (dof_Transfer(0, file, sizes[static_cast<size_t>(i)], offsets[static_cast<size_t>(i)], data.data()) != 0) {
                state.SkipWithError("read failed");
                break;
            }
        }
        benchmark::DoNotOptimize(data.data());
    }
    SetFileCounters(state, file, stored);
    dof_Close(0, file);
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_DofReadBackRandomOrder)->Unit(benchmark::kMillisecond);

// Store all, then free every other block and store the same sizes again: the second
// half should land in the freed space.
void BM_DofFreeAndReuse(benchmark::State &state)
{
    Library library;
    const std::vector<int> sizes = MixedSizes();
    std::vector<int32_t> offsets(sizes.size());
    const std::vector<char> data(1 << 15, 'x');
    // Each freed block is replaced by one of the same size, so this total still holds after the
    // reuse pass.
    double live = 0;
    for (int s : sizes)
        live += s;
    for (auto _ : state) {
        state.PauseTiming();
        dof_File *file = nullptr;
        if (dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, 0, 0, &file) != 0) {
            state.SkipWithError("open failed");
            break;
        }
        Store(state, file, sizes, offsets, data);
        state.ResumeTiming();
        for (size_t i = 0; i < sizes.size(); i += 2) {
            // The old offset must be used for the free before dof_AllocBlock overwrites it. Each
            // block is replaced before the next is freed.
            if (dof_FreeBlock(file, offsets[i]) != 0 ||
                dof_AllocBlock(file, sizes[i], &offsets[i]) != 0 ||
                dof_Transfer(1, file, sizes[i], offsets[i], const_cast<char *>(data.data())) != 0) {
                state.SkipWithError("reuse failed");
                break;
            }
        }
        state.PauseTiming();
        SetFileCounters(state, file, live);
        dof_Close(0, file);
        state.ResumeTiming();
    }
    // The loop visits indices 0, 2, ... 99998, which is 50,000 blocks per iteration.
    state.SetItemsProcessed(state.iterations() * (kBlocks / 2));
}
BENCHMARK(BM_DofFreeAndReuse)->Unit(benchmark::kMillisecond);

} // namespace
