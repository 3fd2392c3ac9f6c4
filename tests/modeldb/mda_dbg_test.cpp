// Tests of the debugging dumps: entity, model, entry, cache, locked entities, model
// parameters, field trace and memory chains, against the texts the dumps promise.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gdx_records.h"
#include "mda_dbg_support.h"

namespace {

using namespace mda_dbg;

// "name = value" lines of doubles, as the entity dump writes them.
std::string Doubles(const char *name, const std::vector<const char *> &values)
{
    // Doubles("bounds", {kZero, kOne}) gives two lines, "bounds[0] = " and "bounds[1] = ", each
    // followed by its text. The values are texts, so the digits are compared exactly as printed.
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += std::string(name) + "[" + std::to_string(i) + "] = " + values[i] + "\n";
    return out;
}

// The array lengths follow from the counts above them: 2 control points with degree 1 have 2 + 1 +
// 1 = 4 knots, and ctrl_pts holds 2 * 4 = 8 numbers, the fourth of each point being 1.
const std::string kCurveBody = std::string("type = 3\ndegree = 1\nnum_knots = 4\nnum_ctrl = 2\nplanar = 1\nclosed = 0\n") +
                               Doubles("knots", {kZero, kZero, kOne, kOne}) +
                               Doubles("ctrl_pts", {kZero, kZero, kZero, kOne, kTwo, kZero, kZero, kOne}) +
                               Doubles("bounds", {kZero, kOne}) + Doubles("normal", {kZero, kZero, kOne});

TEST_F(DbgTest, PrintEntityShowsHeaderEveryElementAndParents)
{
    const int model = Open();
    // The expected texts contain handles in full, so the model must be number 1: entity 1 is then
    // (1 << 27) | 1 = 0x8000001.
    ASSERT_EQ(model, 1);
    const db_ptr curve = AddCurve(model);
    const db_ptr point = AddPoint(model, 1, 2);
    ASSERT_EQ(curve, 0x8000001u);
    // The curve is used twice, as the surface and as the first edge. The parent list of the curve
    // must therefore name the loop twice: it has a line per reference, not per parent.
    const db_ptr loop = AddLoop(model, curve, {curve, point});
    ASSERT_EQ(loop, 0x8000003u);

    const std::string expected_curve = "db_ptr #1:1 (0x8000001)\norig db_ptr #1:1 (0x8000001)\n"
                                       "TF 1:0 (t_curve, \"Curve\")\n" +
                                       kCurveBody +
                                       "\nEntity is referenced 2 time(s) by:\n   #1:3 (0x8000003)\n   #1:3 (0x8000003)\n";
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintEntity(0, curve), 0); }), expected_curve);

    // Members of a structure array are printed without an index, so edges.sense and edges.edge
    // just repeat, while a plain array such as weights shows its index. A handle is printed both
    // as #model:number and in hex.
    const std::string expected_loop = "db_ptr #1:3 (0x8000003)\norig db_ptr #1:3 (0x8000003)\n"
                                      "TF 3:0 (t_loop, \"Loop\")\n"
                                      "surf = #1:1 (0x8000001)\nnum_edges = 2\n"
                                      "edges.sense = 1\nedges.edge = #1:1 (0x8000001)\n"
                                      "edges.sense = 1\nedges.edge = #1:2 (0x8000002)\n"
                                      "weights[0] = 0.5000000000000000\nweights[1] = 0.000000000000000\n"
                                      "pair.k = 0\npair.x = 0.000000000000000\npair.k = 7\npair.x = 0.000000000000000\n"
                                      "\nEntity is referenced 0 time(s) by:\n";
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintEntity(0, loop), 0); }), expected_loop);
}

TEST_F(DbgTest, PrintEntityOfScalarsStringsAndRowPointerArray)
{
    const int model = Open();
    TMesh *m = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model, T_MESH, reinterpret_cast<void **>(&m)), 0);
    m->nu = 1;
    m->nv = 2;
    // The sizes nu and nv must be set before this call, since it provides the points array from
    // them; the loop below writes straight into it.
    ASSERT_EQ(mda_TraverseEntity(1, m, nullptr), 0);
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 3; ++k)
            m->points[0][j][k] = j * 3 + k;
    m->s = -7;
    // 0.25 is exact in binary, so the float prints without rounding digits after it is widened.
    m->f = 0.25f;
    m->i = -3;
    m->l = 123456;
    // A negative value shows that the dump writes this field as a number and not as a character.
    m->ch = -5;
    std::memcpy(m->names[0], "abcdefgh", 8); // fills its field: no terminator
    std::strcpy(m->names[1], "xy");
    db_ptr h = MDA_NULL_PTR;
    // label has not been set by the test, which is why the dump must print <NULL> for it.
    ASSERT_EQ(mda_AddEntity(0, m, &h), 0);

    const std::string expected = "db_ptr #1:1 (0x8000001)\norig db_ptr #1:1 (0x8000001)\nTF 2:0 (t_mesh, \"Mesh\")\n"
                                 "nu = 1\nnv = 2\n"
                                 "points[0][0][0] = 0.000000000000000\npoints[0][0][1] = 1.000000000000000\n"
                                 "points[0][0][2] = 2.000000000000000\npoints[0][1][0] = 3.000000000000000\n"
                                 "points[0][1][1] = 4.000000000000000\npoints[0][1][2] = 5.000000000000000\n"
                                 "s = -7\nf = 0.2500000000000000\ni = -3\nl = 123456\nch = -5\n"
                                 "names[0] = abcdefgh\nnames[1] = xy\nlabel = <NULL>\n"
                                 "\nEntity is referenced 0 time(s) by:\n";
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintEntity(0, h), 0); }), expected);
}

TEST_F(DbgTest, PolylinePointsInRowMajorOrder)
{
    const int model = Open(1, 0, "GDX", gdx_Definition());
    ASSERT_NE(model, 0);
    gdx_polyline *p = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_POLYLINE), reinterpret_cast<void **>(&p)), 0);
    // As with the mesh, the count comes before the traversal that provides the points.
    p->num_of_pnts = 2;
    ASSERT_EQ(mda_TraverseEntity(1, p, nullptr), 0);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            p->points[i][k] = 0.5 + i * 3 + k;
    db_ptr h = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(0, p, &h), 0);
    const std::string out = Captured([&] { EXPECT_EQ(mda_DbgPrintEntity(0, h), 0); });
    // The text goes on into the next field, plane_normal, so that an extra point value after
    // points[1][2] would break the match.
    const std::string expected = "points[0][0] = 0.5000000000000000\npoints[0][1] = 1.500000000000000\n"
                                 "points[0][2] = 2.500000000000000\npoints[1][0] = 3.500000000000000\n"
                                 "points[1][1] = 4.500000000000000\npoints[1][2] = 5.500000000000000\n"
                                 "plane_normal[0]";
    EXPECT_NE(out.find("TF 4:0 (gdx_polyline, \"Polyline Curve\")\n"), std::string::npos) << out;
    EXPECT_NE(out.find("num_of_pnts = 2\n" + expected), std::string::npos) << out;
}

TEST_F(DbgTest, DeletedEntityPrintsOnlyTheDeletedLine)
{
    const int model = Open();
    std::vector<db_ptr> points;
    for (int i = 0; i < 5; ++i)
        points.push_back(AddPoint(model, i, 0));
    // The last of five points is deleted, which makes the handle in the message #1:5.
    ASSERT_EQ(mda_DeleteEntity(0, points[4]), 0);
    const std::string line = "Entity #1:5 (0x8000005) has been deleted.\n";
    // Dumping a deleted entity is no error: both dumps return 0 and write the same single line,
    // with no header or fields.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintEntity(0, points[4]), 0); }), line);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgTraceFields(0, points[4]), 0); }), line);
    // Null handles and model 0 do nothing.
    EXPECT_EQ(Captured([&] {
                  EXPECT_EQ(mda_DbgPrintEntity(0, MDA_NULL_PTR), 0);
                  EXPECT_EQ(mda_DbgPrintEntry(0, MDA_NULL_PTR), 0);
                  EXPECT_EQ(mda_DbgPrintModel(0, 0), 0);
                  EXPECT_EQ(mda_DbgPrintCache(0, 0), 0);
                  EXPECT_EQ(mda_DbgPrintMemChain(0, nullptr), 0);
                  EXPECT_EQ(mda_DbgCheckModel(0, 0), 0);
                  EXPECT_EQ(mda_DbgCheckEntity(MDA_NULL_PTR), 0);
                  EXPECT_EQ(mda_DbgEditEntity(0, MDA_NULL_PTR), 0);
              }),
              "");
}

TEST_F(DbgTest, PrintingLeavesTheEntityAsItWas)
{
    const int model = Open();
    const db_ptr curve = AddCurve(model);
    // The entry is copied by value. A pointer to it would show the state after the dumps in both
    // places, and the comparison would prove nothing.
    const mda_EntityEntry before = *mda__HandleEntry(curve);
    Captured([&] {
        EXPECT_EQ(mda_DbgPrintEntity(0, curve), 0);
        EXPECT_EQ(mda_DbgTraceFields(0, curve), 0);
    });
    const mda_EntityEntry after = *mda__HandleEntry(curve);
    // The status word also carries the cache index and the lock count, so comparing it whole
    // covers these as well as the flags.
    EXPECT_EQ(after.status, before.status); // still cached, not modified, not locked
    EXPECT_EQ(after.disk, before.disk);
    EXPECT_EQ(after.mem, before.mem);
}

TEST_F(DbgTest, PrintModelPrintsEveryLiveEntity)
{
    const int model = Open();
    AddPoint(model, 1, 2);
    const db_ptr gone = AddPoint(model, 3, 4);
    AddPoint(model, 0.5, -3);
    // The middle point is deleted, so the dump has to step over number 2 and go on to 3.
    ASSERT_EQ(mda_DeleteEntity(0, gone), 0);
    // Each entity ends with its own parent line and then two blank lines, also after the last one.
    const std::string expected = "db_ptr #1:1 (0x8000001)\norig db_ptr #1:1 (0x8000001)\nTF 8:0 (t_point, \"Point\")\n"
                                 "x = 1.000000000000000\ny = 2.000000000000000\n"
                                 "\nEntity is referenced 0 time(s) by:\n\n\n"
                                 "db_ptr #1:3 (0x8000003)\norig db_ptr #1:3 (0x8000003)\nTF 8:0 (t_point, \"Point\")\n"
                                 "x = 0.5000000000000000\ny = -3.000000000000000\n"
                                 "\nEntity is referenced 0 time(s) by:\n\n\n";
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintModel(0, model), 0); }), expected);
}

TEST_F(DbgTest, ModelDumpsOfAModelThatIsNotOpen)
{
    ASSERT_EQ(Open(), 1);
    // The five dumps share one signature, which lets them stand in one braced list. A dump with
    // other parameters needs a test of its own.
    for (auto dump : {mda_DbgPrintModel, mda_DbgPrintLocked, mda_DbgPrintCache, mda_DbgPrintModelParms,
                      mda_DbgCheckModel}) {
        const std::string out = Captured([&] { EXPECT_EQ(dump(0, 5), MDA_INVALID_MODEL); });
        EXPECT_NE(out.find("*** Error (MDA_INVALID_MODEL) ***"), std::string::npos) << out;
        EXPECT_NE(out.find("Invalid model number specified."), std::string::npos) << out;
    }
    // This function returns a count and not a status, so a model that is not open simply has 0
    // locked entities.
    EXPECT_EQ(mda_DbgCountLocked(0, 5), 0);
}

// The entry dump of one entity state: the expected text with Mloc masked.
struct EntryCase {
    const char *name;
    int make; // 0 stored, 1 locked twice, 2 deleted, 3 new and locked, 4 read/write locked
    // The text holds two placeholders: ADDR for the memory address, which MaskMloc puts into the
    // real output, and CI for the cache entry, which the test fills in.
    const char *expected;
};

TEST_F(DbgTest, PrintEntryShowsEachState)
{
    const EntryCase cases[] = {
        {"stored", 0,
         "#1:1\n   TF:          8:0\n   Mloc:        ADDR\n   Dloc:        0x10\n   Status:      INCACHE  \n"
         "   Cache Entry: CI\n   Lock Count:  0\n\n"},
        {"locked twice", 1,
         "#1:1\n   TF:          8:0\n   Mloc:        ADDR\n   Dloc:        0x10\n   Status:      INCACHE  RWLOCK  \n"
         "   Cache Entry: CI\n   Lock Count:  2\n\n"},
        {"deleted", 2,
         "#1:1\n   TF:          8:0\n   Mloc:        ADDR\n   Dloc:        0\n   Status:      DELETED\n"
         "   Cache Entry: CI\n   Lock Count:  0\n\n"},
        {"new", 3,
         "#1:1\n   TF:          8:0\n   Mloc:        ADDR\n   Dloc:        Not written\n"
         "   Status:      INCACHE  RWLOCK  MODIFIED  NEW  \n   Cache Entry: CI\n   Lock Count:  1\n\n"},
        {"read/write", 4,
         "#1:1\n   TF:          8:0\n   Mloc:        ADDR\n   Dloc:        0x10\n   Status:      RWLOCK  MODIFIED  \n"
         "   Cache Entry: CI\n   Lock Count:  1\n\n"},
    };
    for (const EntryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case makes the point #1:1 every time; this relies on the close at
        // the end of the loop, which gives the model number back.
        const int model = Open();
        ASSERT_NE(model, 0);
        db_ptr h = MDA_NULL_PTR;
        if (c.make == 3) {
            void *record = nullptr;
            ASSERT_EQ(mda_NewEntity(0, model, T_POINT, &record, &h), 0);
        } else {
            h = AddPoint(model, 1, 2);
        }
        void *record = nullptr;
        // Two locks raise the count to 2, but RWLOCK is one flag and appears once.
        if (c.make == 1) {
            ASSERT_EQ(mda_Lock(0, h, &record), 0);
            ASSERT_EQ(mda_Lock(0, h, &record), 0);
        }
        if (c.make == 2) {
            ASSERT_EQ(mda_DeleteEntity(0, h), 0);
        }
        if (c.make == 4) {
            // A lock for writing takes the point out of the cache and marks it modified at once,
            // so INCACHE is missing from the expected status.
            ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, h, &record), 0);
        }
        const std::string out = Captured([&] { EXPECT_EQ(mda_DbgPrintEntry(0, h), 0); });
        // The cache entry shown is the one the entry holds.
        std::string expected = c.expected;
        // The low eight bits of the status are the cache index. They are read after the change of
        // state, so the text also fits entities that have been deleted or taken out of the cache.
        expected.replace(expected.find("CI"), 2, std::to_string(mda__HandleEntry(h)->status & 0xFF));
        EXPECT_EQ(MaskMloc(out), expected);
        // Masking hides what stood in the Mloc field, so the raw output is checked separately for
        // a hex address.
        EXPECT_NE(out.find("\n   Mloc:        0x"), std::string::npos) << out;
        // Closing must succeed even for the cases that still hold locks.
        ASSERT_EQ(mda_CloseModel(0, model), 0);
    }
}

TEST_F(DbgTest, PrintEntryInAMemoryModel)
{
    const int model = Open(0, MDA_OPEN_MEMORY_MODEL);
    const db_ptr h = AddPoint(model, 1, 2);
    const std::string out = Captured([&] { EXPECT_EQ(mda_DbgPrintEntry(0, h), 0); });
    char dloc[64];
    // In a memory model the disk word holds an address, so the expected line is built from the
    // entry at run time.
    std::snprintf(dloc, sizeof dloc, "   Dloc:        Memory:%#lx\n",
                  static_cast<unsigned long>(mda__HandleEntry(h)->disk));
    EXPECT_NE(out.find(dloc), std::string::npos) << out;
    // An unlocked entity here has no flags at all: the status is empty and the cache entry 0.
    EXPECT_NE(out.find("   Status:      \n   Cache Entry: 0\n   Lock Count:  0\n\n"), std::string::npos) << out;
}

TEST_F(DbgTest, PrintCacheAndLockedEntities)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1, 2); // the cache hand moves on by one for each
    const db_ptr b = AddPoint(model, 3, 4);
    const std::string entry_a = "#1:1\n   TF:          8:0\n   Mloc:        ADDR\n   Dloc:        0x10\n"
                                "   Status:      INCACHE  \n   Cache Entry: 1\n   Lock Count:  0\n\n";
    // The second point lies 0x70 - 0x10 = 96 bytes after the first, so a change in the room taken
    // by a stored point changes this text.
    const std::string entry_b = "#1:2\n   TF:          8:0\n   Mloc:        ADDR\n   Dloc:        0x70\n"
                                "   Status:      INCACHE  RWLOCK  \n   Cache Entry: 2\n   Lock Count:  1\n\n";
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, b, &record), 0);
    // The cache dump writes a heading and then the entry dump for each occupied slot, and ends
    // with the totals: 32 entries, of which a and b use 2.
    EXPECT_EQ(MaskMloc(Captured([&] { EXPECT_EQ(mda_DbgPrintCache(0, model), 0); })),
              "Cache Entry 1, db_ptr #1:1\n" + entry_a + "Cache Entry 2, db_ptr #1:2\n" + entry_b +
                  "\n\nCache size = 32 entries, 2 in use\n");
    // Point a is cached but not locked, so it must be missing here although the cache dump showed
    // it.
    EXPECT_EQ(MaskMloc(Captured([&] { EXPECT_EQ(mda_DbgPrintLocked(0, model), 0); })), entry_b);
    EXPECT_EQ(mda_DbgCountLocked(0, model), 1);
    ASSERT_EQ(mda_Lock(0, a, &record), 0);
    EXPECT_EQ(mda_DbgCountLocked(0, model), 2);
    ASSERT_EQ(mda_Unlock(0, a), 0);
    ASSERT_EQ(mda_Unlock(0, b), 0);
    EXPECT_EQ(mda_DbgCountLocked(0, model), 0);
    // With no locks left the dump writes nothing, not even a heading or a blank line.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintLocked(0, model), 0); }), "");

    // A memory model has no cache, so the totals are 0 and 0 even after a point has been added.
    const int memory = Open(0, MDA_OPEN_MEMORY_MODEL);
    AddPoint(memory, 1, 1);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintCache(0, memory), 0); }), "\n\nCache size = 0 entries, 0 in use\n");
}

TEST_F(DbgTest, PrintModelParmsInNameOrder)
{
    const int model = Open();
    ASSERT_NE(mda_DefineModelParm(model, "beta", 2.0), nullptr);
    ASSERT_NE(mda_DefineModelParm(model, "alpha", 0.5), nullptr);
    ASSERT_NE(mda_DefineModelParm(model, "MODEL_SPACE_PNT_TOL", 1e-10), nullptr);
    // Defining a name again replaces its value: alpha appears once, with 0.75.
    ASSERT_NE(mda_DefineModelParm(model, "alpha", 0.75), nullptr);
    // The order is by character code, so the capital M comes before the small a, and beta, defined
    // first, comes last.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintModelParms(0, model), 0); }),
              "MODEL_SPACE_PNT_TOL = 1e-10\nalpha = 0.75\nbeta = 2\n\n\n");
    // Without parameters just the two closing newlines remain, the same two that follow "beta = 2"
    // above.
    const int empty = Open();
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintModelParms(0, empty), 0); }), "\n\n");
}

TEST_F(DbgTest, TraceFieldsNumbersEveryCallback)
{
    const int model = Open();
    // Null references are enough, because the trace shows the fields visited and not what they
    // point to.
    const db_ptr loop = AddLoop(model, MDA_NULL_PTR, {MDA_NULL_PTR});
    const std::string out = Captured([&] { EXPECT_EQ(mda_DbgTraceFields(0, loop), 0); });
    // The part of each line before the addresses.
    std::vector<std::string> heads;
    for (size_t at = 0; at < out.size();) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        // The line is cut at ", fld=", since the addresses after it change from run to run.
        heads.push_back(line.substr(0, line.find(", fld=")));
        EXPECT_NE(line.find(", data="), std::string::npos) << line;
        EXPECT_NE(line.find(", taddr="), std::string::npos) << line;
        at = end + 1;
    }
    const std::vector<std::string> expected = {
        "1: cnt=1, ptr surf",          "2: cnt=1, count num_edges",    "3: cnt=1, struct edges",
        "4: cnt=1, char  edges.sense", "5: cnt=1, ptr edges.edge",     "6: cnt=0, endstruct **No name**",
        "7: cnt=2, double weights",    "8: cnt=1, struct pair",        "9: cnt=1, int pair.k",
        "10: cnt=1, double pair.x",    "11: cnt=0, endstruct **No name**", "12: cnt=1, struct pair",
        "13: cnt=1, int pair.k",       "14: cnt=1, double pair.x",     "15: cnt=0, endstruct **No name**",
        "16: cnt=0, endent **No name**"};
    EXPECT_EQ(heads, expected) << out;
}

// A chain built by hand: an owner of 40 bytes whose first two words hold the members,
// a block of 16 bytes added first, one of 24 added second.
struct Chain {
    void **owner = nullptr;
    // The first block has no owner and starts the chain. The other two are added to it, and the
    // address of the owner word that holds each one is passed along, which the dump later prints
    // as its reference.
    Chain()
    {
        EXPECT_EQ(mda_AllocMem(0, nullptr, 40, reinterpret_cast<void **>(&owner)), 0);
        EXPECT_EQ(mda_AllocMem(0, owner, 16, &owner[0]), 0);
        EXPECT_EQ(mda_AllocMem(0, owner, 24, &owner[1]), 0);
    }
    // Freeing the owner is the single release for all three blocks, so a test that damages the
    // chain must repair it before this runs.
    ~Chain() { mda_FreeMem(0, owner); }
    // The block header lies directly in front of the memory handed to the user, so stepping back
    // by MDA_MBLOCK_SIZE reaches it.
    static MBlock *Header(void *user) { return reinterpret_cast<MBlock *>(static_cast<char *>(user) - MDA_MBLOCK_SIZE); }
};

// Builds the text the dump should give for one block from its live header, so no address has to be
// known beforehand. The extra text goes between the size and the colon.
std::string BlockText(long index, const MBlock *b, const char *extra = "")
{
    char text[512];
    std::snprintf(text, sizeof text, "Block %ld @ 0x%p,  type %d,  size %ld%s:\n   next block at 0x%p\n   referenced at 0x%p",
                  index, static_cast<const void *>(b), static_cast<int>(b->kind), static_cast<long>(b->size), extra,
                  static_cast<void *>(b->next), static_cast<void *>(b->link));
    std::string out = text;
    // link is the address of the pointer that refers to the block, and *link is what that pointer
    // holds now. A block without a link gets no arrow part.
    if (b->link) {
        std::snprintf(text, sizeof text, " (->0x%p)", *b->link);
        out += text;
    }
    return out;
}

TEST_F(DbgTest, PrintMemChainOfOwnerAndTwoMembers)
{
    Chain chain;
    MBlock *owner = Chain::Header(chain.owner), *second = Chain::Header(chain.owner[1]),
           *first = Chain::Header(chain.owner[0]);
    // The block added last follows the owner directly, so the walk goes owner, second, first.
    ASSERT_EQ(owner->next, second);
    // The total counts the headers too: 40 + 16 + 24 = 104 user bytes plus three headers.
    const long total = (40 + 16 + 24) + 3L * MDA_MBLOCK_SIZE;
    const std::string expected = BlockText(0, owner) + "\n\n" + BlockText(1, second) + "\n\n" + BlockText(2, first) +
                                 "\n\nTotal size of MBlocks: " + std::to_string(total) + "\n\n";
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgPrintMemChain(0, chain.owner), 0); }), expected);

    // A member pointer that no longer holds its block.
    void *kept = chain.owner[0];
    chain.owner[0] = chain.owner[1];
    const std::string wrong = Captured([&] { EXPECT_EQ(mda_DbgPrintMemChain(0, chain.owner), MDA_DBG_BADMEMREF); });
    EXPECT_NE(wrong.find(BlockText(1, second) + "  <- Warning: Incorrect reference\n\n"), std::string::npos) << wrong;
    // Put back, so that the next walk has only the damaged header to report.
    chain.owner[0] = kept;

    // A damaged header ends the walk.
    first->magic = 0;
    const std::string bad = Captured([&] { EXPECT_EQ(mda_DbgPrintMemChain(0, chain.owner), MDA_BAD_MBLOCK); });
    char line[128];
    // For a bad header the line stops after the warning: its next and reference pointers are not
    // printed.
    std::snprintf(line, sizeof line, "Block 2 @ 0x%p,  type 1,  size %ld  <- Warning: Bad MBlock header:\n\n",
                  static_cast<void *>(first), static_cast<long>(first->size));
    EXPECT_NE(bad.find(line), std::string::npos) << bad;
    // The damaged block is left out of the total, both its 16 bytes and its header, which leaves
    // 40 + 24 and two headers.
    EXPECT_NE(bad.find("Total size of MBlocks: " + std::to_string((40 + 24) + 2L * MDA_MBLOCK_SIZE) + "\n\n"),
              std::string::npos)
        << bad;
    // The header is restored before the destructor of Chain frees the block.
    first->magic = MDA_MBLOCK_MAGIC;
}

TEST_F(DbgTest, PrintMemChainShowsArrayExtents)
{
    const int model = Open();
    TMesh *m = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model, T_MESH, reinterpret_cast<void **>(&m)), 0);
    m->nu = 2;
    m->nv = 4;
    // With nu = 2 and nv = 4 this provides the array whose header carries the extents [2][4][3]
    // looked for below.
    ASSERT_EQ(mda_TraverseEntity(1, m, nullptr), 0);
    const std::string out = Captured([&] { EXPECT_EQ(mda_DbgPrintMemChain(0, m), 0); });
    EXPECT_NE(out.find(",  type 2,  size "), std::string::npos) << out;
    EXPECT_NE(out.find(",  dims [2][4][3]:\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
    // The record was never added to a model, so the test still owns it and frees the whole chain
    // through it.
    mda_FreeMem(0, m);
}

} // namespace
