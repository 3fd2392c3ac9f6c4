// Tests of issuing, queuing, flushing, discarding and printing messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <string>

#include "mda.h"
#include "mpm.h"
#include "mpm_state.h"
#include "mpm_test_support.h"
#include "zox.h"

using namespace mpm_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

class MpmIssue : public testing::Test {
protected:
    // A failed ASSERT in here makes the test body be skipped. handler_calls lives outside the
    // module's state, so it must be emptied by hand.
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(zox_RegisterCatalog(&tst_catalog), 0);
        handler_calls.clear();
    }
    void TearDown() override { zox_Terminate(0); }

    // Gives a test fresh counts and an empty pending list between its cases. The catalog has to be
    // registered again after each start; handler_calls is left as it is.
    void Restart()
    {
        zox_Terminate(0);
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(zox_RegisterCatalog(&tst_catalog), 0);
    }

    // Returns what the flush wrote to stderr. The call empties the pending list whatever the flags
    // are, so Flush(0) serves to drop messages unprinted.
    static std::string Flush(int flags)
    {
        CaptureStderr();
        mpm_FlushPending(flags);
        return GetCapturedStderr();
    }
};

// The catalog text ends in a newline of its own, and printing adds another, which makes the empty
// line.
const std::string kPlain = "*** Error (TST_PLAIN) ***\nPlain message.\n\n";
const std::string kMalloc = "*** Error (TST_MALLOC_ERR) ***\nError allocating memory.\n\n";
const std::string kArgs = "*** Warning (TST_ARGS) ***\nValue 7 and seven.\n\n";

TEST_F(MpmIssue, IssueQueuesAndFlushPrintsHeaderBodyAndEmptyLine)
{
    CaptureStderr();
    EXPECT_EQ(mpm_IssueMessage(0, TST_MALLOC_ERR, MPM_ERROR), TST_MALLOC_ERR);
    // Issuing alone prints nothing; the text appears with the flush.
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(mpm_PendingCount(), 1);
    EXPECT_EQ(mpm_LastCode(), TST_MALLOC_ERR);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);

    EXPECT_EQ(Flush(MPM_FLUSH_ALL), kMalloc);
    EXPECT_EQ(mpm_PendingCount(), 0);
    // The flush also resets the last code and severity, so a caller that needs them must read them
    // first.
    EXPECT_EQ(mpm_LastCode(), 0);
    EXPECT_EQ(mpm_LastSeverity(), 0);
}

TEST_F(MpmIssue, SeverityHeadersAndFormatArguments)
{
    struct Case {
        mpm_MsgCode severity;
        const char *header;
    } cases[] = {
        {MPM_INFO, "*** Information (TST_ARGS) ***\n"}, {MPM_STATUS, "*** Status (TST_ARGS) ***\n"},
        {MPM_WARNING, "*** Warning (TST_ARGS) ***\n"},  {MPM_ERROR, "*** Error (TST_ARGS) ***\n"},
        {MPM_FATAL, "*** Fatal (TST_ARGS) ***\n"},
    };
    for (const Case &c : cases) {
        // The variadic arguments are gone once the call returns, so they must be read while the
        // message is issued and not at the flush.
        mpm_IssueMessage(0, TST_ARGS, c.severity, 7, "seven");
        EXPECT_EQ(Flush(MPM_FLUSH_ALL), std::string(c.header) + "Value 7 and seven.\n\n") << c.header;
    }
}

TEST_F(MpmIssue, FlushFlagsSelectWhichPendingMessagesArePrinted)
{
    const std::string a = "*** Error (TST_PLAIN) ***\nPlain message.\n\n";
    const std::string b = kMalloc;
    // TST_NOEOL has no newline in its text. The one that printing adds just ends the line, so no
    // empty line follows.
    const std::string c = "*** Error (TST_NOEOL) ***\nNo newline at the end\n";
    struct Case {
        int flags;
        std::string expected;
    } cases[] = {
        {MPM_FLUSH_ALL, c + b + a},
        {MPM_FLUSH_OLDEST, a},
        {MPM_FLUSH_NEWEST, c},
        {MPM_FLUSH_OLDEST | MPM_FLUSH_NEWEST, c + a},
        {0, ""},
    };
    // Pending messages come out newest first: c was issued last and leads. Messages the flags do
    // not select are dropped unprinted, so each case starts with an empty list.
    for (const Case &k : cases) {
        mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
        mpm_IssueMessage(0, TST_MALLOC_ERR, MPM_ERROR);
        mpm_IssueMessage(0, TST_NOEOL, MPM_ERROR);
        ASSERT_EQ(mpm_PendingCount(), 3);
        EXPECT_EQ(Flush(k.flags), k.expected) << "flags " << k.flags;
        EXPECT_EQ(mpm_PendingCount(), 0);
        EXPECT_EQ(mpm_LastCode(), 0);
        EXPECT_EQ(mpm_LastSeverity(), 0);
    }
}

TEST_F(MpmIssue, FlushOfOneMessageWithOldestOrNewest)
{
    // A single message is both the oldest and the newest, and either flag must print it once.
    for (int flags : {MPM_FLUSH_OLDEST, MPM_FLUSH_NEWEST}) {
        mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
        EXPECT_EQ(Flush(flags), kPlain) << flags;
    }
}

TEST_F(MpmIssue, FlushKeepsCountsAndDiscardUndoesThem)
{
    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    mpm_IssueMessage(0, TST_PLAIN, MPM_WARNING);
    ASSERT_NE(CountRecord(TST_PLAIN), nullptr);
    EXPECT_EQ(CountRecord(TST_PLAIN)->issued, 3);
    EXPECT_EQ(CountRecord(TST_PLAIN)->reported, 3);
    // totals begins with MPM_INFO, so subtracting that value turns a severity into its index.
    EXPECT_EQ(mpm_state->totals[MPM_ERROR - MPM_INFO], 2);
    EXPECT_EQ(mpm_state->totals[MPM_WARNING - MPM_INFO], 1);

    // A flushed message counts as delivered: it leaves the list, but its counts stay, even when it
    // was not printed.
    Flush(0);
    EXPECT_EQ(CountRecord(TST_PLAIN)->issued, 3);
    EXPECT_EQ(mpm_state->totals[MPM_ERROR - MPM_INFO], 2);

    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    mpm_IssueMessage(0, TST_MALLOC_ERR, MPM_FATAL);
    CaptureStderr();
    EXPECT_EQ(mpm_DiscardPending(0), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(mpm_PendingCount(), 0);
    EXPECT_EQ(mpm_LastCode(), 0);
    // Four issued less the one still pending gives 3. The three flushed before are out of the
    // discard's reach.
    EXPECT_EQ(CountRecord(TST_PLAIN)->issued, 3);
    EXPECT_EQ(CountRecord(TST_PLAIN)->reported, 3);
    // The count record survives with a count of 0, whereas mpm_ResetPending removes the record
    // itself.
    EXPECT_EQ(CountRecord(TST_MALLOC_ERR)->issued, 0);
    EXPECT_EQ(mpm_state->totals[MPM_ERROR - MPM_INFO], 2);
    EXPECT_EQ(mpm_state->totals[MPM_FATAL - MPM_INFO], 0);
}

TEST_F(MpmIssue, DiscardLeavesUncountedMessagesOutOfTheCounts)
{
    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    // The pending entry has to remember that it was not counted, or the discard below would take 2
    // from a count of 1.
    mpm_IssueMessage(MPM_NO_COUNT, TST_PLAIN, MPM_ERROR);
    EXPECT_EQ(mpm_PendingCount(), 2);
    EXPECT_EQ(CountRecord(TST_PLAIN)->issued, 1);
    EXPECT_EQ(mpm_state->totals[MPM_ERROR - MPM_INFO], 1);

    mpm_DiscardPending(0);
    // Only the counted issue is undone: the counters never go below zero.
    EXPECT_EQ(CountRecord(TST_PLAIN)->issued, 0);
    EXPECT_EQ(CountRecord(TST_PLAIN)->reported, 0);
    EXPECT_EQ(mpm_state->totals[MPM_ERROR - MPM_INFO], 0);
}

TEST_F(MpmIssue, PrintSettlesThePendingListByItsFlags)
{
    struct Case {
        int flags;
        int pending_after;
        int plain_issued_after; // count record of the queued TST_PLAIN
        mpm_MsgCode last_code_after;
    } cases[] = {
        {0, 0, 1, 0},                           // flushed unprinted; counts kept
        {MPM_DISCARD_AFTER, 0, 0, 0},           // discarded; counts undone
        {MPM_KEEP_PENDING, 1, 1, TST_MALLOC_ERR}, // neither; last values kept
    };
    for (const Case &c : cases) {
        // Counts outlive a flush, so without a restart the second case would begin with those of
        // the first.
        Restart();
        mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
        CaptureStderr();
        EXPECT_EQ(mpm_PrintMessage(c.flags, TST_MALLOC_ERR, MPM_ERROR), TST_MALLOC_ERR);
        EXPECT_EQ(GetCapturedStderr(), kMalloc) << c.flags;
        EXPECT_EQ(mpm_PendingCount(), c.pending_after) << c.flags;
        // The flags act on the message queued before; the printed one is counted once in each of
        // the three cases.
        EXPECT_EQ(CountRecord(TST_PLAIN)->issued, c.plain_issued_after) << c.flags;
        EXPECT_EQ(CountRecord(TST_MALLOC_ERR)->issued, 1) << c.flags;
        EXPECT_EQ(mpm_LastCode(), c.last_code_after) << c.flags;
    }
}

TEST_F(MpmIssue, PrintWithFlushAllPrintsThePendingMessagesAfterItsOwn)
{
    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    CaptureStderr();
    mpm_PrintMessage(MPM_FLUSH_ALL, TST_MALLOC_ERR, MPM_ERROR);
    // The new message goes out first and the older pending one follows, the same newest-first
    // order as in a flush.
    EXPECT_EQ(GetCapturedStderr(), kMalloc + kPlain);
}

TEST_F(MpmIssue, PrintNowFromIssueKeepsThePendingList)
{
    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    CaptureStderr();
    EXPECT_EQ(mpm_IssueMessage(MPM_PRINT_NOW, TST_ARGS, MPM_WARNING, 7, "seven"), TST_ARGS);
    EXPECT_EQ(GetCapturedStderr(), kArgs);
    // The one pending message is TST_PLAIN. TST_ARGS is counted and becomes the last code although
    // it was not queued. A plain mpm_PrintMessage with flags 0 would have emptied the list.
    EXPECT_EQ(mpm_PendingCount(), 1);
    EXPECT_EQ(mpm_LastCode(), TST_ARGS);
    EXPECT_EQ(mpm_LastSeverity(), MPM_WARNING);
    EXPECT_EQ(CountRecord(TST_ARGS)->issued, 1);
    EXPECT_EQ(Flush(MPM_FLUSH_ALL), kPlain);
}

TEST_F(MpmIssue, PrintNowPassesOptionTagsOn)
{
    std::FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    CaptureStderr();
    // The option tags come before the format arguments, and MPM_TAG_END marks where they stop, so
    // 7 and "seven" are left for the text. Each tag is followed by its own values; MPM_TAG_SOURCE
    // takes two, the file name and the line.
    mpm_IssueMessage(MPM_PRINT_NOW | MPM_OPTIONS, TST_ARGS, MPM_WARNING, MPM_TAG_SOURCE, "here.cpp", 12,
                     MPM_TAG_TEXT, HeapText("Extra.\n"), MPM_TAG_STREAM, stream, MPM_TAG_END, 7, "seven");
    EXPECT_EQ(GetCapturedStderr(), "");
    // Writing left the position at the end of the text, so it goes back to the start before the
    // read.
    std::rewind(stream);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, n), "*** Warning (TST_ARGS) ***\nExtra.\nValue 7 and seven.\n\n");
    EXPECT_STREQ(mpm_state->source_file, "here.cpp");
    EXPECT_EQ(mpm_state->source_line, 12);
}

TEST_F(MpmIssue, StreamTagPrintsToTheGivenStream)
{
    std::FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    // Capturing stderr as well shows that the given stream replaces it and is not an addition to
    // it.
    CaptureStderr();
    mpm_PrintMessage(MPM_OPTIONS, TST_PLAIN, MPM_ERROR, MPM_TAG_STREAM, stream, MPM_TAG_END);
    EXPECT_EQ(GetCapturedStderr(), "");
    std::rewind(stream);
    char buffer[256] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, stream);
    std::fclose(stream);
    EXPECT_EQ(std::string(buffer, n), kPlain);
}

TEST_F(MpmIssue, APrintedMessageIsFlushedToItsStream)
{
    // The stream is fully buffered; the message must have reached the file without
    // the caller flushing it.
    std::FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    mpm_PrintMessage(MPM_OPTIONS, TST_PLAIN, MPM_ERROR, MPM_TAG_STREAM, stream, MPM_TAG_END);
    char buffer[256] = {};
    // pread goes to the file descriptor, past the stream's own buffer, so it sees just the bytes
    // already flushed. The rewind used in the tests above would flush the stream itself and hide a
    // missing flush.
    const ssize_t n = pread(fileno(stream), buffer, sizeof buffer - 1, 0);
    std::fclose(stream);
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), kPlain);
}

TEST_F(MpmIssue, AnAttachedLogFileGetsEveryLineUnlessExcluded)
{
    std::FILE *log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    // mpm_Terminate closes log at the end, so the test reads through a duplicate descriptor that
    // stays open until the test closes it.
    const int log_fd = dup(fileno(log));
    mpm_state->log_file = log;
    struct Case {
        int flags;
        const char *to_stderr;
        const char *to_log;
    } cases[] = {
        {0, "*** Error (TST_PLAIN) ***\nPlain message.\n\n", "*** Error (TST_PLAIN) ***\nPlain message.\n\n"},
        {MPM_NO_STREAM, "", "*** Error (TST_PLAIN) ***\nPlain message.\n\n"},
        {MPM_NO_LOG, "*** Error (TST_PLAIN) ***\nPlain message.\n\n", ""},
        {MPM_NO_STREAM | MPM_NO_LOG, "", ""},
    };
    // The log grows from case to case, and offset skips what earlier cases wrote. pread does not
    // move the file position, which both descriptors share, so the next log line still goes to the
    // end.
    off_t offset = 0;
    for (const Case &c : cases) {
        CaptureStderr();
        mpm_PrintMessage(c.flags, TST_PLAIN, MPM_ERROR);
        EXPECT_EQ(GetCapturedStderr(), c.to_stderr) << c.flags;
        char buffer[256] = {};
        const ssize_t n = pread(log_fd, buffer, sizeof buffer - 1, offset);
        ASSERT_GE(n, 0);
        offset += n;
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), c.to_log) << c.flags;
    }
    // The stop closes the log file.
    EXPECT_EQ(mpm_Terminate(0), 0);
    close(log_fd);
}

TEST_F(MpmIssue, NullStreamTagMeansStandardError)
{
    CaptureStderr();
    // The cast gives the variadic call a null pointer of the type that goes with the tag.
    mpm_PrintMessage(MPM_OPTIONS, TST_PLAIN, MPM_ERROR, MPM_TAG_STREAM, static_cast<std::FILE *>(nullptr),
                     MPM_TAG_END);
    EXPECT_EQ(GetCapturedStderr(), kPlain);
}

TEST_F(MpmIssue, ExtraTextsGoBetweenHeaderAndBodyInOrder)
{
    // A null text adds nothing, and the unknown tag 99 is passed over without a value, so the next
    // argument is read as a tag again. The first text has no newline, so the second continues its
    // line.
    mpm_IssueMessage(MPM_OPTIONS, TST_ARGS, MPM_WARNING, MPM_TAG_TEXT, HeapText("One. "), MPM_TAG_TEXT,
                     static_cast<char *>(nullptr), 99 /* not a tag: skipped */, MPM_TAG_TEXT, HeapText("Two.\n"),
                     MPM_TAG_END, 7, "seven");
    EXPECT_EQ(Flush(MPM_FLUSH_ALL), "*** Warning (TST_ARGS) ***\nOne. Two.\nValue 7 and seven.\n\n");
}

// Issues through option tag 2 with the caller's own argument list.
mpm_MsgCode IssueWithList(mpm_MsgCode code, mpm_MsgCode severity, ...)
{
    va_list args;
    va_start(args, severity);
    // The list is passed by address and has to stay open until the call returns, hence va_end
    // afterwards. MPM_TAG_ARGS closes the options by itself: no MPM_TAG_END follows it.
    const mpm_MsgCode result = mpm_IssueMessage(MPM_OPTIONS, code, severity, MPM_TAG_ARGS, &args);
    va_end(args);
    return result;
}

TEST_F(MpmIssue, ArgumentListTagSuppliesTheFormatArguments)
{
    EXPECT_EQ(IssueWithList(TST_ARGS, MPM_WARNING, 7, "seven"), TST_ARGS);
    EXPECT_EQ(Flush(MPM_FLUSH_ALL), kArgs);
}

TEST_F(MpmIssue, SuppressedMessageIsCountedNotQueuedAndCallsTheMaxErrorHandler)
{
    AddHandler(ZOX_EXC_MAXERROR);
    AddHandler(ZOX_EXC_NONE);
    AddHandler(MPM_ERROR);
    // With a limit of 1 the first issue of a code still goes to the list, and the second is over
    // the limit.
    mpm_state->default_limit = 1;

    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    EXPECT_EQ(mpm_PendingCount(), 1);
    // Drops the calls made for the first message, so the calls compared below belong to the
    // suppressed one alone.
    handler_calls.clear();
    EXPECT_EQ(mpm_IssueMessage(MPM_OPTIONS, TST_PLAIN, MPM_ERROR, MPM_TAG_TEXT, HeapText("freed"), MPM_TAG_END),
              TST_PLAIN);
    EXPECT_EQ(mpm_PendingCount(), 1);
    // A suppressed message is still counted and still becomes the last code; it is just kept out
    // of the list.
    EXPECT_EQ(CountRecord(TST_PLAIN)->issued, 2);
    EXPECT_EQ(mpm_LastCode(), TST_PLAIN);
    // The handler for ZOX_EXC_MAXERROR runs first. The other two follow as for a message within
    // its limits: exception kind, then severity.
    const std::vector<HandlerCall> expected = {
        {ZOX_EXC_MAXERROR, TST_PLAIN}, {ZOX_EXC_NONE, TST_PLAIN}, {MPM_ERROR, TST_PLAIN}};
    EXPECT_EQ(handler_calls, expected);

    // A suppressed print prints nothing.
    CaptureStderr();
    mpm_PrintMessage(MPM_KEEP_PENDING, TST_PLAIN, MPM_ERROR);
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(MpmIssue, SeverityLimitSuppressesBeyondItsTotal)
{
    // This limit covers all messages of one severity. Of four warnings two are queued, and
    // together with the error, which the limit does not touch, three are pending. The total still
    // reaches 4.
    mpm_state->limits[MPM_WARNING - MPM_INFO] = 2;
    for (int i = 0; i < 4; ++i)
        mpm_IssueMessage(0, TST_PLAIN, MPM_WARNING);
    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    EXPECT_EQ(mpm_PendingCount(), 3);
    EXPECT_EQ(mpm_state->totals[MPM_WARNING - MPM_INFO], 4);
}

TEST_F(MpmIssue, NoCountSkipsCountingAndLimits)
{
    // With a limit of 0 even the first counted message would be over it. MPM_NO_COUNT leaves the
    // limits unchecked and creates no count record.
    mpm_state->default_limit = 0;
    mpm_IssueMessage(MPM_NO_COUNT, TST_PLAIN, MPM_ERROR);
    EXPECT_EQ(mpm_PendingCount(), 1);
    EXPECT_EQ(CountRecord(TST_PLAIN), nullptr);
    EXPECT_EQ(mpm_state->totals[MPM_ERROR - MPM_INFO], 0);
}

TEST_F(MpmIssue, HandlersOfExceptionKindThenSeverity)
{
    // All handlers are registered at once, so the expected lists also show which ones stay silent:
    // TST_MEMKIND, for one, does not reach the ZOX_EXC_NONE handler.
    for (int32_t key : {ZOX_EXC_NONE, ZOX_EXC_MEMORY, ZOX_EXC_FILEIO, MPM_FATAL})
        AddHandler(key);
    struct Case {
        mpm_MsgCode code;
        std::vector<HandlerCall> expected;
    } cases[] = {
        {TST_PLAIN, {{ZOX_EXC_NONE, TST_PLAIN}, {MPM_FATAL, TST_PLAIN}}},
        {TST_MEMKIND, {{ZOX_EXC_MEMORY, TST_MEMKIND}, {MPM_FATAL, TST_MEMKIND}}},
        {TST_FILEKIND, {{ZOX_EXC_FILEIO, TST_FILEKIND}, {MPM_FATAL, TST_FILEKIND}}},
        {0x70001, {{MPM_FATAL, 0x70001}}}, // invalid: no exception-kind handler
    };
    for (const Case &c : cases) {
        handler_calls.clear();
        mpm_IssueMessage(0, c.code, MPM_FATAL);
        EXPECT_EQ(handler_calls, c.expected) << std::hex << c.code;
        handler_calls.clear();
        // Printing must call the same handlers in the same order as issuing, and MPM_NO_STREAM
        // silences the output without holding them back.
        mpm_PrintMessage(MPM_NO_STREAM, c.code, MPM_FATAL);
        EXPECT_EQ(handler_calls, c.expected) << std::hex << c.code;
    }
}

TEST_F(MpmIssue, InvalidCodesAndSeverities)
{
    struct Case {
        mpm_MsgCode code, severity;
        const char *expected;
    } cases[] = {
        {0x70001, MPM_ERROR, "*** Error (UNKNOWN) ***\n..... INVALID MESSAGE .....\n\n"},
        {0, MPM_WARNING, "*** Warning (NOERR) ***\n..... INVALID MESSAGE .....\n\n"},
        {TST_PLAIN, 0x70001, "..... INVALID MESSAGE .....\n***\nPlain message.\n\n"},
        {TST_PLAIN, 0, "..... INVALID MESSAGE .....\n***\nPlain message.\n\n"},
    };
    // Code and severity are judged separately. A bad code keeps the severity in the header and
    // replaces the body; a bad severity replaces the start of the header and keeps the body. Code
    // 0 has the name NOERR but no text. In each case the message is queued, and the code and
    // severity are remembered as given.
    for (const Case &c : cases) {
        EXPECT_EQ(mpm_IssueMessage(0, c.code, c.severity), c.code);
        EXPECT_EQ(mpm_LastSeverity(), c.severity);
        EXPECT_EQ(Flush(MPM_FLUSH_ALL), c.expected);
    }
}

TEST_F(MpmIssue, BodyFlags)
{
    struct Case {
        int flags;
        mpm_MsgCode code;
        const char *expected;
    } cases[] = {
        {MPM_NO_HEADER, TST_PLAIN, "Plain message.\n\n"},
        {MPM_NO_HEADER | MPM_UNFORMATTED, TST_ARGS, "Value %d and %s.\n\n"},
        {MPM_NO_HEADER | MPM_NO_NEWLINE, TST_NOEOL, "No newline at the end"},
        {MPM_NO_HEADER, TST_NOEOL, "No newline at the end\n"},
        {MPM_NO_HEADER | MPM_NO_NEWLINE, TST_PLAIN, "Plain message.\n"},
        {MPM_NO_HEADER | MPM_UNFORMATTED, TST_NEGINDEX, "No newline at the end\n"},
        {MPM_NO_HEADER | MPM_UNFORMATTED | MPM_NEG_TEXT_INDEX, TST_NEGINDEX, "Value %d and %s.\n\n"},
        {MPM_NO_STREAM, TST_PLAIN, ""},
    };
    // MPM_NO_NEWLINE leaves out the newline that printing adds but not one in the text, so
    // TST_PLAIN still ends in one. MPM_UNFORMATTED prints %d and %s as they stand, which is why
    // these cases need no format arguments. For TST_NEGINDEX, MPM_NEG_TEXT_INDEX selects a
    // different text.
    for (const Case &c : cases) {
        CaptureStderr();
        mpm_PrintMessage(c.flags, c.code, MPM_ERROR);
        EXPECT_EQ(GetCapturedStderr(), c.expected) << "flags " << std::hex << c.flags;
    }
}

TEST_F(MpmIssue, ExtendedTextsGoThroughTheLibraryFormatter)
{
    // A "+" text of the formatter's catalog, and a plain text expanded by the library
    // formatter on request.
    constexpr mpm_MsgCode fmt_test = 0xD000B;
    // The low 27 bits hold 125 and the bits above them hold 3, which the formatter prints as
    // #3:125.
    const db_ptr handle = (3u << 27) | 125u;
    CaptureStderr();
    // The value 7 << 16 comes out as 7:0, the upper half before the lower.
    mpm_PrintMessage(0, fmt_test, MPM_INFO, static_cast<int32_t>(7 << 16), handle);
    mpm_PrintMessage(MPM_NO_HEADER | MPM_EXPAND_PLAIN, TST_EXTENDED, MPM_INFO, handle);
    EXPECT_EQ(GetCapturedStderr(), "*** Information (FMT_TEST) ***\nTF = 7:0, PTR = #3:125\n\nHandle #3:125.\n\n");
}

TEST_F(MpmIssue, ResetPendingDropsMessagesCountsAndTotals)
{
    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    mpm_IssueMessage(0, TST_PLAIN, MPM_INFO);
    // After this flush the list is empty but the counts of TST_PLAIN remain. The reset must
    // therefore also clear counts of messages that are no longer pending, which a discard leaves
    // alone.
    Flush(0);
    mpm_IssueMessage(0, TST_MALLOC_ERR, MPM_ERROR);
    CaptureStderr();
    EXPECT_EQ(mpm_ResetPending(0), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(mpm_PendingCount(), 0);
    EXPECT_EQ(CountRecord(TST_PLAIN), nullptr);
    EXPECT_EQ(CountRecord(TST_MALLOC_ERR), nullptr);
    for (int32_t total : mpm_state->totals)
        EXPECT_EQ(total, 0);
    // The list still works.
    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    EXPECT_EQ(Flush(MPM_FLUSH_ALL), kPlain);
}

TEST_F(MpmIssue, ManyPendingMessagesComeOutNewestFirst)
{
    // More than one block of pending nodes.
    std::string expected;
    for (int i = 0; i < 25; ++i) {
        mpm_IssueMessage(0, TST_ARGS, MPM_INFO, i, "x");
        // Each new text goes in front of the others, which builds the newest-first order that the
        // flush must print.
        expected = "*** Information (TST_ARGS) ***\nValue " + std::to_string(i) + " and x.\n\n" + expected;
    }
    EXPECT_EQ(mpm_PendingCount(), 25);
    EXPECT_EQ(Flush(MPM_FLUSH_ALL), expected);
}

TEST_F(MpmIssue, TerminateDropsPendingMessagesUnprinted)
{
    mpm_IssueMessage(0, TST_PLAIN, MPM_ERROR);
    CaptureStderr();
    // TearDown calls zox_Terminate after this, so the stop has to cope with a state that is
    // already gone.
    EXPECT_EQ(mpm_Terminate(0), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(mpm_state, nullptr);
}

// Uses no fixture, because SetUp would start the module. It depends on the tests run before it
// having stopped the module again, which the first ASSERT checks.
TEST(MpmWithoutState, CallsBeforeStartAndAfterStopAreHarmless)
{
    ASSERT_EQ(mpm_state, nullptr);
    for (int round = 0; round < 2; ++round) {
        CaptureStderr();
        // Without a state the calls still return the code they were given, yet nothing is queued,
        // printed or remembered as the last code.
        EXPECT_EQ(mpm_IssueMessage(0, 0x20001, MPM_ERROR), 0x20001);
        EXPECT_EQ(mpm_IssueMessage(MPM_OPTIONS, 0x20001, MPM_ERROR, MPM_TAG_TEXT, HeapText("taken over"),
                                   MPM_TAG_END),
                  0x20001);
        EXPECT_EQ(mpm_IssueMessage(MPM_PRINT_NOW, 0x20001, MPM_ERROR), 0x20001);
        EXPECT_EQ(mpm_PrintMessage(0, 0x20001, MPM_ERROR), 0x20001);
        EXPECT_EQ(mpm_FlushPending(MPM_FLUSH_ALL), 0);
        EXPECT_EQ(mpm_DiscardPending(0), 0);
        EXPECT_EQ(mpm_ResetPending(0), 0);
        EXPECT_EQ(mpm_Terminate(0), 0);
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(mpm_LastCode(), 0);
        EXPECT_EQ(mpm_LastSeverity(), 0);
        EXPECT_EQ(mpm_PendingCount(), 0);
        EXPECT_STREQ(mpm_MessageName(0), "NOERR");

        // Started and stopped again: the second round runs after a stop.
        ASSERT_EQ(zox_Init(0), 0);
        // Leaves a message pending at the stop; it must not show up in the pending count or the
        // output of the second round.
        mpm_IssueMessage(0, 0x20001, MPM_ERROR);
        zox_Terminate(0);
    }
}

} // namespace
