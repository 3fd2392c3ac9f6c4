// Tests of the printed layout: lines wrapped at blanks to 80 columns, hard breaks,
// the final newline, margins and the bounds of the line buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mpm.h"
#include "mpm_state.h"
#include "mpm_test_support.h"
#include "zox.h"

using namespace mpm_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Wrapping is checked on what reaches standard error. Some tests change the width or margins in
// mpm_state and do not put them back; they rely on the terminate and init around a test to restore
// the defaults.
class MpmWrap : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(zox_RegisterCatalog(&tst_catalog), 0);
    }
    void TearDown() override { zox_Terminate(0); }

    // The printed form of a body " %s" (no final newline) without header.
    static std::string Print(const std::string &body, int flags = 0)
    {
        CaptureStderr();
        // The body goes in as the argument of " %s", so a percent sign in it would not be taken as
        // a format.
        mpm_PrintMessage(MPM_NO_HEADER | flags, TST_STRING, MPM_INFO, body.c_str());
        return GetCapturedStderr();
    }
};

// The result is count * length + count - 1 characters long, with no blank at either end: 20 words
// of 9 give 199.
std::string Words(int count, const std::string &word)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? " " : "") + word;
    return s;
}

TEST_F(MpmWrap, LinesBreakAtBlanksOrHardAtTheWidth)
{
    const std::string w9 = "abcdefghi"; // 8 words and 7 blanks fill 79 columns
    const std::string x80(80, 'x');
    // The blank at a break is replaced by the newline, while a hard break inserts one. In "80 then
    // newline" the body's own newline ends the full line and the final newline then adds an empty
    // one.
    struct Case {
        const char *what;
        std::string body;
        std::string expected;
    } cases[] = {
        {"short", "short text", "short text\n"},
        {"20 words of 9 in 199 columns", Words(20, w9),
         Words(8, w9) + "\n" + Words(8, w9) + "\n" + Words(4, w9) + "\n"},
        {"a word of 100", std::string(100, 'a'), std::string(80, 'a') + "\n" + std::string(20, 'a') + "\n"},
        {"a word of 81", std::string(81, 'b'), std::string(80, 'b') + "\nb\n"},
        {"exactly 80", x80, x80 + "\n"},
        {"80 then newline", x80 + "\n", x80 + "\n\n"},
        {"80 then a blank", x80 + " tail", x80 + "\ntail\n"},
        {"blank at column 80", std::string(79, 'c') + " " + std::string(10, 'd'),
         std::string(79, 'c') + "\n" + std::string(10, 'd') + "\n"},
        {"newlines reset the column", std::string(70, 'e') + "\n" + std::string(70, 'f'),
         std::string(70, 'e') + "\n" + std::string(70, 'f') + "\n"},
        {"a word of 100 after a short one", "ab " + std::string(100, 'g'),
         "ab\n" + std::string(80, 'g') + "\n" + std::string(20, 'g') + "\n"},
        {"empty", "", "\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Print(c.body), c.expected) << c.what;
}

TEST_F(MpmWrap, NoNewlineFlag)
{
    EXPECT_EQ(Print("no newline", MPM_NO_NEWLINE), "no newline");
    // The flag drops just the final newline; the break made by wrapping stays.
    EXPECT_EQ(Print(std::string(100, 'a'), MPM_NO_NEWLINE), std::string(80, 'a') + "\n" + std::string(20, 'a'));
    EXPECT_EQ(Print("", MPM_NO_NEWLINE), "");
}

TEST_F(MpmWrap, EveryLineOfALongTextHoldsAtMostEightyColumns)
{
    // Words of growing length; every break must fall on a blank, and no line may take
    // the next word as well without passing 80 columns.
    std::string body;
    // Word lengths run through 1 to 13, which makes 467 characters with the blanks, enough for
    // several lines with breaks at varying columns.
    for (int i = 1; i <= 60; ++i)
        body += (i > 1 ? " " : "") + std::string(1 + i % 13, static_cast<char>('a' + i % 26));
    const std::string out = Print(body);
    ASSERT_FALSE(out.empty());
    // The loop below needs this newline: without one, find gives npos, nl + 1 wraps to 0 and the
    // scan would start over without end.
    ASSERT_EQ(out.back(), '\n');
    std::vector<std::string> lines;
    for (size_t start = 0; start < out.size();) {
        const size_t nl = out.find('\n', start);
        lines.push_back(out.substr(start, nl - start));
        start = nl + 1;
    }
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 80u) << i;
        // The last line has no successor, so it may be short.
        if (i + 1 < lines.size()) {
            const size_t next_word = lines[i + 1].find(' ');
            const size_t first = next_word == std::string::npos ? lines[i + 1].size() : next_word;
            // The 1 stands for the blank. A line of 75 followed by a word of 5 would need 81
            // columns, so the break is right; a word of 4 would have fitted in 80.
            EXPECT_GT(lines[i].size() + 1 + first, 80u) << "line " << i << " could hold the next word";
        }
        joined += (i ? " " : "") + lines[i];
    }
    // Joining with single blanks gives the body back only if a break replaced exactly one blank
    // and no character was lost.
    EXPECT_EQ(joined, body);
}

TEST_F(MpmWrap, HeaderAndBodyWrapTogether)
{
    CaptureStderr();
    // The header's newline restarts the column count, so the 90 letters still split as 80 and 10.
    mpm_PrintMessage(0, TST_STRING, MPM_ERROR, std::string(90, 'z').c_str());
    EXPECT_EQ(GetCapturedStderr(),
              "*** Error (TST_STRING) ***\n" + std::string(80, 'z') + "\n" + std::string(10, 'z') + "\n");
}

TEST_F(MpmWrap, LeftMarginIndentsAndNarrowsTheLines)
{
    // The default width of 80 less 4 and 6 leaves 70, so 75 letters split as 70 and 5, and the
    // indent is repeated on the second line.
    mpm_state->left_margin = 4;
    mpm_state->right_margin = 6; // 70 columns of text
    EXPECT_EQ(Print(std::string(75, 'm')), "    " + std::string(70, 'm') + "\n    mmmmm\n");
}

TEST_F(MpmWrap, AWidthBeyondTheLineBufferIsKeptInsideIt)
{
    // 1048576 columns exceed the line buffer, so the buffer has to limit the line instead of the
    // width.
    mpm_state->width = 1 << 20;
    const std::string out = Print(std::string(9000, 'w'));
    // One line is at most the buffer less its newline and terminator.
    const size_t first = out.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_LE(first, static_cast<size_t>(MPM_LINE_BUFFER_SIZE - 2));
    // Newlines are taken out of the count, leaving the 9000 letters: breaks at the buffer's end
    // must not drop one.
    EXPECT_EQ(out.size() - std::count(out.begin(), out.end(), '\n'), 9000u);
}

TEST_F(MpmWrap, ANonPositiveWidthStillMakesProgress)
{
    // A line must take at least one character even with no width, or wrapping would not advance.
    mpm_state->width = 0;
    EXPECT_EQ(Print("abc"), "a\nb\nc\n");
}

TEST_F(MpmWrap, AnArgumentLongerThanTheLineBufferIsWrappedWithoutLoss)
{
    // Three line buffers of one word: whatever the expansion keeps of it comes out in
    // hard-broken lines of 80, in order.
    const std::string arg(3 * MPM_LINE_BUFFER_SIZE, 'q');
    // Without the final newline, a newline in the output can only be a wrap break, so it must come
    // after exactly 80 letters.
    const std::string out = Print(arg, MPM_NO_NEWLINE);
    std::string body;
    size_t column = 0;
    for (char ch : out) {
        if (ch == '\n') {
            EXPECT_EQ(column, 80u);
            column = 0;
        } else {
            body += ch;
            ++column;
        }
    }
    // The remainder after the last break may be shorter than a full line.
    EXPECT_LE(column, 80u);
    EXPECT_GE(body.size(), static_cast<size_t>(MPM_LINE_BUFFER_SIZE - 1));
    // The expansion may cut the argument, so the body is compared with a prefix of its own length.
    // A body longer than the argument would fail too, since substr stops at the end.
    EXPECT_EQ(body, arg.substr(0, body.size()));
}

} // namespace
