// Tests of environment lookup through the alias table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "otm.h"
#include "ugn.h"
#include "ugn_private.h"
#include "zox.h"

namespace {

// Looks names up with ugn_GetEnv against alias records and the process environment, on a library
// that the fixture starts and stops around every test. AddEntry puts records straight into
// ugn_AliasTable, so it needs a started library. LookupCase rows describe a whole situation:
// records, variables, the name asked for and the result. The expected order of sources is what the
// alias yields, then the name's own stored value, then its own variable. Environment variables
// belong to the process and survive a library restart, so they are cleared separately.
struct AliasEntry {
    const char *name;
    const char *alias;
    const char *value; // stored value, or null
};

struct EnvVar {
    const char *name;
    const char *value;
};

// An expected value of nullopt stands for a null result, which is distinct from an empty string.
struct LookupCase {
    const char *label;
    std::vector<AliasEntry> entries;
    std::vector<EnvVar> environment;
    const char *lookup;
    std::optional<std::string> expected;
};

// Variables the cases use; cleared before and after every case.
const char *const kVariables[] = {"ZOLQA_UGN_A", "ZOLQA_UGN_B"};

class UgnEnv : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char *v : kVariables)
            unsetenv(v);
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_NE(ugn_AliasTable, nullptr);
    }
    void TearDown() override
    {
        zox_Terminate(0);
        for (const char *v : kVariables)
            unsetenv(v);
    }
    static void AddEntry(const AliasEntry &e)
    {
        // The zeroed record and a copy length one below the field size keep both strings
        // terminated; a longer name is cut.
        ugn_EnvAlias record = {};
        std::strncpy(record.name, e.name, sizeof record.name - 1);
        std::strncpy(record.alias, e.alias, sizeof record.alias - 1);
        // The table owns stored values; shut-down frees them.
        record.value = e.value != nullptr ? strdup(e.value) : nullptr;
        ASSERT_NE(otm_Insert(0, ugn_AliasTable, &record), nullptr);
    }
};

TEST_F(UgnEnv, UnsetVariableGivesNullValueAndStatusZero)
{
    // The non-null start value shows that the call itself writes null and does not just leave the
    // pointer alone.
    char *value = reinterpret_cast<char *>(1);
    EXPECT_EQ(ugn_GetEnv(0, "ZOLQA_UGN_A", &value), 0);
    EXPECT_EQ(value, nullptr);
}

TEST_F(UgnEnv, VariableWithoutAliasEntryComesFromTheEnvironment)
{
    setenv("ZOLQA_UGN_A", "plain value", 1);
    char *value = nullptr;
    EXPECT_EQ(ugn_GetEnv(0, "ZOLQA_UGN_A", &value), 0);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "plain value");
}

TEST_F(UgnEnv, NullNameGivesNullValue)
{
    char *value = reinterpret_cast<char *>(1);
    EXPECT_EQ(ugn_GetEnv(0, nullptr, &value), 0);
    EXPECT_EQ(value, nullptr);
    // The result pointer may be null too, and the status stays zero.
    EXPECT_EQ(ugn_GetEnv(0, "ZOLQA_UGN_A", nullptr), 0);
}

TEST_F(UgnEnv, AliasTableDecidesWhereTheValueComesFrom)
{
    // In the fourth row A has alias B, B's variable is unset and B's record stores "storedB".
    // Looking up A gives "storedB" although A's own variable holds "envA", because the alias is
    // used up, stored value included, before A's own sources.
    const LookupCase cases[] = {
        {"alias set wins over own variable",
         {{"ZOLQA_UGN_A", "ZOLQA_UGN_B", nullptr}},
         {{"ZOLQA_UGN_A", "envA"}, {"ZOLQA_UGN_B", "envB"}},
         "ZOLQA_UGN_A",
         "envB"},
        {"alias unset falls back to own variable",
         {{"ZOLQA_UGN_A", "ZOLQA_UGN_B", nullptr}},
         {{"ZOLQA_UGN_A", "envA"}},
         "ZOLQA_UGN_A",
         "envA"},
        {"alias unset falls back to own stored value",
         {{"ZOLQA_UGN_A", "ZOLQA_UGN_B", "storedA"}},
         {{"ZOLQA_UGN_A", "envA"}},
         "ZOLQA_UGN_A",
         "storedA"},
        {"alias's own stored value is used",
         {{"ZOLQA_UGN_A", "ZOLQA_UGN_B", nullptr}, {"ZOLQA_UGN_B", "", "storedB"}},
         {{"ZOLQA_UGN_A", "envA"}},
         "ZOLQA_UGN_A",
         "storedB"},
        {"alias entry without value reads the alias variable",
         {{"ZOLQA_UGN_A", "ZOLQA_UGN_B", nullptr}, {"ZOLQA_UGN_B", "", nullptr}},
         {{"ZOLQA_UGN_B", "envB"}},
         "ZOLQA_UGN_A",
         "envB"},
        {"stored value replaces the environment's",
         {{"ZOLQA_UGN_A", "", "storedA"}},
         {{"ZOLQA_UGN_A", "envA"}},
         "ZOLQA_UGN_A",
         "storedA"},
        {"entry without alias or value reads the environment",
         {{"ZOLQA_UGN_A", "", nullptr}},
         {{"ZOLQA_UGN_A", "envA"}},
         "ZOLQA_UGN_A",
         "envA"},
        {"nothing set anywhere", {{"ZOLQA_UGN_A", "ZOLQA_UGN_B", nullptr}}, {}, "ZOLQA_UGN_A", std::nullopt},
        {"entry of another name does not matter",
         {{"ZOLQA_UGN_B", "ZOLQA_UGN_A", "storedB"}},
         {{"ZOLQA_UGN_A", "envA"}},
         "ZOLQA_UGN_A",
         "envA"},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh table for every case.
        zox_Terminate(0);
        // The last pass leaves the library started, which matches the stop in TearDown.
        ASSERT_EQ(zox_Init(0), 0);
        // The restart drops the previous case's records but not its variables; a leftover B would
        // break the rows that need the alias unset.
        for (const char *v : kVariables)
            unsetenv(v);
        for (const AliasEntry &e : c.entries)
            AddEntry(e);
        for (const EnvVar &v : c.environment)
            setenv(v.name, v.value, 1);
        char *value = nullptr;
        EXPECT_EQ(ugn_GetEnv(0, c.lookup, &value), 0);
        if (c.expected) {
            // The assertion keeps a null away from std::string; when it fails, the remaining cases
            // do not run.
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(std::string(value), *c.expected);
        } else {
            EXPECT_EQ(value, nullptr);
        }
    }
}

TEST_F(UgnEnv, ShutDownEmptiesTheTableAndLookupStillWorks)
{
    // While this record exists "storedA" would win over the variable, so getting "envA" after the
    // stop shows that the record no longer counts.
    AddEntry({"ZOLQA_UGN_A", "", "storedA"});
    setenv("ZOLQA_UGN_A", "envA", 1);
    EXPECT_EQ(ugn_Terminate(0), 0);
    EXPECT_EQ(ugn_AliasTable, nullptr);
    EXPECT_EQ(ugn_NameList, nullptr);
    char *value = nullptr;
    EXPECT_EQ(ugn_GetEnv(0, "ZOLQA_UGN_A", &value), 0);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "envA");
    // A second stop does nothing.
    EXPECT_EQ(ugn_Terminate(0), 0);
}

TEST_F(UgnEnv, StartRegistersTheCatalog)
{
    // Message numbers start at 1 and the names array at 0, so index 16 holds message 17, the last
    // one.
    const zox_MsgCatalog &slot = zox_CatalogRegistry[UGN_MODULE_ID];
    EXPECT_EQ(slot.count, 17);
    ASSERT_NE(slot.tag, nullptr);
    EXPECT_STREQ(slot.tag, "UGN");
    EXPECT_STREQ(slot.names[0].name, "MALLOC_ERR");
    EXPECT_EQ(slot.names[0].kind, ZOX_EXC_MEMORY);
    EXPECT_STREQ(slot.names[16].name, "BAD_FLOAT");
    EXPECT_EQ(slot.names[16].kind, ZOX_EXC_NONE);
}

TEST_F(UgnEnv, ProcessIdIsThisProcess)
{
    EXPECT_EQ(ugn_GetPid(), static_cast<int>(getpid()));
}

} // namespace
