// Tests of the descriptor dumps: the exact lines for each kind of descriptor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ddf.h"
#include "ddf_testdef.h"
#include "zox.h"

namespace {

using namespace ddf_test;

// Compares the text that the descriptor dumps write to stdout with complete expected strings, so a
// change in spacing or in the order of lines fails a test. A dump is captured, flushed and read
// back, either for one descriptor through the Dump helper or for a whole type. Descriptor
// addresses differ between runs, so Addr formats them with the same %p conversion and the tests
// splice the result into the expected text.
std::string Addr(const void *p)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return buffer;
}

std::string Dump(const ddf_FieldDesc *desc)
{
    ::testing::internal::CaptureStdout();
    ddf_DbgPrintField(0, desc);
    // The text may still sit in the buffer of stdout, so it is pushed out before the capture is
    // read.
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

class DumpTest : public ::testing::Test {
protected:
    // The dump calls take no definition as an argument, so the one they work on has to be made
    // current first.
    void SetUp() override
    {
        zox_Init(0);
        ddf_SetCurDDF(&definition);
    }
    void TearDown() override
    {
        ddf_SetCurDDF(nullptr);
        zox_Terminate(0);
    }
};

TEST_F(DumpTest, EachKindOfDescriptor)
{
    struct Case {
        int index;
        std::string head; // the first line
        std::string rest; // after the address line
    };
    // The last label depends on the kind of descriptor: a default key, a number of referencing
    // fields, a structure size with its span, a method index or a subentity form. The span leads
    // to the closing descriptor: edges is field 2 with span 3, and its endstruct is field 5.
    const Case cases[] = {
        {F_LOOP + 0, "ptr surf (\"\")",
         "   Modifiers:  REFTYPE\n   Flags:\n   Field #: 0  NDims: 1   Offset: 0  Default value key:  0\n"},
        {F_LOOP + 1, "count num_edges (\"\")",
         "   Modifiers:\n   Flags:\n   Field #: 1  NDims: 1   Offset: 0  # of referencing fields:  1\n"},
        {F_LOOP + 2, "struct edges (\"\")",
         "   Modifiers:\n   Flags:  ARRAY  PTRFIXED\n   Field #: 2  NDims: 1   Offset: 0  Structure size:  8\n"
         "   # of fields to endstruct:  3\n"},
        {F_LOOP + 5, "endstruct **Field not named** (\"\")",
         "   Modifiers:\n   Flags:\n   Field #: 5  NDims: 0   Offset: 0  Default value key:  0\n"},
        {F_LOOP + 11, "endent **Field not named** (\"\")",
         "   Modifiers:\n   Flags:\n   Field #: 11  NDims: 0   Offset: 0  fld_methods index:  -1\n"},
        {F_CURVE + 0, "char  type (\"\")",
         "   Modifiers:\n   Flags:\n   Field #: 0  NDims: 1   Offset: 3  Default value key:  0\n"},
        {F_MESH + 3, "short s (\"\")",
         "   Modifiers:\n   Flags:\n   Field #: 3  NDims: 1   Offset: 2  Default value key:  7\n"},
        {F_SHELL + 5, "double matrix (\"\")",
         "   Modifiers:\n   Flags:  ARRAY  PTRFIXED  UNSIZED\n   Field #: 5  NDims: 1   Offset: 0  Default value key:  0\n"},
        {F_SUB + 1, "subent p (\"\")",
         "   Modifiers:\n   Flags:\n   Field #: 1  NDims: 1   Offset: 0  Subentity form:  0\n"
         "   # of bytes in subent:  16\n"},
        {F_UNION + 0, "struct choice (\"\")",
         "   Modifiers:\n   Flags:  UNION\n   Field #: 0  NDims: 1   Offset: 0  Structure size:  16\n"
         "   # of fields to endstruct:  3\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.head);
        EXPECT_EQ(Dump(&fields[c.index]), c.head + "\n   Address: " + Addr(&fields[c.index]) + "\n" + c.rest);
    }
}

TEST_F(DumpTest, EveryModifierAndFlagBit)
{
    // A copy is altered so that the shared table stays intact, and the expected address is
    // therefore that of the copy. The value 0xFF sets eight bits in each byte, which gives eight
    // names on each line.
    ddf_FieldDesc d = fields[F_MESH + 5]; // int i
    d.modifiers = 0xFF;
    d.flags = 0xFF;
    EXPECT_EQ(Dump(&d), "int i (\"\")\n   Address: " + Addr(&d) +
                            "\n   Modifiers:  ATTR  DEFAULT  FUNCTION  RANGE  REFTYPE  LENGTH  MAXLENGTH  METHOD\n"
                            "   Flags:  ARRAY  FIXED  PTRFIXED  VARIABLE  REFANY  REFNONE  UNION  UNSIZED\n"
                            "   Field #: 5  NDims: 1   Offset: 0  Default value key:  -3\n");
    EXPECT_EQ(Dump(nullptr), "");
}

TEST_F(DumpTest, TypeDumpListsEveryDescriptorOfTheType)
{
    ::testing::internal::CaptureStdout();
    ddf_DbgPrintTypeFields(0, T_POINT);
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The point has two coordinates, but its closing endent is a descriptor too and is listed as
    // the third.
    const std::string expected =
        "double x (\"\")\n   Address: " + Addr(&fields[F_POINT]) +
        "\n   Modifiers:\n   Flags:\n   Field #: 0  NDims: 1   Offset: 0  Default value key:  0\n"
        "double y (\"\")\n   Address: " + Addr(&fields[F_POINT + 1]) +
        "\n   Modifiers:\n   Flags:\n   Field #: 1  NDims: 1   Offset: 0  Default value key:  0\n"
        "endent **Field not named** (\"\")\n   Address: " + Addr(&fields[F_POINT + 2]) +
        "\n   Modifiers:\n   Flags:\n   Field #: 2  NDims: 0   Offset: 0  fld_methods index:  -1\n";
    EXPECT_EQ(out, expected);

    // Neither the "no type" value nor a type missing from the definition prints anything.
    for (TF tf : {MDA_NO_TYPE, mda_MakeTF(42, 0)}) {
        ::testing::internal::CaptureStdout();
        ddf_DbgPrintTypeFields(0, tf);
        std::fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }
}

} // namespace
