// Tests of the saved-model reader on broken files: each gets its message (naming the
// line where the reader can name one) and leaves the target model exactly as it was
// before the read (no live entity, the same numbering and free list), after which a
// sound file still reads.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gdx_records.h"
#include "mda_savedmodel_support.h"

namespace {

using savedmodel::NewestCode;
using savedmodel::NewestText;

const std::string kHead = "BEGIN_MODEL 1 gdx 3 0\n";
const std::string kBase = kHead +
                          "#1 = gdx_vertex(0.0,0.0,0.0);\n"
                          "#2 = gdx_edge(1:1,1:1,NULL,1);\n";
const std::string kEnd = "END_MODEL 1\n";

// The code is expected twice, as the return value of the restore and as the code of the newest
// pending message.
struct Broken {
    const char *name;
    std::string text;
    mpm_MsgCode code;
    std::string message; // a part of the newest message's text
};
// gtest finds this by argument-dependent lookup and prints the row's name; without it a failure
// would dump the raw bytes of the struct.
void PrintTo(const Broken &b, std::ostream *os) { *os << b.name; }

// The bytes may include NULs and line breaks, which std::string holds like any other character.
std::string Garbage()
{
    // The fixed seed gives the same 4096 bytes on each run, since the standard prescribes the
    // output of mt19937.
    std::mt19937 rng(7);
    std::string s;
    for (int i = 0; i < 4096; ++i)
        s += static_cast<char>(rng());
    return s;
}

// A new row needs a unique name made of letters and digits, as it becomes part of the test's name.
// A text with a NUL inside needs its length spelled out, as the 32 in NameWithANulByte, because a
// std::string built from a bare literal ends at the first NUL.
const std::vector<Broken> &Cases()
{
    static const std::vector<Broken> cases = {
        {"TruncatedInsideAStatement", kBase + "#3 = gdx_vertex(1.0,2.5", MDA_FILE_READ_ERR,
         "Line 4: the file ends inside the statement of entity 3."},
        {"TruncatedBetweenStatements", kBase, MDA_FILE_READ_ERR, "the file ends before its END_MODEL line."},
        {"TruncatedInsideTheHeader", "BEGIN_MODEL 1 gdx", MDA_FILE_READ_ERR, "Line 1: the BEGIN_MODEL line is incomplete."},
        {"CountWithTooFewValues", kBase + "#3 = gdx_loop(2,1,1:2);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 4: the statement of entity 3 ends before the last field of gdx_loop."},
        {"CountWithTooManyValues", kBase + "#3 = gdx_loop(1,1,1:2,0,1:2);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 4: the statement of entity 3 has more values than gdx_loop has fields."},
        {"CountLargerThanTheFile", kBase + "#3 = gdx_loop(123456789,1,1:2);\n" + kEnd, MDA_FILE_READ_ERR,
         "\"123456789\" is not a valid count"},
        {"MemberLargerThanTheRestOfTheFile", kBase + "#3 = gdx_polyline(0,0,0,90,1.0,2.0,3.0);\n" + kEnd,
         MDA_FILE_READ_ERR, "Line 4: a member of 270 elements needs more values than the rest of the file holds."},
        {"NegativeCount", kBase + "#3 = gdx_loop(-1, );\n" + kEnd, MDA_FILE_READ_ERR,
         "\"-1\" is not a valid count"},
        {"HandleToNowhere", kBase + "#3 = gdx_loop(1,1,\n   1:99);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 5: entity 3 references entity 99, which the file does not define."},
        {"HandleOfTheWrongType", kBase + "#3 = gdx_loop(1,1,1:1);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 4: entity 3 references entity 1, a gdx_vertex, which its field edges.edge cannot hold."},
        {"HandleOutOfRange", kBase + "#3 = gdx_loop(1,1,1:134217728);\n" + kEnd, MDA_FILE_READ_ERR,
         "the handle \"1:134217728\" is out of range."},
        {"HandleThatIsNotOne", kBase + "#3 = gdx_loop(1,1,12);\n" + kEnd, MDA_FILE_READ_ERR,
         "\"12\" is not a handle (model:entity or NULL)."},
        {"DuplicateNumber", kBase + "#1 = gdx_vertex(1.0,1.0,1.0);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 4: entity number 1 is defined twice (first at line 2)."},
        {"NumberZero", kBase + "#0 = gdx_vertex(1.0,1.0,1.0);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 4: \"0\" is not an entity number (1 to 134217727)."},
        {"NumberBeyondTheHandles", kBase + "#134217728 = gdx_vertex(1.0,1.0,1.0);\n" + kEnd, MDA_FILE_READ_ERR,
         "\"134217728\" is not an entity number"},
        {"NumberFarBeyondTheOthers", kBase + "#100000000 = gdx_vertex(1.0,1.0,1.0);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 4: entity number 100000000 lies too far beyond the numbers before it."},
        {"HundredKilobyteName", kBase + "#3 = " + std::string(100000, 'a') + "(1.0);\n" + kEnd, MDA_UNKNOWN_NAME,
         "Line 4: the statement of entity 3.\nUnknown entity name \"" + std::string(64, 'a') + "...\" found in"},
        {"UnknownName", kBase + "#3 = gdx_blob(1.0);\n" + kEnd, MDA_UNKNOWN_NAME,
         "Unknown entity name \"gdx_blob\" found in saved model file "},
        {"NameWithANulByte", kBase + std::string("#3 = gdx_vertex\0x(1.0,1.0,1.0);\n", 32) + kEnd, MDA_UNKNOWN_NAME,
         "Unknown entity name \"gdx_vertex?x\""},
        {"BinaryGarbage", Garbage(), MDA_FILE_READ_ERR, "the file does not begin with a BEGIN_MODEL line."},
        {"GarbageInsideAValue", kBase + "#3 = gdx_vertex(1.0,\x01\x02,3.0);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 4: \"??\" is not a valid number."},
        {"CharOutOfRange", kBase + "#3 = gdx_edge(1:1,1:1,NULL,300);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 4: \"300\" is not a valid char value (-128 to 127)."},
        {"MissingSemicolon", kBase + "#3 = gdx_vertex(1.0,1.0,1.0)\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 5: \"E\" where \";\" is expected behind the statement of entity 3."},
        {"MissingEquals", kBase + "#3 gdx_vertex(1.0,1.0,1.0);\n" + kEnd, MDA_FILE_READ_ERR,
         "Line 4: \"g\" where \"=\" is expected behind the number of entity 3."},
        {"LongNumber", kBase + "#3 = gdx_vertex(1." + std::string(200, '5') + ",1.0,1.0);\n" + kEnd,
         MDA_FILE_READ_ERR, "Line 4: the number \"1.5555"},
        {"ValuesForAnEmptyMember", kBase + "#3 = gdx_conic(2,1.0,0.5,100.0,0.3,1.0,0.0,0.5,0.0,0,1.0);\n" + kEnd,
         MDA_FILE_READ_ERR, "Line 4: values stand where the empty member matrix of gdx_conic is expected."},
        {"OtherDefinition", "BEGIN_MODEL 1 gdy 3 0\n#1 = gdx_vertex(1.0,1.0,1.0);\n" + kEnd, MDA_INCORRECT_DBNAME,
         "Expected \"gdx\" but found \"gdy\".  Parsing aborted."},
        {"LongDefinitionName", "BEGIN_MODEL 1 " + std::string(300, 'g') + " 3 0\n" + kEnd, MDA_INCORRECT_DBNAME,
         "but found \"" + std::string(127, 'g') + "\"."},
        {"OtherVersion", "BEGIN_MODEL 1 gdx 4 0\n" + kEnd, MDA_INCORRECT_DBVERSION, "Expected 3 but found 4."},
    };
    return cases;
}

// gtest makes a new fixture object for each row, so a failing row does not keep the others from
// running.
class BrokenFile : public savedmodel::Library, public testing::WithParamInterface<Broken> {};

// Gives the model a free list, copies its bookkeeping, lets the restore fail, compares, and at
// last uses the model again to show that it still works and does not merely look the same.
TEST_P(BrokenFile, GetsItsMessageAndLeavesTheModelAsItWas)
{
    const int model = Open(gdx_Definition());
    // A model with a history: numbers 1 to 3 handed out, all deleted again.
    std::vector<db_ptr> made;
    for (int i = 0; i < 3; ++i) {
        void *record = nullptr;
        db_ptr h = 0;
        ASSERT_EQ(mda_NewEntity(0, model, gdx_MakeTF(GDX_VERTEX), &record, &h), 0);
        ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, h), 0);
        made.push_back(h);
    }
    // The order 2, 1, 3 is neither ascending nor descending, so a free list rebuilt simply by
    // number would differ from this one.
    ASSERT_EQ(mda_DeleteEntity(0, made[1]), 0);
    ASSERT_EQ(mda_DeleteEntity(0, made[0]), 0);
    ASSERT_EQ(mda_DeleteEntity(0, made[2]), 0);
    // A reference, so the checks below read the state after the restore, while next, head and
    // statuses are copies taken before it.
    const mda_Model &m = mda_Models[model];
    const int32_t next = m.next_number, head = m.free_head;
    std::vector<uint32_t> statuses;
    // Slot 0 is compared too, although the numbers handed out begin at 1. Reading the first page
    // alone is enough for so few numbers.
    for (int32_t n = 0; n < next; ++n)
        statuses.push_back(m.pages[0][n].status);

    const Broken &c = GetParam();
    const std::string path = Path("broken.txt");
    savedmodel::WriteFile(path, c.text);
    // EXPECT rather than ASSERT, so that the state of the model is still compared when the code is
    // wrong.
    EXPECT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), c.code);
    EXPECT_EQ(NewestCode(), c.code);
    // Only a part of the text is looked for, which lets a row leave out what varies, such as the
    // path of the file; a mismatch prints the whole text.
    EXPECT_NE(NewestText().find(c.message), std::string::npos) << NewestText();

    EXPECT_EQ(m.live_count, 0);
    EXPECT_EQ(m.next_number, next);
    EXPECT_EQ(m.free_head, head);
    for (int32_t n = 0; n < next; ++n)
        EXPECT_EQ(m.pages[0][n].status, statuses[static_cast<size_t>(n)]) << n;
    // An entity left in the list of its type would show here even if live_count had been set back
    // to 0.
    for (int t = 0; t < m.type_lists->num_types; ++t)
        EXPECT_EQ(m.type_lists->count[t], 0);
    // The free list still hands out the numbers in its order, and a sound file reads.
    void *record = nullptr;
    db_ptr h = 0;
    ASSERT_EQ(mda_NewEntity(0, model, gdx_MakeTF(GDX_VERTEX), &record, &h), 0);
    // Equal fields alone do not prove the list usable; the number actually handed out must be the
    // old head.
    EXPECT_EQ(mda_PtrNumber(h), head);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, h), 0);
    // Removed again so that the count of 2 below comes from the sound file alone.
    ASSERT_EQ(mda_DeleteEntity(0, h), 0);
    savedmodel::WriteFile(path, kBase + kEnd);
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), 0) << NewestText();
    EXPECT_EQ(m.live_count, 2);
    // The edge names vertex 1 as "1:1,1:1", so its number 2 appears twice in the parent list: one
    // entry for each reference, not one for each parent.
    EXPECT_EQ(savedmodel::ParentNumbers(mda_MakePtr(model, 1)), (std::vector<int32_t>{2, 2}));
}

// The last argument names each test after its row instead of its index, so a failure or a test
// filter shows the row directly.
INSTANTIATE_TEST_SUITE_P(Files, BrokenFile, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Broken> &info) { return std::string(info.param.name); });

} // namespace
