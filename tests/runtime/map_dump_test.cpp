// Tests of the dump of the mapping parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "map.h"
#include "mpm.h"
#include "zox.h"

namespace {

// Defines parameters of several types, dumps them with map_DbgDumpParameters and compares the
// captured output with lines built by Line. A small catalog supplies the names, both for the
// parameters and for a value that is itself a message code, so it must be registered before a
// dump. The table holds addresses of the tests' local variables, which is why a dump shows their
// values at that moment.
constexpr int16_t kId = 202;
// The module id 202 is 0xCA and fills the upper 16 bits, with the message number below it.
constexpr int32_t TSD_COUNT = 0xCA0001;
constexpr int32_t TSD_TOLERANCE = 0xCA0002;
constexpr int32_t TSD_CHOICE = 0xCA0003;
constexpr int32_t TSD_FLAG = 0xCA0004;
constexpr int32_t TSD_OFF = 0xCA0005;
constexpr int32_t TSD_LINEAR = 0xCA0006;
const char *const kTexts[] = {" count\n", " tolerance\n", " choice\n", " flag\n", " off\n", " linear\n"};
const zox_MsgName kNames[] = {{"COUNT", 1, 0}, {"TOLERANCE", 1, 1}, {"CHOICE", 1, 2},
                              {"FLAG", 1, 3},  {"OFF", 1, 4},       {"LINEAR", 1, 5}};
// The 6 must match the length of both arrays; the tag makes COUNT appear as TSD_COUNT.
const zox_MsgCatalog kCatalog = {kId, 6, "TSD", kTexts, kNames};

// The address is printed with %p here too, so the expected line follows the platform's own pointer
// format.
std::string Line(const char *name, const std::string &value, const void *address)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s = %s   (default_addr = %p)\n", name, value.c_str(), address);
    return text;
}

const std::string kHeading = "\n**** Defined parameters:\n\n";

class MapDump : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(zox_RegisterCatalog(&kCatalog), 0);
    }
    void TearDown() override { zox_Terminate(0); }
    // Checks the status as well as the output, because a dump that fails half-way still returns
    // the lines printed before the failure.
    static std::string Dump(int expected_status = 0)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(map_DbgDumpParameters(0), expected_status);
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(MapDump, EveryTypePrintsItsCurrentValueInKeyOrder)
{
    int32_t count = -3;
    double tolerance = 0.25;
    // A parameter of type MAP_TYPE_MSGCODE holds a code and prints as that code's name.
    int32_t choice = TSD_LINEAR;
    // A boolean is true for values other than 1 as well; 5 here and -1 further down both print as
    // true.
    int32_t flag = 5;
    int32_t off = 0;
    // Defined out of key order.
    ASSERT_EQ(map_DefineParameter(0, TSD_OFF, MAP_TYPE_BOOLEAN, &off), 0);
    ASSERT_EQ(map_DefineParameter(0, TSD_TOLERANCE, MAP_TYPE_DOUBLE, &tolerance), 0);
    ASSERT_EQ(map_DefineParameter(0, TSD_FLAG, MAP_TYPE_BOOLEAN, &flag), 0);
    ASSERT_EQ(map_DefineParameter(0, TSD_COUNT, MAP_TYPE_LONG, &count), 0);
    ASSERT_EQ(map_DefineParameter(0, TSD_CHOICE, MAP_TYPE_MSGCODE, &choice), 0);

    EXPECT_EQ(Dump(), kHeading + Line("TSD_COUNT", "-3", &count) + Line("TSD_TOLERANCE", "0.25", &tolerance) +
                          Line("TSD_CHOICE", "TSD_LINEAR", &choice) + Line("TSD_FLAG", "true", &flag) +
                          Line("TSD_OFF", "false", &off));

    // The table points at the owners' variables: the next dump shows the changes.
    count = 123456;
    // Small values switch to exponent form, so the text is 1e-07 and not a row of zeros.
    tolerance = 1e-07;
    choice = TSD_COUNT;
    flag = 0;
    off = -1;
    EXPECT_EQ(Dump(), kHeading + Line("TSD_COUNT", "123456", &count) + Line("TSD_TOLERANCE", "1e-07", &tolerance) +
                          Line("TSD_CHOICE", "TSD_COUNT", &choice) + Line("TSD_FLAG", "false", &flag) +
                          Line("TSD_OFF", "true", &off));
}

TEST_F(MapDump, EmptyTablePrintsTheHeadingOnly)
{
    EXPECT_EQ(Dump(), kHeading);
}

TEST_F(MapDump, WithoutTableNothingIsPrinted)
{
    // Without a table even the heading is left out, unlike the empty table above, and the status
    // is still 0.
    map_Terminate(0);
    EXPECT_EQ(Dump(), "");
}

TEST_F(MapDump, UnknownTypeStopsTheDumpWithAnInternalError)
{
    int32_t count = 1, strange = 2, flag = 1;
    ASSERT_EQ(map_DefineParameter(0, TSD_COUNT, MAP_TYPE_LONG, &count), 0);
    // Defining does not check the type, so 7 is accepted here and is only found out when the dump
    // has to print the value.
    ASSERT_EQ(map_DefineParameter(0, TSD_TOLERANCE, 7, &strange), 0);
    ASSERT_EQ(map_DefineParameter(0, TSD_FLAG, MAP_TYPE_BOOLEAN, &flag), 0);
    // The name is written before the type is examined, so the output breaks off after
    // "TSD_TOLERANCE = ". TSD_FLAG has a higher key and is not reached.
    EXPECT_EQ(Dump(MAP_INTERNAL_ERR), kHeading + Line("TSD_COUNT", "1", &count) + "TSD_TOLERANCE = ");
    EXPECT_EQ(mpm_LastCode(), 0x130017);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    testing::internal::CaptureStderr();
    mpm_FlushPending(MPM_FLUSH_ALL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** Error (MAP_INTERNAL_ERR) ***\nAn internal error occurred in function map_DbgDumpParameters.\n\n");
    // The next dump starts from the first parameter again.
    EXPECT_EQ(Dump(MAP_INTERNAL_ERR), kHeading + Line("TSD_COUNT", "1", &count) + "TSD_TOLERANCE = ");
}

} // namespace
