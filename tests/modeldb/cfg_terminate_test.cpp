// Tests of the configuration module's catalog and shut-down.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cfg.h"
#include "cfg_private.h"
#include "mpm.h"
#include "olm.h"
#include "started_library.h"
#include "zox.h"

namespace {

// Exercises shut-down of the configuration module, its message codes and its immediate error
// printing, on a library that the base fixture has started. A test that needs open models fills
// the global cfg_ModelList by hand, and cfg_Terminate has to leave that list null even when it
// reports a failure. Messages are observed either as the pending count of mpm or as text captured
// from stderr.
class CfgTerminate : public zolqa_test::StartedLibrary {};

TEST_F(CfgTerminate, RightAfterStartThereIsNothingToCloseAndItReturnsZero)
{
    EXPECT_EQ(cfg_ModelList, nullptr);
    EXPECT_EQ(cfg_Terminate(0), 0);
    EXPECT_EQ(mpm_PendingCount(), 0);
    EXPECT_EQ(mpm_LastCode(), 0);
}

TEST_F(CfgTerminate, CatalogCodesResolveToTheirNames)
{
    const struct {
        int32_t code;
        const char *name;
    } cases[] = {
        {0x110001, "CFG_BINARY_UNSUPPORTED"}, {CFG_INVALID_MODEL, "CFG_INVALID_MODEL"},
        {CFG_MALLOC_ERROR, "CFG_MALLOC_ERROR"},  {CFG_UNLOCK_ERROR, "CFG_UNLOCK_ERROR"},
        {CFG__DELETEL_ERROR, "CFG__DELETEL_ERROR"}, {CFG__DELETET_ERROR, "CFG__DELETET_ERROR"},
        {CFG__MOD_UDATA_ERROR, "CFG__MOD_UDATA_ERROR"}, {0x110040, "CFG__UNKNOWN_TYPE"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(mpm_MessageName(c.code), c.name) << std::hex << c.code;
    EXPECT_EQ(CFG_INVALID_MODEL, 0x110010);
    EXPECT_EQ(CFG_UNLOCK_ERROR, 0x11002F);
    EXPECT_EQ(CFG__DELETEL_ERROR, 0x110033);
    EXPECT_EQ(CFG__DELETET_ERROR, 0x110034);
    EXPECT_EQ(CFG__MOD_UDATA_ERROR, 0x11003B);
    // The low 16 bits of a code count from 1 and the table from 0, so 0x110040 is entry 64, the
    // last one, at index 63.
    EXPECT_EQ(zox_CatalogRegistry[CFG_MODULE_ID].count, 64);
    EXPECT_EQ(zox_CatalogRegistry[CFG_MODULE_ID].names[20].kind, ZOX_EXC_MEMORY); // MALLOC_ERROR
    EXPECT_EQ(zox_CatalogRegistry[CFG_MODULE_ID].names[19].kind, ZOX_EXC_NONE);
}

TEST_F(CfgTerminate, SyntaxErrorPrintsAtOnceWithoutHeaderAndDropsThePending)
{
    // A message is queued first so that the count of 0 at the end proves the call discards what
    // was pending.
    mpm_IssueMessage(0, CFG_INVALID_MODEL, MPM_ERROR);
    ASSERT_EQ(mpm_PendingCount(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cfg__SyntaxError(0, CFG_UNLOCK_ERROR, 42L), CFG_UNLOCK_ERROR);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "Error unlocking configuration entity #42.\n\n");
    EXPECT_EQ(mpm_PendingCount(), 0);
}

TEST_F(CfgTerminate, SyntaxErrorWithoutCodeReturnsTheMarker)
{
    testing::internal::CaptureStderr();
    // Code 0 prints nothing; the result keeps 0x11 in the upper half and is still nonzero, so a
    // caller sees a failure.
    EXPECT_EQ(cfg__SyntaxError(0, 0), 0x11FFFF);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(CfgTerminate, ModelsThatCannotBeReleasedAreReportedAndTheListIsStillDropped)
{
    cfg_ModelList = olm_Create(0, static_cast<int>(sizeof(int32_t)), 4, nullptr);
    ASSERT_NE(cfg_ModelList, nullptr);
    const int32_t model = 3;
    ASSERT_NE(olm_Insert(0, cfg_ModelList, OLM_TAIL, &model), nullptr);
    // No such configuration model is open: the failure is not reported as success.
    EXPECT_EQ(cfg_Terminate(0), CFG_INVALID_MODEL);
    EXPECT_EQ(cfg_ModelList, nullptr);
    // With the list gone, a second call has nothing to release and does not repeat the failure.
    EXPECT_EQ(cfg_Terminate(0), 0);
}

} // namespace
