// Tests of the tree manager: AVL balance, find-or-insert, cycling, compare helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "mpm.h"
#include "otm.h"
#include "zox.h"

namespace {

// Checks an ordered tree of copied records against a std::map and hand-built cases, looking at AVL
// shape, cycling order and the messages that failed calls leave behind. The fixture brings zox up
// before a test and down after it. A typical test makes a tree, drives it through the small
// wrappers below, then walks its nodes directly or cycles it to compare keys. A tree's last node
// and cycling position are changed by finds and inserts, so the order of calls within a test
// matters. The pending messages and last code sit outside the tree, and a test reads the count
// before FlushedText empties the queue.
class OtmTest : public ::testing::Test {
protected:
    void SetUp() override { zox_Init(0); }
    void TearDown() override { zox_Terminate(0); }

    // The capture has to begin before the flush, because the flush is what writes the queued
    // messages to stderr.
    static std::string FlushedText()
    {
        ::testing::internal::CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        return ::testing::internal::GetCapturedStderr();
    }
};

struct Rec {
    int32_t key;
    int32_t value;
};

// The record passed in is a local that dies on return, so the result is usable only because the
// tree keeps its own copy. A null result passes through the cast unchanged.
Rec *Insert(otm_Tree *tree, int key, int value)
{
    const Rec r{key, value};
    return static_cast<Rec *>(otm_Insert(0, tree, &r));
}

// The probe's value of 0 plays no part, since mpm__CompareInt reads just the leading int32. Misses
// are silent by default, so a test that wants the message must pass flags of 0.
Rec *Find(otm_Tree *tree, int key, int flags = OTM_SILENT)
{
    const Rec r{key, 0};
    return static_cast<Rec *>(otm_Find(flags, tree, &r));
}

// EXPECT is used because the fatal ASSERT macros need a function returning void. After a failed
// creation the null pointer is therefore still returned to the caller.
otm_Tree *RecTree()
{
    otm_Tree *tree = otm_Create(0, sizeof(Rec), mpm__CompareInt, 0);
    EXPECT_NE(tree, nullptr);
    return tree;
}

// Height of a subtree, checking on the way that every balance is the height
// difference right - left in -1..1 and that keys ascend in order.
int CheckedHeight(const otm_Node *n, int &nodes, long lo, long hi)
{
    if (!n)
        return 0;
    ++nodes;
    const int key = static_cast<const Rec *>(n->data)->key;
    // Both bounds are exclusive, so a repeated key fails too. The range narrows on the way down,
    // which catches a key that suits its parent but lies on the wrong side of a higher ancestor.
    EXPECT_GT(key, lo);
    EXPECT_LT(key, hi);
    const int hl = CheckedHeight(n->left, nodes, lo, key);
    const int hr = CheckedHeight(n->right, nodes, key, hi);
    // With a left subtree of height 1 and a right one of height 2, the stored balance must be +1.
    EXPECT_EQ(n->balance, hr - hl) << "at key " << key;
    EXPECT_LE(std::abs(hr - hl), 1) << "at key " << key;
    return 1 + std::max(hl, hr);
}

// Returns the height counted in nodes: 0 for an empty tree, 1 for a single record. Comparing the
// nodes reached with tree->count exposes a subtree lost or linked twice by a rotation.
int CheckTree(const otm_Tree *tree)
{
    int nodes = 0;
    const int h = CheckedHeight(tree->root, nodes, LONG_MIN, LONG_MAX);
    EXPECT_EQ(nodes, tree->count);
    return h;
}

// Collects keys from the current cycling position up to the null that ends the pass. If a pass is
// already under way, only its remainder is returned.
std::vector<int> CycleKeys(otm_Tree *tree, int flags = 0)
{
    std::vector<int> keys;
    for (void *d = otm_Cycle(flags, tree); d; d = otm_Cycle(flags, tree)) {
        keys.push_back(static_cast<Rec *>(d)->key);
        // The loop gives up at count + 2 keys, the fifth key for a tree of three, so a cycle in
        // the links cannot hang the test.
        if (keys.size() > static_cast<size_t>(tree->count) + 1)
            break; // a broken thread; the comparison will show it
    }
    return keys;
}

TEST_F(OtmTest, RandomInsertsAndFindsAgreeWithStdMap)
{
    std::mt19937 rng(77);
    // There are 801 possible keys for 2000 inserts, so repeated keys are certain to occur.
    std::uniform_int_distribution<int> keys(-400, 400);
    otm_Tree *tree = RecTree();
    std::map<int, int> ref;
    std::map<int, Rec *> stored; // where each record was first stored
    for (int step = 0; step < 3000; ++step) {
        const int key = keys(rng);
        SCOPED_TRACE(testing::Message() << "step " << step << " key " << key);
        // Every third step is a lookup and the other two insert, so finds run against a tree that
        // is still growing.
        if (step % 3 == 2) {
            Rec *r = Find(tree, key);
            auto it = ref.find(key);
            if (it == ref.end()) {
                EXPECT_EQ(r, nullptr);
                // A miss clears the tree's last node, while a hit leaves it on the record found.
                EXPECT_EQ(tree->last, nullptr);
            } else {
                ASSERT_NE(r, nullptr);
                EXPECT_EQ(r, stored[key]);
                EXPECT_EQ(r->value, it->second);
                EXPECT_EQ(tree->last->data, r);
            }
            continue;
        }
        Rec *r = Insert(tree, key, step);
        ASSERT_NE(r, nullptr);
        // emplace leaves an existing entry alone, the same rule the tree follows, so ref and
        // stored both keep what the first insert of a key gave.
        auto [it, fresh] = ref.emplace(key, step);
        if (fresh)
            stored[key] = r;
        EXPECT_EQ(r, stored[key]);
        EXPECT_EQ(r->key, key);
        EXPECT_EQ(r->value, it->second); // an existing record is returned unchanged
        EXPECT_EQ(tree->last->data, r);
        ASSERT_EQ(tree->count, static_cast<int>(ref.size()));
        // Lookup steps have already continued, so the full walk happens at steps 0, 100, 150, 250
        // and so on, but not at 50 or 200.
        if (step % 50 == 0)
            CheckTree(tree);
    }
    const int h = CheckTree(tree);
    // An AVL tree of n nodes is never higher than about 1.44 * log2(n + 2). For 700 records that
    // gives 13.6, so at most 13 levels.
    EXPECT_LE(h, 1.44 * std::log2(ref.size() + 2));
    EXPECT_EQ(mpm_PendingCount(), 0);

    std::vector<int> ascending, descending;
    for (auto &[k, v] : ref)
        ascending.push_back(k);
    descending.assign(ascending.rbegin(), ascending.rend());
    // These are the first cycling calls on this tree. The ascending pass runs to its null before
    // the descending one begins, so neither starts partway through.
    EXPECT_EQ(CycleKeys(tree), ascending);
    EXPECT_EQ(CycleKeys(tree, OTM_DESCENDING), descending);

    // Records were never moved or changed by later inserts.
    for (auto &[k, p] : stored) {
        EXPECT_EQ(p->key, k);
        EXPECT_EQ(p->value, ref[k]);
    }
    EXPECT_EQ(otm_Delete(0, tree), 0);
}

TEST_F(OtmTest, SortedAndZigZagInsertionsStayWithinTheHeightBound)
{
    struct Case {
        const char *what;
        std::vector<int> keys;
    };
    std::vector<int> up, down, zigzag;
    for (int i = 1; i <= 1000; ++i) {
        up.push_back(i);
        down.push_back(1001 - i);
    }
    // Produces 1, 1000, 2, 999 and so on to 500, 501. Each number from 1 to 1000 appears once, so
    // the ascending list is the expected cycle for all three cases.
    for (int i = 0; i < 500; ++i) {
        zigzag.push_back(1 + i);
        zigzag.push_back(1000 - i);
    }
    for (const Case &c : {Case{"ascending", up}, Case{"descending", down}, Case{"zigzag", zigzag}}) {
        SCOPED_TRACE(c.what);
        otm_Tree *tree = RecTree();
        for (int k : c.keys)
            ASSERT_NE(Insert(tree, k, -k), nullptr);
        EXPECT_EQ(tree->count, 1000);
        // The limit works out at about 14.35, so 14 levels at most, where an unbalanced tree fed
        // ascending keys would be 1000 high.
        EXPECT_LE(CheckTree(tree), 1.44 * std::log2(1001.0));
        EXPECT_EQ(CycleKeys(tree), up);
        otm_Delete(0, tree);
    }
}

TEST_F(OtmTest, EachRotationCaseLeavesTheExpectedShape)
{
    // Three keys in every order: the two single and the two double rotations, and the
    // two orders that need none. Every result is the perfect tree with 2 at the root.
    const std::vector<std::vector<int>> orders = {{1, 2, 3}, {3, 2, 1}, {1, 3, 2},
                                                  {3, 1, 2}, {2, 1, 3}, {2, 3, 1}};
    for (const auto &order : orders) {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        otm_Tree *tree = RecTree();
        // For 1, 3, 2 the last key lands as the left child of 3, below 1. A double rotation lifts
        // it to the root with 1 and 3 as its children.
        for (int k : order)
            Insert(tree, k, 0);
        ASSERT_NE(tree->root, nullptr);
        EXPECT_EQ(static_cast<Rec *>(tree->root->data)->key, 2);
        ASSERT_NE(tree->root->left, nullptr);
        ASSERT_NE(tree->root->right, nullptr);
        EXPECT_EQ(static_cast<Rec *>(tree->root->left->data)->key, 1);
        EXPECT_EQ(static_cast<Rec *>(tree->root->right->data)->key, 3);
        CheckTree(tree);
        otm_Delete(0, tree);
    }
}

TEST_F(OtmTest, DoubleRotationSetsBalancesByTheMiddleNode)
{
    // Insertions that end in a double rotation through a middle node of balance -1, 0, +1.
    const std::vector<std::vector<int>> orders = {
        {50, 20, 80, 10, 30, 25}, // g = 30 leans left
        {50, 20, 80, 10, 30, 35}, // g = 30 leans right
        {50, 20, 80, 70, 90, 60}, // mirrored
        {50, 20, 80, 70, 90, 75},
    };
    for (const auto &order : orders) {
        otm_Tree *tree = RecTree();
        for (int k : order)
            Insert(tree, k, 0);
        // The walk compares stored balances with real heights, which is where a wrong update after
        // the rotation shows. In the first order, 25 goes under 30 and 30 becomes the root: 20
        // keeps 10 and 25 with balance 0, while 50 keeps only 80 and must hold +1.
        CheckTree(tree);
        EXPECT_EQ(CycleKeys(tree).size(), order.size());
        otm_Delete(0, tree);
    }
}

TEST_F(OtmTest, InsertOfAStoredKeyReturnsTheStoredRecordUnchanged)
{
    otm_Tree *tree = RecTree();
    Rec *first = Insert(tree, 5, 111);
    // With 9 inserted in between, the repeated 5 is no longer the record last touched. The count
    // must end at 2, not 3.
    Insert(tree, 9, 0);
    Rec *again = Insert(tree, 5, 222);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->value, 111);
    EXPECT_EQ(tree->count, 2);
    otm_Delete(0, tree);
}

TEST_F(OtmTest, TheStoredRecordIsACopy)
{
    otm_Tree *tree = RecTree();
    Rec r{3, 30};
    Rec *p = static_cast<Rec *>(otm_Insert(0, tree, &r));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, &r);
    // Changing the caller's record after the insert must not reach the tree, so the lookup still
    // sees 30.
    r.value = 99;
    EXPECT_EQ(Find(tree, 3)->value, 30);
    otm_Delete(0, tree);
}

TEST_F(OtmTest, FindMissIsSilentWithFlagOneAndReportedOtherwise)
{
    otm_Tree *tree = RecTree();
    Insert(tree, 1, 0);
    EXPECT_EQ(Find(tree, 2, OTM_SILENT), nullptr);
    EXPECT_EQ(mpm_PendingCount(), 0);
    EXPECT_EQ(mpm_LastCode(), 0);

    EXPECT_EQ(Find(tree, 2, 0), nullptr);
    EXPECT_EQ(mpm_PendingCount(), 1);
    EXPECT_EQ(mpm_LastCode(), OTM_NOTFOUND);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    // The catalog entry is " Object not found\n"; the printed form has a heading, no leading blank
    // and an empty line at the end.
    EXPECT_EQ(FlushedText(), "*** Error (OTM_NOTFOUND) ***\nObject not found\n\n");

    EXPECT_EQ(Find(tree, 1, 0)->key, 1);
    EXPECT_EQ(mpm_PendingCount(), 0);
    otm_Delete(0, tree);
}

TEST_F(OtmTest, FindOnAnEmptyTreeMisses)
{
    otm_Tree *tree = RecTree();
    EXPECT_EQ(Find(tree, 0, OTM_SILENT), nullptr);
    EXPECT_EQ(mpm_PendingCount(), 0);
    // Cycling an empty tree after a miss returns null without a message, unlike the same sequence
    // on a filled tree with a pass under way.
    EXPECT_EQ(otm_Cycle(0, tree), nullptr);
    EXPECT_EQ(mpm_PendingCount(), 0);
    otm_Delete(0, tree);
}

TEST_F(OtmTest, CyclingEndsWithNullAndStartsAgain)
{
    otm_Tree *tree = RecTree();
    for (int k : {4, 2, 6})
        Insert(tree, k, 0);
    EXPECT_EQ(CycleKeys(tree), (std::vector<int>{2, 4, 6}));
    // The null that ended the previous pass also reset the position, so the next call begins again
    // at the smallest key.
    EXPECT_EQ(static_cast<Rec *>(otm_Cycle(0, tree))->key, 2);
    EXPECT_EQ(static_cast<Rec *>(otm_Cycle(0, tree))->key, 4);
    otm_Delete(0, tree);
}

// The cycling position belongs to the tree, not to the caller. A find or insert inside a cycling
// loop therefore changes which record comes next.
TEST_F(OtmTest, FindAndInsertMoveTheCyclingPosition)
{
    otm_Tree *tree = RecTree();
    for (int k = 1; k <= 9; ++k)
        Insert(tree, k, 0);
    EXPECT_EQ(static_cast<Rec *>(otm_Cycle(0, tree))->key, 1);
    // A hit continues the pass after the record found.
    Find(tree, 5);
    EXPECT_EQ(static_cast<Rec *>(otm_Cycle(0, tree))->key, 6);
    // A new record restarts the pass, so the new one is included.
    Insert(tree, 0, 0);
    EXPECT_EQ(static_cast<Rec *>(otm_Cycle(0, tree))->key, 0);
    EXPECT_EQ(static_cast<Rec *>(otm_Cycle(0, tree))->key, 1);
    EXPECT_EQ(mpm_PendingCount(), 0);
    otm_Delete(0, tree);
}

TEST_F(OtmTest, CyclingAfterAMissReportsAndStartsANewPass)
{
    otm_Tree *tree = RecTree();
    for (int k : {1, 2, 3})
        Insert(tree, k, 0);
    // One call puts a pass under way, so the miss that follows takes away its current position.
    otm_Cycle(0, tree);
    Find(tree, 10);
    // Null alone does not tell the end of a pass from an error; the message code does. The miss
    // was silent, so the text flushed below comes from this call alone.
    EXPECT_EQ(otm_Cycle(0, tree), nullptr);
    EXPECT_EQ(mpm_LastCode(), OTM_NULLPOINTER);
    EXPECT_EQ(FlushedText(), "*** Error (OTM_NULLPOINTER) ***\nNULL pointer\n\n");
    EXPECT_EQ(CycleKeys(tree), (std::vector<int>{1, 2, 3}));
    otm_Delete(0, tree);
}

TEST_F(OtmTest, CreateKeepsItsArguments)
{
    otm_Tree *tree = otm_Create(0, 24, mpm__CompareName, 1234);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->data_size, 24);
    EXPECT_EQ(tree->compare, &mpm__CompareName);
    EXPECT_EQ(tree->user, 1234);
    EXPECT_EQ(tree->count, 0);
    EXPECT_EQ(tree->root, nullptr);
    otm_Delete(0, tree);
}

TEST_F(OtmTest, NameTreeOrdersByName)
{
    struct Named {
        // The name must be the first member, because the compare function receives the record's
        // address and reads the characters from there.
        char name[16];
        int value;
    };
    otm_Tree *tree = otm_Create(0, sizeof(Named), mpm__CompareName, 0);
    const char *names[] = {"pear", "apple", "Zebra", "app", "\xe9t\xe9", "banana"};
    for (int i = 0; i < 6; ++i) {
        Named n{};
        std::snprintf(n.name, sizeof n.name, "%s", names[i]);
        n.value = i;
        ASSERT_NE(otm_Insert(0, tree, &n), nullptr);
    }
    std::vector<std::string> got;
    for (void *d = otm_Cycle(0, tree); d; d = otm_Cycle(0, tree))
        got.push_back(static_cast<Named *>(d)->name);
    // Unsigned byte order: upper case before lower case, 0xE9 after ASCII.
    EXPECT_EQ(got, (std::vector<std::string>{"Zebra", "app", "apple", "banana", "pear", "\xe9t\xe9"}));
    Named key{};
    std::snprintf(key.name, sizeof key.name, "apple");
    // Only the name is filled in for the lookup. The value found is 1, the index of "apple" in the
    // list above.
    auto *found = static_cast<Named *>(otm_Find(0, tree, &key));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, 1);
    otm_Delete(0, tree);
}

TEST_F(OtmTest, CreateRefusesBadArguments)
{
    struct Case {
        int data_size;
        otm_Compare compare;
        mpm_MsgCode code;
        const char *printed;
    };
    for (const Case c : {Case{0, mpm__CompareInt, OTM_INVALIDSIZE, "*** Error (OTM_INVALIDSIZE) ***\nInvalid size = 0\n\n"},
                         Case{-8, mpm__CompareInt, OTM_INVALIDSIZE, "*** Error (OTM_INVALIDSIZE) ***\nInvalid size = -8\n\n"},
                         Case{8, nullptr, OTM_NULLPOINTER, "*** Error (OTM_NULLPOINTER) ***\nNULL pointer\n\n"}}) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(otm_Create(0, c.data_size, c.compare, 0), nullptr);
        EXPECT_EQ(mpm_LastCode(), c.code);
        // The flush also empties the queue, so the next case sees just its own message.
        EXPECT_EQ(FlushedText(), c.printed);
    }
}

TEST_F(OtmTest, NullTreeKeyOrRecordIsRefused)
{
    otm_Tree *tree = RecTree();
    const Rec r{1, 1};
    struct Case {
        const char *what;
        void *result;
    };
    // The calls run while this array is being initialized, so all five messages are queued before
    // the count is checked.
    const Case cases[] = {
        {"insert into null tree", otm_Insert(0, nullptr, &r)},
        {"insert null record", otm_Insert(0, tree, nullptr)},
        {"find in null tree", otm_Find(OTM_SILENT, nullptr, &r)},
        {"find null key", otm_Find(OTM_SILENT, tree, nullptr)},
        {"cycle null tree", otm_Cycle(0, nullptr)},
    };
    // Both finds count here although they pass OTM_SILENT: the flag quiets a miss, not a null
    // argument.
    EXPECT_EQ(mpm_PendingCount(), 5);
    for (const Case &c : cases)
        EXPECT_EQ(c.result, nullptr) << c.what;
    EXPECT_EQ(mpm_LastCode(), OTM_NULLPOINTER);
    EXPECT_EQ(tree->count, 0);
    otm_Delete(0, tree);
}

TEST_F(OtmTest, DeleteAcceptsANullTree)
{
    // Deleting a null tree counts as success, with a result of 0 and nothing queued.
    EXPECT_EQ(otm_Delete(0, nullptr), 0);
    EXPECT_EQ(mpm_PendingCount(), 0);
}

TEST_F(OtmTest, CompareHelpersGiveMinusOneZeroOrOne)
{
    struct IntCase {
        int32_t a, b;
        int expected;
    };
    // The result must be exactly -1, 0 or 1, so 100 against -100 gives 1, not 200. The INT32_MIN
    // and INT32_MAX pairs rule out comparing by subtraction, which would overflow.
    for (const IntCase c : {IntCase{1, 2, -1}, IntCase{2, 1, 1}, IntCase{7, 7, 0}, IntCase{INT32_MIN, INT32_MAX, -1},
                            IntCase{INT32_MAX, INT32_MIN, 1}, IntCase{-1, 0, -1}, IntCase{100, -100, 1}}) {
        // The key sits at the start of a larger record; only the first int32 counts.
        const int32_t ka[2] = {c.a, 1}, kb[2] = {c.b, 2};
        EXPECT_EQ(mpm__CompareInt(ka, kb), c.expected) << c.a << " vs " << c.b;
    }
    struct NameCase {
        const char *a, *b;
        int expected;
    };
    // A proper prefix sorts first, so "ab" precedes "abc". Bytes compare as unsigned: 0xE9 is 233
    // and follows 'a' at 97, whereas as a signed char it would be negative and come first.
    for (const NameCase c : {NameCase{"abc", "abd", -1}, NameCase{"abz", "abc", 1}, NameCase{"abc", "abc", 0},
                             NameCase{"ab", "abc", -1}, NameCase{"abc", "ab", 1}, NameCase{"", "", 0},
                             NameCase{"", "a", -1}, NameCase{"\xe9", "a", 1}, NameCase{"a", "\xe9", -1},
                             NameCase{"Z", "a", -1}, NameCase{"abc", "ABC", 1}}) {
        EXPECT_EQ(mpm__CompareName(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST_F(OtmTest, RegisterFillsTheCatalogSlot)
{
    // Nothing is registered here; the slot is read as it stands after SetUp.
    const zox_MsgCatalog &slot = zox_CatalogRegistry[OTM_MODULE_ID];
    EXPECT_EQ(slot.count, 9);
    EXPECT_STREQ(slot.tag, "OTM");
    struct Entry {
        const char *name;
        int kind;
        const char *text;
    };
    const Entry expected[] = {
        {"NOMEMORY", 2, " Out of memory\n"},
        {"INVALIDSIZE", 1, " Invalid size = %d\n"},
        {"NULLPOINTER", 1, " NULL pointer\n"},
        {"LOGICERROR", 1, " Object Tree Manager Logic Error\n"},
        {"INVALIDCOMPARE", 1, " Invalid return from compare function = %d\n"},
        {"NOTFOUND", 1, " Object not found\n"},
        {"INVALIDOPTION", 1, " Invalid option\n"},
        {"SIZENOTEQ", 1, " Data size one (%d) does not equal data size two (%d)\n"},
        {"FUNCTIONNOTEQ", 1, " Function pointer one does not equal function pointer two\n"},
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(slot.names[i].name, expected[i].name);
        EXPECT_EQ(slot.names[i].kind, expected[i].kind);
        // The text is reached through text_index rather than i, so the texts may be stored in a
        // different order from the names.
        EXPECT_STREQ(slot.texts[slot.names[i].text_index], expected[i].text);
    }
}

} // namespace
