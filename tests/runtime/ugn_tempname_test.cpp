// Tests of temporary file names.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>

#include <regex.h>
#include <unistd.h>

#include "mpm.h"
#include "plt.h"
#include "ugn.h"
#include "ugn_private.h"
#include "zox.h"

namespace {

// Whether text matches the POSIX extended regular expression.
bool Matches(const std::string &text, const char *expression)
{
    regex_t re;
    if (regcomp(&re, expression, REG_EXTENDED | REG_NOSUB) != 0)
        return false;
    const bool match = regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return match;
}

// The characters of chance from the fixture's source, which gives zero bytes.
const std::string kChance(UGN_RANDOM_CHARS, '0');
int ZeroBytes(void *buffer, size_t size)
{
    std::memset(buffer, 0, size);
    return 0;
}

// The file part for a process id and counter: "t", the id in at least four lower-case
// hexadecimal digits, the counter's low byte in three, ".", the counter >> 8 in at
// least three, then the characters of chance.
std::string FilePart(unsigned pid, unsigned counter)
{
    std::ostringstream s;
    s << 't' << std::hex << std::setfill('0') << std::setw(4) << pid << std::setw(3) << (counter & 0xFF) << '.'
      << std::setw(3) << (counter >> 8) << kChance;
    return s.str();
}

class UgnTempName : public testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("ZOLLIB_TMP");
        ASSERT_EQ(zox_Init(0), 0);
        ugn__RandomBytes = ZeroBytes; // names that the tests can foresee
    }
    void TearDown() override
    {
        zox_Terminate(0);
        unsetenv("ZOLLIB_TMP");
        ugn__RandomBytes = plt_RandomBytes;
    }
    static std::string Next()
    {
        const char *name = ugn_TempFileName();
        return name != nullptr ? std::string(name) : std::string("<null>");
    }
    const unsigned pid = static_cast<unsigned>(getpid());
};

TEST_F(UgnTempName, NamesInTheFolderFollowThePatternAndCount)
{
    setenv("ZOLLIB_TMP", "/tmp/zolqa-names", 1);
    const std::string first = Next();
    const std::string second = Next();
    EXPECT_EQ(first, "/tmp/zolqa-names/" + FilePart(pid, 0));
    EXPECT_EQ(second, "/tmp/zolqa-names/" + FilePart(pid, 1));
    const char *pattern = "^/tmp/zolqa-names/t[0-9a-f]{4,}[0-9a-f]{3}\\.[0-9a-f]{3,}[0-9a-v]{8}$";
    EXPECT_TRUE(Matches(first, pattern)) << first;
    EXPECT_TRUE(Matches(second, pattern)) << second;
    EXPECT_TRUE(first.ends_with("000.000" + kChance)) << first;
    EXPECT_TRUE(second.ends_with("001.000" + kChance)) << second;
}

// Another user who can write to a shared folder cannot make the names ahead of us: with
// the system's random source, the same process and counter give different names.
TEST_F(UgnTempName, NamesInASharedFolderCannotBeForeseen)
{
    ugn__RandomBytes = plt_RandomBytes;
    setenv("ZOLLIB_TMP", "/tmp/zolqa-shared", 1);
    std::set<std::string> names;
    for (int i = 0; i < 8; ++i) {
        ugn_NameCounter = 0;
        const std::string name = Next();
        EXPECT_TRUE(Matches(name, "^/tmp/zolqa-shared/t[0-9a-f]{4,}000\\.000[0-9a-v]{8}$")) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 8u);
}

TEST_F(UgnTempName, SeparatorIsAddedOnlyWhenMissing)
{
    const struct {
        const char *folder;
        const char *prefix;
    } cases[] = {
        {"/tmp/zolqa-a", "/tmp/zolqa-a/"},
        {"/tmp/zolqa-a/", "/tmp/zolqa-a/"},
        {"relative", "relative/"},
        {"/", "/"},
    };
    unsigned counter = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        setenv("ZOLLIB_TMP", c.folder, 1);
        EXPECT_EQ(Next(), std::string(c.prefix) + FilePart(pid, counter));
        ++counter;
    }
}

TEST_F(UgnTempName, CounterCarriesIntoTheExtension)
{
    setenv("ZOLLIB_TMP", "/tmp/zolqa-c", 1);
    std::string name;
    for (int i = 1; i <= 257; ++i) {
        name = Next();
        if (i == 256) {
            EXPECT_TRUE(name.ends_with("0ff.000" + kChance)) << name;
        }
    }
    EXPECT_TRUE(name.ends_with("000.001" + kChance)) << name;
    EXPECT_EQ(name, "/tmp/zolqa-c/" + FilePart(pid, 256));
}

TEST_F(UgnTempName, WithoutTheVariableTheSystemFolderIsUsedAndTheCounterStays)
{
    const std::string system = Next();
    const std::string again = Next();
    EXPECT_TRUE(system.starts_with(std::string(P_tmpdir) + "/")) << system;
    EXPECT_NE(system, again);
    setenv("ZOLLIB_TMP", "/tmp/zolqa-d", 1);
    EXPECT_EQ(Next(), "/tmp/zolqa-d/" + FilePart(pid, 0));
}

TEST_F(UgnTempName, EmptyVariableCountsAsUnset)
{
    setenv("ZOLLIB_TMP", "", 1);
    EXPECT_TRUE(Next().starts_with(std::string(P_tmpdir) + "/"));
    setenv("ZOLLIB_TMP", "/tmp/zolqa-e", 1);
    EXPECT_EQ(Next(), "/tmp/zolqa-e/" + FilePart(pid, 0));
}

TEST_F(UgnTempName, FolderThatDoesNotFitTheBufferIsRefused)
{
    const size_t file = FilePart(pid, 0).size();
    // Folder, separator, file part and terminator in exactly 1024 bytes fit.
    const std::string fits = "/" + std::string(UGN_NAME_BUFFER_SIZE - 2 - file - 1, 'f');
    setenv("ZOLLIB_TMP", fits.c_str(), 1);
    EXPECT_EQ(Next(), fits + "/" + FilePart(pid, 0));
    EXPECT_EQ(mpm_LastCode(), 0);

    // One byte more is refused, with the message, and the counter does not move.
    const std::string too_long = fits + "g";
    setenv("ZOLLIB_TMP", too_long.c_str(), 1);
    EXPECT_EQ(ugn_TempFileName(), nullptr);
    EXPECT_EQ(mpm_LastCode(), UGN_ENV_VAR_TOO_LONG);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);

    // A folder far longer than the buffer is not copied either.
    const std::string huge(100000, 'h');
    setenv("ZOLLIB_TMP", huge.c_str(), 1);
    EXPECT_EQ(ugn_TempFileName(), nullptr);

    setenv("ZOLLIB_TMP", "/tmp/zolqa-f", 1);
    EXPECT_EQ(Next(), "/tmp/zolqa-f/" + FilePart(pid, 1));
}

TEST_F(UgnTempName, RefusalMessageNamesTheVariable)
{
    setenv("ZOLLIB_TMP", std::string(2000, 'x').c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ugn_TempFileName(), nullptr);
    mpm_FlushPending(MPM_FLUSH_ALL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** Error (UGN_ENV_VAR_TOO_LONG) ***\nThe value of environment variable ZOLLIB_TMP is too long.\n\n");
}

TEST_F(UgnTempName, RestartResetsTheCounter)
{
    setenv("ZOLLIB_TMP", "/tmp/zolqa-g", 1);
    Next();
    Next();
    zox_Terminate(0);
    ASSERT_EQ(zox_Init(0), 0);
    EXPECT_EQ(Next(), "/tmp/zolqa-g/" + FilePart(pid, 0));
}

} // namespace
