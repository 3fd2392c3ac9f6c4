// Tests of the list manager: position codes, cursor, cycling, block reuse, failures.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "mpm.h"
#include "olm.h"
#include "otm.h"
#include "zox.h"

namespace {

// Init and terminate around a test give it its own message state, so the pending counts and last
// codes checked below start from zero.
class OlmTest : public ::testing::Test {
protected:
    void SetUp() override { zox_Init(0); }
    void TearDown() override { zox_Terminate(0); }

    // Prints every pending message and returns what reached standard error.
    static std::string FlushedText()
    {
        ::testing::internal::CaptureStderr();
        // Flushing also empties the pending messages, which lets tests that loop over cases
        // compare the exact text of one case at a time.
        mpm_FlushPending(MPM_FLUSH_ALL);
        return ::testing::internal::GetCapturedStderr();
    }
};

// Copying the bytes makes no demand on the alignment or type of the record; data must point to at
// least sizeof(int) bytes.
int Value(const void *data)
{
    int v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

// The list's values walked through the links, checking both directions agree.
std::vector<int> Contents(const olm_List *list)
{
    std::vector<int> out;
    const olm_Node *prev = nullptr;
    for (olm_Node *n = list->head; n; n = n->next) {
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_EQ(n->prev, prev);
        out.push_back(Value(olm_NodeData(n)));
        prev = n;
    }
    // For an empty list prev is still null, so this also requires a null tail.
    EXPECT_EQ(list->tail, prev);
    EXPECT_EQ(static_cast<size_t>(list->count), out.size());
    return out;
}

int BlockCount(const olm_List *list)
{
    int n = 0;
    for (const olm_Block *b = list->blocks; b; b = b->next)
        ++n;
    return n;
}

// Free nodes are chained through the same next link as nodes in the list, so a node can be in one
// of the two chains at a time.
int FreeCount(const olm_List *list)
{
    int n = 0;
    for (const olm_Node *f = list->free; f; f = f->next)
        ++n;
    return n;
}

// Value at the cursor, or nullopt without one.
std::optional<int> CursorValue(const olm_List *list)
{
    if (!list->cursor)
        return std::nullopt;
    return Value(olm_NodeData(list->cursor));
}

// The caller owns the list and must pass it to olm_Delete. Small values of per_block make a test
// cross block boundaries after a few inserts.
olm_List *IntList(int per_block = 10)
{
    olm_List *list = olm_Create(0, sizeof(int), per_block, nullptr);
    EXPECT_NE(list, nullptr);
    return list;
}

// The address handed over is that of the parameter v, which is gone on return, so the tests work
// only because the list copies the value into its node.
void *Insert(olm_List *list, int position, int v) { return olm_Insert(0, list, position, &v); }

TEST_F(OlmTest, InsertAtHeadReversesAndCyclingWrapsAround)
{
    olm_List *list = IntList();
    Insert(list, OLM_HEAD, 'A');
    Insert(list, OLM_HEAD, 'B');
    Insert(list, OLM_HEAD, 'C');
    EXPECT_EQ(Contents(list), (std::vector<int>{'C', 'B', 'A'}));

    // A pass runs from head to tail and takes the cursor along, so the cursor's node is the one
    // just returned.
    for (int expected : {'C', 'B', 'A'}) {
        void *d = olm_Cycle(0, list);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Value(d), expected);
        EXPECT_EQ(d, olm_NodeData(list->cursor));
    }
    // The end of a pass is reported by one null, which also resets the count; the call after it
    // begins again at the head.
    EXPECT_EQ(olm_Cycle(0, list), nullptr);
    void *again = olm_Cycle(0, list);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Value(again), 'C');
    EXPECT_EQ(mpm_PendingCount(), 0);
    olm_Delete(0, list);
}

TEST_F(OlmTest, CyclingAnEmptyListGivesNullSilently)
{
    olm_List *list = IntList();
    EXPECT_EQ(olm_Cycle(0, list), nullptr);
    // The second call checks that the first null left no count behind.
    EXPECT_EQ(olm_Cycle(0, list), nullptr);
    EXPECT_EQ(mpm_PendingCount(), 0);
    olm_Delete(0, list);
}

TEST_F(OlmTest, InsertPositionsPlaceNodesAndMoveTheCursor)
{
    struct Step {
        int position;
        int value;
        std::vector<int> after;
    };
    // Each step's inserted node becomes the cursor, so 0 inserts before the last insert.
    const std::vector<Step> steps = {
        {OLM_CURSOR, 1, {1}},          // empty list: at the head
        {OLM_TAIL, 2, {1, 2}},         // append
        {OLM_TAIL, 3, {1, 2, 3}},      //
        {OLM_CURSOR, 4, {1, 2, 4, 3}}, // before the cursor (3)
        {OLM_HEAD, 5, {5, 1, 2, 4, 3}},
        {OLM_CURSOR, 6, {6, 5, 1, 2, 4, 3}}, // cursor is the head: new head
        {3, 7, {6, 5, 7, 1, 2, 4, 3}},       // n >= 2: becomes the n-th
        {8, 8, {6, 5, 7, 1, 2, 4, 3, 8}},    // after the 7th (the tail)
        {1, 9, {6, 5, 7, 1, 2, 4, 3, 8, 9}}, // n = 1: after the cursor
        {-7, 10, {6, 5, 7, 1, 2, 4, 3, 8, 10, 9}}, // other negatives act as the cursor
    };
    // With 4 nodes to a block the ten inserts spread over three blocks, so list order and memory
    // order differ.
    olm_List *list = IntList(4);
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "insert " << s.value << " at " << s.position);
        void *d = Insert(list, s.position, s.value);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Value(d), s.value);
        // The steps depend on this: the cursor left by one insert is the reference point for the
        // next one at OLM_CURSOR or 1.
        EXPECT_EQ(d, olm_NodeData(list->cursor));
        EXPECT_EQ(Contents(list), s.after);
    }
    EXPECT_EQ(mpm_PendingCount(), 0);
    olm_Delete(0, list);
}

TEST_F(OlmTest, InsertAtPositiveCodeOnEmptyListGoesToTheHead)
{
    olm_List *list = IntList();
    // Position 5 would be refused on a list of two nodes, but with no nodes a positive code means
    // the head and issues nothing.
    ASSERT_NE(Insert(list, 5, 42), nullptr);
    EXPECT_EQ(Contents(list), std::vector<int>{42});
    EXPECT_EQ(mpm_PendingCount(), 0);
    olm_Delete(0, list);
}

TEST_F(OlmTest, InsertBeyondTheListIsRefusedWithOneMessage)
{
    olm_List *list = IntList();
    Insert(list, OLM_TAIL, 1);
    Insert(list, OLM_TAIL, 2);
    // An insert at n needs a node n - 1 to follow. With two nodes, 3 would append, while 4 looks
    // for a third node and fails. The message quotes the caller's 4, not the 3 that was searched
    // for.
    EXPECT_EQ(Insert(list, 4, 3), nullptr);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(mpm_PendingCount(), 1);
    EXPECT_EQ(mpm_LastCode(), OLM_INVALIDPOSITION);
    EXPECT_EQ(FlushedText(), "*** Error (OLM_INVALIDPOSITION) ***\nInvalid position = 4\n\n");
    olm_Delete(0, list);
}

TEST_F(OlmTest, GetBeyondTheListIssuesInvalidPosition)
{
    olm_List *list = IntList();
    Insert(list, OLM_TAIL, 1);
    Insert(list, OLM_TAIL, 2);
    // A lookup needs the node itself, so 3 is already out of range here, although an insert at 3
    // would be accepted.
    EXPECT_EQ(olm_Get(0, list, 3), nullptr);
    EXPECT_EQ(mpm_LastCode(), OLM_INVALIDPOSITION);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_EQ(mpm_PendingCount(), 1);
    EXPECT_EQ(FlushedText(), "*** Error (OLM_INVALIDPOSITION) ***\nInvalid position = 3\n\n");
    olm_Delete(0, list);
}

TEST_F(OlmTest, GetMovesTheCursorAndRestartsCycling)
{
    olm_List *list = IntList();
    for (int v : {10, 20, 30, 40})
        Insert(list, OLM_TAIL, v);
    struct Case {
        int position;
        int expected;
    };
    // The cases share one list and their order matters: OLM_CURSOR gives 20 because the case
    // before it left the cursor on the second node.
    for (const Case c : {Case{OLM_HEAD, 10}, Case{OLM_TAIL, 40}, Case{2, 20}, Case{OLM_CURSOR, 20},
                         Case{4, 40}, Case{1, 10}}) {
        SCOPED_TRACE(c.position);
        void *d = olm_Get(0, list, c.position);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(Value(d), c.expected);
        EXPECT_EQ(CursorValue(list), c.expected);
    }
    // A lookup in the middle of a pass starts the next pass at the head.
    EXPECT_EQ(Value(olm_Cycle(0, list)), 10);
    EXPECT_EQ(Value(olm_Cycle(0, list)), 20);
    // This moves the cursor to 30 and sets the count to zero. If the pass went on from the cursor,
    // the next call would give 40 instead of 10.
    olm_Get(0, list, 3);
    EXPECT_EQ(Value(olm_Cycle(0, list)), 10);
    EXPECT_EQ(mpm_PendingCount(), 0);
    olm_Delete(0, list);
}

TEST_F(OlmTest, GetOnAnEmptyListGivesNullSilently)
{
    olm_List *list = IntList();
    // These codes find nothing without a complaint; a positive position on an empty list would
    // issue a message instead.
    for (int position : {OLM_HEAD, OLM_TAIL, OLM_CURSOR})
        EXPECT_EQ(olm_Get(0, list, position), nullptr) << position;
    EXPECT_EQ(mpm_PendingCount(), 0);
    olm_Delete(0, list);
}

TEST_F(OlmTest, RemoveFromAnEmptyListFailsWithoutAMessage)
{
    olm_List *list = IntList();
    for (int position : {OLM_HEAD, OLM_TAIL, OLM_CURSOR}) {
        SCOPED_TRACE(position);
        // The failure is told by the return value alone: nothing is pending and the last code
        // stays 0. Callers therefore cannot rely on a message to notice it.
        EXPECT_EQ(olm_Remove(0, list, position), OLM_INVALIDPOSITION);
        EXPECT_EQ(mpm_PendingCount(), 0);
        EXPECT_EQ(mpm_LastCode(), 0);
    }
    olm_Delete(0, list);
}

TEST_F(OlmTest, RemoveOfAMissingNodeIsNeverASuccessEvenAfterAnUnrelatedIssue)
{
    olm_List *list = IntList();
    // A stale code of another module must not be handed back.
    mpm_IssueMessage(0, OTM_NOTFOUND, MPM_ERROR);
    // The last code is now that of the other module. Returning it would mislead the caller, so the
    // removal has to give its own code and leave the one pending message as it is.
    EXPECT_EQ(olm_Remove(0, list, OLM_HEAD), OLM_INVALIDPOSITION);
    EXPECT_EQ(mpm_PendingCount(), 1);
    olm_Delete(0, list);
}

TEST_F(OlmTest, RemoveBeyondTheListIssuesInvalidPosition)
{
    olm_List *list = IntList();
    Insert(list, OLM_TAIL, 1);
    EXPECT_EQ(olm_Remove(0, list, 2), OLM_INVALIDPOSITION);
    EXPECT_EQ(Contents(list), std::vector<int>{1});
    EXPECT_EQ(FlushedText(), "*** Error (OLM_INVALIDPOSITION) ***\nInvalid position = 2\n\n");
    olm_Delete(0, list);
}

TEST_F(OlmTest, RemoveKeepsOrMovesTheCursor)
{
    struct Case {
        const char *what;
        // The position is applied with olm_Get before the removal, since a lookup is what moves
        // the cursor.
        int cursor_at; // position that sets the cursor first
        int remove_at;
        std::vector<int> after;
        std::optional<int> cursor;
    };
    // Removing another node leaves the cursor on its value. Removing the cursor's own node moves
    // it to the next one, or to the previous one at the tail.
    const std::vector<Case> cases = {
        {"other node before the cursor", 3, OLM_HEAD, {2, 3, 4}, 3},
        {"other node after the cursor", 2, OLM_TAIL, {1, 2, 3}, 2},
        {"cursor in the middle: its next", 2, OLM_CURSOR, {1, 3, 4}, 3},
        {"cursor at the tail: its previous", 4, OLM_CURSOR, {1, 2, 3}, 3},
        {"cursor at the head, removed as head", 1, OLM_HEAD, {2, 3, 4}, 2},
        {"the n-th node, cursor elsewhere", 1, 3, {1, 2, 4}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        olm_List *list = IntList(3);
        for (int v : {1, 2, 3, 4})
            Insert(list, OLM_TAIL, v);
        ASSERT_NE(olm_Get(0, list, c.cursor_at), nullptr);
        EXPECT_EQ(olm_Remove(0, list, c.remove_at), 0);
        EXPECT_EQ(Contents(list), c.after);
        EXPECT_EQ(CursorValue(list), c.cursor);
        // Four nodes at 3 to a block take two blocks. After the removal 3 of the 6 nodes are in
        // use, so 3 * 2 - 3 = 3 must be free.
        EXPECT_EQ(FreeCount(list), 3 * BlockCount(list) - 3);
        olm_Delete(0, list);
    }
    EXPECT_EQ(mpm_PendingCount(), 0);
}

TEST_F(OlmTest, RemovingTheLastNodeEmptiesTheList)
{
    olm_List *list = IntList();
    Insert(list, OLM_TAIL, 7);
    // The removed node has neither a next nor a previous node to take the cursor, so head, tail
    // and cursor must become null together.
    EXPECT_EQ(olm_Remove(0, list, OLM_CURSOR), 0);
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(list->tail, nullptr);
    EXPECT_EQ(list->cursor, nullptr);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(olm_Cycle(0, list), nullptr);
    olm_Delete(0, list);
}

TEST_F(OlmTest, RemovedNodesAreReusedBeforeANewBlock)
{
    // Two nodes to a block fill it after two inserts, so the node freed below is the single one
    // available.
    olm_List *list = IntList(2);
    void *a = Insert(list, OLM_TAIL, 1);
    Insert(list, OLM_TAIL, 2);
    ASSERT_EQ(BlockCount(list), 1);
    EXPECT_EQ(olm_Remove(0, list, OLM_HEAD), 0);
    void *c = Insert(list, OLM_TAIL, 3);
    // The same address shows that the freed node was taken again. Pointers to a removed record
    // therefore end up showing another record's data.
    EXPECT_EQ(c, a);
    EXPECT_EQ(BlockCount(list), 1);
    // The values 2 and 3 occupy both nodes of the block, so this insert has to allocate.
    Insert(list, OLM_TAIL, 4);
    EXPECT_EQ(BlockCount(list), 2);
    EXPECT_EQ(Contents(list), (std::vector<int>{2, 3, 4}));
    olm_Delete(0, list);
}

TEST_F(OlmTest, ClearKeepsTheBlocksForTheNextInserts)
{
    olm_List *list = IntList(10);
    for (int i = 0; i < 25; ++i)
        Insert(list, OLM_TAIL, i);
    // 25 nodes at 10 to a block need three blocks, with 5 nodes left over.
    ASSERT_EQ(BlockCount(list), 3);
    EXPECT_EQ(olm_Clear(0, list), 0);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(list->tail, nullptr);
    EXPECT_EQ(list->cursor, nullptr);
    // The 25 cleared nodes join the 5 unused ones, so the 30 inserts below fit and the 31st needs
    // a fourth block.
    EXPECT_EQ(FreeCount(list), 30);
    EXPECT_EQ(olm_Cycle(0, list), nullptr);

    std::vector<int> expected;
    for (int i = 0; i < 30; ++i) {
        Insert(list, OLM_TAIL, 100 + i);
        expected.push_back(100 + i);
    }
    EXPECT_EQ(BlockCount(list), 3);
    EXPECT_EQ(Contents(list), expected);
    Insert(list, OLM_TAIL, 130);
    EXPECT_EQ(BlockCount(list), 4);
    olm_Delete(0, list);
}

TEST_F(OlmTest, ClearResetsAPassInProgress)
{
    olm_List *list = IntList();
    Insert(list, OLM_TAIL, 1);
    Insert(list, OLM_TAIL, 2);
    // This leaves the count at 1. If olm_Clear kept it, the call after the new insert would be the
    // second of a pass over one node and would return null instead of 3.
    olm_Cycle(0, list);
    olm_Clear(0, list);
    Insert(list, OLM_TAIL, 3);
    void *d = olm_Cycle(0, list);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Value(d), 3);
    olm_Delete(0, list);
}

TEST_F(OlmTest, NodeDataFollowsTheHeaderAtTheStride)
{
    struct Case {
        int data_size;
        // For 9 bytes of data, 9 + 16 = 25 is rounded up to 32; for 8 bytes, 24 is already a
        // multiple of 8 and stays.
        int stride; // data + 16-byte header, rounded up to 8
    };
    // The strides in the table assume this header size and have to be worked out again if the
    // node's header changes.
    static_assert(sizeof(olm_Node) == 16);
    for (const Case c : {Case{1, 24}, Case{4, 24}, Case{8, 24}, Case{9, 32}, Case{16, 32}, Case{17, 40},
                         Case{100, 120}}) {
        SCOPED_TRACE(c.data_size);
        olm_List *list = olm_Create(0, c.data_size, 3, nullptr);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->stride, c.stride);
        std::vector<unsigned char> pattern(static_cast<size_t>(c.data_size));
        // Bytes differ within a record, so a shifted or shortened copy shows. For 100 bytes the
        // value passes 255 and wraps: index 96 gives 0.
        for (size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<unsigned char>(0xA0 + i);
        std::vector<char *> data;
        for (int i = 0; i < 3; ++i) {
            char *d = static_cast<char *>(olm_Insert(0, list, OLM_TAIL, pattern.data()));
            ASSERT_NE(d, nullptr);
            // An appended node is the tail, so its data must begin directly behind the tail's
            // header.
            EXPECT_EQ(d, reinterpret_cast<char *>(list->tail) + sizeof(olm_Node));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % 8, 0u);
            EXPECT_EQ(std::memcmp(d, pattern.data(), pattern.size()), 0);
            data.push_back(d);
        }
        // One block: the nodes lie at the stride, in address order.
        EXPECT_EQ(data[1] - data[0], c.stride);
        EXPECT_EQ(data[2] - data[1], c.stride);
        olm_Delete(0, list);
    }
}

TEST_F(OlmTest, InsertWithoutDataGivesAZeroedRecordEvenInAReusedNode)
{
    // One node to a block forces the second insert to take the node that still holds the 0xFF
    // bytes.
    olm_List *list = olm_Create(0, 12, 1, nullptr);
    const unsigned char ones[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    olm_Insert(0, list, OLM_TAIL, ones);
    olm_Remove(0, list, OLM_HEAD);
    // A null data pointer asks for a zeroed record, so old contents must be wiped and not just
    // left uncopied.
    unsigned char *d = static_cast<unsigned char *>(olm_Insert(0, list, OLM_TAIL, nullptr));
    ASSERT_NE(d, nullptr);
    const unsigned char zeros[12] = {};
    EXPECT_EQ(std::memcmp(d, zeros, sizeof zeros), 0);
    olm_Delete(0, list);
}

TEST_F(OlmTest, CreateKeepsTheUserWordAndStartsWithOneBlock)
{
    int owner = 0;
    olm_List *list = olm_Create(0, 8, 5, &owner);
    ASSERT_NE(list, nullptr);
    // The pointer is compared by address: the list stores the word as given.
    EXPECT_EQ(list->user, &owner);
    EXPECT_EQ(list->data_size, 8);
    EXPECT_EQ(list->nodes_per_block, 5);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->cycle, 0);
    // The first block is allocated at creation, so the first five inserts need no new one.
    EXPECT_EQ(BlockCount(list), 1);
    EXPECT_EQ(FreeCount(list), 5);
    EXPECT_EQ(olm_Delete(0, list), 0);
}

TEST_F(OlmTest, CreateRefusesBadSizes)
{
    struct Case {
        int data_size;
        int per_block;
        const char *text;
    };
    // The message quotes whichever argument was refused, the data size or the nodes per block.
    // INT_MAX is positive but leaves no room in an int for the 16-byte header, so it is refused as
    // well.
    for (const Case c : {Case{0, 10, "Invalid size = 0\n"}, Case{-5, 10, "Invalid size = -5\n"},
                         Case{4, 0, "Invalid size = 0\n"}, Case{4, -1, "Invalid size = -1\n"},
                         Case{INT_MAX, 1, "Invalid size = 2147483647\n"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(olm_Create(0, c.data_size, c.per_block, nullptr), nullptr);
        EXPECT_EQ(mpm_LastCode(), OLM_INVALIDSIZE);
        EXPECT_EQ(FlushedText(), std::string("*** Error (OLM_INVALIDSIZE) ***\n") + c.text + "\n");
    }
}

TEST_F(OlmTest, EveryOperationRefusesANullList)
{
    struct Case {
        const char *what;
        // Lambdas without captures convert to a plain function pointer, which lets calls with
        // different return types share one table.
        bool (*call)(); // true when the call reported failure
    };
    const Case cases[] = {
        {"insert", [] { return olm_Insert(0, nullptr, OLM_HEAD, nullptr) == nullptr; }},
        {"remove", [] { return olm_Remove(0, nullptr, OLM_HEAD) == OLM_NULLPOINTER; }},
        {"get", [] { return olm_Get(0, nullptr, OLM_HEAD) == nullptr; }},
        {"cycle", [] { return olm_Cycle(0, nullptr) == nullptr; }},
        {"clear", [] { return olm_Clear(0, nullptr) == OLM_NULLPOINTER; }},
        {"delete", [] { return olm_Delete(0, nullptr) == OLM_NULLPOINTER; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.call());
        EXPECT_EQ(mpm_LastCode(), OLM_NULLPOINTER);
        // Flushing in the loop clears the message, so the next case is compared with its own text
        // alone.
        EXPECT_EQ(FlushedText(), "*** Error (OLM_NULLPOINTER) ***\nNULL pointer\n\n");
    }
}

TEST_F(OlmTest, CyclingThatLosesItsPlaceReportsAndRestarts)
{
    olm_List *list = IntList();
    Insert(list, OLM_TAIL, 1);
    Insert(list, OLM_TAIL, 2);
    EXPECT_EQ(Value(olm_Cycle(0, list)), 1);
    EXPECT_EQ(Value(olm_Cycle(0, list)), 2);
    // Appending leaves the pass where it is, at the new tail, with one node "to go".
    Insert(list, OLM_TAIL, 3);
    // The count is 2 and the insert moved the cursor to the new tail. A third call is within the
    // three nodes, but the cursor has no next node, so the pass reports an error and resets the
    // count instead of ending silently.
    EXPECT_EQ(olm_Cycle(0, list), nullptr);
    EXPECT_EQ(mpm_LastCode(), OLM_NULLPOINTER);
    EXPECT_EQ(mpm_PendingCount(), 1);
    void *d = olm_Cycle(0, list);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Value(d), 1);
    olm_Delete(0, list);
}

TEST_F(OlmTest, RegisterFillsTheCatalogSlot)
{
    // The test registers nothing itself; the slot must be filled by the time SetUp has run
    // zox_Init.
    const zox_MsgCatalog &slot = zox_CatalogRegistry[OLM_MODULE_ID];
    EXPECT_EQ(slot.count, 5);
    EXPECT_STREQ(slot.tag, "OLM");
    const char *const names[] = {"NOMEMORY", "INVALIDSIZE", "NULLPOINTER", "INVALIDPOSITION", "SIZENOTEQ"};
    const int kinds[] = {2, 1, 1, 1, 1};
    const char *const texts[] = {" Out of memory\n", " Invalid size = %d\n", " NULL pointer\n",
                                 " Invalid position = %d\n",
                                 " Data size one (%d) does not equal data size two (%d)\n"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(slot.names[i].name, names[i]);
        EXPECT_EQ(slot.names[i].kind, kinds[i]);
        // The text is reached through the entry's text_index, so the order of the texts array
        // itself is not fixed by this test.
        EXPECT_STREQ(slot.texts[slot.names[i].text_index], texts[i]);
    }
}

// ---- randomised comparison with a reference model of the position codes ----

// The list as a vector with a cursor index (-1: none) and the cycle count.
struct Model {
    std::vector<int> v;
    int cursor = -1;
    // Counts the calls made in the current pass; 0 means that the next one starts at the head.
    int cycle = 0;
    // Messages expected to be pending, set back to 0 when the test discards the real ones.
    int issued = 0;

    int Size() const { return static_cast<int>(v.size()); }
    // Index of the node at a position, or -1; counts a message for n > 0 beyond the end.
    int Find(int position, bool silent = false)
    {
        if (position == OLM_HEAD)
            cursor = v.empty() ? -1 : 0;
        else if (position == OLM_TAIL)
            cursor = Size() - 1;
        else if (position > 0) {
            // The count is reset before the range check, so a failed lookup ends the pass too.
            cycle = 0;
            if (position > Size()) {
                // A lookup past the end is not without effect: the cursor stays on the last node,
                // or at -1 for an empty list.
                cursor = Size() - 1;
                // Insert looks up silently and counts its own message, so a refused insert counts
                // one and not two.
                if (!silent)
                    ++issued;
                return -1;
            }
            cursor = position - 1;
        }
        // Zero and the remaining negative codes reach this point with the cursor unchanged, so
        // they find the cursor's node but still restart cycling.
        cycle = 0;
        return cursor;
    }
    std::optional<int> Insert(int position, int value)
    {
        // Index of the node to insert behind; -1 puts the value at the head.
        int pred;
        if (position == OLM_HEAD)
            pred = -1;
        else if (position == OLM_TAIL)
            pred = Size() - 1;
        else if (position > 0) {
            pred = -1;
            if (!v.empty()) {
                // Position 1 becomes Find(0), the cursor, which is why it inserts after the
                // cursor. On this path the pass is also reset, while inserts at the head, the tail
                // or before the cursor leave the count as it is.
                pred = Find(position - 1, true);
                if (pred < 0) {
                    ++issued;
                    return std::nullopt;
                }
            }
        } else
            pred = cursor >= 0 ? cursor - 1 : -1;
        // With pred = -1 this is begin(), and with the last index it is end(), so head and tail
        // need no special case.
        v.insert(v.begin() + (pred + 1), value);
        cursor = pred + 1;
        return value;
    }
    bool Remove(int position)
    {
        // Find moves the cursor to the node it finds, so the old index has to be saved to be
        // restored afterwards.
        const int c = cursor;
        const int n = Find(position);
        // A failed removal keeps the cursor where Find put it, which is the last node for a
        // position beyond the end.
        if (n < 0)
            return false;
        v.erase(v.begin() + n);
        // Erasing shifts later indexes down by one: with the cursor at 2 and node 0 removed, the
        // same node is now at 1. If the cursor's own node went, index n is already its next node;
        // at the tail n - 1 is taken, which becomes -1 once the list is empty.
        if (n != c)
            cursor = c > n ? c - 1 : c;
        else
            cursor = n < Size() ? n : n - 1;
        cycle = 0;
        return true;
    }
    std::optional<int> Get(int position)
    {
        const int n = Find(position);
        if (n < 0)
            return std::nullopt;
        return v[static_cast<size_t>(n)];
    }
    std::optional<int> Cycle()
    {
        // The count goes up before the tests, so an insert between two calls does not hide a call
        // already made.
        const int k = cycle++;
        // With three nodes, k = 0, 1 and 2 give values and k = 3 ends the pass silently, since 4 >
        // 3.
        if (k + 1 > Size()) {
            cycle = 0;
            return std::nullopt;
        }
        // Later steps go on from the cursor and not from k, so an insert in the middle of a pass
        // changes what comes next.
        const int n = k == 0 ? 0 : cursor + 1;
        // The count says that nodes remain but the cursor has no successor: the pass has lost its
        // place, which counts as an error.
        if (n >= Size() || (k > 0 && cursor < 0)) {
            cycle = 0;
            ++issued;
            return std::nullopt;
        }
        cursor = n;
        return v[static_cast<size_t>(n)];
    }
    // The issued count is left alone, because clearing the list does not withdraw pending
    // messages.
    void Clear()
    {
        v.clear();
        cursor = -1;
        cycle = 0;
    }
};

// Reads the value at once, so the comparison does not depend on the node surviving later
// operations.
std::optional<int> Opt(void *d)
{
    if (!d)
        return std::nullopt;
    return Value(d);
}

TEST_F(OlmTest, RandomOperationsAgreeWithAReferenceModel)
{
    // The fixed seed repeats the same sequence on a given standard library, so a failing step can
    // be reproduced from its trace.
    std::mt19937 rng(20240611);
    olm_List *list = IntList(3);
    Model model;
    auto position = [&](int size) {
        // Both bounds are included. The range covers negative codes, the cursor, existing nodes,
        // the place after the tail and positions beyond it.
        std::uniform_int_distribution<int> d(-3, size + 2);
        return d(rng);
    };
    for (int step = 0; step < 4000; ++step) {
        const int op = std::uniform_int_distribution<int>(0, 99)(rng);
        const int pos = position(model.Size());
        SCOPED_TRACE(testing::Message() << "step " << step << " op " << op << " position " << pos);
        // Of 100 draws about 35 insert, 20 remove, 15 look up, 28 cycle and 2 clear. Inserts
        // outnumber removals so that lists grow between the rare clears.
        if (op < 35) {
            // The step number is unique, so two nodes cannot be mistaken for one another in the
            // comparison.
            const int value = step;
            std::optional<int> expected = model.Insert(pos, value);
            EXPECT_EQ(Opt(Insert(list, pos, value)), expected);
        } else if (op < 55) {
            const bool ok = model.Remove(pos);
            // Both kinds of failure return this code; whether a message came with it is checked
            // through the pending count below.
            EXPECT_EQ(olm_Remove(0, list, pos), ok ? 0 : OLM_INVALIDPOSITION);
        } else if (op < 70) {
            EXPECT_EQ(Opt(olm_Get(0, list, pos)), model.Get(pos));
        } else if (op < 98) {
            EXPECT_EQ(Opt(olm_Cycle(0, list)), model.Cycle());
        } else {
            model.Clear();
            EXPECT_EQ(olm_Clear(0, list), 0);
        }
        // These checks are ASSERTs because after a first difference the list and the model no
        // longer match, and later steps would only repeat the failure.
        ASSERT_EQ(Contents(list), model.v);
        const std::optional<int> cur =
            model.cursor < 0 ? std::nullopt : std::optional<int>(model.v[static_cast<size_t>(model.cursor)]);
        ASSERT_EQ(CursorValue(list), cur);
        ASSERT_EQ(list->cycle, model.cycle);
        ASSERT_EQ(mpm_PendingCount(), model.issued);
        // A node is either in the list or free, so the two counts must add up to 3 for each block;
        // a lost or doubly linked node breaks the sum.
        ASSERT_EQ(FreeCount(list) + list->count, 3 * BlockCount(list));
        // Discarding keeps the pending messages few. The model's count has to be reset in the same
        // step, or the next comparison would fail.
        if (model.issued > 20) {
            mpm_DiscardPending(0);
            model.issued = 0;
        }
    }
    olm_Delete(0, list);
}

} // namespace
