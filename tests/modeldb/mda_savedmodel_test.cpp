// Tests of the saved-model text: the exact text of a small GDX model against a golden
// file, the forms of doubles, line breaking, strings, struct arrays, unions, subentities
// and UNSIZED members (on the small test definition), handles into other models, the
// header checks, the file rules and flags of the writer, selections, and numbering.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "ddf_testdef.h"
#include "gdx_records.h"
#include "mda_savedmodel_support.h"

namespace {

using savedmodel::Exists;
using savedmodel::Flatten;
using savedmodel::NewestCode;
using savedmodel::NewestText;
using savedmodel::NumberState;
using savedmodel::ReadFile;
using savedmodel::WriteFile;

// Fixture that builds records by hand. New or NewOf returns a locked record and its handle, Member
// hangs arrays on it while it is locked, and Done unlocks it as modified; the record pointer is
// not used after that. Entity numbers follow the order of creation, and the tests rely on this
// when they name entities with mda_MakePtr(model, n) or write numbers into expected text, so
// adding or moving a creation shifts every later number.
class SavedModel : public savedmodel::Library {
protected:
    // A new locked record of the type; the caller fills it and calls Done.
    template <class R>
    R *New(int model, int code, db_ptr *handle)
    {
        void *record = nullptr;
        EXPECT_EQ(mda_NewEntity(0, model, gdx_MakeTF(code), &record, handle), 0);
        return static_cast<R *>(record);
    }
    // Takes the type as a ready TF, for definitions other than gdx, whose codes New turns into a
    // TF itself.
    template <class R>
    R *NewOf(int model, TF tf, db_ptr *handle)
    {
        void *record = nullptr;
        EXPECT_EQ(mda_NewEntity(0, model, tf, &record, handle), 0);
        return static_cast<R *>(record);
    }
    static void Done(db_ptr handle) { EXPECT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, handle), 0); }
    // Allocates count elements as a block belonging to the record and stores its address in the
    // field. It returns the same address, so a caller can fill or index the array in one
    // expression. The record must still be locked.
    template <class T>
    static T *Member(void *record, T **field, int count)
    {
        EXPECT_EQ(mda_AllocMem(0, record, static_cast<int32_t>(sizeof(T) * count), field), 0);
        return *field;
    }
    // Creates, fills and unlocks a vertex in one step. Some tests call it only to use up a number.
    db_ptr Vertex(int model, double x, double y, double z)
    {
        db_ptr h = 0;
        auto *v = New<gdx_vertex>(model, GDX_VERTEX, &h);
        v->xyz_loc[0] = x;
        v->xyz_loc[1] = y;
        v->xyz_loc[2] = z;
        Done(h);
        return h;
    }
    // The small model of the golden file, in model.
    void BuildSmall(int model)
    {
        Vertex(model, 0, 0, 0);
        Vertex(model, 1, 0, 0);
        // Edge 3 runs from vertex 1 to 2 and edge 4 back from 2 to 1, so both vertices end up with
        // two parents.
        for (int i = 0; i < 2; ++i) {
            db_ptr h = 0;
            auto *e = New<gdx_edge>(model, GDX_EDGE, &h);
            e->start_vertex = mda_MakePtr(model, i == 0 ? 1 : 2);
            e->end_vertex = mda_MakePtr(model, i == 0 ? 2 : 1);
            e->sense = i == 0 ? 1 : 0;
            Done(h);
        }
        db_ptr h = 0;
        auto *c = New<gdx_conic>(model, GDX_CONIC, &h);
        c->crvtyp = GDX_CONIC_ELLIPSE;
        // The values cover different written forms: whole numbers get a ".0", 0.1 + 0.2 needs 17
        // digits, and 1e20 takes an exponent.
        const double coeffs[5] = {1, 0.5, 100, 0.1 + 0.2, 1e20};
        std::memcpy(c->coeffs, coeffs, sizeof coeffs);
        c->t0 = 0;
        c->t1 = 1.0 / 3;
        // Negative zero must keep its sign through the text; the restore test checks the sign bit.
        c->angle = -0.0;
        Done(h);
        auto *n = New<gdx_nurb_curve>(model, GDX_NURB_CURVE, &h);
        n->type = GDX_NURB_GENERAL;
        n->degree = 2;
        // The counts fit together as a spline's must: 4 control points + degree 2 + 1 = 7 knots.
        // The arrays allocated below have to match them, since a save fails when a block is
        // shorter than its count claims.
        n->num_of_knots = 7;
        n->num_of_ctrl_pts = 4;
        n->planar = 1;
        n->xy_planar = 1;
        const double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
        std::memcpy(Member(n, &n->knots, 7), knots, sizeof knots);
        // Four points of four values each, the last of each being the weight 1. All z values are
        // 0, which agrees with the planar flags and the normal along z.
        const double pts[16] = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1};
        std::memcpy(Member(n, &n->ctrl_pts, 16), pts, sizeof pts);
        n->bounds[1] = 1;
        n->plane_normal[2] = 1;
        Done(h);
        Vertex(model, 1, 2.5, -3);
        const db_ptr spare = Vertex(model, 9, 9, 9);
        auto *l = New<gdx_loop>(model, GDX_LOOP, &h);
        l->num_of_edges = 2;
        Member(l, &l->edges, 2);
        l->edges[0] = {1, mda_MakePtr(model, 3)};
        l->edges[1] = {0, mda_MakePtr(model, 4)};
        Done(h);
        // Deleted only after the loop has taken number 9, so that the text has a gap at 8 for the
        // restore to keep.
        ASSERT_EQ(mda_DeleteEntity(0, spare), 0);
    }
    // The source root comes from the environment, or else is the current directory, so without the
    // variable the tests must be started from the root.
    static std::string Golden()
    {
        const char *root = std::getenv("ZOLQA_TEST_SRC");
        return ReadFile(std::string(root ? root : ".") + "/tests/modeldb/data/mda_savedmodel_small.txt");
    }
    // The text with every "a:" handle prefix and the header's model number changed.
    static std::string ForModel(std::string text, int model)
    {
        const std::string m = std::to_string(model);
        // The step goes past the text just put in. Without it a call for model 1, which replaces
        // "1:" by itself, would find the same place for ever.
        for (size_t at = 0; (at = text.find("1:", at)) != std::string::npos; at += m.size() + 1)
            text.replace(at, 2, m + ":");
        // 13 and 11 are the lengths of the two searched texts, model digit included.
        text.replace(text.find("BEGIN_MODEL 1"), 13, "BEGIN_MODEL " + m);
        text.replace(text.find("END_MODEL 1"), 11, "END_MODEL " + m);
        return text;
    }
};

TEST_F(SavedModel, SmallModelMatchesTheGoldenText)
{
    const int model = Open(gdx_Definition());
    // The golden text has model number 1 in its header and handles, so the comparison makes sense
    // only for the first model.
    ASSERT_EQ(model, 1);
    BuildSmall(model);
    const std::string path = Path("small.txt");
    ASSERT_EQ(mda_SaveModel(0, path.c_str(), 0, model), 0);
    const std::string golden = Golden();
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFile(path), golden);
}

TEST_F(SavedModel, GoldenTextReadIntoAnotherModelGivesItsHandlesAndTheSameText)
{
    // Opened only to take number 1, so that the text, which names model 1, is read into a model
    // with another number.
    const int one = Open(gdx_Definition());
    const int two = Open(gdx_Definition());
    ASSERT_EQ(two, 2);
    const std::string in = Path("in.txt");
    WriteFile(in, Golden());
    ASSERT_EQ(mda_RestoreModel(0, in.c_str(), 0, two), 0);
    // The text has no statement for 8, but #9 lies beyond it. The skipped number is reserved, not
    // handed out again, and the next new entity gets 10.
    EXPECT_EQ(NumberState(two, 8), "reserved");
    EXPECT_EQ(NumberState(two, 9), "live");
    EXPECT_EQ(mda_Models[two].next_number, 10);
    // The loop's edges now name model 2, and the edges have the loop as parent.
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, mda_MakePtr(two, 9), &record), 0);
    const auto *loop = static_cast<const gdx_loop *>(record);
    EXPECT_EQ(loop->edges[0].edge, mda_MakePtr(two, 3));
    EXPECT_EQ(loop->edges[1].edge, mda_MakePtr(two, 4));
    mda_Unlock(0, mda_MakePtr(two, 9));
    EXPECT_EQ(savedmodel::ParentNumbers(mda_MakePtr(two, 3)), std::vector<int32_t>{9});
    // Vertex 1 starts edge 3 and ends edge 4, so both are its parents.
    EXPECT_EQ(savedmodel::ParentNumbers(mda_MakePtr(two, 1)), (std::vector<int32_t>{3, 4}));
    // The conic has no placement matrix.
    ASSERT_EQ(mda_Lock(0, mda_MakePtr(two, 5), &record), 0);
    EXPECT_EQ(static_cast<const gdx_conic *>(record)->matrix, nullptr);
    // Comparing with -0.0 would not do here, as 0.0 == -0.0 is true; only the sign bit tells them
    // apart.
    EXPECT_EQ(std::signbit(static_cast<const gdx_conic *>(record)->angle), true);
    mda_Unlock(0, mda_MakePtr(two, 5));

    const std::string out = Path("out.txt");
    ASSERT_EQ(mda_SaveModel(0, out.c_str(), 0, two), 0);
    EXPECT_EQ(ReadFile(out), ForModel(Golden(), 2));
    (void)one;
}

// The written form of doubles, in the value list of a vertex.
struct RealCase {
    double value;
    const char *text;
};
// googletest finds this by the argument's type and prints the text in failure messages instead of
// the bytes of the struct.
void PrintTo(const RealCase &c, std::ostream *os) { *os << c.text; }
class RealForms : public SavedModel, public testing::WithParamInterface<RealCase> {};

// Saves the value as the x of a vertex, looks for its exact statement, then restores the file into
// a second model and compares the bits.
TEST_P(RealForms, WrittenAndReadBackBitForBit)
{
    const int model = Open(gdx_Definition());
    const RealCase c = GetParam();
    Vertex(model, c.value, 0, 0);
    const std::string path = Path("real.txt");
    ASSERT_EQ(mda_SaveModel(0, path.c_str(), 0, model), 0);
    // The opening bracket before and the comma after the value make the match exact: a "0.1"
    // written with more digits would not be found.
    const std::string expected = std::string("#1 = gdx_vertex(") + c.text + ",0.0,0.0);\n";
    EXPECT_NE(ReadFile(path).find(expected), std::string::npos) << ReadFile(path);

    const int other = Open(gdx_Definition());
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, other), 0);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, mda_MakePtr(other, 1), &record), 0);
    const double back = static_cast<const gdx_vertex *>(record)->xyz_loc[0];
    // A byte comparison, because == would accept 0.0 for -0.0.
    EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << c.text;
    mda_Unlock(0, mda_MakePtr(other, 1));
}

// Plain decimals lose their trailing zeros but keep one digit after the point, as in "100.0",
// while the exponent form keeps all 15 decimals. 1.0 + 0x1p-52 is the next double after 1, and
// 5e-324 is the smallest one above zero. The cases are named by index because test names may not
// hold characters such as "." or "-".
INSTANTIATE_TEST_SUITE_P(
    Doubles, RealForms,
    testing::Values(RealCase{100.0, "100.0"}, RealCase{1.0 / 3, "0.3333333333333333"}, RealCase{2.5, "2.5"},
                    RealCase{0.1, "0.1"}, RealCase{-3.0, "-3.0"}, RealCase{0.0, "0.0"}, RealCase{-0.0, "-0.0"},
                    RealCase{1e20, "1.000000000000000e+20"}, RealCase{1.5e-300, "1.500000000000000e-300"},
                    // 16 digits do not give these back: 17 are written.
                    RealCase{0.1 + 0.2, "0.30000000000000004"}, RealCase{1.0 + 0x1p-52, "1.0000000000000002"},
                    RealCase{5e-324, "4.940656458412465e-324"}, RealCase{INFINITY, "inf"}),
    [](const testing::TestParamInfo<RealCase> &info) { return "Case" + std::to_string(info.index); });

TEST_F(SavedModel, SixteenDigitTextOfOlderFilesIsRead)
{
    const int model = Open(gdx_Definition());
    const std::string path = Path("old.txt");
    // Besides the padded zeros, the statement goes on over a line break with leading blanks and
    // ends in a carriage return and line feed; the reader must take both.
    WriteFile(path, "BEGIN_MODEL 1 gdx 3 0\n#1 = gdx_vertex(0.3000000000000000,100.0000000000000,\n"
                    "   1.000000000000000e+20);\r\nEND_MODEL 1\n");
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), 0);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, mda_MakePtr(model, 1), &record), 0);
    const auto *v = static_cast<const gdx_vertex *>(record);
    EXPECT_EQ(v->xyz_loc[0], 0.3);
    EXPECT_EQ(v->xyz_loc[1], 100.0);
    EXPECT_EQ(v->xyz_loc[2], 1e20);
    mda_Unlock(0, mda_MakePtr(model, 1));
}

// ---- the small test definition: strings, struct arrays, UNSIZED, unions, subentities ----

class TestDefinition : public SavedModel {
protected:
    void SetUp() override
    {
        SavedModel::SetUp();
        model_ = Open(&ddf_test::definition);
    }
    std::string Save()
    {
        // A new name for each call, test0.txt, test1.txt and so on, because a save without the
        // overwrite flag refuses an existing file.
        const std::string path = Path("test" + std::to_string(saves_++) + ".txt");
        EXPECT_EQ(mda_SaveModel(0, path.c_str(), 0, model_), 0);
        return ReadFile(path);
    }
    // Saves model_, restores into a new model, and compares every entity's image.
    void RoundTrip()
    {
        const std::string path = Path("round.txt");
        ASSERT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, path.c_str(), 0, model_), 0);
        const int other = Open(&ddf_test::definition);
        ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, other), 0) << NewestText();
        ASSERT_EQ(mda_Models[other].next_number, mda_Models[model_].next_number);
        for (int32_t n = 1; n < mda_Models[model_].next_number; ++n) {
            const std::string a = Flatten(mda_MakePtr(model_, n));
            // Without this, two images that both came out empty would count as equal. Every number
            // up to the last therefore needs an image, and the model should have no gaps.
            ASSERT_FALSE(a.empty());
            EXPECT_EQ(Flatten(mda_MakePtr(other, n)), a) << "entity " << n;
        }
    }
    int model_ = 0;
    // Number of texts saved so far, used in the next file name.
    int saves_ = 0;
};

TEST_F(TestDefinition, StringsStandOnLinesOfTheirOwnAndSurviveQuotesAndBackslashes)
{
    db_ptr h = 0;
    auto *mesh = NewOf<ddf_test::TMesh>(model_, ddf_test::T_MESH, &h);
    mesh->nu = 1;
    mesh->nv = 1;
    // An array of 1 x 1 x 3 doubles, matching nu and nv with three coordinates per point; it is
    // reached through row pointers, as the indexing below shows.
    ASSERT_EQ(mda_AllocArray(0, mesh, sizeof(double), &mesh->points, 3, 1, 1, 3), 0);
    mesh->points[0][0][0] = 1;
    mesh->points[0][0][1] = 2;
    mesh->points[0][0][2] = 3;
    mesh->s = -7;
    mesh->f = 0.5f;
    mesh->i = -3;
    mesh->l = 12;
    // Written as the number -120, not as a character. A negative value shows that the sign
    // survives as well.
    mesh->ch = -120;
    // Five bytes: four characters and the terminator.
    std::memcpy(mesh->names[0], "ab\"c", 5);
    ASSERT_EQ(mda_AllocString(0, mesh, "x\\y\"z", &mesh->label), 0);
    Done(h);
    // In the file a quote has a backslash before it and a backslash is doubled. Each string begins
    // a new line after three blanks, and the unset names[1] is written as an empty string, so that
    // the later values keep their places.
    EXPECT_EQ(Save(), "BEGIN_MODEL 1 test 2 1\n"
                      "#1 = t_mesh(1,1,1.0,2.0,3.0,-7,0.5,-3,12,-120,\n"
                      "   \"ab\\\"c\",\n"
                      "   \"\",\n"
                      "   \"x\\\\y\\\"z\");\n"
                      "END_MODEL 1\n");
    RoundTrip();
}

TEST_F(TestDefinition, FixedStringsAreCutToTheirFieldAndEmptyVariableStringsReadAsNull)
{
    const std::string path = Path("strings.txt");
    // With nu and nv 0 the array has no values, and a single blank holds its place between the
    // commas. The first name is longer than its field, the second is empty, and the last string is
    // the label.
    WriteFile(path, "BEGIN_MODEL 1 test 2 1\n#1 = t_mesh(0,0, ,1,1.0,2,3,4,\n   \"0123456789\",\n   \"\",\n   \"\");\n"
                    "END_MODEL 1\n");
    const int other = Open(&ddf_test::definition);
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, other), 0) << NewestText();
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, mda_MakePtr(other, 1), &record), 0);
    const auto *mesh = static_cast<const ddf_test::TMesh *>(record);
    EXPECT_EQ(std::string(mesh->names[0]), "0123456"); // 7 characters and the terminator
    EXPECT_EQ(mesh->names[1][0], '\0');
    // The label is a pointer, so an empty string comes back as null, while names[1] lies inside
    // the record and is just empty.
    EXPECT_EQ(mesh->label, nullptr);
    EXPECT_EQ(mesh->points, nullptr);
    mda_Unlock(0, mda_MakePtr(other, 1));
}

TEST_F(TestDefinition, StructArraysUnsizedMembersUnionsAndSubentitiesHaveTheirTexts)
{
    db_ptr h = 0;
    auto *shell = NewOf<ddf_test::TShell>(model_, ddf_test::T_SHELL, &h);
    shell->num_polys = 1;
    Member(shell, &shell->polys, 1);
    shell->polys[0].n = 2;
    Member(shell, &shell->polys[0].idx, 2);
    shell->polys[0].idx[0] = 5;
    shell->polys[0].idx[1] = 6;
    // The test sets no count for this array anywhere in the record, so the text must carry it: the
    // 2 before 1.5,2.5 in the expected statement.
    Member(shell, &shell->extra, 2);
    shell->extra[0].v = 1.5;
    shell->extra[1].v = 2.5;
    Done(h);
    const double values[3] = {0.25, 0, 0};
    // Entities 2, 3 and 4. The tag is written first and decides what follows: 2 gives a double, 1
    // an integer, and 0 no value at all, so in #4 the 7.0 of the next member comes straight after
    // the tag.
    for (int tag : {2, 1, 0}) {
        auto *u = NewOf<ddf_test::TUnion>(model_, ddf_test::T_UNION, &h);
        u->choice.tag = static_cast<int16_t>(tag);
        if (tag == 2)
            u->choice.u.d = values[0];
        if (tag == 1)
            u->choice.u.i = -5;
        u->after = 7;
        Done(h);
    }
    auto *sub = NewOf<ddf_test::TSub>(model_, ddf_test::T_SUB, &h);
    sub->c = 3;
    // A struct member is written as its bare values, 1.0,2.0, with nothing to mark where it starts
    // or ends.
    sub->p = {1, 2};
    sub->z = 9;
    Done(h);
    auto *loop = NewOf<ddf_test::TLoop>(model_, ddf_test::T_LOOP, &h);
    // Entity 1 is the shell, hence the 1:1 in the expected text. The blank after the 0 stands for
    // the absent edges, and weights[1], which is not set, is written as 0.0.
    loop->surf = mda_MakePtr(model_, 1);
    loop->num_edges = 0;
    loop->weights[0] = 1;
    loop->pair[0] = {4, 0.5};
    loop->pair[1] = {-4, 8};
    Done(h);
    EXPECT_EQ(Save(), "BEGIN_MODEL 1 test 2 1\n"
                      "#1 = t_shell(1,2,5,6,0, ,2,1.5,2.5);\n"
                      "#2 = t_union(2,0.25,7.0);\n"
                      "#3 = t_union(1,-5,7.0);\n"
                      "#4 = t_union(0,7.0);\n"
                      "#5 = t_sub(3,1.0,2.0,9.0);\n"
                      "#6 = t_loop(1:1,0, ,1.0,0.0,4,0.5,-4,8.0);\n"
                      "END_MODEL 1\n");
    RoundTrip();
}

TEST_F(TestDefinition, UnionTagsOutOfRangeAndValuesOfAnEmptyStructMemberAreRefused)
{
    struct Case {
        const char *statement;
        const char *message;
    };
    for (const Case &c : {
             // 40000 does not fit in the 16-bit tag; cut down to 16 bits it would turn into -25536
             // and select the wrong branch unnoticed.
             Case{"#1 = t_union(40000,7.0);", "Line 2: \"40000\" is not a valid union tag (-32768 to 32767)."},
             Case{"#1 = t_shell(0,2,5,6,0, ,2,1.5,2.5);",
                  "Line 2: values stand where the empty member polys of t_shell is expected."},
         }) {
        SCOPED_TRACE(c.statement);
        const std::string path = Path("refused.txt");
        WriteFile(path, std::string("BEGIN_MODEL 1 test 2 1\n") + c.statement + "\nEND_MODEL 1\n");
        const int other = Open(&ddf_test::definition);
        EXPECT_EQ(mda_RestoreModel(0, path.c_str(), 0, other), MDA_FILE_READ_ERR);
        EXPECT_NE(NewestText().find(c.message), std::string::npos) << NewestText();
        EXPECT_EQ(mda_Models[other].live_count, 0);
    }
}

TEST_F(TestDefinition, RowPointerStructArraysAndMembersInsideElementsRoundTrip)
{
    db_ptr h = 0;
    auto *grid = NewOf<ddf_test::TGrid>(model_, ddf_test::T_GRID, &h);
    grid->nu = 2;
    grid->nv = 3;
    ASSERT_EQ(mda_TraverseEntity(1, grid, nullptr), 0); // ncoef and the cells for 2 x 3
    ASSERT_NE(grid->cells, nullptr);
    // Each step changes both sign and size, giving -0.21875, then 0.3828125 and so on, so that a
    // swapped or skipped element shows up in the comparison.
    double v = 0.125;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                for (int c = 0; c < grid->ncoef; ++c)
                    grid->cells[i][j].coefs[k][c] = (v *= -1.75);
    Done(h);
    auto *curve = NewOf<ddf_test::TCurve>(model_, ddf_test::T_CURVE, &h);
    curve->degree = 1;
    // 2 control points + degree 1 + 1 = 4 knots. The counts have to be set before the traversal
    // below, which allocates the arrays from them.
    curve->num_knots = 4;
    curve->num_ctrl = 2;
    ASSERT_EQ(mda_TraverseEntity(1, curve, nullptr), 0);
    for (int i = 0; i < 4; ++i)
        curve->knots[i] = i / 3.0;
    // A member that the record's count names but that is not there is written as its
    // blank and read back as null.
    ASSERT_EQ(mda_FreeMemBlock(0, curve, curve->ctrl_pts), 0);
    curve->ctrl_pts = nullptr;
    Done(h);
    auto *loop = NewOf<ddf_test::TLoop>(model_, ddf_test::T_LOOP, &h);
    loop->num_edges = 2;
    Member(loop, &loop->edges, 2);
    // One edge names the curve, entity 2, and the other is null, so both kinds of handle are tried
    // inside an array of structs.
    loop->edges[0] = {1, mda_MakePtr(model_, 2)};
    loop->edges[1] = {0, MDA_NULL_PTR};
    Done(h);
    const std::string text = Save();
    EXPECT_NE(text.find("#2 = t_curve(0,1,4,2,0,0,0.0,0.3333333333333333,0.6666666666666666,1.0, ,"), std::string::npos)
        << text;
    RoundTrip();
    void *record = nullptr;
    // Model 2 is the one RoundTrip opened, and entity 2 in it is the restored curve. The expected
    // order is its degree 1 + 1.
    ASSERT_EQ(mda_Lock(0, mda_MakePtr(2, 2), &record), 0);
    EXPECT_EQ(static_cast<ddf_test::TCurve *>(record)->ctrl_pts, nullptr);
    EXPECT_EQ(static_cast<ddf_test::TCurve *>(record)->order, 2); // recomputed
    mda_Unlock(0, mda_MakePtr(2, 2));
}

// ---- handles, numbering, selections ----

TEST_F(SavedModel, HandleIntoAnotherModelIsWrittenAsNullWithAWarning)
{
    const int one = Open(gdx_Definition());
    const int two = Open(gdx_Definition(), 0);
    const db_ptr vertex = Vertex(one, 1, 2, 3);
    db_ptr h = 0;
    // Created before its end vertex, so that a handle to a later number is written and read as
    // well.
    auto *e = New<gdx_edge>(two, GDX_EDGE, &h);
    e->start_vertex = vertex;
    e->end_vertex = Vertex(two, 0, 0, 0);
    Done(h);
    // The edge is entity 1 of model 2, the vertex of model 2 entity 2.
    const std::string path = Path("cross.txt");
    // The foreign handle is only a warning: the save returns 0 and the text is complete.
    ASSERT_EQ(mda_SaveModel(0, path.c_str(), 0, two), 0);
    EXPECT_EQ(NewestCode(), MDA_CROSS_MODEL_PTR);
    // The hexadecimal values show how a handle is made up: the model number times 0x8000000 plus
    // the entity number, so #2:1 is 0x10000001.
    EXPECT_NE(NewestText().find("Cross model pointers are not currently supported.  Entity #2:1 (0x10000001) "
                                "referenced entity #1:1 (0x8000001).  Pointer will be changed to MDA_NULL_PTR."),
              std::string::npos)
        << NewestText();
    EXPECT_NE(ReadFile(path).find("#1 = gdx_edge(NULL,2:2,NULL,0);"), std::string::npos) << ReadFile(path);
    // A selection of the edge takes its vertex of the same model, not the other model's.
    const std::string selected = Path("cross_selection.txt");
    ASSERT_EQ(mda_SaveEntities(0, selected.c_str(), 1, &h), 0) << NewestText();
    EXPECT_EQ(ReadFile(selected), ReadFile(path)) << "both entities of model 2 are reached";

    const int three = Open(gdx_Definition());
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, three), 0);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, mda_MakePtr(three, 1), &record), 0);
    EXPECT_EQ(static_cast<const gdx_edge *>(record)->start_vertex, MDA_NULL_PTR);
    // 2:2 in the text names the entity by its number alone; the restored handle is 3:2.
    EXPECT_EQ(static_cast<const gdx_edge *>(record)->end_vertex, mda_MakePtr(three, 2));
    mda_Unlock(0, mda_MakePtr(three, 1));
}

// The missing target costs a warning, not the save. As NULL is written in its place, the text
// names no absent entity and can be restored.
TEST_F(SavedModel, HandleToADeletedEntityIsWrittenAsNullWithAWarning)
{
    const int model = Open(gdx_Definition(), 0); // no back-references: the deletion is allowed
    const db_ptr vertex = Vertex(model, 1, 2, 3);
    db_ptr h = 0;
    auto *e = New<gdx_edge>(model, GDX_EDGE, &h);
    e->start_vertex = vertex;
    Done(h);
    ASSERT_EQ(mda_DeleteEntity(0, vertex), 0);
    const std::string path = Path("dangling.txt");
    ASSERT_EQ(mda_SaveModel(0, path.c_str(), 0, model), 0);
    EXPECT_EQ(NewestCode(), MDA_INVALID_PTR);
    EXPECT_NE(NewestText().find("Entity #1:2 references #1:1, which does not exist"), std::string::npos);
    EXPECT_NE(ReadFile(path).find("#2 = gdx_edge(NULL,NULL,NULL,0);"), std::string::npos);
    const int other = Open(gdx_Definition());
    EXPECT_EQ(mda_RestoreModel(0, path.c_str(), 0, other), 0) << NewestText();
    // A selection does not follow the reference either: the edge alone, its pointer NULL.
    const std::string selected = Path("dangling_selection.txt");
    ASSERT_EQ(mda_SaveEntities(0, selected.c_str(), 1, &h), 0) << NewestText();
    EXPECT_EQ(ReadFile(selected), ReadFile(path)) << "the edge is the model's only live entity";
}

TEST_F(SavedModel, NumbersOneTwoFiveComeBackWithThreeAndFourReservedAndTheSameParents)
{
    const int model = Open(gdx_Definition());
    const db_ptr a = Vertex(model, 1, 0, 0);
    const db_ptr b = Vertex(model, 0, 1, 0);
    const db_ptr c = Vertex(model, 0, 0, 1);
    const db_ptr d = Vertex(model, 2, 0, 0);
    db_ptr h = 0;
    auto *e = New<gdx_edge>(model, GDX_EDGE, &h);
    e->start_vertex = a;
    e->end_vertex = b;
    Done(h);
    // Brings the parent records of the original up to date, as the restored ones are compared with
    // them below.
    ASSERT_EQ(mda_RebuildBackPtrs(0, model), 0);
    // Vertices 3 and 4 can go because nothing references them; the live numbers are then 1, 2 and
    // 5.
    ASSERT_EQ(mda_DeleteEntity(0, c), 0);
    ASSERT_EQ(mda_DeleteEntity(0, d), 0);
    const std::string path = Path("gaps.txt");
    ASSERT_EQ(mda_SaveModel(0, path.c_str(), 0, model), 0);
    const int other = Open(gdx_Definition());
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, other), 0);
    const std::vector<std::string> states = {NumberState(other, 1), NumberState(other, 2), NumberState(other, 3),
                                             NumberState(other, 4), NumberState(other, 5), NumberState(other, 6)};
    // Reserved numbers are gaps below the highest number read; 6 lies above it and is still
    // unused.
    EXPECT_EQ(states, (std::vector<std::string>{"live", "live", "reserved", "reserved", "live", "unused"}));
    for (int32_t n : {1, 2, 5})
        EXPECT_EQ(savedmodel::ParentNumbers(mda_MakePtr(other, n)), savedmodel::ParentNumbers(mda_MakePtr(model, n)));
    EXPECT_EQ(savedmodel::ParentNumbers(mda_MakePtr(other, 1)), std::vector<int32_t>{5});
    // A referenced entity keeps its protection.
    EXPECT_EQ(mda_DeleteEntity(0, mda_MakePtr(other, 1)), MDA_HAS_PARENTS);
    // New entities take the numbers that follow.
    EXPECT_EQ(mda_PtrNumber(Vertex(other, 0, 0, 0)), 6);
}

TEST_F(SavedModel, StatementsOutOfOrderFillTheirReservedNumbers)
{
    const int model = Open(gdx_Definition());
    const std::string path = Path("order.txt");
    // Reading #4 first reserves 1 to 3. The later statements then fill 2 and 1, and 3 stays
    // reserved. The edge names vertices that already exist, and the note and the empty line
    // between the statements are passed over.
    WriteFile(path, "BEGIN_MODEL 1 gdx 3 0\n#4 = gdx_vertex(4.0,0.0,0.0);\n#2 = gdx_vertex(2.0,0.0,0.0);\n"
                    "note: not a statement\n\n#1 = gdx_edge(1:4,1:2,NULL,1);\nEND_MODEL 1\n");
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), 0) << NewestText();
    EXPECT_EQ(NumberState(model, 3), "reserved");
    EXPECT_EQ(mda_GetEntityTF(mda_MakePtr(model, 2)), gdx_MakeTF(GDX_VERTEX));
    EXPECT_EQ(mda_GetEntityTF(mda_MakePtr(model, 1)), gdx_MakeTF(GDX_EDGE));
    EXPECT_EQ(savedmodel::ParentNumbers(mda_MakePtr(model, 4)), std::vector<int32_t>{1});
}

// The walk from surface 7 goes to plane 1 and composite curve 6, from there to edge curve 5, and
// from that to plane 1 again and curve 4. Entities 2, 3 and 8 lie between and after these numbers,
// so writing a range instead of what is reached would show.
TEST_F(SavedModel, SelectionOfACurveBoundedSurfaceHoldsWhatItReachesAndNothingElse)
{
    const int model = Open(gdx_Definition());
    db_ptr plane = 0, other_plane = 0, line = 0, ec = 0, cec = 0, cbs = 0, h = 0;
    New<gdx_plane>(model, GDX_PLANE, &plane);
    Done(plane);                       // 1
    Vertex(model, 5, 5, 5);            // 2: not reached
    New<gdx_plane>(model, GDX_PLANE, &other_plane);
    Done(other_plane);                 // 3: not reached
    auto *nc = New<gdx_nurb_curve>(model, GDX_NURB_CURVE, &line);
    nc->degree = 1;
    Done(line);                        // 4
    auto *edge_curve = New<gdx_edge_curve>(model, GDX_EDGE_CURVE, &ec);
    edge_curve->num_faces = 1;
    Member(edge_curve, &edge_curve->faces, 1);
    edge_curve->faces[0] = {plane, line};
    Done(ec);                          // 5
    auto *comp = New<gdx_comp_edge_curve>(model, GDX_COMP_EDGE_CURVE, &cec);
    comp->num_of_edge_curves = 2;
    Member(comp, &comp->surf_curves, 2);
    // The same edge curve twice, so the walk comes upon an entity it already has.
    comp->surf_curves[0] = {1, ec};
    comp->surf_curves[1] = {0, ec};
    Done(cec);                         // 6
    auto *s = New<gdx_curve_bounded_surf>(model, GDX_CURVE_BOUNDED_SURF, &cbs);
    s->surf = plane;
    s->num_of_bounds = 1;
    Member(s, &s->comp_edge_curve, 1)[0] = cec;
    Done(cbs);                         // 7
    Vertex(model, 6, 6, 6);            // 8: not reached
    (void)h;

    const std::string path = Path("selection.txt");
    ASSERT_EQ(mda_SaveEntities(0, path.c_str(), 1, &cbs), 0);
    const std::string text = ReadFile(path);
    std::set<int> numbers;
    // Every statement follows a line end, the first one that of the header. at + 2 skips the line
    // end and the "#", atoi stops at the blank after the number, and ++at moves past the match so
    // that the search goes on.
    for (size_t at = 0; (at = text.find("\n#", at)) != std::string::npos; ++at)
        numbers.insert(std::atoi(text.c_str() + at + 2));
    EXPECT_EQ(numbers, (std::set<int>{1, 4, 5, 6, 7}));
    const int other = Open(gdx_Definition());
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, other), 0) << NewestText();
    for (int n : {1, 4, 5, 6, 7})
        EXPECT_EQ(Flatten(mda_MakePtr(other, n)), Flatten(mda_MakePtr(model, n)));
    EXPECT_EQ(NumberState(other, 2), "reserved");
    EXPECT_EQ(NumberState(other, 8), "unused");
    // A handle that names nothing is refused.
    EXPECT_EQ(mda_SaveEntities(MDA_SAVE_OVERWRITE, path.c_str(), 1, &(h = mda_MakePtr(model, 99))), MDA_INVALID_PTR);
}

// ---- file rules, flags, header ----

TEST_F(SavedModel, ExistingFileIsKeptUnlessOverwriteIsAsked)
{
    const int model = Open(gdx_Definition());
    Vertex(model, 1, 2, 3);
    const std::string path = Path("exists.txt");
    WriteFile(path, "keep me");
    EXPECT_EQ(mda_SaveModel(0, path.c_str(), 0, model), MDA_FILE_EXISTS);
    EXPECT_NE(NewestText().find("File already exists."), std::string::npos);
    EXPECT_EQ(ReadFile(path), "keep me");
    ASSERT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, path.c_str(), 0, model), 0);
    EXPECT_EQ(ReadFile(path), "BEGIN_MODEL 1 gdx 3 0\n#1 = gdx_vertex(1.0,2.0,3.0);\nEND_MODEL 1\n");
    EXPECT_EQ(mda_SaveModel(0, Path("no/such/folder.txt").c_str(), 0, model), MDA_OPEN_ERR);
    EXPECT_NE(NewestText().find("Error opening file " + Path("no/such/folder.txt") + "."), std::string::npos);
}

TEST_F(SavedModel, DisableFlagReturnsAtOnce)
{
    const int model = Open(gdx_Definition());
    Vertex(model, 1, 2, 3);
    const std::string path = Path("never.txt");
    EXPECT_EQ(mda_SaveModel(MDA_SAVE_DISABLE, path.c_str(), 0, model), 0);
    db_ptr h = mda_MakePtr(model, 1);
    EXPECT_EQ(mda_SaveEntities(MDA_SAVE_DISABLE, path.c_str(), 1, &h), 0);
    EXPECT_FALSE(Exists(path));
    // Without the flag this call would have to fail, as the model is not empty and the file does
    // not exist. It returns 0 and leaves no message.
    EXPECT_EQ(mda_RestoreModel(MDA_SAVE_DISABLE, path.c_str(), 0, model), 0);
    EXPECT_EQ(mpm_PendingCount(), 0);
}

TEST_F(SavedModel, RestoreNeedsAnEmptyModel)
{
    const int model = Open(gdx_Definition());
    Vertex(model, 1, 2, 3);
    const std::string path = Path("full.txt");
    ASSERT_EQ(mda_SaveModel(0, path.c_str(), 0, model), 0);
    EXPECT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), MDA_MODEL_NOT_EMPTY);
    EXPECT_NE(NewestText().find("Model 1 specified as target of restore is not empty."), std::string::npos);
    // A new, empty model, so that the missing file is the only reason to fail.
    EXPECT_EQ(mda_RestoreModel(0, Path("missing.txt").c_str(), 0, Open(gdx_Definition())), MDA_OPEN_ERR);
}

// The header holds the model number, definition name, version and release, in that order. A wrong
// name or version stops the restore before any entity is made, so the same model can be used for
// all three files; a newer release gives a warning and the entities are read.
TEST_F(SavedModel, OtherDefinitionNameIsRefusedAndANewerReleaseOnlyWarns)
{
    const int model = Open(gdx_Definition());
    const std::string path = Path("header.txt");
    WriteFile(path, "BEGIN_MODEL 1 gdy 3 0\n#1 = gdx_vertex(1.0,2.0,3.0);\nEND_MODEL 1\n");
    EXPECT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), MDA_INCORRECT_DBNAME);
    EXPECT_NE(NewestText().find("Incorrect database name found in saved model file " + path +
                                ".  Expected \"gdx\" but found \"gdy\".  Parsing aborted."),
              std::string::npos)
        << NewestText();
    EXPECT_EQ(mda_Models[model].live_count, 0);
    WriteFile(path, "BEGIN_MODEL 1 gdx 2 0\nEND_MODEL 1\n");
    EXPECT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), MDA_INCORRECT_DBVERSION);
    EXPECT_NE(NewestText().find("Expected 3 but found 2.  Parsing aborted."), std::string::npos);

    // The 7 matches no open model and does not matter: the target is the model given in the call.
    WriteFile(path, "BEGIN_MODEL 7 gdx 3 1\n#1 = gdx_vertex(1.0,2.0,3.0);\nEND_MODEL 7\n");
    // Drops the messages of the two refused files, so that the list below holds just those of this
    // restore.
    mpm_DiscardPending(0);
    EXPECT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), 0);
    EXPECT_EQ(savedmodel::PendingCodes(), std::vector<mpm_MsgCode>{MDA_NEWER_DBRELEASE});
    EXPECT_NE(NewestText().find("Newer database release number found in saved model file " + path +
                                ".  Expected 0 but found 1."),
              std::string::npos);
    EXPECT_EQ(mda_Models[model].live_count, 1);
}

TEST_F(SavedModel, RestoreKeepsTheCurrentModelAndCallsTheRestoreCallbacks)
{
    // Static because the callbacks capture nothing and could not reach a local vector. It is
    // cleared next, as it would keep its entries if the test ran again in the same process.
    static std::vector<std::string> calls;
    calls.clear();
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    parms.ddf = gdx_Definition();
    parms.before_restore_cb = [](int, int model) {
        calls.push_back("before " + std::to_string(model));
        return 0;
    };
    parms.after_restore_cb = [](int, int model) {
        calls.push_back("after " + std::to_string(model) + " live " + std::to_string(mda_Models[model].live_count));
        return 0;
    };
    int first = 0, target = 0;
    ASSERT_EQ(mda_OpenModel(0, &parms, &first), 0);
    // Leaves the first model current, so the restore goes into a model that is not the current one
    // and has to put the current one back if it changes it.
    ASSERT_EQ(mda_OpenModel(MDA_OPEN_KEEP_CURRENT, &parms, &target), 0);
    ASSERT_EQ(mda_CurrentModel, first);
    const std::string path = Path("cb.txt");
    WriteFile(path, "BEGIN_MODEL 1 gdx 3 0\n#1 = gdx_vertex(1.0,2.0,3.0);\nEND_MODEL 1\n");
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, target), 0);
    EXPECT_EQ(mda_CurrentModel, first);
    // The second callback already counts one live entity, so it runs after the statements are
    // read.
    EXPECT_EQ(calls, (std::vector<std::string>{"before 2", "after 2 live 1"}));
}

// The callback runs when everything is already in place, so its error has to undo a complete
// restore. The caller gets the callback's own code, and numbering starts again at 1.
TEST_F(SavedModel, FailingAfterRestoreCallbackLeavesTheModelEmpty)
{
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    parms.ddf = gdx_Definition();
    parms.keep_backptrs = 1;
    parms.after_restore_cb = [](int, int) { return static_cast<int>(MDA_INVALID_ARG); };
    int model = 0;
    ASSERT_EQ(mda_OpenModel(0, &parms, &model), 0);
    const std::string path = Path("after.txt");
    WriteFile(path, Golden());
    EXPECT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), MDA_INVALID_ARG);
    EXPECT_EQ(mda_Models[model].live_count, 0);
    EXPECT_EQ(mda_Models[model].next_number, 1);
    // No parent record survives: a new entity with a former number has none.
    const db_ptr v = Vertex(model, 0, 0, 0);
    EXPECT_EQ(savedmodel::ParentNumbers(v), std::vector<int32_t>{});
}

TEST_F(SavedModel, FailedSaveLeavesNoFileBehind)
{
    const int model = Open(gdx_Definition());
    Vertex(model, 1, 2, 3);
    db_ptr h = 0;
    auto *n = New<gdx_nurb_curve>(model, GDX_NURB_CURVE, &h);
    n->num_of_knots = 7;
    // The record claims 7 knots and the block holds 2. The save must notice this, as reading all 7
    // would run past the block.
    Member(n, &n->knots, 2); // fewer knots than the record claims
    Done(h);
    const std::string path = Path("failed.txt");
    EXPECT_EQ(mda_SaveModel(0, path.c_str(), 0, model), DDF_INVALID_ARG);
    EXPECT_FALSE(Exists(path));
    // An overwriting save that fails leaves the old file as it was, and nothing beside it.
    WriteFile(path, "old");
    EXPECT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, path.c_str(), 0, model), DDF_INVALID_ARG);
    EXPECT_EQ(ReadFile(path), "old");
    // Only the old file may be in the folder; an unfinished text under another name would raise
    // the count.
    EXPECT_EQ(folder_.Files().size(), 1u);
    // The entities stay as they were: unlocked and readable.
    EXPECT_EQ(mda_Models[model].live_count, 2);
    // The curve, entity 2, is the record on which the save fails, so an early return that forgot
    // to unlock would leave a count here.
    EXPECT_EQ(mda_LockCount(mda_Models[model].pages[0][2].status), 0u);
}

// A disk that fills up in the middle of an overwriting save (a file size limit stands in
// for it) fails the save and keeps the old file whole; with room the new text replaces it,
// with the old file's mode.
TEST_F(SavedModel, OverwritingSaveOnAFullDiskKeepsTheOldFile)
{
    const int model = Open(gdx_Definition());
    BuildSmall(model);
    const std::string path = Path("full.txt");
    const std::string old_text(4000, 'o');
    WriteFile(path, old_text);
    // A mode unlike the usual 0644 of new files, so that the check at the end can tell a kept mode
    // from a default one.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // By default this signal ends the process when a write passes the limit; ignored, the write
    // fails with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. A process without privileges may raise it again up to the
    // hard limit, but could not undo a lowered hard limit.
    small.rlim_cur = 100; // fewer bytes than the model's text
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the old limit is back before anything else in
    // the process writes a file.
    const int rc = mda_SaveModel(MDA_SAVE_OVERWRITE, path.c_str(), 0, model);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(rc, ZOX_CLOSE_ERROR);
    EXPECT_EQ(ReadFile(path), old_text);
    EXPECT_EQ(folder_.Files().size(), 1u) << "the unfinished text is removed";

    ASSERT_EQ(mda_SaveModel(MDA_SAVE_OVERWRITE, path.c_str(), 0, model), 0);
    EXPECT_EQ(ReadFile(path), ForModel(Golden(), model));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits and drops the file type.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder_.Files().size(), 1u);
}

TEST_F(SavedModel, ModelWithoutBackReferencesStaysWithout)
{
    const int model = Open(gdx_Definition(), 0);
    const std::string path = Path("plain.txt");
    WriteFile(path, Golden());
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, model), 0);
    EXPECT_EQ(mda_Models[model].keep_backptrs, 0);
    EXPECT_EQ(mda_Models[model].backptrs, nullptr);
    // Nothing protects a referenced entity in such a model.
    EXPECT_EQ(mda_DeleteEntity(0, mda_MakePtr(model, 3)), 0);
}

} // namespace
