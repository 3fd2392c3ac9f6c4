// Tests of the entity editor: answers fed through standard input change fields, skip
// fields, finish or cancel the edit; bad answers are refused and change nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mda_dbg_private.h"
#include "mda_dbg_support.h"

namespace {

using namespace mda_dbg;

// The editor prints this once before the first prompt, so the exact comparisons below start with
// it.
const std::string kHelp = "At prompt, enter new value or:\n   <cr> - Leave existing value in field\n"
                          "   c    - Cancel edits and restore entity\n   d    - Done with edits, save entity\n"
                          "   n    - Skip to next field\n\n";

// Each test hands the editor a script of answers, one line per prompt, then compares the captured
// prompts and the stored entity. An empty line uses up a prompt and keeps the field, so the number
// of newlines decides which field an answer reaches.
class EditTest : public DbgTest {
protected:
    // Runs the editor on h with the given answers as standard input; gives its output.
    std::string Edit(db_ptr h, const std::string &answers, int expected_status = 0)
    {
        const std::string path = folder_.path() + "/answers.txt";
        FILE *f = std::fopen(path.c_str(), "w");
        EXPECT_NE(f, nullptr);
        std::fputs(answers.c_str(), f);
        // Closing flushes the answers to disk; until then the reopened stdin could see a short or
        // empty file.
        std::fclose(f);
        // Reopening also drops unread answers and the end-of-file state of an earlier edit.
        // Standard input stays bound to this file until the next call.
        EXPECT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);
        const std::string out = Captured([&] { EXPECT_EQ(mda_DbgEditEntity(0, h), expected_status); });
        std::remove(path.c_str());
        return out;
    }
    static std::string Header(db_ptr h, const char *tf)
    {
        return "db_ptr " + Ptr(h) + "\norig db_ptr " + Ptr(h) + "\nTF " + tf + "\n";
    }
    static std::string NoParents() { return "\nEntity is referenced 0 time(s) by:\n"; }
    template <class T>
    static T Read(db_ptr h)
    {
        T *record = nullptr;
        EXPECT_EQ(mda_Lock(0, h, reinterpret_cast<void **>(&record)), 0);
        // A shallow copy: pointers in the record still refer to the entity's memory, which is no
        // longer locked after the return. Tests that follow such members take the lock themselves.
        T copy = *record;
        EXPECT_EQ(mda_Unlock(0, h), 0);
        return copy;
    }
    // Pushes every entity out of the cache, so that the next lock reads the paging file.
    static void Evict(int model)
    {
        // The 40 new points take up entity numbers, so handles written as literals must belong to
        // entities made earlier.
        for (int i = 0; i < 40; ++i)
            AddPoint(model, -1, -1);
    }
};

// Leading blanks before the 5 are skipped, and the empty second line keeps y. No d is given:
// passing the last field saves the edit too.
TEST_F(EditTest, NewValueIsStoredAndWritten)
{
    const int model = Open();
    const db_ptr p = AddPoint(model, 1, 2);
    EXPECT_EQ(Edit(p, "   5\n\n"), kHelp + Header(p, "8:0 (t_point, \"Point\")") +
                                         "x = <1.000000000000000>: y = <2.000000000000000>: " + NoParents());
    // Forces the later read to come from the paging file, so a value changed merely in memory
    // would not pass.
    Evict(model);
    EXPECT_FALSE(mda__HandleEntry(p)->status & MDA_INCACHE);
    const TPoint after = Read<TPoint>(p);
    EXPECT_EQ(after.x, 5.0);
    EXPECT_EQ(after.y, 2.0);
}

// Six empty lines keep the scalar fields. The n at knots[0] skips the other knots, 7.5 goes into
// ctrl_pts[0], and d at ctrl_pts[1] ends the questions. The remaining elements are still printed,
// without waiting.
TEST_F(EditTest, NextFieldSkipsTheRestOfAnArrayAndDoneSavesTheRest)
{
    const int model = Open();
    const db_ptr c = AddCurve(model);
    const std::string out = Edit(c, "\n\n\n\n\n\nn\n7.5\nd\n");
    // Typed newlines come from the input and are not in the output, so a prompt that waits is
    // followed directly by the next one. A field shown without waiting gets a newline from the
    // editor.
    auto el = [](const char *name, int i, const char *value, bool waits) {
        return std::string(name) + "[" + std::to_string(i) + "] = <" + value + ">: " + (waits ? "" : "\n");
    };
    std::string expected = kHelp + Header(c, "1:0 (t_curve, \"Curve\")") +
                           "type = <3>: degree = <1>: num_knots = <4>: num_ctrl = <2>: planar = <1>: closed = <0>: ";
    expected += el("knots", 0, kZero, true) + el("knots", 1, kZero, false) + el("knots", 2, kOne, false) +
                el("knots", 3, kOne, false);
    expected += el("ctrl_pts", 0, kZero, true) + el("ctrl_pts", 1, kZero, true);
    const char *rest[] = {kZero, kOne, kTwo, kZero, kZero, kOne};
    // Elements 0 and 1 had real prompts, hence the offset of 2 for the six that follow the d.
    for (int i = 0; i < 6; ++i)
        expected += el("ctrl_pts", i + 2, rest[i], false);
    expected += el("bounds", 0, kZero, false) + el("bounds", 1, kOne, false);
    expected += el("normal", 0, kZero, false) + el("normal", 1, kZero, false) + el("normal", 2, kOne, false);
    EXPECT_EQ(out, expected + NoParents());
    Evict(model);
    TCurve *record = nullptr;
    ASSERT_EQ(mda_Lock(0, c, reinterpret_cast<void **>(&record)), 0);
    const double ctrl[] = {7.5, 0, 0, 1, 2, 0, 0, 1};
    EXPECT_EQ(std::vector<double>(record->ctrl_pts, record->ctrl_pts + 8), std::vector<double>(ctrl, ctrl + 8));
    EXPECT_EQ(record->knots[3], 1.0);
    ASSERT_EQ(mda_Unlock(0, c), 0);
}

// The edit changes surf from a to b, keeps num_edges, sets weights[0] to 0.25 and cancels at
// weights[1]. Both the record and the parents of a and b must be as before.
TEST_F(EditTest, CancelRestoresTheEntityAndItsBackReferences)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1, 1);
    const db_ptr b = AddPoint(model, 2, 2);
    const db_ptr loop = AddLoop(model, a, {});
    const std::string out = Edit(loop, "1:2\n\n0.25\nc\n");
    EXPECT_EQ(out, kHelp + Header(loop, "3:0 (t_loop, \"Loop\")") + "surf = <#1:1 (0x8000001)>: num_edges = <0>: " +
                       "weights[0] = <0.5000000000000000>: weights[1] = <0.000000000000000>: " + NoParents());
    const TLoop after = Read<TLoop>(loop);
    EXPECT_EQ(after.surf, a);
    EXPECT_EQ(after.num_edges, 0);
    EXPECT_EQ(after.weights[0], 0.5);
    EXPECT_EQ(Parents(a), std::vector<db_ptr>{loop});
    EXPECT_TRUE(Parents(b).empty());
    // Compares the restored field with the restored table; undoing just one of them would be
    // reported here.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckBackPtrs(0, model), 0); }), "");
}

// The first three answers are one handle in three notations: model 1 and index 2 give 1 * 2^27 + 2
// = 134217730, or 0x8000002. A plain 0 clears the pointer.
TEST_F(EditTest, HandleAnswersMoveTheBackReferences)
{
    const struct {
        const char *answer;
        bool to_b; // else to null
    } cases[] = {{"1:2", true}, {"0x8000002", true}, {"134217730", true}, {"0", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        const int model = Open();
        const db_ptr a = AddPoint(model, 1, 1);
        const db_ptr b = AddPoint(model, 2, 2);
        const db_ptr loop = AddLoop(model, a, {});
        Edit(loop, std::string(c.answer) + "\nd\n");
        const db_ptr want = c.to_b ? b : MDA_NULL_PTR;
        EXPECT_EQ(Read<TLoop>(loop).surf, want);
        EXPECT_TRUE(Parents(a).empty());
        EXPECT_EQ(Parents(b), c.to_b ? std::vector<db_ptr>{loop} : std::vector<db_ptr>{});
        EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckBackPtrs(0, model), 0); }), "");
        // The answers name model 1, so each round has to free that number for the next Open.
        ASSERT_EQ(mda_CloseModel(0, model), 0);
    }
}

// Two kinds of refusal are told apart. Well-formed handles that name no live entity are invalid
// pointers: index 99, model 2, and the deleted point. Text that does not form a handle is an
// invalid value.
TEST_F(EditTest, HandlesThatNameNoEntityAreRefused)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1, 1);
    const db_ptr gone = AddPoint(model, 3, 3);
    const db_ptr loop = AddLoop(model, a, {a});
    ASSERT_EQ(mda_DeleteEntity(0, gone), 0);
    // The range limit is 32 bits: 32:1 would need 32 * 2^27 = 2^32, the same bound that 4294967296
    // just reaches.
    const struct {
        const char *answer;
        const char *message;
    } cases[] = {
        {"1:99", "Invalid pointer #1:99 (0x8000063)\n"},
        {"2:1", "Invalid pointer #2:1 (0x10000001)\n"},
        {"1:2", "Invalid pointer #1:2 (0x8000002)\n"},          // deleted
        {"0x", "Invalid value 0x, field left unchanged.\n"},
        {"0x1g", "Invalid value 0x1g, field left unchanged.\n"},
        {"1:", "Invalid value 1:, field left unchanged.\n"},
        {"32:1", "Invalid value 32:1, field left unchanged.\n"},
        {"4294967296", "Invalid value 4294967296, field left unchanged.\n"},
        {"-5", "Invalid value -5, field left unchanged.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        // A refused answer is not asked again. The d therefore answers the next prompt, num_edges,
        // and the edit is saved with surf unchanged.
        const std::string out = Edit(loop, std::string(c.answer) + "\nd\n");
        EXPECT_NE(out.find(std::string("surf = <#1:1 (0x8000001)>: ") + c.message), std::string::npos) << out;
        EXPECT_EQ(Read<TLoop>(loop).surf, a);
        // The refused answer must not touch the table either: the loop stays listed twice, for its
        // surface and its edge.
        EXPECT_EQ(Parents(a), (std::vector<db_ptr>{loop, loop}));
    }
}

// Each of the first seven fields gets one unusable number: a negative nu, an nv that is too large,
// 70000 over the short limit of 32767, 1e39 over the float limit of about 3.4e38, trailing
// letters, 2^31 for a 32-bit integer, and 300 for a char.
TEST_F(EditTest, NumbersOutsideTheirFieldAreRefused)
{
    const int model = Open();
    TMesh *m = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model, T_MESH, reinterpret_cast<void **>(&m)), 0);
    // Distinct non-zero values, so that a refused answer stored as 0 or put in the wrong field
    // would show.
    m->s = 7;
    m->f = 1.5f;
    m->i = -3;
    m->l = 12;
    m->ch = 4;
    db_ptr h = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(0, m, &h), 0);
    // Fields in order: nu, nv, s, f, i, l, ch, names[0], names[1], label.
    const std::string out = Edit(h, "-1\n99999999999\n70000\n1e39\n12abc\n2147483648\n300\n\n\n\nd\n");
    for (const char *bad : {"-1", "99999999999", "70000", "1e39", "12abc", "2147483648", "300"})
        EXPECT_NE(out.find(std::string("Invalid value ") + bad + ", field left unchanged.\n"), std::string::npos)
            << bad << "\n"
            << out;
    // The comparisons stay with plain numbers, which are sound in a shallow copy.
    const TMesh after = Read<TMesh>(h);
    EXPECT_EQ(after.nu, 0);
    EXPECT_EQ(after.nv, 0);
    EXPECT_EQ(after.s, 7);
    EXPECT_EQ(after.f, 1.5f);
    EXPECT_EQ(after.i, -3);
    EXPECT_EQ(after.l, 12);
    EXPECT_EQ(after.ch, 4);
}

// Two empty lines keep nu and nv; the next answers give the lowest short, a fraction without a
// leading zero, both ends of the 32-bit range and a negative char, then three strings.
TEST_F(EditTest, ValuesAtTheLimitsAndStringsAreTaken)
{
    const int model = Open();
    TMesh *m = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model, T_MESH, reinterpret_cast<void **>(&m)), 0);
    db_ptr h = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(0, m, &h), 0);
    const std::string out =
        Edit(h, "\n\n-32768\n-.5\n2147483647\n-2147483648\n-1\nabcdefghijk\n\"q\"\nhello world\n");
    // Answers that do not start like a number are pointed out, then taken as values.
    EXPECT_NE(out.find("Ingoring unrecognized input abcdefghijk\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Ingoring unrecognized input hello world\n"), std::string::npos) << out;
    TMesh *r = nullptr;
    ASSERT_EQ(mda_Lock(0, h, reinterpret_cast<void **>(&r)), 0);
    EXPECT_EQ(r->s, -32768);
    EXPECT_EQ(r->f, -0.5f);
    EXPECT_EQ(r->i, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the minus sign would
    // apply to a wider type.
    EXPECT_EQ(r->l, -2147483647 - 1);
    EXPECT_EQ(r->ch, -1);
    // The field has 8 bytes, so 11 letters are cut to 7 and a terminator. Building the string with
    // an explicit length of 8 makes the terminator part of the comparison.
    EXPECT_EQ(std::string(r->names[0], 8), std::string("abcdefg\0", 8)); // cut to its field
    // Quotation marks in an answer are stored as ordinary characters.
    EXPECT_STREQ(r->names[1], "\"q\"");
    ASSERT_NE(r->label, nullptr);
    EXPECT_STREQ(r->label, "hello world");
    // The label now lives in a block made during the edit, so the chain and the member pointers
    // are verified as well as the text.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda__DbgCheckEntityMem(0, r), 0); }), "");
    ASSERT_EQ(mda_Unlock(0, h), 0);
    // A new string replaces the old one in the chain.
    Edit(h, "\n\n\n\n\n\n\n\n\nbye\n");
    Evict(model);
    ASSERT_EQ(mda_Lock(0, h, reinterpret_cast<void **>(&r)), 0);
    EXPECT_STREQ(r->label, "bye");
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda__DbgCheckEntityMem(0, r), 0); }), "");
    ASSERT_EQ(mda_Unlock(0, h), 0);
}

// Changing num_knots from 4 to 5 must grow the array before its elements are asked. Three empty
// lines keep num_ctrl, planar and closed, four keep the old knots, 9 fills the new knots[4], which
// was offered as zero, and d ends at ctrl_pts[0].
TEST_F(EditTest, ACountAnswerResizesItsMember)
{
    const int model = Open();
    const db_ptr c = AddCurve(model);
    const std::string out = Edit(c, "\n\n5\n\n\n\n\n\n\n\n9\nd\n");
    EXPECT_NE(out.find("knots[3] = <1.000000000000000>: knots[4] = <0.000000000000000>: ctrl_pts[0]"),
              std::string::npos)
        << out;
    Evict(model);
    TCurve *r = nullptr;
    ASSERT_EQ(mda_Lock(0, c, reinterpret_cast<void **>(&r)), 0);
    EXPECT_EQ(r->num_knots, 5);
    EXPECT_EQ(std::vector<double>(r->knots, r->knots + 5), (std::vector<double>{0, 0, 1, 1, 9}));
    ASSERT_EQ(mda_Unlock(0, c), 0);
    // Resizing replaces or moves a block, so the entity check confirms that the members still
    // match the chain after the reload.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckEntity(c), 0); }), "");
}

// End of input counts as a cancel, not as done: the 5 already accepted for x is given up as well.
TEST_F(EditTest, EndOfInputAndOverlongAnswersKeepTheEntity)
{
    const int model = Open();
    const db_ptr p = AddPoint(model, 1, 2);
    // Input ends at y: nothing is kept.
    EXPECT_EQ(Edit(p, "5\n"), kHelp + Header(p, "8:0 (t_point, \"Point\")") +
                                  "x = <1.000000000000000>: y = <2.000000000000000>: \n" + NoParents());
    EXPECT_EQ(Read<TPoint>(p).x, 1.0);
    // An answer longer than the line buffer is refused whole; the next line answers y.
    const std::string out = Edit(p, std::string(600, '7') + "\n3\n");
    EXPECT_NE(out.find("x = <1.000000000000000>: Answer longer than 512 characters, field left unchanged.\n"
                       "y = <2.000000000000000>: "),
              std::string::npos)
        << out;
    const TPoint after = Read<TPoint>(p);
    EXPECT_EQ(after.x, 1.0);
    EXPECT_EQ(after.y, 3.0);
}

// The test's own lock outlives the edit, so the cancel cannot take the changed record away from
// its holder. The editor warns, and the old value comes back with the last unlock.
TEST_F(EditTest, CancelWhileLockedElsewhereWarns)
{
    const int model = Open();
    const db_ptr p = AddPoint(model, 1, 2);
    TPoint *held = nullptr;
    ASSERT_EQ(mda_Lock(0, p, reinterpret_cast<void **>(&held)), 0);
    const std::string out = Edit(p, "5\nc\n");
    EXPECT_NE(out.find("y = <2.000000000000000>: Warning: Entity already locked, modifications will be visible until\n"
                       "         the entity is completely unlocked.\n"),
              std::string::npos)
        << out;
    // The holder shares the record that was edited, so it sees the cancelled 5 until it lets go.
    EXPECT_EQ(held->x, 5.0); // still visible to the holder
    ASSERT_EQ(mda_Unlock(0, p), 0);
    EXPECT_EQ(Read<TPoint>(p).x, 1.0);
}

// The deletion is noticed before the help text and the first prompt, so the answer is never read.
// It is reported as a message with status 0.
TEST_F(EditTest, DeletedEntityIsNotEdited)
{
    const int model = Open();
    const db_ptr p = AddPoint(model, 1, 2);
    ASSERT_EQ(mda_DeleteEntity(0, p), 0);
    EXPECT_EQ(Edit(p, "5\n"), "Entity #1:1 (0x8000001) has been deleted.\n");
}

} // namespace
