// Tests of defining mapping parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "map.h"
#include "map_private.h"
#include "mpm.h"
#include "otm.h"
#include "zox.h"

namespace {

// A catalog whose message names name the parameters.
constexpr int16_t kId = 201;
// A code holds the module id in its upper 16 bits and the message number below: 201 is 0xC9, so
// message 1 is 0xC90001. These constants must change together with kId.
constexpr int32_t TSP_METHOD = 0xC90001;
constexpr int32_t TSP_TOLERANCE = 0xC90002;
const char *const kTexts[] = {" method\n", " tolerance\n"};
// The names carry no module prefix; the catalog's tag is put in front, so METHOD is shown as
// TSP_METHOD.
const zox_MsgName kNames[] = {{"METHOD", 1, 0}, {"TOLERANCE", 1, 1}};
// The 2 must agree with the length of both arrays, which are reached through bare pointers.
const zox_MsgCatalog kCatalog = {kId, 2, "TSP", kTexts, kNames};

// Starts the library for each test and ends it afterwards, so definitions do not carry over. The
// catalog is registered after zox_Init because a restart needs it registered again.
class MapDefine : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(zox_RegisterCatalog(&kCatalog), 0);
    }
    void TearDown() override { zox_Terminate(0); }
    // Prints the waiting messages and returns what reached standard error.
    static std::string Flush()
    {
        testing::internal::CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        return testing::internal::GetCapturedStderr();
    }
    static const map_Parameter *Find(int32_t key)
    {
        // The search key is the bare code and not a whole map_Parameter, so the tree's comparison
        // may read no more than an int32_t from it.
        return static_cast<const map_Parameter *>(otm_Find(OTM_SILENT, map_ParameterTable, &key));
    }
};

TEST_F(MapDefine, DefinitionStoresKeyTypeAndAddress)
{
    double tolerance = 0.5;
    EXPECT_EQ(map_DefineParameter(0, TSP_TOLERANCE, MAP_TYPE_DOUBLE, &tolerance), 0);
    const map_Parameter *p = Find(TSP_TOLERANCE);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, MAP_TYPE_DOUBLE);
    // The table keeps the owner's address, not a copy of the value.
    EXPECT_EQ(p->address, &tolerance);
    EXPECT_EQ(mpm_PendingCount(), 0);
}

TEST_F(MapDefine, SecondDefinitionOfAKeyIsRefusedAndTheFirstKept)
{
    // The second attempt differs in both type and address, so a partial overwrite of the first
    // entry would show below.
    int32_t first = 1;
    int32_t second = 2;
    ASSERT_EQ(map_DefineParameter(0, TSP_METHOD, MAP_TYPE_LONG, &first), 0);
    EXPECT_EQ(map_DefineParameter(0, TSP_METHOD, MAP_TYPE_BOOLEAN, &second), MAP_PARAM_ALREADY_DEFINED);
    // 0x13 is the module and 0x15 the message number within it.
    EXPECT_EQ(mpm_LastCode(), 0x130015);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_EQ(Flush(), "*** Error (MAP_PARAM_ALREADY_DEFINED) ***\nMapping parameter \"TSP_METHOD\" is already defined.\n\n");
    const map_Parameter *p = Find(TSP_METHOD);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, MAP_TYPE_LONG);
    EXPECT_EQ(p->address, &first);
}

TEST_F(MapDefine, NullAddressIsRefused)
{
    EXPECT_EQ(map_DefineParameter(0, TSP_METHOD, MAP_TYPE_LONG, nullptr), MAP_NULL_MEMPTR);
    // A refused definition must leave no entry behind.
    EXPECT_EQ(Find(TSP_METHOD), nullptr);
}

TEST_F(MapDefine, WithoutTableDefinitionFailsWithTreeError)
{
    int32_t value = 0;
    // Ends only the mapping part; the message system keeps running, so the error can still be read
    // back.
    map_Terminate(0);
    EXPECT_EQ(map_ParameterTable, nullptr);
    EXPECT_EQ(map_DefineParameter(0, TSP_METHOD, MAP_TYPE_LONG, &value), MAP_TREE_ERR);
    EXPECT_EQ(mpm_LastCode(), 0x13000E);
}

TEST_F(MapDefine, RestartBuildsAnEmptyTable)
{
    int32_t value = 0;
    ASSERT_EQ(map_DefineParameter(0, TSP_METHOD, MAP_TYPE_LONG, &value), 0);
    zox_Terminate(0);
    ASSERT_EQ(zox_Init(0), 0);
    ASSERT_EQ(zox_RegisterCatalog(&kCatalog), 0);
    // The key is gone after the restart, so defining it again is no duplicate.
    EXPECT_EQ(Find(TSP_METHOD), nullptr);
    EXPECT_EQ(map_DefineParameter(0, TSP_METHOD, MAP_TYPE_LONG, &value), 0);
}

TEST_F(MapDefine, DebugLevelIsKeptUnlessMinusOne)
{
    // Read rather than assumed, because the level outlives a restart and another test may have set
    // it.
    const int before = map_DebugLevel;
    EXPECT_EQ(map_SetDebugLevel(-1), 0);
    EXPECT_EQ(map_DebugLevel, before);
    EXPECT_EQ(map_SetDebugLevel(3), 0);
    EXPECT_EQ(map_DebugLevel, 3);
    EXPECT_EQ(map_SetDebugLevel(-1), 0);
    EXPECT_EQ(map_DebugLevel, 3);
    // A restart leaves the level as it is.
    zox_Terminate(0);
    ASSERT_EQ(zox_Init(0), 0);
    EXPECT_EQ(map_DebugLevel, 3);
}

TEST_F(MapDefine, EngineTableDumpsPrintNothingWithoutATable)
{
    // A null table counts as nothing to print, with status 0, for both dumps.
    testing::internal::CaptureStdout();
    EXPECT_EQ(map_DbgDumpTable(0, nullptr), 0);
    EXPECT_EQ(map_DbgDumpMapping(0, nullptr, "name"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
