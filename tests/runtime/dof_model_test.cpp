// Randomised test of block files against an in-memory model: blocks are stored,
// rewritten, read and freed, and after every step every stored block must read back
// byte for byte, while the blocks and the free space tile the file exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dof.h"
#include "mpm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace {

using Model = std::map<int32_t, std::vector<uint8_t>>; // data offset -> bytes

// Reads the 16-byte header in front of the data and puts bytes 4 to 7 together, lowest first: 2C
// 01 00 00 gives 300. The top byte is made unsigned before the shift, since shifting it by 24 as
// an int could overflow. Capacity may exceed the size the caller asked for.
int32_t StoredCapacity(dof_File *file, int32_t offset)
{
    uint8_t h[16] = {};
    EXPECT_EQ(dof_Transfer(0, file, 16, offset - 16, h), 0);
    return static_cast<int32_t>(h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24);
}

// Every block reads back as the model has it; blocks and free entries cover [0, end)
// without gaps or overlaps; free entries are in offset order and never touch.
void Verify(dof_File *file, const Model &model)
{
    std::map<int32_t, int32_t> pieces; // header offset -> bytes including the header
    for (const auto &[offset, bytes] : model) {
        std::vector<uint8_t> back(bytes.size());
        ASSERT_EQ(dof_Transfer(0, file, static_cast<int>(back.size()), offset, back.data()), 0);
        ASSERT_EQ(back, bytes) << "block at " << offset;
        int32_t size = 0;
        ASSERT_EQ(dof_BlockSize(file, offset, &size), 0);
        ASSERT_EQ(size, static_cast<int32_t>(bytes.size()));
        const int32_t capacity = StoredCapacity(file, offset);
        ASSERT_GE(capacity, size);
        // Keyed by the header's offset, so that stored blocks and free entries can be laid end to
        // end in one ordered map.
        pieces[offset - 16] = capacity + 16;
    }
    const dof_FreeList *list = file->overflow;
    // Starts below zero so that a free entry at offset 0 passes the strict comparison.
    int32_t previous_end = -1;
    int count = 0;
    for (int32_t i = list->head; i != -1; i = list->entries[i].next) {
        const dof_FreeEntry &e = list->entries[i];
        // Strictly greater: an entry that begins exactly where the last one ended should have been
        // merged with it.
        ASSERT_GT(e.offset, previous_end) << "free entries out of order or touching";
        previous_end = e.offset + 16 + e.capacity;
        // The insertion fails if a stored block already starts at this offset.
        ASSERT_TRUE(pieces.emplace(e.offset, e.capacity + 16).second);
        // Bounds the walk, so a list linked into a circle fails here instead of looping for ever.
        ASSERT_LE(++count, list->capacity);
    }
    ASSERT_EQ(count, list->count);
    int32_t at = 0;
    // Each piece must start where the one before ended. Pieces of 116 bytes at 0 and 48 at 116
    // bring the position to 164, which must then be the file's end.
    for (const auto &[start, length] : pieces) {
        ASSERT_EQ(start, at) << "gap or overlap";
        at += length;
    }
    ASSERT_EQ(at, file->end);
}

// One run of the test. The seed fixes the random engine's sequence, which helps to repeat a
// failing run.
struct Config {
    int buffers;
    int page_size;
    int steps;
    unsigned seed;
};

class DofModel : public testing::TestWithParam<Config> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
    }
    void TearDown() override
    {
        zox_Terminate(0);
    }
    zolqa_test::ScratchFolder dir{"zolqa-dofm"};
};

TEST_P(DofModel, EveryStoredBlockReadsBackAfterEveryStep)
{
    const Config c = GetParam();
    dof_File *file = nullptr;
    ASSERT_EQ(dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, c.buffers, c.page_size, &file), 0);
    std::mt19937 rng(c.seed);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Needs a model with at least one block, as the range would otherwise end at -1. The store
    // branch below takes over when the model is empty.
    auto pick = [&](const Model &m) {
        auto it = m.begin();
        std::advance(it, uniform(0, static_cast<int>(m.size()) - 1));
        return it->first;
    };
    Model model;
    int stores = 0, frees = 0, reuses = 0;
    for (int step = 0; step < c.steps; ++step) {
        SCOPED_TRACE(step);
        // Out of 100: 40 store, 20 rewrite, 25 free, 15 read. Stores outnumber frees, so the file
        // tends to grow.
        const int op = uniform(0, 99);
        if (op < 40 || model.empty()) {
            const int kind = uniform(0, 19);
            // 14 in 20 blocks are small, 5 are medium and 1 is large, up to 20000 bytes, which
            // spans several pages in every configuration.
            const int size = kind < 14 ? uniform(1, 300) : kind < 19 ? uniform(301, 5000) : uniform(5001, 20000);
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            for (auto &b : bytes)
                b = static_cast<uint8_t>(rng());
            // Taken before the allocation: an offset below the old end means that freed space was
            // used again.
            const int32_t end = file->end;
            int32_t offset = 0;
            ASSERT_EQ(dof_AllocBlock(file, size, &offset), 0);
            reuses += offset < end;
            ASSERT_EQ(dof_Transfer(1, file, size, offset, bytes.data()), 0);
            ASSERT_TRUE(model.emplace(offset, std::move(bytes)).second) << "offset handed out twice";
            ++stores;
        } else if (op < 60) {
            const int32_t offset = pick(model);
            std::vector<uint8_t> &bytes = model[offset];
            const int from = uniform(0, static_cast<int>(bytes.size()) - 1);
            // At least one byte and never past the block's end: with 10 bytes and from = 7, the
            // length is 1 to 3.
            const int length = uniform(1, static_cast<int>(bytes.size()) - from);
            for (int k = 0; k < length; ++k)
                bytes[static_cast<size_t>(from + k)] = static_cast<uint8_t>(rng());
            ASSERT_EQ(dof_Transfer(1, file, length, offset + from, bytes.data() + from), 0);
        } else if (op < 85) {
            const int32_t offset = pick(model);
            ASSERT_EQ(dof_FreeBlock(file, offset), 0);
            model.erase(offset);
            ++frees;
        } else {
            const int32_t offset = pick(model);
            std::vector<uint8_t> back(model[offset].size());
            ASSERT_EQ(dof_Transfer(0, file, static_cast<int>(back.size()), offset, back.data()), 0);
            ASSERT_EQ(back, model[offset]);
        }
        // A failed assertion inside Verify returns only from Verify, so the loop has to ask for it
        // and stop.
        Verify(file, model);
        if (HasFatalFailure())
            break;
    }
    // The run exercised what it is meant to.
    EXPECT_GT(frees, c.steps / 10);
    EXPECT_GT(reuses, 0);
    // More pages than buffers, so pages must have been replaced during the run.
    EXPECT_GT(file->pages, c.buffers);
    EXPECT_GT(file->physical_reads, 0);
    EXPECT_EQ(file->overflow->allocations, stores);
    EXPECT_EQ(file->overflow->frees, frees);
    EXPECT_EQ(dof_Close(0, file), 0);
    EXPECT_EQ(mpm_LastCode(), 0);
}

// The last two shrink the buffers, down to a single one of 64 bytes, where even moderate blocks
// cross pages and each new page displaces the previous one.
INSTANTIATE_TEST_SUITE_P(Buffers, DofModel,
                         testing::Values(Config{16, 4096, 600, 1u}, Config{16, 4096, 600, 77u}, Config{3, 256, 400, 5u},
                                         Config{1, 64, 300, 9u}),
                         [](const testing::TestParamInfo<Config> &info) {
                             // Gives names such as "16x4096_seed1". The seed is part of the name
                             // because the first two runs differ in nothing else, and test names
                             // must be unique.
                             const Config &c = info.param;
                             return std::to_string(c.buffers) + "x" + std::to_string(c.page_size) + "_seed" +
                                    std::to_string(c.seed);
                         });

} // namespace
