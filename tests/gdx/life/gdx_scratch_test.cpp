// Tests of the scratch-memory holder: its own buffer for small counts, the heap beyond,
// a failed allocation issued as GDX_NOMEMORY with the caller's severity, and hand-over.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gdx_private.h"
#include "mpm.h"
#include "zox.h"

namespace {

int g_calls = 0;
bool g_fail = false;
void *CountingAlloc(std::size_t bytes)
{
    ++g_calls;
    return g_fail ? nullptr : std::malloc(bytes);
}

class Scratch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        g_calls = 0;
        g_fail = false;
        gdx__HeapAlloc = CountingAlloc;
    }
    void TearDown() override
    {
        gdx__HeapAlloc = std::malloc;
        zox_Terminate(0);
    }
};

TEST_F(Scratch, OwnBufferHeapAndFailure)
{
    struct Case {
        std::size_t n;
        bool fail;
        mpm_MsgCode severity;
        int status, heap_calls;
    } cases[] = {
        {0, true, MPM_FATAL, 0, 0},  {4, true, MPM_FATAL, 0, 0},  // within the own 4 elements
        {5, false, MPM_FATAL, 0, 1}, {5, true, MPM_FATAL, GDX_NOMEMORY, 1},
        {9, true, MPM_ERROR, GDX_NOMEMORY, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " fail " << c.fail);
        mpm_DiscardPending(0);
        g_calls = 0;
        g_fail = c.fail;
        gdx__Scratch<double, 4> s;
        EXPECT_EQ(s.Alloc(c.n, c.severity), c.status);
        EXPECT_EQ(g_calls, c.heap_calls);
        if (c.status == 0) {
            for (std::size_t i = 0; i < c.n; ++i)
                s[i] = static_cast<double>(i); // the sanitizer sees any short block
            EXPECT_EQ(mpm_LastCode(), 0);
        } else {
            EXPECT_EQ(s.get(), nullptr);
            EXPECT_EQ(mpm_LastCode(), GDX_NOMEMORY);
            EXPECT_EQ(mpm_LastSeverity(), c.severity);
        }
    }
}

TEST_F(Scratch, ReleaseHandsTheHeapArrayOver)
{
    double *kept = nullptr;
    {
        gdx__Scratch<double> s;
        ASSERT_EQ(s.Alloc(3), 0);
        s[2] = 7.0;
        kept = s.Release();
        EXPECT_EQ(s.get(), nullptr);
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept[2], 7.0); // still allocated: the sanitizer would see a freed block
    std::free(kept);
    // The holder's own elements are not handed over.
    gdx__Scratch<int, 8> own;
    ASSERT_EQ(own.Alloc(2), 0);
    EXPECT_EQ(own.Release(), nullptr);
}

} // namespace
