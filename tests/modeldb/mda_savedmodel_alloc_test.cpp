// Tests of the saved-model writer and reader when memory runs out: the standard
// library's allocations (through a replaced global operator new) and the block heap are
// made to refuse once, at every point of a save and of a restore in turn. Each call
// must come back with MALLOC_ERR, never an exception, a failed restore must leave the
// model empty and a failed save no file; a later call succeeds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "ddf_testdef.h"
#include "gdx_records.h"
#include "mda_mem_private.h"
#include "mda_savedmodel_support.h"

namespace {

// Allocations left before the one that fails; -1 for none. Set only around the call
// under test, so gtest's own allocations are never refused.
long new_countdown = -1;
long heap_countdown = -1;
bool refused = false;

bool Refuse(long &countdown)
{
    if (countdown < 0)
        return false;
    if (countdown-- > 0)
        return false;
    refused = true;
    return true;
}

void *CountedHeapAlloc(std::size_t bytes) { return Refuse(heap_countdown) ? nullptr : std::malloc(bytes); }

} // namespace

// The replacements take their memory from malloc and give it back to free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(std::size_t bytes)
{
    if (Refuse(new_countdown))
        throw std::bad_alloc();
    if (void *p = std::malloc(bytes ? bytes : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t bytes) { return operator new(bytes); }
void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept
{
    return Refuse(new_countdown) ? nullptr : std::malloc(bytes ? bytes : 1);
}
void *operator new[](std::size_t bytes, const std::nothrow_t &tag) noexcept { return operator new(bytes, tag); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using savedmodel::Exists;
using savedmodel::ReadFile;
using savedmodel::WriteFile;

std::string SourceFile(const char *relative)
{
    const char *root = std::getenv("ZOLQA_TEST_SRC");
    return ReadFile(std::string(root ? root : ".") + "/" + relative);
}

class SavedModelAlloc : public savedmodel::Library {
protected:
    void TearDown() override
    {
        new_countdown = heap_countdown = -1;
        mda__HeapAlloc = std::malloc;
        Library::TearDown();
    }
    // Runs f with the k-th allocation of the countdown's kind refused.
    template <class F>
    static int Refusing(long &countdown, long k, F f)
    {
        refused = false;
        countdown = k;
        const int rc = f();
        countdown = -1;
        return rc;
    }
};

struct Input {
    const char *name;
    const char *file;
    const DDF *(*ddf)();
};
const Input kInputs[] = {
    {"gdx model", "tests/modeldb/data/mda_savedmodel_small.txt", [] { return gdx_Definition(); }},
    {"test definition", "fuzz/seeds/test_all.txt", []() -> const DDF * { return &ddf_test::definition; }},
};
constexpr long kMostPoints = 100000;

TEST_F(SavedModelAlloc, RestoreFailsWithMallocErrAndLeavesTheModelEmpty)
{
    mda__HeapAlloc = CountedHeapAlloc;
    for (const Input &input : kInputs) {
        SCOPED_TRACE(input.name);
        const std::string path = Path("in.txt");
        WriteFile(path, SourceFile(input.file));
        int32_t whole = 0;
        {
            const int model = Open(input.ddf());
            ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), 0);
            whole = mda_Models[model].live_count;
            ASSERT_EQ(mda_CloseModel(0, model), 0);
        }
        for (long *countdown : {&new_countdown, &heap_countdown}) {
            SCOPED_TRACE(countdown == &new_countdown ? "operator new" : "block heap");
            long k = 0;
            for (; k < kMostPoints; ++k) {
                SCOPED_TRACE(testing::Message() << "allocation " << k << " refused");
                const int model = Open(input.ddf());
                const int rc = Refusing(*countdown, k, [&] { return mda_RestoreModel(0, path.c_str(), 0, model); });
                // A refusal the read can do without (a sort's scratch buffer) leaves
                // the whole model; any other leaves it empty.
                if (rc == 0) {
                    EXPECT_EQ(mda_Models[model].live_count, whole);
                } else {
                    EXPECT_EQ(rc, MDA_MALLOC_ERR);
                    EXPECT_EQ(mda_Models[model].live_count, 0);
                }
                mpm_DiscardPending(0);
                ASSERT_EQ(mda_CloseModel(0, model), 0);
                if (!refused || HasFailure())
                    break;
            }
            EXPECT_GT(k, 0);
            EXPECT_LT(k, kMostPoints);
        }
    }
}

TEST_F(SavedModelAlloc, SaveFailsWithMallocErrAndLeavesNoFile)
{
    mda__HeapAlloc = CountedHeapAlloc;
    for (const Input &input : kInputs) {
        SCOPED_TRACE(input.name);
        const std::string in = Path("in.txt");
        WriteFile(in, SourceFile(input.file));
        const int model = Open(input.ddf());
        ASSERT_EQ(mda_RestoreModel(0, in.c_str(), 0, model), 0);
        const std::string expected = Path("expected.txt");
        ASSERT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, expected.c_str(), 0, model), 0);
        const int32_t live = mda_Models[model].live_count;
        for (long *countdown : {&new_countdown, &heap_countdown}) {
            SCOPED_TRACE(countdown == &new_countdown ? "operator new" : "block heap");
            long k = 0;
            for (; k < kMostPoints; ++k) {
                SCOPED_TRACE(testing::Message() << "allocation " << k << " refused");
                const std::string out = Path("out.txt");
                std::remove(out.c_str());
                const int rc = Refusing(*countdown, k, [&] { return mda_SaveModel(0, out.c_str(), 0, model); });
                if (rc == 0) {
                    EXPECT_EQ(ReadFile(out), ReadFile(expected));
                } else {
                    EXPECT_EQ(rc, MDA_MALLOC_ERR);
                    EXPECT_FALSE(Exists(out));
                }
                // The model is untouched, its entities unlocked.
                EXPECT_EQ(mda_Models[model].live_count, live);
                EXPECT_EQ(mda_DbgCheckModel(0, model), 0);
                mpm_DiscardPending(0);
                if (!refused || HasFailure())
                    break;
            }
            // Entities in the cache are written without taking blocks.
            if (countdown == &new_countdown) {
                EXPECT_GT(k, 0);
            }
            EXPECT_LT(k, kMostPoints);
        }
        ASSERT_EQ(mda_CloseModel(0, model), 0);
    }
}

// The checks and dumps of the debugging tools use lists of their own: each call comes
// back (0 or MALLOC_ERR) whatever allocation is refused, and leaves the model sound.
TEST_F(SavedModelAlloc, DebuggingChecksFailWithMallocErrAndLeaveTheModelSound)
{
    const std::string in = Path("in.txt");
    WriteFile(in, SourceFile(kInputs[0].file));
    const int model = Open(gdx_Definition());
    ASSERT_EQ(mda_RestoreModel(0, in.c_str(), 0, model), 0);
    const db_ptr loop = mda_MakePtr(model, 9); // the loop, with its member block
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, loop, &record), 0);
    const struct {
        const char *name;
        std::function<int()> call;
    } calls[] = {
        {"back-reference check", [&] { return mda_DbgCheckBackPtrs(0, model); }},
        {"model check", [&] { return mda_DbgCheckModel(0, model); }},
        {"chain dump", [&] { return mda_DbgPrintMemChain(0, record); }},
        {"entry dump", [&] { return mda_DbgPrintEntry(0, loop); }},
    };
    testing::internal::CaptureStdout();
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        long k = 0;
        for (; k < kMostPoints; ++k) {
            const int rc = Refusing(new_countdown, k, c.call);
            EXPECT_TRUE(rc == 0 || rc == MDA_MALLOC_ERR) << rc;
            EXPECT_TRUE(refused || rc == 0);
            mpm_DiscardPending(0);
            if (!refused || HasFailure())
                break;
        }
        EXPECT_EQ(mda_DbgCheckBackPtrs(0, model), 0);
    }
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(mda_Unlock(0, loop), 0);
    EXPECT_EQ(mda_DbgCheckModel(0, model), 0);
}

} // namespace
