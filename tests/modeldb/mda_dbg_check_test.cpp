// Tests of the consistency checks: back-references compared with the pointer fields,
// memory chains, paging-file copies and lock states, on healthy models and on faults
// planted by the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dof.h"
#include "mda_dbg_support.h"

namespace {

using namespace mda_dbg;

// The classic linear congruential generator, so that runs are the same everywhere.
struct Lcg {
    // Unsigned, so the multiplication in Next wraps modulo 2^32 by definition and the sequence is
    // the same on any platform.
    uint32_t state;
    int Next(int n)
    {
        // Bits 16 to 30 of the new state are the draw, 0 to 32767, and the remainder brings it
        // into 0 to n-1, so n must be positive. From state 12345 the new state is 2644521496, the
        // draw is 7584, and Next(4) gives 0.
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff) % n;
    }
};

// Sets a loop's surface handle without telling the back-references.
void PlantSurf(db_ptr loop, db_ptr surf)
{
    // A failed ASSERT in this helper leaves the helper alone; the calling test goes on, with the
    // failure recorded.
    TLoop *l = nullptr;
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, loop, reinterpret_cast<void **>(&l)), 0);
    // A plain assignment where mda_ModifyPtr would be the regular way: the old target keeps the
    // loop as a recorded parent and the new target never gains it. That disagreement is what the
    // tests then look for.
    l->surf = surf;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, loop), 0);
}

// Builds 40 leaves and 30 loops, shuffles pointers and deletes some loops through the regular
// calls, then expects silence and status 0 from the checks. It guards against false alarms, where
// the later tests guard against missed faults.
TEST_F(DbgTest, HealthyRandomModelPassesEveryCheck)
{
    const int model = Open();
    ASSERT_EQ(model, 1);
    Lcg rng{12345};
    std::vector<db_ptr> leaves;     // points and curves
    std::map<db_ptr, bool> live;    // every entity made, and whether it still lives
    // Every third entity is a curve, starting at 0, which gives 14 curves and 26 points. None of
    // them is deleted later, so the loops' targets stay valid throughout.
    for (int i = 0; i < 40; ++i) {
        const db_ptr h = i % 3 == 0 ? AddCurve(model) : AddPoint(model, i, -i);
        ASSERT_NE(h, MDA_NULL_PTR);
        leaves.push_back(h);
        live[h] = true;
    }
    std::vector<db_ptr> loops;
    for (int i = 0; i < 30; ++i) {
        std::vector<db_ptr> edges;
        // Next(4) gives 0 to 3 and the loop counts down to 0, so a loop gets one to four edges.
        // Leaves are drawn with repetition: the same leaf may appear in several edges and as the
        // surface too, which puts repeated parents in the back-references.
        for (int k = rng.Next(4); k >= 0; --k)
            edges.push_back(leaves[rng.Next(40)]);
        const db_ptr h = AddLoop(model, leaves[rng.Next(40)], edges);
        ASSERT_NE(h, MDA_NULL_PTR);
        loops.push_back(h);
        live[h] = true;
    }
    // Pointer changes through the back-reference operations, and deletions of loops.
    for (int i = 0; i < 40; ++i) {
        const db_ptr loop = loops[rng.Next(30)];
        // The same loop can be drawn again after its deletion, and a deleted handle must not be
        // locked or deleted a second time.
        if (!live[loop])
            continue;
        TLoop *l = nullptr;
        ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, loop, reinterpret_cast<void **>(&l)), 0);
        // About one draw in five clears the pointer, so the removal of a back-reference without a
        // new one is exercised as well. The second draw happens only for a non-null target, so
        // reordering these calls changes the whole sequence that follows.
        const db_ptr target = rng.Next(5) == 0 ? MDA_NULL_PTR : leaves[rng.Next(40)];
        // The test on num_edges keeps Next from being called with 0, which would divide by zero.
        // It also sends a loop without edges to its surface pointer.
        if (rng.Next(2) == 0 || l->num_edges == 0)
            ASSERT_EQ(mda_ModifyPtr(loop, target, &l->surf), 0);
        else
            ASSERT_EQ(mda_ModifyPtr(loop, target, &l->edges[rng.Next(l->num_edges)].edge), 0);
        // The write lock is given back before the possible deletion below, so that no lock of this
        // test is outstanding when the loop goes.
        ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, loop), 0);
        if (rng.Next(4) == 0) {
            ASSERT_EQ(mda_DeleteEntity(0, loop), 0);
            live[loop] = false;
        }
    }
    long alive = 0, deleted = 0;
    // The conditional yields one of the two counters itself, not a copy, so the addition lands in
    // it. Together they reach 70, the 40 leaves and 30 loops.
    for (const auto &[h, is_live] : live)
        (is_live ? alive : deleted) += 1;
    // Without at least one deletion the run would prove nothing about deleted entries, so a
    // changed seed or loop count that deletes none fails here.
    ASSERT_GT(deleted, 0);

    // The four calls cover one model and all models, for the back-references alone and for the
    // full check. The captured text must be empty, so a message fails the test even if the status
    // is 0.
    EXPECT_EQ(Captured([&] {
                  EXPECT_EQ(mda_DbgCheckBackPtrs(0, model), 0);
                  EXPECT_EQ(mda_DbgCheckBackPtrs(MDA_DBG_ALL_MODELS, 0), 0);
                  EXPECT_EQ(mda_DbgCheckModel(0, model), 0);
                  EXPECT_EQ(mda_DbgCheckAllModels(0), 0);
              }),
              "");
    // With the verbose flag a healthy model yields one header line and nothing else. Its numbers
    // are compared with the test's own bookkeeping in live, not with another count from the
    // library.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckAllModels(MDA_DBG_VERBOSE), 0); }),
              "Checking model 1 \"dbg\" (" + std::to_string(alive) + " ents, " + std::to_string(deleted) +
                  " deleted, 0 locked)\n");
    // Repeated after the checks in several tests: a check that reports through its output and
    // status must not leave messages pending behind it.
    EXPECT_EQ(mpm_PendingCount(), 0);
}

// One planted change gives two findings. The recorded table still lists the loop under a, which no
// field confirms, and lacks it under b, which the field now names.
TEST_F(DbgTest, PointerChangedBehindTheBackReferencesIsNamed)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1, 1);
    const db_ptr b = AddPoint(model, 2, 2);
    const db_ptr loop = AddLoop(model, a, {});
    // The expected texts write the handle as #1:3. The value is the model number shifted left by
    // 27 bits plus the index: 0x8000000 + 3.
    ASSERT_EQ(loop, 0x8000003u);
    PlantSurf(loop, b);

    const std::string expected = "Inconsistencies in references to #1:1:\n"
                                 "   mda_Delete/ModifyPtr was not called from parent #1:3.\n"
                                 "Inconsistencies in references to #1:2:\n"
                                 "   mda_Add/ModifyPtr was not called from parent #1:3.\n";
    // A surplus recorded parent is blamed on a missing Delete or Modify call, a lacking one on a
    // missing Add or Modify call. The exact comparison also fixes the order of the findings by
    // entity.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckBackPtrs(0, model), MDA_BAD_BACKPTRS); }), expected);
    // The model's own back-references are as they were, and the check can run again.
    EXPECT_EQ(Parents(a), std::vector<db_ptr>{loop});
    EXPECT_TRUE(Parents(b).empty());
    // The check has to put back the model's tracking state even when it ends with a finding;
    // otherwise later pointer changes would go unrecorded.
    EXPECT_EQ(mda_Models[model].keep_backptrs, 1);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckBackPtrs(MDA_DBG_ALL_MODELS, 0), MDA_BAD_BACKPTRS); }), expected);
    EXPECT_EQ(mpm_PendingCount(), 0);
}

// The loop names a twice, as surface and as edge, so a has the loop recorded twice. With the
// surface cleared, one field stands against two records, and one line is expected. A comparison
// that asked merely whether the loop is among the parents would miss it.
TEST_F(DbgTest, RepeatedReferencesAreCountedOneByOne)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1, 1);
    const db_ptr loop = AddLoop(model, a, {a});
    ASSERT_EQ(Parents(a), (std::vector<db_ptr>{loop, loop}));
    PlantSurf(loop, MDA_NULL_PTR); // one of the two references is gone
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckBackPtrs(0, model), MDA_BAD_BACKPTRS); }),
              "Inconsistencies in references to #1:1:\n   mda_Delete/ModifyPtr was not called from parent #1:2.\n");
}

// A model opened without back-references has nothing to compare, which counts as a notice with
// status 0 and not as a fault. The two fields are read afterwards to show that the check did not
// leave a table behind or switch tracking on.
TEST_F(DbgTest, CheckBackPtrsWithoutATable)
{
    const int model = Open(0);
    AddPoint(model, 1, 1);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckBackPtrs(0, model), 0); }), "No backpointer information in model.\n");
    EXPECT_EQ(mda_Models[model].backptrs, nullptr);
    EXPECT_EQ(mda_Models[model].keep_backptrs, 0);
    // Model 0 is accepted and does nothing, while 9, which is not open, is an error.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckBackPtrs(0, 0), 0); }), "");
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, 9), MDA_INVALID_MODEL);
}

// The first model is healthy and the second has the planted fault, so the check must go past a
// good model and still return the code of the bad one.
TEST_F(DbgTest, CheckAllModelsReportsTheFirstFinding)
{
    const int first = Open(1, 0, "");
    const int second = Open(1, 0, "broken");
    const db_ptr a = AddPoint(second, 1, 1);
    const db_ptr b = AddPoint(second, 2, 2);
    const db_ptr loop = AddLoop(second, a, {});
    AddPoint(first, 0, 0);
    PlantSurf(loop, b);
    void *record = nullptr;
    // Shows up as 1 locked in the second header, but is no finding by itself. It is given back at
    // the end of the test.
    ASSERT_EQ(mda_Lock(0, a, &record), 0); // a lock left outstanding
    const std::string out = Captured([&] { EXPECT_EQ(mda_DbgCheckAllModels(MDA_DBG_VERBOSE), MDA_BAD_BACKPTRS); });
    EXPECT_EQ(out, "Checking model 1 \"*** Not Named ***\" (1 ents, 0 deleted, 0 locked)\n"
                   "Checking model 2 \"broken\" (3 ents, 0 deleted, 1 locked)\n"
                   "Inconsistencies in references to #2:1:\n"
                   "   mda_Delete/ModifyPtr was not called from parent #2:3.\n"
                   "Inconsistencies in references to #2:2:\n"
                   "   mda_Add/ModifyPtr was not called from parent #2:3.\n");
    // The fault is still in place here, so status 0 and empty output show that the disable flag
    // overrides both the check and the verbose header.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckAllModels(MDA_DBG_DISABLE | MDA_DBG_VERBOSE), 0); }), "");
    ASSERT_EQ(mda_Unlock(0, a), 0);
}

// Faults are planted straight into the record in memory. The lock is held throughout so that c and
// the block headers stay valid and the check meets these very bytes; each fault is undone before
// the next step.
TEST_F(DbgTest, BrokenMemoryChainIsFound)
{
    const int model = Open();
    const db_ptr curve = AddCurve(model);
    TCurve *c = nullptr;
    ASSERT_EQ(mda_Lock(0, curve, reinterpret_cast<void **>(&c)), 0);
    // The member points at the data of its block, and the header lies MDA_MBLOCK_SIZE bytes in
    // front of it, so stepping back by that much reaches the header.
    auto *knots = reinterpret_cast<MBlock *>(reinterpret_cast<char *>(c->knots) - MDA_MBLOCK_SIZE);

    // A damaged block header.
    knots->magic = 0x12345678;
    std::string out = Captured([&] {
        EXPECT_EQ(mda_DbgCheckEntity(curve), MDA_BAD_MBLOCK);
        EXPECT_EQ(mda_DbgCheckModel(0, model), MDA_BAD_MBLOCK);
    });
    char address[64];
    // What %p prints depends on the C library, so the expected text is formatted here with the
    // same pattern and not written out as a literal.
    std::snprintf(address, sizeof address, "Bad MBlock found at address 0x%p.", static_cast<void *>(knots));
    EXPECT_NE(out.find("*** Error (MDA_BAD_MBLOCK) ***"), std::string::npos) << out;
    EXPECT_NE(out.find(address), std::string::npos) << out;
    knots->magic = MDA_MBLOCK_MAGIC;

    // A member pointer that does not hold its block.
    double *kept = c->knots;
    // The address belongs to a sound block of the same chain, but to the one of another member.
    // The headers are intact, so the fault can be found only by matching members with blocks.
    c->knots = c->ctrl_pts;
    out = Captured([&] { EXPECT_EQ(mda_DbgCheckEntity(curve), MDA_DBG_BADMEMREF); });
    EXPECT_NE(out.find("*** Error (MDA_DBG_BADMEMREF) ***"), std::string::npos) << out;
    EXPECT_NE(out.find("Invalid memory reference found in entity 0x8000001."), std::string::npos) << out;
    c->knots = kept;

    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckEntity(curve), 0); }), "");
    ASSERT_EQ(mda_Unlock(0, curve), 0);
    EXPECT_EQ(mpm_PendingCount(), 0);
}

// A fault planted in the paging-file copy of a curve (blocks: record, ctrl_pts, knots).
struct DiskCase {
    const char *name;
    // Counted from the start of the image, which begins with the header of block 0.
    size_t at;       // byte of the copy to overwrite
    bool word;       // a pointer-sized word, else an int32
    long value;
    int32_t code;    // what the check returns
    std::vector<std::string> texts;
};

// Overwrites a few bytes of the curve's copy on disk, runs the checks, and puts the good image
// back. The curve must be out of the cache, or its record in memory would be checked in place of
// the file.
TEST_F(DbgTest, DamagedPagingFileCopyIsFound)
{
    const size_t link_variable = MDA_MBLOCK_SIZE + offsetof(TCurve, ctrl_pts); // in block 0, names block 1
    // Offset where block 1 begins: the header of block 0 plus the record rounded up to a multiple
    // of 4. A record of 118 bytes would count as 120.
    const size_t record_block = (sizeof(TCurve) + 3) / 4 * 4 + MDA_MBLOCK_SIZE;
    // Block 1 holds the control points, 8 doubles or 64 bytes, behind its own header; the header
    // of block 2 follows.
    const size_t last_block = record_block + 8 * 8 + MDA_MBLOCK_SIZE;
    // The last case expects two messages. The size of 200000 merely draws a warning, and the walk
    // then fails at block 2, whose code is the one returned.
    const DiskCase cases[] = {
        {"work field out of the chain", offsetof(MBlock, work), false, 9, MDA_DBG_BADBLOCKNUM,
         {"*** Error (MDA_DBG_BADBLOCKNUM) ***", "Bad block number (9) in DBlock chain for entity 0x8000001."}},
        {"link variable out of the chain", link_variable, true, 7, MDA_DBG_BADPTRNUM,
         {"*** Error (MDA_DBG_BADPTRNUM) ***", "Bad pointer block number (7) in DBlock chain for entity 0x8000001."}},
        {"huge last block", last_block + offsetof(MBlock, size), false, 200000, MDA_DBG_BADBLOCKNUM,
         {"*** Warning (MDA_DBG_BIGDBLOCK) ***",
          "Questionably large disk block (200000 bytes) found in entity 0x8000001.",
          "Bad block number (2) in DBlock chain for entity 0x8000001."}},
    };
    const int model = Open();
    const db_ptr curve = AddCurve(model);
    for (int i = 0; i < 40; ++i) // push the curve out of the cache
        AddPoint(model, i, i);
    const mda_EntityEntry *entry = mda__HandleEntry(curve);
    ASSERT_FALSE(entry->status & MDA_INCACHE);
    dof_File *file = mda_Models[model].paging_file;
    const auto offset = static_cast<int32_t>(entry->disk);
    int32_t size = 0;
    ASSERT_EQ(dof_BlockSize(file, offset, &size), 0);
    std::vector<char> image(static_cast<size_t>(size));
    ASSERT_EQ(dof_Transfer(0, file, size, offset, image.data()), 0);
    // The untouched copy must pass first, so that the codes below can be put down to the planted
    // bytes.
    ASSERT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckEntity(curve), 0); }), "");

    for (const DiskCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> planted = image;
        // Uses the wider of the two write sizes for both kinds, so neither memcpy can run past the
        // image.
        ASSERT_LT(c.at + sizeof(intptr_t), planted.size());
        if (c.word) {
            // Copied bytewise, since the position in the char buffer need not be aligned for a
            // pointer-sized access. The widening to intptr_t matters where long is narrower than a
            // pointer.
            const intptr_t v = c.value;
            std::memcpy(&planted[c.at], &v, sizeof v);
        } else {
            const int32_t v = static_cast<int32_t>(c.value);
            std::memcpy(&planted[c.at], &v, sizeof v);
        }
        ASSERT_EQ(dof_Transfer(1, file, size, offset, planted.data()), 0);
        const std::string out = Captured([&] {
            EXPECT_EQ(mda_DbgCheckEntity(curve), c.code);
            EXPECT_EQ(mda_DbgCheckModel(0, model), c.code);
        });
        for (const std::string &text : c.texts)
            EXPECT_NE(out.find(text), std::string::npos) << out;
        // Each case starts from the clean image anyway; this write is what lets the final model
        // check after the loop pass.
        ASSERT_EQ(dof_Transfer(1, file, size, offset, image.data()), 0);
    }
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckModel(0, model), 0); }), "");
    EXPECT_EQ(mpm_PendingCount(), 0);
}

// The status word holds a lock count, shifted by MDA_LOCK_SHIFT, and a separate lock bit. The two
// must agree, and each case sets one without the other, starting from an unlocked entity.
TEST_F(DbgTest, WrongLockStateIsFound)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1, 1);
    mda_EntityEntry *entry = mda__HandleEntry(a);
    const uint32_t status = entry->status;
    const struct {
        const char *name;
        uint32_t planted;
        const char *text;
    } cases[] = {
        {"count without the lock bit", status | (1u << MDA_LOCK_SHIFT),
         "Lock count 1 does not match the lock state of entity #1:1 (0x8000001).\n"},
        {"lock bit without a count", status | MDA_RWLOCK,
         "Lock count 0 does not match the lock state of entity #1:1 (0x8000001).\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        entry->status = c.planted;
        EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckEntity(a), MDA_NOT_RWLOCKED); }), c.text);
        EXPECT_EQ(entry->status, c.planted); // the check changes nothing
        // The real status must return before the locks below, which would otherwise build on the
        // planted count.
        entry->status = status;
    }
    // A lock taken twice and given back once stays counted.
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, a, &record), 0);
    ASSERT_EQ(mda_Lock(0, a, &record), 0);
    ASSERT_EQ(mda_Unlock(0, a), 0);
    // Two locks less one unlock leave a count of 1 with the lock bit set, a consistent state that
    // the check accepts.
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckEntity(a), 0); }), "");
    EXPECT_EQ(mda_DbgCountLocked(0, model), 1);
    EXPECT_NE(MaskMloc(Captured([&] { mda_DbgPrintLocked(0, model); })).find("   Lock Count:  1\n"), std::string::npos);
    ASSERT_EQ(mda_Unlock(0, a), 0);
    EXPECT_EQ(mda_DbgCountLocked(0, model), 0);
}

TEST_F(DbgTest, FailedRebuildLeavesTheRecordedTables)
{
    const int model = Open();
    const db_ptr a = AddPoint(model, 1, 1);
    const db_ptr loop = AddLoop(model, a, {a});
    // The rebuild then has to read the loop from the paging file, where the damage is planted.
    for (int i = 0; i < 40; ++i) // push the loop out of the cache
        AddPoint(model, i, i);
    const mda_EntityEntry *entry = mda__HandleEntry(loop);
    ASSERT_FALSE(entry->status & MDA_INCACHE);
    // Remembered so that the test can tell the recorded table itself from a rebuilt one with equal
    // contents.
    mda_PagedArray *table = mda_Models[model].backptrs;
    // A paging-file copy that cannot be read back makes the rebuild fail.
    dof_File *file = mda_Models[model].paging_file;
    const auto offset = static_cast<int32_t>(entry->disk);
    int32_t size = 0;
    ASSERT_EQ(dof_BlockSize(file, offset, &size), 0);
    std::vector<char> image(static_cast<size_t>(size));
    ASSERT_EQ(dof_Transfer(0, file, size, offset, image.data()), 0);
    std::vector<char> planted = image;
    const int32_t bad = 5;
    // The image starts with the header of block 0, so this overwrites its work field, the same
    // field as in the first case of the damaged-copy test.
    std::memcpy(&planted[offsetof(MBlock, work)], &bad, sizeof bad);
    ASSERT_EQ(dof_Transfer(1, file, size, offset, planted.data()), 0);

    const int status = mda_DbgCheckBackPtrs(0, model);
    EXPECT_NE(status, 0);
    // A rebuild that could not finish must not pass for a completed comparison with differences,
    // since its table is incomplete.
    EXPECT_NE(status, MDA_BAD_BACKPTRS);
    EXPECT_EQ(mda_Models[model].backptrs, table);
    EXPECT_EQ(Parents(a), (std::vector<db_ptr>{loop, loop}));
    // This check ran outside Captured, so messages left over from its failure are dropped here
    // before the next run.
    mpm_DiscardPending(0);

    ASSERT_EQ(dof_Transfer(1, file, size, offset, image.data()), 0);
    EXPECT_EQ(Captured([&] { EXPECT_EQ(mda_DbgCheckBackPtrs(0, model), 0); }), "");
}

} // namespace
