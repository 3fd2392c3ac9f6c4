// Benchmarks of the model database: 1,000,000 small entities created, locked and
// unlocked, and deleted in a paged model; and a paging-heavy run whose working set is
// ten times the entity cache, with entities of several member blocks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "ddf.h"
#include "mda.h"
#include "zox.h"

namespace {

// Measures how fast records are added, locked, unlocked, deleted and fetched again when they do
// not fit in the cache. A hand-built definition table describes the two record types, and each run
// opens a Session with it, so handles are good only while that Session lives. Small records go in
// through AddSmall, whose handle the later locks and deletes use; the paging run builds its larger
// records itself. Setup stays out of the measured time, either because the timer is paused or
// because it runs before the loop.
struct Small {
    mda_EntityHeader header;
    double xyz[3];
};
constexpr int kMembers = 6;
struct Large {
    mda_EntityHeader header;
    int32_t id;
    int32_t spare;
    double *members[kMembers];
};

// The tables run in parallel: position 0 belongs to Small and position 1 to Large. A further type
// needs an entry in each of them and a higher num_types.
const TF kTypes[] = {mda_MakeTF(1, 0), mda_MakeTF(2, 0)};
const uint16_t kSizes[] = {sizeof(Small), sizeof(Large)};
const uint8_t kInfo[] = {0, 0};
const uint16_t kFieldCounts[] = {1, 1};
const uint16_t kFieldIndices[] = {0, 1};
const ddf_FieldDesc kFields[] = {
    {0, -1, 0, -1, 0, 0, 0, -1, DDF_T_ENDENT, 0, 0, 0, 0, {}},
    {0, -1, 0, -1, 0, 0, 0, -1, DDF_T_ENDENT, 0, 0, 0, 0, {}},
};

// The pointers lead to namespace-scope tables, so the returned copy stays valid; fields not set
// here are zero.
DDF MakeDefinition()
{
    DDF d{};
    std::snprintf(d.name, sizeof d.name, "bench");
    d.num_types = 2;
    d.typeforms = kTypes;
    d.fld_data = kFields;
    d.fld_indices = kFieldIndices;
    d.ent_fldcnts = kFieldCounts;
    d.ent_sizes = kSizes;
    d.ent_info = kInfo;
    return d;
}
const DDF kDefinition = MakeDefinition();

// The library started with a paging-file folder of its own, and one open model.
struct Session {
    std::string dir;
    int model = 0;
    Session()
    {
        // mkdtemp rewrites the six X characters in place, so the name has to be a writable array.
        char name[] = "/tmp/zolqa-bench-mda-XXXXXX";
        if (mkdtemp(name) != nullptr)
            dir = name;
        // Set before zox_Init so that the variable is in place when the library starts.
        setenv("ZOLLIB_TMP", dir.c_str(), 1);
        zox_Init(0);
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        parms.ddf = &kDefinition;
        mda_OpenModel(0, &parms, &model);
    }
    // Undoes the constructor in reverse. rmdir removes only an empty directory, so it waits until
    // the model is closed and the library has ended.
    ~Session()
    {
        mda_CloseModel(0, model);
        zox_Terminate(0);
        rmdir(dir.c_str());
    }
};

constexpr int kSmallCount = 1000000;

db_ptr AddSmall(int model, double x)
{
    void *record = nullptr;
    mda_AllocEntityMem(0, model, kTypes[0], &record);
    static_cast<Small *>(record)->xyz[0] = x;
    db_ptr handle = MDA_NULL_PTR;
    mda_AddEntity(0, record, &handle);
    return handle;
}

void BM_CreateSmall(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            Session s;
            state.ResumeTiming();
            for (int i = 0; i < kSmallCount; ++i)
                benchmark::DoNotOptimize(AddSmall(s.model, i));
            // Pausing before the closing brace keeps the Session destructor out of the measured
            // time.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSmallCount);
}

void BM_LockUnlockSmall(benchmark::State &state)
{
    Session s;
    std::vector<db_ptr> handles;
    handles.reserve(kSmallCount);
    for (int i = 0; i < kSmallCount; ++i)
        handles.push_back(AddSmall(s.model, i));
    // The sum gives the reads a use, so the compiler cannot drop them.
    double sum = 0;
    for (auto _ : state) {
        for (db_ptr h : handles) {
            void *record = nullptr;
            mda_Lock(0, h, &record);
            sum += static_cast<Small *>(record)->xyz[0];
            mda_Unlock(0, h);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kSmallCount);
}

void BM_DeleteSmall(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            Session s;
            std::vector<db_ptr> handles;
            handles.reserve(kSmallCount);
            for (int i = 0; i < kSmallCount; ++i)
                handles.push_back(AddSmall(s.model, i));
            state.ResumeTiming();
            for (db_ptr h : handles)
                mda_DeleteEntity(0, h);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSmallCount);
}

// Working set of 10 x 32 entities of 7 blocks (about 1.6 KB each); every lock of an
// entity that is not cached reads it from the paging file, every fourth unlock writes.
void BM_PagingHeavy(benchmark::State &state)
{
    Session s;
    const int count = 10 * MDA_CACHE_ENTRIES;
    std::vector<db_ptr> handles;
    for (int i = 0; i < count; ++i) {
        void *record = nullptr;
        mda_AllocEntityMem(0, s.model, kTypes[1], &record);
        auto *large = static_cast<Large *>(record);
        large->id = i;
        for (int k = 0; k < kMembers; ++k) {
            mda_AllocMem(0, record, 32 * sizeof(double), &large->members[k]);
            for (int j = 0; j < 32; ++j)
                large->members[k][j] = i + k + j;
        }
        db_ptr handle = MDA_NULL_PTR;
        mda_AddEntity(0, record, &handle);
        handles.push_back(handle);
    }
    uint32_t rng = 2024;
    double sum = 0;
    int64_t n = 0;
    for (auto _ : state) {
        rng = rng * 214013u + 2531011u;
        // The high bits are taken because the low bits of such a generator repeat after few steps.
        // From 2024 the first state is 435693323, shifted 6648, which among 320 entities picks
        // number 248.
        const db_ptr h = handles[(rng >> 16) % static_cast<uint32_t>(count)];
        void *record = nullptr;
        mda_Lock(0, h, &record);
        auto *large = static_cast<Large *>(record);
        // The last double of the last block holds i + 36 for entity i; the write below touches
        // only the first block.
        sum += large->members[kMembers - 1][31];
        // True for locks 0, 4, 8 and so on; the unlock flag is 1 for just these.
        const bool modify = (n++ & 3) == 0;
        if (modify)
            large->members[0][0] += 1.0;
        mda_Unlock(modify ? 1 : 0, h);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// The iteration count is fixed because the benchmark library chooses it from measured time alone
// and would not see the costly paused setup.
BENCHMARK(BM_CreateSmall)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LockUnlockSmall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSmall)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PagingHeavy);
