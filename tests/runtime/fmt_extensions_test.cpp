// Tests of the format extensions: registration, the message summary, the clocks, the
// date and time texts, and the model extensions' present behaviour.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "fmt.h"
#include "fmt_private.h"
#include "mda.h"
#include "mpm.h"
#include "mpm_state.h"
#include "olm.h"
#include "otm.h"
#include "started_library.h"
#include "zox.h"

namespace {

// True when text has the shape of pattern: 'A' an upper-case letter, 'a' a lower-case
// letter, '9' a digit, '_' a digit or a blank; any other character stands for itself.
bool HasShape(const std::string &text, const char *pattern)
{
    // Equal lengths come first, so the loop can index pattern by text's positions without running
    // past its end.
    if (text.size() != std::strlen(pattern))
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character functions of the C library take only unsigned char values or EOF, so a
        // char that may be negative is converted before they see it.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool ok = pattern[i] == 'A'   ? std::isupper(c) != 0
                        : pattern[i] == 'a' ? std::islower(c) != 0
                        : pattern[i] == '9' ? std::isdigit(c) != 0
                        : pattern[i] == '_' ? (std::isdigit(c) != 0 || c == ' ')
                                            : c == static_cast<unsigned char>(pattern[i]);
        if (!ok)
            return false;
    }
    return true;
}

// Expands format through fmt_Format, which reads the arguments through a pointer to the list. The
// returned text is released with free once copied. A null result turns into "<null>", so a test
// can tell it from an empty text.
std::string Fmt(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = fmt_Format(0, format, &args);
    va_end(args);
    std::string result = text ? text : "<null>";
    std::free(text);
    return result;
}

// The tests change zox_StartTime and zox_StartCPU directly, because the elapsed-time extensions
// measure from these two globals. Moving a start back stands in for waiting: a start 3725 seconds
// ago must give 01:02:05 at once.
class FmtExtensions : public zolqa_test::StartedLibrary {
protected:

    // The elapsed calendar time after moving the start back by seconds; repeated until
    // no second boundary fell between setting the start and reading the clock.
    static std::string ElapsedClockAfter(std::time_t seconds)
    {
        for (;;) {
            const std::time_t before = std::time(nullptr);
            zox_StartTime = before - seconds;
            const std::string text = Fmt("%<ElapsedClock>");
            // An unchanged second means that exactly the requested time lay between start and
            // reading. Had the clock ticked, the text might be one second too high, so the round
            // is thrown away and the start is set anew.
            if (std::time(nullptr) == before)
                return text;
        }
    }
};

// Runs one of the text builders on a fresh directive and returns its text.
template <typename F>
std::string DirectiveText(F build)
{
    // Value initialisation makes directive.text null, so a builder that sets no text yields an
    // empty string below rather than a read through a stray pointer.
    fmt_Directive directive{};
    EXPECT_EQ(build(&directive), 0);
    std::string text = directive.text ? directive.text : "";
    // The builder leaves its text in allocated memory that its caller owns; free also accepts the
    // null of a builder that set none.
    std::free(directive.text);
    return text;
}

TEST_F(FmtExtensions, StartRegistersTheCatalogAndElevenExtensions)
{
    // The registry is indexed by module id, so the catalog is found in its own slot without a
    // search.
    const zox_MsgCatalog &slot = zox_CatalogRegistry[FMT_MODULE_ID];
    EXPECT_EQ(slot.count, 22);
    ASSERT_NE(slot.tag, nullptr);
    EXPECT_STREQ(slot.tag, "FMT");
    EXPECT_STREQ(mpm_MessageName(FMT_CURDATE), "FMT_CURDATE");
    EXPECT_STREQ(mpm_MessageName(FMT_TEST), "FMT_TEST");
    EXPECT_STREQ(mpm_MessageName(FMT_MDA_ORIG), "FMT_MDA_ORIG");

    ASSERT_NE(mpm_state, nullptr);
    ASSERT_NE(mpm_state->extensions, nullptr);
    EXPECT_EQ(mpm_state->extensions->count, 11);
    for (const char *name : {"PTR", "PTR2", "TF", "DTF", "CurDate", "CurTime", "ElapsedClock", "ElapsedCPU",
                             "ModelList", "ErrorSummary", "OrigDesc"}) {
        // Only the name is filled in and the function stays null, so the lookup has to match by
        // name alone.
        mpm_FormatExt key{};
        std::strcpy(key.name, name);
        const auto *found = static_cast<const mpm_FormatExt *>(otm_Find(OTM_SILENT, mpm_state->extensions, &key));
        // An assertion that ends the test, since the next line reads through found. The name is
        // added to the failure text because the loop runs through eleven of them.
        ASSERT_NE(found, nullptr) << name;
        EXPECT_NE(found->function, nullptr) << name;
    }
}

TEST_F(FmtExtensions, ExtendedCatalogTextThroughTheMessageSystem)
{
    // A handle keeps its first number in the top 5 bits and its second in the low 27: 3 shifted by
    // 27, joined with 125, prints as #3:125. The type 7 << 16 below splits at bit 16 in the same
    // way, into 7:0.
    const db_ptr handle = (3u << 27) | 125u;
    testing::internal::CaptureStderr();
    mpm_IssueMessage(0, FMT_TEST, MPM_INFO, 7 << 16, handle);
    mpm_FlushPending(MPM_FLUSH_ALL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** Information (FMT_TEST) ***\nTF = 7:0, PTR = #3:125\n\n");
}

TEST_F(FmtExtensions, ErrorSummaryRightAfterStart)
{
    // With nothing counted the summary is this single line, without the table of totals.
    EXPECT_EQ(Fmt("%<ErrorSummary>"), "No errors.\n");
}

TEST_F(FmtExtensions, ErrorSummaryListsMessagesInCodeOrderThenTheTotals)
{
    // The warning is issued first but expected last, so the list cannot follow the order of issue.
    // The two OLM_INVALIDSIZE messages carry different arguments, 3 and 4, yet share one entry
    // counted twice, whose text shows the bare %d because counts are kept by code and not by
    // argument.
    mpm_IssueMessage(0, OTM_NOTFOUND, MPM_WARNING);
    mpm_IssueMessage(0, OLM_INVALIDSIZE, MPM_ERROR, 3);
    mpm_IssueMessage(0, OLM_INVALIDSIZE, MPM_ERROR, 4);
    const std::string expected = "The following message was issued 2 time(s)\n"
                                 "Invalid size = %d\n"
                                 "\n"
                                 "The following message was issued 1 time(s)\n"
                                 "Object not found\n"
                                 "\n"
                                 "Information: 0\n"
                                 "Status:      0\n"
                                 "Warning:     1\n"
                                 "Error:       2\n"
                                 "Fatal:       0\n";
    EXPECT_EQ(Fmt("%<ErrorSummary>"), expected);
    // The summary reads the counts without disturbing them: a second one is the same.
    EXPECT_EQ(Fmt("[%<ErrorSummary>]"), "[" + expected + "]");

    // Printed messages stay counted.
    testing::internal::CaptureStderr();
    mpm_FlushPending(MPM_FLUSH_ALL);
    // The printed messages are of no interest here; fetching them ends the capture.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Fmt("%<ErrorSummary>"), expected);
}

TEST_F(FmtExtensions, ErrorSummaryAfterDiscardedMessages)
{
    // Discarding takes back the count as well as the pending message, unlike the flush in the
    // previous test, so even a fatal message leaves no trace in the summary.
    mpm_IssueMessage(0, OLM_NULLPOINTER, MPM_FATAL);
    mpm_DiscardPending(0);
    EXPECT_EQ(Fmt("%<ErrorSummary>"), "No errors.\n");
}

TEST_F(FmtExtensions, ErrorSummaryOfACodeOutsideTheCatalogs)
{
    mpm_IssueMessage(0, 0x70001, MPM_STATUS); // module 7 has no catalog
    // A code without a catalog has no text to show, so a fixed line stands in for it, while its
    // severity is still added to the totals.
    EXPECT_EQ(Fmt("%<ErrorSummary>"), "The following message was issued 1 time(s)\n"
                                      "..... INVALID MESSAGE .....\n"
                                      "\n"
                                      "Information: 0\n"
                                      "Status:      1\n"
                                      "Warning:     0\n"
                                      "Error:       0\n"
                                      "Fatal:       0\n");
}

TEST_F(FmtExtensions, ElapsedClockSinceStart)
{
    // 3725 is 1 * 3600 + 2 * 60 + 5. The last case passes a day's length: hours do not wrap at 24
    // and may take more than two digits.
    EXPECT_EQ(ElapsedClockAfter(3725), "01:02:05");
    EXPECT_EQ(ElapsedClockAfter(0), "00:00:00");
    EXPECT_EQ(ElapsedClockAfter(100 * 3600 + 61), "100:01:01");
}

TEST_F(FmtExtensions, ElapsedClockRestartsWithANewStart)
{
    // Moves the old start back first. If zox_Init kept it, the text would read 01:02:05 instead of
    // about zero.
    zox_StartTime -= 3725;
    zox_Terminate(0);
    ASSERT_EQ(zox_Init(0), 0);
    for (;;) {
        const std::time_t before = std::time(nullptr);
        const std::string text = Fmt("%<ElapsedClock>");
        if (std::time(nullptr) == before) {
            // The loop rules out a tick between reading before and formatting, but not one between
            // zox_Init and before. In that case a full second has been counted, so 00:00:01 is
            // accepted too.
            EXPECT_TRUE(text == "00:00:00" || text == "00:00:01") << text;
            break;
        }
    }
}

TEST_F(FmtExtensions, ElapsedProcessorTimeIsInSeconds)
{
    // Processor time counts in CLOCKS_PER_SEC ticks; the little used by the test
    // itself stays far below a second.
    zox_StartCPU = std::clock() - static_cast<std::clock_t>(3725) * CLOCKS_PER_SEC;
    EXPECT_EQ(Fmt("%<ElapsedCPU>"), "01:02:05");
}

TEST(FmtElapsedText, SplitsIntoHoursMinutesAndWholeSeconds)
{
    // Fractions are dropped, not rounded, so 59.99 stays at 59 seconds. A negative time counts as
    // zero, and hours stop at 2147483647, the largest 32-bit int. 360061 is 100 * 3600 + 61, hence
    // 100:01:01.
    const struct {
        double seconds;
        const char *expected;
    } cases[] = {
        {0, "00:00:00"},       {59.99, "00:00:59"},       {60, "00:01:00"},
        {3725, "01:02:05"},    {86399, "23:59:59"},       {360061, "100:01:01"},
        {-5, "00:00:00"},      {1e30, "2147483647:"},
    };
    for (const auto &c : cases) {
        const std::string text = DirectiveText([&](fmt_Directive *d) { return fmt__ElapsedText(d, c.seconds); });
        // For the huge value only the capped hours and the colon are compared; the minutes and
        // seconds behind them are left open.
        if (c.seconds > 1e20)
            EXPECT_EQ(text.substr(0, std::strlen(c.expected)), c.expected) << "hours are capped";
        else
            EXPECT_EQ(text, c.expected) << c.seconds;
    }
}

// Pins the time zone to UTC, as the date and time texts of a fixed time_t depend on it, and puts
// the former setting back afterwards for the tests that follow.
class FmtDateText : public testing::Test {
protected:
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        had_tz_ = tz != nullptr;
        // The value is copied because the pointer from getenv may no longer hold once setenv
        // changes the variable. had_tz_ tells an unset variable from an empty one, which need
        // different treatment in TearDown.
        if (tz)
            saved_tz_ = tz;
        setenv("TZ", "UTC", 1);
        // Makes the C library take over the new TZ now; not every conversion function rereads the
        // variable by itself.
        tzset();
    }
    void TearDown() override
    {
        if (had_tz_)
            setenv("TZ", saved_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_tz_ = false;
    std::string saved_tz_;
};

TEST_F(FmtDateText, DateAndTimeOfAGivenTime)
{
    // The rows cover a blank-padded day, the last second before midnight, midnight itself and the
    // zero of time_t.
    const struct {
        std::time_t when;
        const char *date;
        const char *time;
    } cases[] = {
        {920469909, "Wed, Mar  3, 1999", "14:05:09"},  // single-digit day, blank-padded
        {1735171199, "Wed, Dec 25, 2024", "23:59:59"},
        {1709251200, "Fri, Mar  1, 2024", "00:00:00"},
        {0, "Thu, Jan  1, 1970", "00:00:00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DirectiveText([&](fmt_Directive *d) { return fmt__DateText(d, c.when); }), c.date) << c.when;
        EXPECT_EQ(DirectiveText([&](fmt_Directive *d) { return fmt__TimeText(d, c.when); }), c.time) << c.when;
    }
}

TEST_F(FmtExtensions, CurrentDateAndTimeHaveTheirShapes)
{
    // The value changes from run to run, so only the shape is checked. The '_' admits the blank
    // before a single-digit day, as in "Mar  3".
    EXPECT_TRUE(HasShape(Fmt("%<CurDate>"), "Aaa, Aaa _9, 9999")) << Fmt("%<CurDate>");
    EXPECT_TRUE(HasShape(Fmt("%<CurTime>"), "99:99:99")) << Fmt("%<CurTime>");
    // Neither takes an argument.
    EXPECT_EQ(Fmt("%<CurDate>%<CurTime>%d", 42).substr(17 + 8), "42");
}

TEST_F(FmtExtensions, ModelListWithoutACurrentModel)
{
    EXPECT_EQ(Fmt("%<ModelList>"), "No model active.\n");
    EXPECT_EQ(Fmt("%<ModelList>%d", 3), "No model active.\n3") << "takes no argument";
}

TEST_F(FmtExtensions, OrigDescTakesItsHandle)
{
    const db_ptr handle = (1u << 27) | 5u;
    // The description comes out empty, but the handle must still be taken from the list. Otherwise
    // %d would print it as 134217733 instead of 5.
    EXPECT_EQ(Fmt("[%<OrigDesc>]%d", handle, 5), "[]5");
}

} // namespace
