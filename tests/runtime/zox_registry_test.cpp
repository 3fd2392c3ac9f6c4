// Tests of the catalog registry: what zox_Init registers, code validity, full names,
// registering and the catalog texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mpm.h"
#include "mpm_state.h"
#include "mpm_test_support.h"
#include "started_library.h"
#include "zox.h"

using namespace mpm_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Checks the registry that turns message codes into tags, names and texts. It is an array indexed
// by module id; a code carries that id above its low 16 bits and the message number, counted from
// 1, in them. The tests rely on a started library with its own catalogs in place, then read slots,
// register further catalogs or ask mpm_MessageName for the joined tag and name. ExpectCatalog
// compares a complete slot with a list of rows.
class ZoxRegistry : public zolqa_test::StartedLibrary {};

TEST_F(ZoxRegistry, StartRegistersTheRuntimeCatalogs)
{
    // The rows of the modules zox_Init starts.
    struct Row {
        // The id serves as the slot index and is also stored inside the slot, so both must agree.
        int id;
        const char *tag;
        int count;
    } rows[] = {
        {0, "ZOX", 13},  {1, "MPM", 13},  {2, "OLM", 5},   {3, "OTM", 9},   {4, "OSM", 3},
        {5, "OQM", 3},   {6, "EAM", 3},   {8, "DDF", 9},   {9, "MDA", 42},  {10, "UGN", 17}, {11, "MTH", 12}, {12, "EVM", 3},
        {13, "FMT", 22}, {16, "HDB", 1},  {17, "CFG", 64}, {18, "DOF", 10}, {19, "MAP", 38},
    };
    for (const Row &r : rows) {
        const zox_MsgCatalog &slot = zox_CatalogRegistry[r.id];
        EXPECT_EQ(slot.id, r.id) << r.tag;
        EXPECT_EQ(slot.count, r.count) << r.tag;
        ASSERT_NE(slot.tag, nullptr) << r.tag;
        EXPECT_STREQ(slot.tag, r.tag);
        EXPECT_NE(slot.texts, nullptr) << r.tag;
        EXPECT_NE(slot.names, nullptr) << r.tag;
    }
}

// A count of zero marks an empty slot, so the other fields need no look here.
TEST_F(ZoxRegistry, UnusedAndGeometrySlotsStayEmpty)
{
    // 7 and 15 are not used; the geometry modules (14, 20..23) register at their own
    // start; nothing lies above 23.
    for (int id : {7, 14, 15, 20, 21, 22, 23})
        EXPECT_EQ(zox_CatalogRegistry[id].count, 0) << id;
    for (int id = 24; id < ZOX_REGISTRY_SLOTS; ++id)
        EXPECT_EQ(zox_CatalogRegistry[id].count, 0) << id;
}

TEST_F(ZoxRegistry, CodeValidityAndFullNames)
{
    // For 0x10004 the module is 0x10004 >> 16 = 1 and the number is 4, the fourth MPM message,
    // giving "MPM_ERROR". In 0x1000D the number is 13, whose name "_NOERR" starts with an
    // underscore of its own, hence the double one in "MPM__NOERR". Code 0 is a special case: it
    // gives "NOERR" without a tag, while other codes that match no message give "UNKNOWN".
    struct Case {
        mpm_MsgCode code;
        const char *name;
    } cases[] = {
        {0x6, "ZOX_CLEANUP_ERR"},
        {0x1, "ZOX_EXC_NONE"},
        {0xD, "ZOX_UNKNOWN_FILETYPE"},
        {0xE, "UNKNOWN"},            // number beyond the count
        {0x10000, "UNKNOWN"},        // number 0
        {0x10004, "MPM_ERROR"},
        {0x1000D, "MPM__NOERR"},
        {0x20001, "OLM_NOMEMORY"},
        {0x30009, "OTM_FUNCTIONNOTEQ"},
        {0x50003, "OQM_NOOBJECTS"},
        {0x60003, "EAM_INVALIDSIZE"},
        {0x70001, "UNKNOWN"},        // unused module id
        {0xC0003, "EVM_CHECK_NOT_FOUND"},
        {0x100001, "HDB__DUMMY"},
        {0x100002, "UNKNOWN"},
        {0x1000001, "UNKNOWN"},      // module 256
        {static_cast<mpm_MsgCode>(0xFFFF0001), "UNKNOWN"}, // module -1
        {0x2FFFF, "UNKNOWN"},        // number -1
        {0, "NOERR"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(mpm_MessageName(c.code), c.name) << std::hex << c.code;
}

TEST_F(ZoxRegistry, FullNamesAreCachedWithTheState)
{
    // Comparing two char pointers with EXPECT_EQ compares addresses, so the second call must
    // return the very same stored string.
    const char *first = mpm_MessageName(0x6);
    EXPECT_EQ(mpm_MessageName(0x6), first);
    // Codes that match no message are cached as well. Both codes read "UNKNOWN", yet their strings
    // lie at different addresses.
    EXPECT_EQ(mpm_MessageName(0x70001), mpm_MessageName(0x70001));
    EXPECT_NE(mpm_MessageName(0x70001), mpm_MessageName(0x70002)); // one entry per code
}

TEST_F(ZoxRegistry, ALongFullNameIsCut)
{
    // The registry keeps pointers to the arrays and strings, not copies, so they are static and
    // outlive the test body. The descriptor itself can be a local.
    static const char long_name[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char *const texts[] = {" text\n"};
    static const zox_MsgName names[] = {{long_name, 1, 0}};
    const zox_MsgCatalog catalog = {201, 1, "LNG", texts, names};
    ASSERT_EQ(zox_RegisterCatalog(&catalog), 0);
    // The uncut name has 4 + 78 = 82 characters, of which the first MPM_NAME_MAX remain.
    const std::string expected = ("LNG_" + std::string(long_name)).substr(0, MPM_NAME_MAX);
    // Id 201 is 0xC9, so its first message has code 0xC90001. With a std::string on one side the
    // comparison is by content.
    EXPECT_EQ(mpm_MessageName(0xC90001), expected);
}

TEST_F(ZoxRegistry, RegisteringCopiesTheDescriptorAndReplacesTheSlot)
{
    ASSERT_EQ(zox_RegisterCatalog(&tst_catalog), 0);
    const zox_MsgCatalog &slot = zox_CatalogRegistry[TST_ID];
    EXPECT_EQ(slot.id, TST_ID);
    EXPECT_EQ(slot.count, 9);
    // These three checks compare addresses: the slot shares the tag, texts and names with the
    // descriptor it was copied from.
    EXPECT_EQ(slot.tag, tst_catalog.tag);
    EXPECT_EQ(slot.texts, tst_catalog.texts);
    EXPECT_EQ(slot.names, tst_catalog.names);

    static const char *const texts[] = {" only one\n"};
    static const zox_MsgName names[] = {{"ONE", 1, 0}};
    // The same id is used again, so the slot is overwritten without an unregister step.
    const zox_MsgCatalog replacement = {TST_ID, 1, "RPL", texts, names};
    ASSERT_EQ(zox_RegisterCatalog(&replacement), 0);
    EXPECT_STREQ(zox_CatalogRegistry[TST_ID].tag, "RPL");
    EXPECT_EQ(zox_CatalogRegistry[TST_ID].count, 1);
    EXPECT_STREQ(mpm_MessageName(0xC80001), "RPL_ONE");
    // Number 2 lay within the nine messages of the first catalog; with the count now 1 it is out
    // of range.
    EXPECT_STREQ(mpm_MessageName(0xC80002), "UNKNOWN");
}

TEST_F(ZoxRegistry, UnsoundDescriptorsAreRefused)
{
    static const char *const texts[] = {" t\n"};
    static const zox_MsgName names[] = {{"N", 1, 0}};
    // Every row spoils one field of an otherwise acceptable descriptor, so a refusal can be traced
    // to that field.
    struct Case {
        const char *what;
        zox_MsgCatalog catalog;
    } cases[] = {
        {"id 256", {256, 1, "BAD", texts, names}},
        {"id -1", {-1, 1, "BAD", texts, names}},
        {"count -1", {210, -1, "BAD", texts, names}},
        {"no names", {210, 1, "BAD", texts, nullptr}},
        {"no texts", {210, 1, "BAD", nullptr, names}},
        {"no tag", {210, 1, nullptr, texts, names}},
    };
    for (const Case &c : cases) {
        EXPECT_NE(zox_RegisterCatalog(&c.catalog), 0) << c.what;
        EXPECT_EQ(zox_CatalogRegistry[210].count, 0) << c.what;
    }
    EXPECT_NE(zox_RegisterCatalog(nullptr), 0);
    // The sweep would catch a refused descriptor that had landed in some other slot above the
    // built-in ones.
    for (int id = 24; id < ZOX_REGISTRY_SLOTS; ++id)
        EXPECT_EQ(zox_CatalogRegistry[id].count, 0) << id;
    // Whatever the refusals left pending is dropped before the library stops.
    mpm_DiscardPending(0);
}

TEST_F(ZoxRegistry, AnEmptyCatalogLeavesItsCodesInvalid)
{
    // With a count of 0 the null tag, texts and names are accepted, though each of them is refused
    // when the count is 1. Id 211 is 0xD3, the module part of the code below.
    const zox_MsgCatalog empty = {211, 0, nullptr, nullptr, nullptr};
    ASSERT_EQ(zox_RegisterCatalog(&empty), 0);
    EXPECT_STREQ(mpm_MessageName(0xD30001), "UNKNOWN");
}

// The position of a row in its list gives the message number less one, so rows must stay in
// catalog order.
struct CatalogRow {
    const char *name;
    int kind;
    const char *text;
};

// The assertions inside leave this helper, not the calling test, so a test that checks several
// catalogs goes on to the next one.
void ExpectCatalog(int id, const char *tag, const std::vector<CatalogRow> &rows)
{
    const zox_MsgCatalog &c = zox_CatalogRegistry[id];
    // The loop indexes the slot's names by the expected rows, so the counts must match before it
    // starts.
    ASSERT_EQ(c.count, static_cast<int>(rows.size())) << tag;
    ASSERT_STREQ(c.tag, tag);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_STREQ(c.names[i].name, rows[i].name) << tag << " " << i + 1;
        EXPECT_EQ(c.names[i].kind, rows[i].kind) << tag << " " << i + 1;
        // Texts must stand in the same order as names, which makes the index equal to the row.
        EXPECT_EQ(c.names[i].text_index, static_cast<int>(i)) << tag << " " << i + 1;
        EXPECT_STREQ(c.texts[c.names[i].text_index], rows[i].text) << tag << " " << i + 1;
    }
}

TEST_F(ZoxRegistry, CoreCatalog)
{
    // The first character of a text, here a blank, is not part of the printed message. A %s or %d
    // fixes the type and order of the arguments a caller has to pass.
    ExpectCatalog(0, "ZOX",
                  {
                      {"EXC_NONE", 1, " no exception"},
                      {"EXC_MEMORY", 1, " Memory error"},
                      {"EXC_FILEIO", 1, " File I/O error"},
                      {"EXC_MAXERROR", 1, " max error reached"},
                      {"BAD_MSG_NAME", 1, " Invalid message name %s.\n"},
                      {"CLEANUP_ERR", 1, " Cleanup error in %s at line %d.\n"},
                      {"READ_ERROR", 1, " Error reading from the file '%s'.\n"},
                      {"BAD_FILENAME", 1, " Invalid or null filename specified.\n"},
                      {"NOT_FOUND", 1, " File '%s' does not exist.\n"},
                      {"OPEN_ERROR", 1, " Error opening the file '%s'.\n"},
                      {"CLOSE_ERROR", 1, " Error closing the file '%s'.\n"},
                      {"BAD_EOL_DELIM", 1,
                       " The file contains end-of-line delimiters consisting of 3 or more characters.\n"},
                      {"UNKNOWN_FILETYPE", 1, " File type could not be determined for the file '%s'.\n"},
                  });
}

TEST_F(ZoxRegistry, MessageSystemCatalog)
{
    // The severity rows are the headings of printed messages: their %s takes the full name, and
    // "_STARS" closes the line.
    ExpectCatalog(1, "MPM",
                  {
                      {"INFO", 1, " *** Information (%s) "},
                      {"STATUS", 1, " *** Status (%s) "},
                      {"WARNING", 1, " *** Warning (%s) "},
                      {"ERROR", 1, " *** Error (%s) "},
                      {"FATAL", 1, " *** Fatal (%s) "},
                      {"_STARS", 1, " ***\n"},
                      {"_DEBUG", 1, " @%s(%d) "},
                      {"_INVALIDMESSAGE", 1, " ..... INVALID MESSAGE .....\n"},
                      {"_UNKNOWN", 1, " UNKNOWN"},
                      {"OPENERROR", 1, " Error opening file %s for write.\n"},
                      {"CLOSEERROR", 1, " Error closing file.\n"},
                      {"DOFERROR", 1, " DOF error %d\n"},
                      {"_NOERR", 1, " NOERR"},
                  });
}

TEST_F(ZoxRegistry, CatalogsOnlyModules)
{
    ExpectCatalog(4, "OSM",
                  {{"NOMEMORY", 1, " Out of memory\n"},
                   {"NULLPOINTER", 1, " NULL pointer\n"},
                   {"NOOBJECTS", 1, " No objects in stack\n"}});
    ExpectCatalog(5, "OQM",
                  {{"NOMEMORY", 1, " Out of memory\n"},
                   {"NULLPOINTER", 1, " NULL pointer\n"},
                   {"NOOBJECTS", 1, " No objects in que\n"}});
    // Module 12 is 0xC, so code 0xC0003 is the third row here.
    ExpectCatalog(12, "EVM",
                  {{"INVALID_PTR", 1, " Invalid database pointer.\n"},
                   {"NULL_MEMPTR", 1, " Unexpected NULL memory pointer.\n"},
                   {"CHECK_NOT_FOUND", 1, " Check %s not found in validation table.\n"}});
    ExpectCatalog(16, "HDB", {{"_DUMMY", 1, " "}});
}

TEST_F(ZoxRegistry, CleanupErrorPrintsItsSourceAndLine)
{
    CaptureStderr();
    // The last two arguments fill %s and %d of the catalog text, in that order.
    mpm_PrintMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, "gcr_NurbCurve", 162);
    // The heading joins " *** Error (%s) " and " ***\n", each without its first character. The
    // message text follows with its own line end, and one more newline leaves a blank line.
    EXPECT_EQ(GetCapturedStderr(), "*** Error (ZOX_CLEANUP_ERR) ***\nCleanup error in gcr_NurbCurve at line 162.\n\n");
}

} // namespace
