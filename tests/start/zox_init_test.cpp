// Tests of core start-up and shut-down.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "mpm.h"
#include "mpm_state.h"
#include "mpm_test_support.h"
#include "olm.h"
#include "zox.h"
#include "zox_private.h"

using namespace mpm_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Drives start-up and shut-down, through zox_Init and zox_Terminate as well as through
// zox__StartModules with small tables. Modules start in table order until one returns nonzero;
// that status is returned, and the message system is stopped if it was running. The calls list
// records which stub starts ran, so it must be cleared before a table is used. There is no
// fixture: a test has to stop what it started, and mpm_state is null while the message system is
// down.
std::vector<std::string> calls;

int StartOk(int) { calls.push_back("ok"); return 0; }
int StartLater(int) { calls.push_back("later"); return 0; }
int StartFailing(int)
{
    calls.push_back("failing");
    // Issuing a message returns its code, even before the message system runs, so the nonzero code
    // doubles as the failure status.
    return mpm_IssueMessage(0, 0x20001, MPM_FATAL); // OLM NOMEMORY
}

TEST(ZoxInit, StartAndStop)
{
    ASSERT_EQ(zox_Init(0), 0);
    EXPECT_NE(mpm_state, nullptr);
    EXPECT_EQ(mpm_PendingCount(), 0);
    EXPECT_EQ(zox_Terminate(0), 0);
    EXPECT_EQ(mpm_state, nullptr);
    // The registry outlives the stop; the next start clears it.
    EXPECT_STREQ(zox_CatalogRegistry[0].tag, "ZOX");
    EXPECT_EQ(mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "f", 1), ZOX_CLEANUP_ERR);
}

TEST(ZoxInit, StartClearsTheRegistry)
{
    ASSERT_EQ(zox_Init(0), 0);
    ASSERT_EQ(zox_RegisterCatalog(&tst_catalog), 0);
    zox_Terminate(0);
    EXPECT_EQ(zox_CatalogRegistry[TST_ID].count, 9);
    ASSERT_EQ(zox_Init(0), 0);
    EXPECT_EQ(zox_CatalogRegistry[TST_ID].count, 0);
    EXPECT_EQ(zox_CatalogRegistry[TST_ID].tag, nullptr);
    EXPECT_EQ(zox_CatalogRegistry[TST_ID].names, nullptr);
    zox_Terminate(0);
}

TEST(ZoxInit, RestartRecordsANewStartClock)
{
    ASSERT_EQ(zox_Init(0), 0);
    zox_Terminate(0);
    // Both values lie below the readings taken next, so the checks fail unless the start writes
    // them.
    zox_StartTime = 0;
    zox_StartCPU = static_cast<std::clock_t>(-1);
    const std::time_t before = std::time(nullptr);
    const std::clock_t cpu_before = std::clock();
    ASSERT_EQ(zox_Init(0), 0);
    const std::clock_t cpu_after = std::clock();
    const std::time_t after = std::time(nullptr);
    // The bounds are inclusive because neither clock need advance between two readings.
    EXPECT_GE(zox_StartTime, before);
    EXPECT_LE(zox_StartTime, after);
    EXPECT_GE(zox_StartCPU, cpu_before);
    EXPECT_LE(zox_StartCPU, cpu_after);
    zox_Terminate(0);
}

TEST(ZoxInit, StartClockAlone)
{
    zox_StartTime = 0;
    zox_StartCPU = static_cast<std::clock_t>(-1);
    const std::time_t before = std::time(nullptr);
    const std::clock_t cpu_before = std::clock();
    EXPECT_EQ(zox__StartClock(0), 0);
    const std::clock_t cpu_after = std::clock();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(zox_StartTime, before);
    EXPECT_LE(zox_StartTime, after);
    EXPECT_GE(zox_StartCPU, cpu_before);
    EXPECT_LE(zox_StartCPU, cpu_after);
    EXPECT_EQ(zox__NoTerminate(0), 0);
}

TEST(ZoxInit, AFailingModuleStartIsReturnedAfterStoppingTheStartedModules)
{
    zox_RegisterCatalog(&zox_Catalog);
    // OLM registers its catalog before the failure so that the message can be shown by name, and
    // MPM starts before it so that there is a system to show it.
    const zox__ModuleStart table[] = {
        {"OLM", olm_Register}, {"XXA", StartOk}, {"MPM", mpm_Init}, {"XXB", StartFailing}, {"XXC", StartLater},
    };
    calls.clear();
    CaptureStderr();
    // The second argument is the table length and must be kept in step with the rows.
    EXPECT_EQ(zox__StartModules(table, 5), 0x20001);
    // The failure is shown before the message system stops.
    EXPECT_EQ(GetCapturedStderr(), "*** Fatal (OLM_NOMEMORY) ***\nOut of memory\n\n");
    EXPECT_EQ(calls, (std::vector<std::string>{"ok", "failing"}));
    EXPECT_EQ(mpm_state, nullptr);
}

TEST(ZoxInit, AFailureBeforeTheMessageSystemStartsStopsNothingElse)
{
    const zox__ModuleStart table[] = {{"XXB", StartFailing}, {"MPM", mpm_Init}};
    calls.clear();
    CaptureStderr();
    EXPECT_EQ(zox__StartModules(table, 2), 0x20001);
    // No message system is running yet, so nothing is printed, but the code still comes back.
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(mpm_state, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"failing"}));
}

TEST(ZoxInit, AllModulesStartedMeansSuccess)
{
    const zox__ModuleStart table[] = {{"XXA", StartOk}, {"MPM", mpm_Init}, {"XXC", StartLater}};
    calls.clear();
    EXPECT_EQ(zox__StartModules(table, 3), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"ok", "later"}));
    EXPECT_NE(mpm_state, nullptr);
    // Of the library's own modules only MPM was started, so it is stopped directly.
    mpm_Terminate(0);
}

} // namespace
