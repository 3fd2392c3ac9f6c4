// Tests of the library formatter: directives, positions, widths, precisions, flags,
// the number extensions, refused and malformed directives, bounded buffers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "fmt.h"
#include "mda.h"
#include "mpm.h"
#include "mpm_state.h"
#include "otm.h"
#include "started_library.h"
#include "zox.h"

namespace {

// Checks the text that fmt_Format, mpm__FormatArgs, fmt_Print and fmt_PrintStdout make of a format
// and its arguments. Two variadic helpers pass the arguments on, copy the allocated result into a
// string and free it, with "<null>" standing for a null result. Large sets of cases sit in tables
// whose rows wrap one call each, since the argument types differ from row to row. The named
// extensions are looked up in the tree held by mpm_state, so tests that use or add them need the
// started library; one test runs without it on purpose.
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

// Expands a marked message text the way the message system does.
std::string FormatArgs(int flags, const char *marked, ...)
{
    // mpm__FormatArgs gets the address of the pointer and may put another text in its place, so it
    // is given allocated memory, not the caller's literal. Whatever the pointer holds afterwards
    // is freed here.
    char *text = static_cast<char *>(std::malloc(std::strlen(marked) + 1));
    std::strcpy(text, marked);
    va_list args;
    va_start(args, marked);
    EXPECT_EQ(mpm__FormatArgs(flags, &text, &args), 0);
    va_end(args);
    std::string result = text ? text : "<null>";
    std::free(text);
    return result;
}

// Adds nothing to its base; it gives these tests a suite name of their own and a started library.
class FmtFormat : public zolqa_test::StartedLibrary {};

// A row holds a function, not a finished string, so the call runs only when the loop reaches it
// and what can name the row in the failure text.
struct DirectiveCase {
    const char *what;
    std::function<std::string()> run;
    const char *expected;
};

// The first number sits above bit 27 and the second below it, so these print as #3:125 and #1:12.
// In the other form the second is 0x8000000 + 0xc, that is 0x800000c.
const db_ptr kHandle3_125 = (3u << 27) | 125u;
const db_ptr kHandle1_12 = (1u << 27) | 12u;

TEST_F(FmtFormat, DirectiveTable)
{
    // Static, so that the lambdas can use it without a capture. The value -7 is a mark: if %n
    // stored a character count here, the rows below would report "written".
    static int not_written = -7;
    // Sequential directives count positions from 1 and explicit ones leave that count alone: "%2$s
    // %s %s" with one, two gives "two one two". A position named twice is converted once, by its
    // first directive, so 255 under "%x %1$d" prints "ff ff" and the following %d takes the next
    // argument, 7. An unregistered name acts as the conversion of its first character, with the
    // rest as text: "%<xyz>" with 255 gives "ff" and then "yz".
    const DirectiveCase cases[] = {
        // Positions.
        {"positions swap", [] { return Fmt("%2$s and %1$s", "a", "b"); }, "b and a"},
        {"same position twice: the first directive serves both",
         [] { return Fmt("%1$d %1$x", 255); }, "255 255"},
        {"same position twice with different conversions, sequential then explicit",
         [] { return Fmt("%x %1$d|%d", 255, 7); }, "ff ff|7"},
        {"a position gap consumes nothing", [] { return Fmt("%3$d %1$d", 1, 2); }, "2 1"},
        {"a lone high position takes the first argument", [] { return Fmt("<%12$d>", 9); }, "<9>"},
        {"explicit positions do not advance the sequential counter",
         [] { return Fmt("%2$s %s %s", "one", "two"); }, "two one two"},
        // Literal percent and text that is no directive.
        {"percent percent", [] { return Fmt("100%% sure"); }, "100% sure"},
        {"unknown conversion stays as written", [] { return Fmt("50%z"); }, "50%z"},
        {"unknown conversion, directives after it still work", [] { return Fmt("%q %d", 4); }, "%q 4"},
        {"percent at the end", [] { return Fmt("abc%"); }, "abc%"},
        {"directive cut by the end of the text", [] { return Fmt("x%5"); }, "x%5"},
        {"double l is no conversion", [] { return Fmt("%lld|%d", 3); }, "%lld|3"},
        {"percent percent beside explicit positions takes no position",
         [] { return Fmt("%1$d%% of %2$d", 5, 6); }, "5% of 6"},
        {"percent percent between sequential directives", [] { return Fmt("%d%%%d", 1, 2); }, "1%2"},
        // Widths, precisions, "*".
        {"star width", [] { return Fmt("%*d", 5, 42); }, "   42"},
        {"star width, left aligned", [] { return Fmt("%-*d|", 5, 42); }, "42   |"},
        {"negative star width means left aligned", [] { return Fmt("%*d|", -5, 42); }, "42   |"},
        {"star precision", [] { return Fmt("%.*f", 2, 3.14159); }, "3.14"},
        {"negative star precision means none", [] { return Fmt("%.*f", -1, 2.5); }, "2.500000"},
        {"star width and precision", [] { return Fmt("[%*.*s]", 6, 2, "abcdef"); }, "[    ab]"},
        {"star width taken in position order",
         [] { return Fmt("%2$s|%1$*d", 4, 7, "s"); }, "s|   7"},
        {"dot without digits is no precision", [] { return Fmt("%.d|%.f", 0, 2.5); }, "0|2.500000"},
        {"width and precision digits", [] { return Fmt("%8.3f|", 3.14159); }, "   3.142|"},
        {"precision on a string", [] { return Fmt("%.3s", "abcdef"); }, "abc"},
        // Flags.
        {"plus and zero", [] { return Fmt("%+05d", 42); }, "+0042"},
        {"alternate hex", [] { return Fmt("%#x", 255); }, "0xff"},
        {"blank flag", [] { return Fmt("% d", 7); }, " 7"},
        {"left aligned string", [] { return Fmt("%-4s|", "ab"); }, "ab  |"},
        {"flags without meaning for the conversion are ignored",
         [] { return Fmt("[%05s][%#d][%.3c][%0-3c]", "ab", 5, 'x', 'y'); }, "[   ab][5][x][y  ]"},
        {"repeated flags count once", [] { return Fmt("%------5d|", 1); }, "1    |"},
        {"many flags", [] { return Fmt("%-+ #0-+ #0-+ #0-+ #0-+ #0-+ #0-+ #08.3f|", 1.0); }, "+1.000  |"},
        // Conversions and length modifiers.
        {"char", [] { return Fmt("%c%c", 'o', 'k'); }, "ok"},
        {"int kinds", [] { return Fmt("%d %i %o %u %x %X", -3, 4, 8, 4294967295u, 255, 255); },
         "-3 4 10 4294967295 ff FF"},
        {"long", [] { return Fmt("%ld %lx", LONG_MAX, 0x123456789L); }, "9223372036854775807 123456789"},
        {"int after long stays aligned", [] { return Fmt("%ld %d", -1L, 5); }, "-1 5"},
        {"short", [] { return Fmt("%hd %hu", 65537, 65535); }, "1 65535"},
        {"L on an integer reads a long long", [] { return Fmt("%Ld", 1LL << 40); }, "1099511627776"},
        {"doubles", [] { return Fmt("%e %G %g %E", 12345.678, 0.000012345, 0.5, 1.0); },
         "1.234568e+04 1.2345E-05 0.5 1.000000E+00"},
        {"long double", [] { return Fmt("%Lf", 1.5L); }, "1.500000"},
        {"pointer", [] { return Fmt("%p", reinterpret_cast<void *>(0x1234)); }, "0x1234"},
        {"null string", [] { return Fmt("[%s]", static_cast<const char *>(nullptr)); }, "[(null)]"},
        // The number extensions.
        {"handle between plain directives",
         [] { return Fmt("%d %<PTR> %s", 5, kHandle3_125, "x"); }, "5 #3:125 x"},
        {"handle in both forms, one argument each",
         [] { return Fmt("%<PTR> %<PTR2>", kHandle1_12, kHandle1_12); }, "#1:12 0x800000c"},
        {"largest handle", [] { return Fmt("%<PTR>", 0xFFFFFFFFu); }, "#31:134217727"},
        {"null handle", [] { return Fmt("%<PTR>", MDA_NULL_PTR); }, "#0:0"},
        {"type form any:any", [] { return Fmt("%<TF>", (16001 << 16) | 16001); }, "*:*"},
        {"type form 7:0", [] { return Fmt("%<TF>", 7 << 16); }, "7:0"},
        {"type form with negative form", [] { return Fmt("%<TF>", 0x0007FFFF); }, "7:-1"},
        {"type form any type", [] { return Fmt("%<TF>", (16001 << 16) | 3); }, "*:3"},
        {"data-definition type", [] {
             // The directive takes the address of the pair. The name prints first, then the second
             // member split at bit 16, so 7 << 16 adds 7:0.
             static const DTF dtf = {"gdx", 7 << 16};
             return Fmt("%<DTF>", &dtf);
         }, "gdx:7:0"},
        {"data-definition type without a name", [] {
             // A missing name prints as NULL while type and form are still shown. 16001 in either
             // half prints as a star, hence *:2. A null pointer to the whole pair, in the next
             // row, gives NULL three times.
             static const DTF dtf = {nullptr, (16001 << 16) | 2};
             return Fmt("%<DTF>", &dtf);
         }, "NULL:*:2"},
        {"no data-definition type", [] { return Fmt("%<DTF>", static_cast<const DTF *>(nullptr)); },
         "NULL:NULL:NULL"},
        {"extension with explicit positions",
         [] { return Fmt("%2$<TF> %1$<PTR>", kHandle3_125, 7 << 16); }, "7:0 #3:125"},
        {"star width of an extension is taken and ignored",
         [] { return Fmt("%*<PTR>|%d", 9, kHandle1_12, 4); }, "#1:12|4"},
        // Unregistered extension names.
        {"unregistered name converts by its first character",
         [] { return Fmt("%<xyz>", 255); }, "ffyz"},
        {"unregistered name of a string conversion", [] { return Fmt("%<sname>", "ab"); }, "abname"},
        {"unregistered name of no conversion takes nothing",
         [] { return Fmt("[%<Foo>]%d", 7); }, "[]7"},
        {"empty name takes nothing", [] { return Fmt("[%<>]%d", 7); }, "[]7"},
        {"case matters in names", [] { return Fmt("[%<tf>]%d", 3); }, "[]3"},
        {"name longer than 31 characters is not looked up",
         [] { return Fmt("%<d2345678901234567890123456789012345>", 1); }, "12345678901234567890123456789012345"},
        {"percent in an unregistered name is copied, not executed",
         [] { return Fmt("%<d%n%s>", 3); }, "3%n%s"},
        {"open name without a closing bracket ends the scan",
         [] { return Fmt("%d %<PTR %d", 5); }, "5 %<PTR %d"},
        // Refused "%n".
        {"store conversion refused, its pointer taken", [] {
             // Refusing %n must still consume its pointer. If it stayed in the list, the last %d
             // would read part of the address instead of 2. The comparison comes after the call,
             // so it sees any store made by it.
             std::string s = Fmt("%d%n|%d", 1, &not_written, 2);
             return s + (not_written == -7 ? " kept" : " written");
         }, "1|2 kept"},
        {"store conversion with a length modifier refused", [] {
             // The length modifier must not slip past the refusal. Here too the pointer has to be
             // taken, or %s would read the int as a string.
             std::string s = Fmt("%hn%s", &not_written, "z");
             return s + (not_written == -7 ? " kept" : " written");
         }, "z kept"},
    };
    for (const DirectiveCase &c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST_F(FmtFormat, OversizedDirectivesAreCutToTheLineBuffer)
{
    // A field wider than the line buffer is cut to the widest field, never written
    // past a buffer.
    const std::string wide = Fmt("%9000d", 42);
    // Ends the test on a wrong size, because the substr and the subtraction below need at least
    // two characters.
    ASSERT_EQ(wide.size(), static_cast<size_t>(MPM_LINE_BUFFER_SIZE - 2));
    EXPECT_EQ(wide.substr(wide.size() - 2), "42");
    // The first character that is not a blank is the 4 of 42, so the cut took padding and left the
    // number whole.
    EXPECT_EQ(wide.find_first_not_of(' '), wide.size() - 2);

    // The width has twenty digits and does not fit even 64 bits. It must end up at the widest
    // field instead of wrapping to some small or negative value; the + 1 below counts the bar.
    const std::string huge = Fmt("%99999999999999999999d|", 1);
    EXPECT_EQ(huge.size(), static_cast<size_t>(MPM_LINE_BUFFER_SIZE - 2 + 1));
    EXPECT_EQ(huge.substr(huge.size() - 2), "1|");

    // A conversion whose digits alone exceed the line buffer is cut at its end.
    const std::string digits = Fmt("%.9000f|", 1e300);
    // The value has 301 digits before the point and 9000 after it. Such a conversion may fill the
    // buffer up to its terminating null, so it keeps one character more than a padded field; the +
    // 1 is again the bar.
    EXPECT_EQ(digits.size(), static_cast<size_t>(MPM_LINE_BUFFER_SIZE - 1 + 1));
    EXPECT_EQ(digits.back(), '|');
    EXPECT_EQ(digits.substr(0, 4), "1000");

    // Strings take their width limit from the same bound as numbers, although their content is not
    // limited by it.
    const std::string padded = Fmt("%9000s", "ab");
    ASSERT_EQ(padded.size(), static_cast<size_t>(MPM_LINE_BUFFER_SIZE - 2));
    EXPECT_EQ(padded.substr(padded.size() - 2), "ab");
}

TEST_F(FmtFormat, LongStringsGetABufferOfTheirOwn)
{
    // Well over the line buffer, which the widths of 9000 above already exceed.
    const std::string text(20000, 'q');
    EXPECT_EQ(Fmt("<%s>", text.c_str()), "<" + text + ">");
    EXPECT_EQ(Fmt("%-30000s|", text.c_str()), text + "|")
        << "a width beyond the widest field is cut; the string itself is not";
    // With a precision only the first five characters are wanted, however long the argument is.
    EXPECT_EQ(Fmt("%.5s", text.c_str()), "qqqqq");
    // The lengths straddle the point where a text stops fitting: MPM_LINE_BUFFER_SIZE - 1
    // characters and the null just fill a line buffer, and one more needs a larger one. An error
    // of one in that choice would lose the last character or write past the end.
    for (const size_t length : {size_t{MPM_LINE_BUFFER_SIZE - 2}, size_t{MPM_LINE_BUFFER_SIZE - 1},
                                size_t{MPM_LINE_BUFFER_SIZE}, size_t{MPM_LINE_BUFFER_SIZE + 1}}) {
        const std::string exact(length, 'e');
        EXPECT_EQ(Fmt("%s", exact.c_str()), exact) << length;
    }
}

TEST_F(FmtFormat, NullFormatGivesAnEmptyText)
{
    // The helper would show a null result as "<null>", so this also proves that an allocated empty
    // text comes back.
    EXPECT_EQ(Fmt(nullptr), "");
}

TEST_F(FmtFormat, TextWithoutDirectivesIsCopied)
{
    EXPECT_EQ(Fmt("plain text, no arguments"), "plain text, no arguments");
    EXPECT_EQ(Fmt(""), "");
}

// Uses TEST without the fixture, so nothing starts the library here.
TEST(FmtFormatNotStarted, WorksWithoutTheMessageSystemButKnowsNoExtensions)
{
    // Guards the premise: had an earlier test left the message system running, <PTR> would be
    // found and the expectation below would be wrong.
    ASSERT_EQ(mpm_state, nullptr);
    // Without the extension tree every name is unregistered: "P" takes no argument.
    EXPECT_EQ(Fmt("%d %<PTR>|%s", 5, "x"), "5 |x");
    // Positions are handled by the formatter itself and need no extension tree.
    EXPECT_EQ(Fmt("%2$s and %1$s", "a", "b"), "b and a");
}

// Like DirectiveCase, but its rows go through mpm__FormatArgs, where the first character of the
// text is a marker that picks the expansion and is not printed.
struct MarkedCase {
    const char *what;
    std::function<std::string()> run;
    const char *expected;
};

TEST_F(FmtFormat, MessageTextExpansionByMarker)
{
    static int not_written = -7;
    // A blank picks plain printf, a plus the library formatter, and MPM_EXPAND_PLAIN sends
    // blank-marked text to the library formatter too. In the row with "[%s]" the argument itself
    // reads "%<PTR>" and must come out unchanged, as arguments are not expanded a second time.
    const MarkedCase cases[] = {
        {"blank marker: plain printf, marker dropped",
         [] { return FormatArgs(0, " Invalid size = %d\n", 12); }, "Invalid size = 12\n"},
        {"blank marker: long argument", [] { return FormatArgs(0, " %ld:%ld", 3L, 125L); }, "3:125"},
        {"blank marker: no extensions", [] { return FormatArgs(0, " [%s]", "%<PTR>"); }, "[%<PTR>]"},
        {"plus marker: library formatter",
         [] { return FormatArgs(0, "+TF = %<TF>, PTR = %<PTR>\n", 7 << 16, kHandle3_125); },
         "TF = 7:0, PTR = #3:125\n"},
        {"plain text expanded by the library formatter on request",
         [] { return FormatArgs(MPM_EXPAND_PLAIN, " at %<PTR>", kHandle1_12); }, "at #1:12"},
        {"plain text with a store conversion is refused too", [] {
             // Plain printf would carry out the store, so this path has to refuse %n as well and
             // still take its pointer, leaving 2 for the last %d.
             std::string s = FormatArgs(0, " %d%n-%d", 1, &not_written, 2);
             return s + (not_written == -7 ? " kept" : " written");
         }, "1-2 kept"},
        {"empty text", [] { return FormatArgs(0, ""); }, ""},
        {"marker only", [] { return FormatArgs(0, "+"); }, ""},
    };
    for (const MarkedCase &c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.what;
}

TEST_F(FmtFormat, PlainTextLongerThanTheLineBufferIsNotCut)
{
    // The blank marker's path must size its result by the expanded text, not by the line buffer,
    // so all 20000 characters and the words around them survive.
    const std::string name(20000, 'n');
    EXPECT_EQ(FormatArgs(0, " Unknown name %s.\n", name.c_str()), "Unknown name " + name + ".\n");
}

TEST_F(FmtFormat, FormatArgsAcceptsMissingText)
{
    char *text = nullptr;
    va_list *none = nullptr;
    // Both a null text and, below, a null address of the text count as nothing to do: the status
    // is 0 and no argument list is needed.
    EXPECT_EQ(mpm__FormatArgs(0, &text, none), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(mpm__FormatArgs(0, nullptr, none), 0);
}

TEST_F(FmtFormat, FormatArgsWithoutArgumentsLeavesTheTextUnexpanded)
{
    // Sixteen bytes hold the ten characters and the null. The text is allocated because
    // mpm__FormatArgs may replace it through the pointer.
    char *text = static_cast<char *>(std::malloc(16));
    std::strcpy(text, " value %d\n");
    // Without a list there is nothing to fill %d with, so only the marker goes and the directive
    // stays as written.
    EXPECT_EQ(mpm__FormatArgs(0, &text, nullptr), 0);
    EXPECT_STREQ(text, "value %d\n");
    std::free(text);
}

// An extension registered by a test: takes two arguments and builds its text with a
// second expansion, run while the outer one is in progress.
int NestedExtension(int /*flags*/, fmt_Directive *directive, va_list *args)
{
    // Reading through the pointer moves the outer expansion's own list, so the directives after
    // this one continue behind both arguments. The order and types of these two reads must match
    // what the caller passes.
    const int tf = va_arg(*args, int);
    const db_ptr handle = va_arg(*args, db_ptr);
    const std::string text = Fmt("TF = %<TF>, PTR = %<PTR>", tf, handle);
    // The nested result lives in a local string, so it is copied into allocated memory that the
    // directive can hand on after this function returns.
    directive->text = static_cast<char *>(std::malloc(text.size() + 1));
    std::strcpy(directive->text, text.c_str());
    return 0;
}

TEST_F(FmtFormat, ExtensionsTakeTheirArgumentsInPositionOrderAndMayNest)
{
    ASSERT_NE(mpm_state, nullptr);
    mpm_FormatExt extension{};
    std::strcpy(extension.name, "Nest");
    extension.function = NestedExtension;
    // From here on "%<Nest>" is known to the formatter; a null result would mean that the entry
    // was not added.
    ASSERT_NE(otm_Insert(0, mpm_state->extensions, &extension), nullptr);
    // The list is 1, then the type and the handle for the extension, then "z". If the extension's
    // reads did not advance the shared list, or the inner expansion disturbed the outer one's
    // state, the final %s would go wrong.
    EXPECT_EQ(Fmt("%d [%<Nest>] %s", 1, 7 << 16, kHandle3_125, "z"), "1 [TF = 7:0, PTR = #3:125] z");
}

// Extensions that stand for a failure: memory running out half-way, and another
// status after a partial text.
int OutOfMemoryExtension(int /*flags*/, fmt_Directive * /*directive*/, va_list *args)
{
    (void)va_arg(*args, int);
    // This status alone makes the formatter give up the whole expansion; no text is set.
    return ZOX_EXC_MEMORY;
}
// Takes no argument, so a %d behind it still gets the first one. It leaves a text and then reports
// a status that is not the out-of-memory one.
int PartialExtension(int /*flags*/, fmt_Directive *directive, va_list * /*args*/)
{
    directive->text = static_cast<char *>(std::malloc(5));
    std::strcpy(directive->text, "part");
    return 0x90004;
}

TEST_F(FmtFormat, AnExpansionThatRunsOutOfMemoryLeavesTheTextAsWritten)
{
    ASSERT_NE(mpm_state, nullptr);
    // Registers both under the names used in the formats below; the array outlives the calls that
    // use them.
    const mpm_FormatExt extensions[] = {{"Oom", OutOfMemoryExtension}, {"Part", PartialExtension}};
    for (const mpm_FormatExt &extension : extensions)
        ASSERT_NE(otm_Insert(0, mpm_state->extensions, &extension), nullptr);
    // Directives converted before the failure are dropped with the working records.
    EXPECT_EQ(Fmt("a %s %<Oom> %d", "x", 1, 2), "a %s %<Oom> %d");
    // The marker is dropped even when the expansion fails, so a message shows its raw text without
    // the plus.
    EXPECT_EQ(FormatArgs(0, "+b %s %<Oom>", "y", 1), "b %s %<Oom>");
    EXPECT_EQ(Fmt("[%<Part>] %d", 3), "[part] 3") << "a status other than out of memory spoils nothing";
}

TEST_F(FmtFormat, PrintWritesToTheStream)
{
    // A temporary stream can be both written and read and disappears when closed, so no file name
    // is needed.
    std::FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    // The result is a status, 0 for success, and not the character count that fprintf would
    // return.
    EXPECT_EQ(fmt_Print(stream, "%d %<PTR> %s\n", 5, kHandle3_125, "x"), 0);
    EXPECT_EQ(fmt_Print(stream, "100%%"), 0);
    // A stream open for update needs a repositioning between writing and reading; this one also
    // goes back to the start.
    std::rewind(stream);
    char buffer[64] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, stream);
    std::fclose(stream);
    // Built from the count that fread returned, so the comparison covers exactly the bytes in the
    // stream, including the missing newline after "100%".
    EXPECT_EQ(std::string(buffer, n), "5 #3:125 x\n100%");
    EXPECT_EQ(fmt_Print(nullptr, "%d", 1), 0); // a missing stream receives nothing
}

TEST_F(FmtFormat, PrintStdoutWritesToStandardOutput)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(fmt_PrintStdout("%<TF> and %s", 7 << 16, "more"), 0);
    // Pushes text still held in the stdio buffer out to the captured output before it is
    // collected.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "7:0 and more");
}

} // namespace
