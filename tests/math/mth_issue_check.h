// mth_issue_check.h - a fixture that runs the library core and checks what a call
// issued through the message system.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "mpm.h"
#include "mth.h"
#include "zox.h"

namespace mth_test {

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zox_Init(0), 0); }
    void TearDown() override { zox_Terminate(0); }

    // Prints every pending message and returns what reached standard error.
    static std::string Flushed()
    {
        ::testing::internal::CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        return ::testing::internal::GetCapturedStderr();
    }

    // The last issued message is code with the severity, and its printed form names it
    // and carries text.
    static void ExpectIssued(mpm_MsgCode code, mpm_MsgCode severity, const char *name, const char *text)
    {
        EXPECT_EQ(mpm_LastCode(), code);
        EXPECT_EQ(mpm_LastSeverity(), severity);
        const std::string out = Flushed();
        const std::string header = std::string(severity == MPM_FATAL ? "*** Fatal (" : "*** Error (") + name + ")";
        EXPECT_NE(out.find(header), std::string::npos) << out;
        EXPECT_NE(out.find(text), std::string::npos) << out;
    }

    static void ExpectNothingIssued()
    {
        EXPECT_EQ(mpm_PendingCount(), 0);
        EXPECT_EQ(mpm_LastCode(), 0);
    }
};

} // namespace mth_test
