// bench_eval_support.h - what the curve and surface evaluation benchmarks share: a
// scratch folder for the library's files that is removed again, the parameter
// generator, the interleaved rounds against a reference kernel (median of the per-round
// ratios), and the fixed-count mode for callgrind.
//
// Interleaved rounds: one benchmark case holds several paths over the same parameters;
// each iteration is one round that times every path once in turn, so all paths see the
// same machine load. The counters are the median ns per evaluation of each path and the
// median over the rounds of each path's time over the reference's time ("x_sisl").
//
// Fixed-count mode: `bench_curve_eval --fixed=N` (or ZOLQA_BENCH_FIXED=N) runs every
// case once for exactly N evaluations, outside Google Benchmark, and around each case
// zeroes and dumps callgrind's counters under the case's name. Run it as
//     valgrind --tool=callgrind --callgrind-out-file=cg.out build/release/bench/bench_surf_eval --fixed=200000
// and bench/callgrind_per_eval.sh does that and prints instructions per evaluation per
// case (the loop that feeds the parameters, about 5 instructions, included);
// ZOLQA_BENCH_CASE=text runs only the cases whose names contain text. Outside valgrind
// the client requests do nothing.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) ((void)(name))
#endif

namespace bench_eval {

// A folder under /tmp for the library's temporary files (ZOLLIB_TMP), removed with what
// is in it when the object goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const char *prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr)
            path_ = name.data();
        setenv("ZOLLIB_TMP", path_.c_str(), 1);
    }
    ~ScratchFolder()
    {
        if (path_.empty())
            return;
        if (DIR *d = opendir(path_.c_str())) {
            while (const dirent *e = readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    unlink((path_ + "/" + e->d_name).c_str());
            closedir(d);
        }
        rmdir(path_.c_str());
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

private:
    std::string path_;
};

// Uniform numbers on [0, 1] from the classic linear congruential generator, 30 bits.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    double Next()
    {
        state_ = state_ * 214013u + 2531011u;
        const uint32_t r = (state_ >> 16) & 0x7fff;
        state_ = state_ * 214013u + 2531011u;
        const uint32_t s = (state_ >> 16) & 0x7fff;
        return ((r << 15) | s) / double((1u << 30) - 1);
    }

private:
    uint32_t state_;
};

// One timed path of a case: evaluates parameters [0, count) of the case's set.
struct Path {
    std::string name;
    std::function<void(int count)> run;
};

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// The rounds of one case (see the head comment); reference is the index of the path the
// ratios divide by, or -1 for none.
inline void RunRounds(benchmark::State &state, const std::vector<Path> &paths, int reference, int count)
{
    std::vector<std::vector<double>> ns(paths.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            paths[i].run(count);
            ns[i].push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                            count);
        }
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        state.counters[paths[i].name + "_ns"] = Median(ns[i]);
        if (reference >= 0 && static_cast<int>(i) != reference) {
            std::vector<double> ratio;
            for (std::size_t r = 0; r < ns[i].size(); ++r)
                ratio.push_back(ns[i][r] / ns[static_cast<std::size_t>(reference)][r]);
            state.counters[paths[i].name + "_x_" + paths[static_cast<std::size_t>(reference)].name] = Median(ratio);
        }
    }
}

// The cases of the fixed-count mode: a name (the callgrind dump's) and the path.
inline std::vector<Path> &FixedCases()
{
    static std::vector<Path> cases;
    return cases;
}

// The fixed-count run: every case once with count evaluations, its counters dumped
// under its name.
inline void RunFixed(int count, const char *only)
{
    for (const Path &c : FixedCases()) {
        if (only != nullptr && c.name.find(only) == std::string::npos)
            continue;
        c.run(count / 16); // warm up: the first span data, the cache entry, the memo
        CALLGRIND_ZERO_STATS;
        c.run(count);
        CALLGRIND_DUMP_STATS_AT(c.name.c_str());
        std::printf("%s %d\n", c.name.c_str(), count);
    }
}

// main of the two benchmarks: the fixed-count mode when asked for, else Google
// Benchmark. setup registers the cases (both kinds) once the library is started.
inline int Main(int argc, char **argv, void (*setup)())
{
    int fixed = 0;
    if (const char *env = std::getenv("ZOLQA_BENCH_FIXED"))
        fixed = std::atoi(env);
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--fixed=", 8) == 0)
            fixed = std::atoi(argv[i] + 8);
        else
            rest.push_back(argv[i]);
    }
    setup();
    if (fixed > 0) {
        RunFixed(fixed, std::getenv("ZOLQA_BENCH_CASE"));
        return 0;
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench_eval
