// Tests of the save dumps: a model, an entity with what it references, and a list of
// handles read from a text, each written over an existing file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mda_dbg_support.h"

namespace {

using namespace mda_dbg;

// Most tests write junk to Path() before they save, so a dump that appended, or did nothing, is
// told apart from one that replaced the file.
class SaveTest : public DbgTest {
protected:
    std::string Path() const { return folder_.path() + "/saved.txt"; }
    // A file that cannot be opened gives an empty string, the same as an empty file; tests for a
    // missing file therefore open an ifstream themselves.
    static std::string ReadFile(const std::string &path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The numbers of the statements "#n = name(" in a saved text, in order.
    static std::vector<int> Statements(const std::string &text, const char *name)
    {
        std::vector<int> numbers;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            int n = 0;
            char type[64] = {};
            // "#12 = t_point(" gives n = 12 and type "t_point"; the set [a-z_] stops at the
            // bracket, and the width 63 leaves room for the terminator. Lines such as BEGIN_MODEL
            // fail at "#" and are skipped.
            if (std::sscanf(line.c_str(), "#%d = %63[a-z_](", &n, type) == 2 && std::string(type) == name)
                numbers.push_back(n);
        }
        return numbers;
    }
    void WriteJunk() const
    {
        std::ofstream out(Path());
        out << "junk that must go\n";
    }
};

template <class F>
std::string CapturedStderr(F f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

TEST_F(SaveTest, SaveModelOverwritesTheFile)
{
    const int model = Open();
    AddPoint(model, 1, 2);
    AddPoint(model, 3, 4);
    WriteJunk();
    EXPECT_EQ(mda_DbgSaveModel(0, Path().c_str(), model), 0);
    const std::string text = ReadFile(Path());
    // rfind with start 0 can match only at index 0, so this asks whether the text begins with the
    // header.
    EXPECT_EQ(text.rfind("BEGIN_MODEL 1 test 2 1\n", 0), 0u) << text;
    EXPECT_EQ(Statements(text, "t_point"), (std::vector<int>{1, 2})) << text;
    EXPECT_EQ(text.find("junk"), std::string::npos) << text;
    EXPECT_NE(text.find("END_MODEL 1\n"), std::string::npos) << text;

    // The file is removed so that the checks below can show that a refused or disabled save does
    // not create one.
    std::remove(Path().c_str());
    const std::string out = Captured([&] { EXPECT_EQ(mda_DbgSaveModel(0, Path().c_str(), 4), MDA_INVALID_MODEL); });
    EXPECT_NE(out.find("*** Error (MDA_INVALID_MODEL) ***"), std::string::npos) << out;
    EXPECT_FALSE(std::ifstream(Path()).good());
    // Model 0 and the disable flag both return 0 and write nothing; the second holds although the
    // model is open.
    EXPECT_EQ(mda_DbgSaveModel(0, Path().c_str(), 0), 0);
    EXPECT_EQ(mda_DbgSaveModel(MDA_SAVE_DISABLE, Path().c_str(), model), 0);
    EXPECT_FALSE(std::ifstream(Path()).good());
}

TEST_F(SaveTest, SaveEntityTakesWhatItReferences)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1, 1);
    AddPoint(model, 2, 2); // referenced by nothing
    const db_ptr c = AddCurve(model);
    // The loop is #1:4 and refers to point 1 and curve 3. The saved statements keep these numbers,
    // so 2 is simply absent.
    const db_ptr loop = AddLoop(model, a, {c});
    WriteJunk();
    EXPECT_EQ(mda_DbgSaveEntity(0, Path().c_str(), loop), 0);
    const std::string text = ReadFile(Path());
    EXPECT_EQ(Statements(text, "t_point"), std::vector<int>{1}) << text;
    EXPECT_EQ(Statements(text, "t_curve"), std::vector<int>{3}) << text;
    EXPECT_EQ(Statements(text, "t_loop"), std::vector<int>{4}) << text;
    EXPECT_EQ(text.find("junk"), std::string::npos) << text;
}

TEST_F(SaveTest, SaveEntityListReadsHandlesFromText)
{
    const int model = Open();
    for (int i = 0; i < 40; ++i)
        AddPoint(model, i, i);
    WriteJunk();
    // Both numbers are whole handles of model 1: 134217740 is #1:12.
    EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(mda_DbgSaveEntityList(0, Path().c_str(), "134217740, 0x800000d"), 0); }),
              "");
    EXPECT_EQ(Statements(ReadFile(Path()), "t_point"), (std::vector<int>{12, 13}));

    // A bare entity number is a handle of model 0; a word that is no number ends the list.
    const struct {
        const char *text;
        const char *errors;
        std::vector<int> saved;
    } cases[] = {
        {"12 0x8000005", "Invalid pointer #0:12 (0xc)\n", {5}},
        {"0x8000007,,0x8000002 12abc 0x8000003", "Error decoding pointer: 12abc\n", {2, 7}},
        {"0x8000001\t0x80000zz", "Error decoding pointer: 0x80000zz\n", {1}},
        {"4294967296 0x8000001", "Error decoding pointer: 4294967296\n", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Junk is written again for each case, because the last one compares the whole file and
        // must not see the output of the case before.
        WriteJunk();
        // The bad word decides how far the list is read: "12abc" stops it, so 3 is not saved,
        // while the null-model handle 12 is reported and passed over. Handles 7 and 2 come out as
        // 2, 7.
        EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(mda_DbgSaveEntityList(0, Path().c_str(), c.text), 0); }), c.errors);
        const std::string text = ReadFile(Path());
        if (c.saved.empty())
            EXPECT_EQ(text, "junk that must go\n"); // nothing to save: the file is left alone
        else
            EXPECT_EQ(Statements(text, "t_point"), c.saved) << text;
    }

    // At most 32 handles.
    std::string many;
    // 1 << 27 is model 1 with number 0, so n = 12 gives 134217740. Forty points exist, so the
    // limit of 32 cuts the list, not a missing entity.
    for (int n = 1; n <= 40; ++n)
        many += std::to_string((1 << 27) | n) + " ";
    EXPECT_EQ(CapturedStderr([&] { EXPECT_EQ(mda_DbgSaveEntityList(0, Path().c_str(), many.c_str()), 0); }),
              "Warning:  Only first 32 pointers will be saved");
    std::vector<int> first32;
    for (int n = 1; n <= 32; ++n)
        first32.push_back(n);
    EXPECT_EQ(Statements(ReadFile(Path()), "t_point"), first32);
}

} // namespace
