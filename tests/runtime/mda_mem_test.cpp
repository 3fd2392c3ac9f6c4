// Tests of the memory blocks: chains and their link words, freeing, adding, reallocating
// (with the heap refusing), array blocks and their reshaping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "mda.h"
#include "mda_mem_private.h"
#include "mpm.h"
#include "zox.h"

namespace {

// The heap behind the blocks, watched: the set of live blocks is the reference model
// for leaks and frees; a countdown makes the heap refuse.
std::set<void *> live;
int fail_after = -1; // allocations left before the heap refuses; -1 never

// A count above zero falls by one for each block handed out: 2 grants two blocks, then requests
// get nullptr until the test sets the count again. Blocks are recorded by the address malloc
// returned, which is the address of the block header.
void *WatchedAlloc(std::size_t bytes)
{
    if (fail_after == 0)
        return nullptr;
    if (fail_after > 0)
        --fail_after;
    void *p = std::malloc(bytes);
    live.insert(p);
    return p;
}

// A pointer that was not handed out, or was already freed, erases nothing and fails the
// expectation here, at the call that did it.
void WatchedFree(void *p)
{
    EXPECT_EQ(live.erase(p), 1u) << "freed a block that is not live";
    std::free(p);
}

class MemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The set is emptied before the hooks go in, so it holds just what is allocated through
        // them from here on.
        zox_Init(0);
        zox_RegisterCatalog(&mda_Catalog);
        live.clear();
        fail_after = -1;
        mda__HeapAlloc = WatchedAlloc;
        mda__HeapFree = WatchedFree;
    }
    void TearDown() override
    {
        // The plain heap comes back before zox_Terminate, so whatever the stop frees is not looked
        // up in the set. Blocks still in the set are first reported and then released straight
        // through std::free.
        mda__HeapAlloc = std::malloc;
        mda__HeapFree = std::free;
        EXPECT_TRUE(live.empty()) << live.size() << " blocks leaked";
        for (void *p : live)
            std::free(p);
        zox_Terminate(0);
    }
};

// live is keyed by header addresses, so a user pointer must go through here before it is looked up
// there.
MBlock *Header(void *user) { return mda__BlockOf(user); }

// The chain from a block, as user pointers.
std::vector<void *> Chain(void *first)
{
    std::vector<void *> out;
    // The walk follows next alone and includes the starting block, so a middle block yields itself
    // and the blocks behind it.
    for (MBlock *b = Header(first); b != nullptr; b = b->next)
        out.push_back(mda_BlockUserPtr(b));
    return out;
}

// Every link word names the variable that holds the next block's user pointer; the last
// block has neither link nor next.
void ExpectLinksConsistent(void *first)
{
    // A failing ASSERT ends this helper, not the test that called it; it stops the walk before a
    // null link is dereferenced.
    for (MBlock *b = Header(first); b != nullptr; b = b->next) {
        ASSERT_EQ(b->magic, MDA_MBLOCK_MAGIC);
        if (b->next == nullptr) {
            EXPECT_EQ(b->link, nullptr);
        } else {
            ASSERT_NE(b->link, nullptr);
            EXPECT_EQ(*b->link, mda_BlockUserPtr(b->next));
        }
    }
}

// A record with three member pointers, as an entity record holds them.
struct Rec {
    double value;
    void *a;
    void *b;
    void *c;
    // Make leaves d and e unset; the test that reallocates an array inside a chain uses them for
    // the array and for a member added after it.
    void *d;
    void *e;
};

// Nothing frees the chain when an Owned goes out of scope: each test must pass rec to mda_FreeMem,
// or TearDown counts the blocks as leaked.
struct Owned {
    Rec *rec = nullptr;
    void Make()
    {
        // With no owner given, the record becomes an independent block. The three calls that
        // follow name it as owner, and each new block goes in directly behind it. The address
        // passed last becomes the link word of the block in front, so that variable has to stay
        // alive as long as the link is used.
        ASSERT_EQ(mda_AllocMem(0, nullptr, sizeof(Rec), &rec), 0);
        ASSERT_EQ(mda_AllocMem(0, rec, 16, &rec->a), 0);
        ASSERT_EQ(mda_AllocMem(0, rec, 32, &rec->b), 0);
        ASSERT_EQ(mda_AllocMem(0, rec, 48, &rec->c), 0);
        // Different fill bytes let the tests tell later whose contents a block holds.
        std::memset(rec->a, 'a', 16);
        std::memset(rec->b, 'b', 32);
        std::memset(rec->c, 'c', 48);
    }
};

// A length of zero gives true, which the shrinking cases of the reallocation test need when no
// tail is left to check.
bool AllBytes(const void *p, int n, char c)
{
    const char *s = static_cast<const char *>(p);
    for (int i = 0; i < n; ++i)
        if (s[i] != c)
            return false;
    return true;
}

TEST_F(MemTest, BlocksAddedBehindTheOwnerChainNewestFirst)
{
    Owned o;
    o.Make();
    EXPECT_EQ(Chain(o.rec), (std::vector<void *>{o.rec, o.rec->c, o.rec->b, o.rec->a}));
    // Each link names the variable of the block behind: the owner points at &rec->c because c was
    // added last, and a, added first, ends the chain.
    EXPECT_EQ(Header(o.rec)->link, &o.rec->c);
    EXPECT_EQ(Header(o.rec->c)->link, &o.rec->b);
    EXPECT_EQ(Header(o.rec->b)->link, &o.rec->a);
    EXPECT_EQ(Header(o.rec->a)->link, nullptr);
    EXPECT_EQ(Header(o.rec)->flags & MDA_INDEPENDENT, MDA_INDEPENDENT);
    EXPECT_EQ(Header(o.rec->a)->flags & MDA_INDEPENDENT, 0);
    EXPECT_EQ(live.size(), 4u);
    EXPECT_EQ(mda_FreeMem(0, o.rec), 0);
    EXPECT_TRUE(live.empty());
}

TEST_F(MemTest, BlockHeaderKeepsUserDataAlignedAndZeroed)
{
    struct Case {
        int32_t size;
        int32_t block_size;
    };
    // User sizes are rounded up to a multiple of 4: 1 becomes 4 and 13 becomes 16, while 0 and 100
    // stay.
    for (Case c : {Case{0, MDA_MBLOCK_SIZE}, Case{1, MDA_MBLOCK_SIZE + 4}, Case{4, MDA_MBLOCK_SIZE + 4},
                   Case{13, MDA_MBLOCK_SIZE + 16}, Case{100, MDA_MBLOCK_SIZE + 100}}) {
        void *p = nullptr;
        ASSERT_EQ(mda_AllocMem(0, nullptr, c.size, &p), 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(Header(p)->size, c.block_size) << c.size;
        EXPECT_EQ(Header(p)->kind, MDA_PLAIN_BLOCK);
        EXPECT_EQ(Header(p)->next, nullptr);
        EXPECT_TRUE(AllBytes(p, c.size, 0));
        // The start value -1 shows whether the call stored anything. What it stores is the rounded
        // size, 16 for a request of 13, and not the size asked for.
        int32_t bytes = -1;
        EXPECT_EQ(mda__ArraySize(1, p, &bytes), 0);
        EXPECT_EQ(bytes, c.block_size - MDA_MBLOCK_SIZE);
        mda_FreeMem(0, p);
    }
    int32_t bytes = -1;
    // A null pointer counts as 0 bytes and is no error.
    EXPECT_EQ(mda__ArraySize(1, nullptr, &bytes), 0);
    EXPECT_EQ(bytes, 0);
}

TEST_F(MemTest, AllocStringCopiesIntoTheChain)
{
    Owned o;
    o.Make();
    char *s = nullptr;
    ASSERT_EQ(mda_AllocString(0, o.rec, "edge curve", &s), 0);
    EXPECT_STREQ(s, "edge curve");
    EXPECT_EQ(Chain(o.rec).at(1), s);
    // The cast turns the address of a char * into the type of a link word. The record has no field
    // for this string, so its link leads to a variable on the stack.
    EXPECT_EQ(Header(o.rec)->link, reinterpret_cast<void **>(&s));
    // s is a caller's variable here; the chain stays intact while it is alive.
    ExpectLinksConsistent(o.rec);
    mda_FreeMem(0, o.rec);
}

TEST_F(MemTest, FreeMemOfAMiddleBlockFreesItAndThoseBehind)
{
    Owned o;
    o.Make();
    void *c = o.rec->c;
    void *b = o.rec->b;
    EXPECT_EQ(mda_FreeMem(0, b), 0); // frees b and a
    // The blocks in front are not touched: c still has next and link aimed at freed memory, so the
    // test must cut them before the owner is freed, or that call would walk into it.
    EXPECT_EQ(live.size(), 2u);
    EXPECT_EQ(live.count(Header(o.rec)), 1u);
    EXPECT_EQ(live.count(Header(c)), 1u);
    Header(c)->next = nullptr; // the caller's part: c is now the last block
    Header(c)->link = nullptr;
    EXPECT_EQ(mda_FreeMem(0, o.rec), 0);
}

TEST_F(MemTest, FreeMemOfNullOrForeignMemoryIsRefused)
{
    EXPECT_EQ(mda_FreeMem(0, nullptr), MDA_NULL_MEMPTR);
    EXPECT_EQ(mpm_LastCode(), MDA_NULL_MEMPTR);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    // A heap array with no block header in front of it.
    alignas(16) unsigned char fake[MDA_MBLOCK_SIZE + 16] = {};
    // The user pointer lies one header size into the array, as in a real block, so the header
    // fields in front of it are inside the array but all zero.
    EXPECT_EQ(mda_FreeMem(0, fake + MDA_MBLOCK_SIZE), MDA_BAD_MBLOCK);
    EXPECT_EQ(mpm_LastCode(), MDA_BAD_MBLOCK);
}

TEST_F(MemTest, FreeMemBlockUnlinksOneBlock)
{
    struct Case {
        const char *name;
        int which; // 0 c (first behind the owner), 1 b (middle), 2 a (last)
    };
    for (Case k : {Case{"first", 0}, Case{"middle", 1}, Case{"last", 2}}) {
        SCOPED_TRACE(k.name);
        Owned o;
        o.Make();
        // Ordered as the chain behind the owner, so which also gives the position: entry 1 is b,
        // found at index 1 + 1 = 2 of expected.
        void **vars[3] = {&o.rec->c, &o.rec->b, &o.rec->a};
        std::vector<void *> expected = {o.rec, o.rec->c, o.rec->b, o.rec->a};
        void *victim = *vars[k.which];
        expected.erase(expected.begin() + 1 + k.which);
        // The block in front must take over next and link from the victim. In the middle case c
        // ends up with a as its next block and &rec->a as its link.
        EXPECT_EQ(mda_FreeMemBlock(0, o.rec, victim), 0);
        EXPECT_EQ(live.count(Header(expected[0])), 1u);
        // Three of the four blocks are left: unlike mda_FreeMem, this call does not free the
        // blocks behind the victim.
        EXPECT_EQ(live.size(), 3u);
        *vars[k.which] = nullptr;
        EXPECT_EQ(Chain(o.rec), expected);
        ExpectLinksConsistent(o.rec);
        mda_FreeMem(0, o.rec);
    }
}

TEST_F(MemTest, FreeMemBlockLeavesABlockOutsideTheChainAlone)
{
    Owned o;
    o.Make();
    void *other = nullptr;
    ASSERT_EQ(mda_AllocMem(0, nullptr, 8, &other), 0);
    // A block that is not found behind the owner is no error: the result is 0 and nothing is
    // freed, so the test still has to free it itself.
    EXPECT_EQ(mda_FreeMemBlock(0, o.rec, other), 0);
    EXPECT_EQ(live.size(), 5u);
    EXPECT_EQ(mda_FreeMemBlock(0, o.rec, o.rec), 0); // the owner is not behind itself
    EXPECT_EQ(live.size(), 5u);
    EXPECT_EQ(Chain(o.rec).size(), 4u);
    mda_FreeMem(0, other);
    mda_FreeMem(0, o.rec);
}

TEST_F(MemTest, FreeMemBlockUnlinkOnlyLeavesAnIndependentLoneBlock)
{
    Owned o;
    o.Make();
    void *b = o.rec->b;
    // Flag 1 takes the block out of the chain without freeing it. Its header must then look like
    // that of a block allocated without an owner, or mda_AddMemory would refuse it below.
    EXPECT_EQ(mda_FreeMemBlock(1, o.rec, b), 0);
    o.rec->b = nullptr;
    EXPECT_EQ(Chain(o.rec), (std::vector<void *>{o.rec, o.rec->c, o.rec->a}));
    ExpectLinksConsistent(o.rec);
    EXPECT_EQ(Header(b)->next, nullptr);
    EXPECT_EQ(Header(b)->flags & MDA_INDEPENDENT, MDA_INDEPENDENT);
    // It can join the chain again.
    EXPECT_EQ(mda_AddMemory(0, o.rec, b, &o.rec->b), 0);
    // Adding puts the block directly behind the owner, not back in its old place between c and a.
    EXPECT_EQ(Chain(o.rec), (std::vector<void *>{o.rec, b, o.rec->c, o.rec->a}));
    EXPECT_TRUE(AllBytes(b, 32, 'b'));
    ExpectLinksConsistent(o.rec);
    mda_FreeMem(0, o.rec);
}

TEST_F(MemTest, AddMemoryChecksTheBlock)
{
    Owned o;
    o.Make();
    // A member of a chain is not independent.
    void *var = nullptr;
    EXPECT_EQ(mda_AddMemory(0, o.rec, o.rec->a, &var), MDA_NOT_IND_MBLOCK);
    // No block header.
    alignas(16) unsigned char fake[MDA_MBLOCK_SIZE + 16] = {};
    EXPECT_EQ(mda_AddMemory(0, o.rec, fake + MDA_MBLOCK_SIZE, &var), MDA_BAD_MBLOCK);
    // A block with followers of its own, and a block added to itself.
    Owned other;
    other.Make();
    // other.rec is independent but already uses its next for its own members, so it cannot be
    // linked in behind another owner.
    EXPECT_EQ(mda_AddMemory(0, o.rec, other.rec, &var), MDA_INVALID_ARG);
    void *lone = nullptr;
    ASSERT_EQ(mda_AllocMem(0, nullptr, 8, &lone), 0);
    EXPECT_EQ(mda_AddMemory(0, lone, lone, &var), MDA_INVALID_ARG);
    // A refused call may neither store into the caller's variable nor change the chain.
    EXPECT_EQ(var, nullptr);
    EXPECT_EQ(Chain(o.rec).size(), 4u);
    mda_FreeMem(0, lone);
    mda_FreeMem(0, other.rec);
    mda_FreeMem(0, o.rec);
}

TEST_F(MemTest, ReallocMemKeepsContentsAndPlace)
{
    struct Case {
        const char *name;
        int which;       // 0 c, 1 b, 2 a
        int32_t size;    // new user bytes
    };
    // Indexed by which, in the same order as vars: c has 48 bytes, b 32 and a 16.
    const int old_sizes[3] = {48, 32, 16};
    const char fill[3] = {'c', 'b', 'a'};
    for (Case k : {Case{"first larger", 0, 400}, Case{"middle larger", 1, 400}, Case{"last larger", 2, 400},
                   Case{"first smaller", 0, 8}, Case{"middle smaller", 1, 8}, Case{"last smaller", 2, 8}}) {
        SCOPED_TRACE(k.name);
        Owned o;
        o.Make();
        void **vars[3] = {&o.rec->c, &o.rec->b, &o.rec->a};
        void *old = *vars[k.which];
        MBlock *old_header = Header(old);
        ASSERT_EQ(mda_ReallocMem(0, o.rec, old, k.size, vars[k.which]), 0);
        // The contents move to a new block even when the size goes down, so pointers to the old
        // block are stale after a successful call.
        EXPECT_NE(*vars[k.which], old);
        EXPECT_EQ(live.count(old_header), 0u);
        EXPECT_EQ(live.size(), 4u);
        // The new block takes the old one's place in the chain, whereas mda_ReallocArray puts its
        // new block directly behind the owner.
        EXPECT_EQ(Chain(o.rec), (std::vector<void *>{o.rec, o.rec->c, o.rec->b, o.rec->a}));
        ExpectLinksConsistent(o.rec);
        // Going from 32 to 400 bytes keeps 32 and must zero the other 368; going from 48 to 8
        // keeps 8 and leaves no tail.
        const int kept = std::min(k.size, old_sizes[k.which]);
        EXPECT_TRUE(AllBytes(*vars[k.which], kept, fill[k.which]));
        EXPECT_TRUE(AllBytes(static_cast<char *>(*vars[k.which]) + kept, k.size - kept, 0));
        mda_FreeMem(0, o.rec);
    }
}

TEST_F(MemTest, ReallocMemOfTheOwnerCarriesItsMembersAlong)
{
    Owned o;
    o.Make();
    o.rec->value = 2.5;
    // The members do not move, so the addresses read before the call must still form the chain
    // after it.
    void *a = o.rec->a, *b = o.rec->b, *c = o.rec->c;
    Rec *old = o.rec;
    // An independent block is reallocated without naming an owner. The result goes into o.rec, and
    // old serves just for comparison from then on.
    ASSERT_EQ(mda_ReallocMem(0, nullptr, o.rec, 2 * sizeof(Rec), &o.rec), 0);
    EXPECT_NE(o.rec, old);
    EXPECT_EQ(o.rec->value, 2.5);
    EXPECT_EQ(Chain(o.rec), (std::vector<void *>{o.rec, c, b, a}));
    // The link words that lay inside the record moved with it.
    EXPECT_EQ(Header(o.rec)->link, &o.rec->c);
    EXPECT_EQ(Header(c)->link, &o.rec->b);
    EXPECT_EQ(Header(b)->link, &o.rec->a);
    EXPECT_EQ(Header(o.rec)->flags & MDA_INDEPENDENT, MDA_INDEPENDENT);
    ExpectLinksConsistent(o.rec);
    EXPECT_EQ(live.size(), 4u);
    mda_FreeMem(0, o.rec);
}

TEST_F(MemTest, ReallocMemMovesLinkWordsThatLayInsideTheBlock)
{
    // rec -> table -> cell: the cell's variable lies inside the table block.
    struct Table {
        int32_t n;
        void *cell;
    };
    Rec *rec = nullptr;
    Table *table = nullptr;
    ASSERT_EQ(mda_AllocMem(0, nullptr, sizeof(Rec), &rec), 0);
    ASSERT_EQ(mda_AllocMem(0, rec, sizeof(Table), &rec->a), 0);
    table = static_cast<Table *>(rec->a);
    table->n = 7;
    ASSERT_EQ(mda_AllocMem(0, rec, 24, &table->cell), 0);
    std::memset(table->cell, 'x', 24);
    void *cell = table->cell;
    // cell was added after table, so it stands directly behind rec, and rec's link word points
    // into a block further down the chain. Moving the table must therefore correct a link that is
    // kept in another block's header.
    EXPECT_EQ(Header(rec)->link, &table->cell);

    ASSERT_EQ(mda_ReallocMem(0, rec, rec->a, 1000, &rec->a), 0);
    // The old table is freed by now, so the local pointer has to be read again before it is used.
    table = static_cast<Table *>(rec->a);
    EXPECT_EQ(table->n, 7);
    EXPECT_EQ(table->cell, cell);
    EXPECT_EQ(Header(rec)->link, &table->cell);
    EXPECT_EQ(Chain(rec), (std::vector<void *>{rec, cell, table}));
    ExpectLinksConsistent(rec);
    // Shrinking it below the cell's variable would lose the cell: refused, unchanged.
    EXPECT_EQ(mda_ReallocMem(0, rec, rec->a, 8, &rec->a), MDA_INVALID_ARG);
    // With 8-byte pointers cell starts at offset 8, so a block of 8 bytes would have kept n alone.
    // After the refusal rec->a still holds the same table.
    EXPECT_EQ(rec->a, table);
    ExpectLinksConsistent(rec);
    EXPECT_EQ(mda_FreeMem(0, rec), 0);
}

TEST_F(MemTest, ReallocMemFailureLeavesTheOldBlockInPlace)
{
    Owned o;
    o.Make();
    void *b = o.rec->b;
    // The heap refuses from the next request on. The old block must not have been unlinked or
    // freed by the time the new one is asked for.
    fail_after = 0;
    EXPECT_EQ(mda_ReallocMem(0, o.rec, b, 4000, &o.rec->b), MDA_MALLOC_ERR);
    EXPECT_EQ(mpm_LastCode(), MDA_MALLOC_ERR);
    fail_after = -1;
    EXPECT_EQ(o.rec->b, b);
    EXPECT_TRUE(AllBytes(b, 32, 'b'));
    EXPECT_EQ(Chain(o.rec), (std::vector<void *>{o.rec, o.rec->c, b, o.rec->a}));
    ExpectLinksConsistent(o.rec);
    mda_FreeMem(0, o.rec);
}

TEST_F(MemTest, ReallocMemRefusesWhatItCannotDoSafely)
{
    Owned o;
    o.Make();
    Owned other;
    other.Make();
    void *out = nullptr;
    // Not in the owner's chain, a member without its owner, a negative size, an array.
    EXPECT_EQ(mda_ReallocMem(0, o.rec, other.rec->a, 64, &out), MDA_INVALID_ARG);
    // The next and link that must change lie in the block in front, which is reached by walking
    // from the owner; a member named without its owner is refused.
    EXPECT_EQ(mda_ReallocMem(0, nullptr, o.rec->a, 64, &out), MDA_INVALID_ARG);
    EXPECT_EQ(mda_ReallocMem(0, o.rec, o.rec->a, -1, &out), MDA_INVALID_ARG);
    void *array = nullptr;
    ASSERT_EQ(mda_AllocArray(0, nullptr, 8, &array, 2, 2, 2), 0);
    EXPECT_EQ(mda_ReallocMem(0, nullptr, array, 64, &out), MDA_INVALID_ARG);
    // All four refusals leave the output variable as it was.
    EXPECT_EQ(out, nullptr);
    ExpectLinksConsistent(o.rec);
    ExpectLinksConsistent(other.rec);
    mda_FreeMem(0, array);
    mda_FreeMem(0, other.rec);
    mda_FreeMem(0, o.rec);
}

TEST_F(MemTest, AllocationFailureLeavesTheChainUnchanged)
{
    Owned o;
    o.Make();
    // The made-up address 1 shows that a failed allocation stores nullptr and does not just leave
    // the variable alone. A failed mda_ReallocMem, by contrast, keeps the old pointer there.
    void *extra = reinterpret_cast<void *>(1);
    fail_after = 0;
    EXPECT_EQ(mda_AllocMem(0, o.rec, 8, &extra), MDA_MALLOC_ERR);
    EXPECT_EQ(extra, nullptr);
    void *array = reinterpret_cast<void *>(1);
    EXPECT_EQ(mda_AllocArray(0, o.rec, 8, &array, 2, 3, 3), MDA_MALLOC_ERR);
    EXPECT_EQ(array, nullptr);
    fail_after = -1;
    EXPECT_EQ(Chain(o.rec), (std::vector<void *>{o.rec, o.rec->c, o.rec->b, o.rec->a}));
    ExpectLinksConsistent(o.rec);
    // A size whose block cannot be represented.
    EXPECT_EQ(mda_AllocMem(0, nullptr, INT32_MAX, &extra), MDA_MALLOC_ERR);
    // The heap was willing again when INT32_MAX was refused: adding the header to that size passes
    // the int32_t range in which a block's size is kept.
    mda_FreeMem(0, o.rec);
}

// ---- array blocks ----

struct Shape {
    std::vector<int> dims;
    int32_t elem;
};

int64_t Product(const std::vector<int> &d, size_t from, size_t to)
{
    // The product is formed in 64 bits, and an empty range gives 1.
    int64_t p = 1;
    for (size_t i = from; i < to; ++i)
        p *= d[i];
    return p;
}

// Row pointers d0 + d0 d1 + ... + d0...d(n-2); data offset: the array header and the
// row pointers rounded up to 16.
int32_t RowPointers(const std::vector<int> &d)
{
    // For {2, 3, 4} the sum is 2 + 2 * 3 = 8, for {3, 4} it is 3. The last extent adds no
    // pointers, since its rows hold the elements themselves.
    int64_t r = 0;
    for (size_t i = 0; i + 1 < d.size(); ++i)
        r += Product(d, 0, i + 1);
    return static_cast<int32_t>(r);
}
int32_t DataOffset(const std::vector<int> &d)
{
    // Adding 15 before the division rounds up to a multiple of 16: 72 becomes 80, and 80 stays 80.
    return (MDA_ARRAY_HEADER_SIZE + RowPointers(d) * static_cast<int32_t>(sizeof(void *)) + 15) / 16 * 16;
}

int Alloc(void *owner, const Shape &s, void **out)
{
    // The extents are variadic arguments, so each number of dimensions needs a call of its own.
    // The default case reads four extents; the shapes passed in have two to four.
    switch (s.dims.size()) {
    case 2: return mda_AllocArray(0, owner, s.elem, out, 2, s.dims[0], s.dims[1]);
    case 3: return mda_AllocArray(0, owner, s.elem, out, 3, s.dims[0], s.dims[1], s.dims[2]);
    default: return mda_AllocArray(0, owner, s.elem, out, 4, s.dims[0], s.dims[1], s.dims[2], s.dims[3]);
    }
}

int Realloc(int flags, void *owner, void *old, const Shape &s, void **out)
{
    // old may be the value that *out already holds, as when a test passes both a and &a.
    switch (s.dims.size()) {
    case 2: return mda_ReallocArray(flags, owner, old, s.elem, out, 2, s.dims[0], s.dims[1]);
    case 3: return mda_ReallocArray(flags, owner, old, s.elem, out, 3, s.dims[0], s.dims[1], s.dims[2]);
    default: return mda_ReallocArray(flags, owner, old, s.elem, out, 4, s.dims[0], s.dims[1], s.dims[2], s.dims[3]);
    }
}

// The element at the indices, reached through the row-pointer tables as a[i][j][k].
double *Through(void *array, const std::vector<int> &idx)
{
    void *p = array;
    // Each index but the last loads a pointer from a table, and the last one counts doubles. {1,
    // 2, 3} reads entry 1, then entry 2 of the table found there, and adds 3.
    for (size_t level = 0; level + 1 < idx.size(); ++level)
        p = static_cast<void **>(p)[idx[level]];
    return static_cast<double *>(p) + idx.back();
}

// All index tuples of a shape, row-major.
std::vector<std::vector<int>> Indices(const std::vector<int> &d)
{
    std::vector<std::vector<int>> out;
    std::vector<int> idx(d.size(), 0);
    for (;;) {
        out.push_back(idx);
        int k = static_cast<int>(d.size()) - 1;
        // Counts like an odometer: an index that reaches its extent returns to 0 and the one to
        // its left goes up. {2, 3} gives 00, 01, 02, 10, 11, 12, and the end comes when the first
        // index overflows. The extents must be at least 1.
        while (k >= 0 && ++idx[k] == d[k])
            idx[k--] = 0;
        if (k < 0)
            return out;
    }
}

double Tag(const std::vector<int> &idx)
{
    // The leading 1 makes the tag of (0, 0) 100 and so keeps it apart from a zeroed element. (1,
    // 0, 2) gives 1102. Tags of one shape stay distinct as long as the indices are single digits.
    double v = 1;
    for (int i : idx)
        v = v * 10 + i;
    return v;
}

TEST_F(MemTest, ArrayBlocksIndexThroughTheirRowPointers)
{
    for (const Shape &s : {Shape{{3, 4}, 8}, Shape{{2, 3, 4}, 8}, Shape{{2, 3, 2, 5}, 8}, Shape{{1, 1}, 8},
                           Shape{{5, 1, 3}, 8}}) {
        SCOPED_TRACE(testing::PrintToString(s.dims));
        void *a = nullptr;
        ASSERT_EQ(Alloc(nullptr, s, &a), 0);
        mda_ArrayHeader *h = mda__ArrayHeaderOf(a);
        EXPECT_EQ(h->self, h);
        EXPECT_EQ(h->ndims, s.dims.size());
        EXPECT_EQ(h->elem_size, s.elem);
        EXPECT_EQ(h->num_row_ptrs, RowPointers(s.dims));
        EXPECT_EQ(h->data_offset, DataOffset(s.dims));
        EXPECT_EQ(Header(a)->kind, MDA_ARRAY_BLOCK);
        // The user pointer is the first row-pointer table itself, which is why a[i][j] works on it
        // directly. It lies at a fixed distance behind the block header.
        EXPECT_EQ(reinterpret_cast<char *>(a) - reinterpret_cast<char *>(Header(a)), MDA_ARRAY_USER_OFFSET);
        char *data = reinterpret_cast<char *>(h) + DataOffset(s.dims);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
        const int64_t n = Product(s.dims, 0, s.dims.size());
        int32_t bytes = -1;
        EXPECT_EQ(mda__ArraySize(2, a, &bytes), 0);
        // These are the data bytes alone, without headers and row pointers: 2 * 3 * 4 elements of
        // 8 bytes give 192.
        EXPECT_EQ(bytes, n * s.elem);
        // Row-major: element (i, j, ...) at its linear index.
        int64_t linear = 0;
        for (const auto &idx : Indices(s.dims)) {
            double *e = Through(a, idx);
            // Checked with ASSERT so that a wrong row pointer ends the test before a tag is
            // written through it.
            ASSERT_EQ(reinterpret_cast<char *>(e), data + linear * s.elem);
            EXPECT_EQ(*e, 0.0);
            *e = Tag(idx);
            ++linear;
        }
        // This second pass runs after all tags are stored, so it finds index tuples that share an
        // element.
        for (const auto &idx : Indices(s.dims))
            EXPECT_EQ(*Through(a, idx), Tag(idx));
        EXPECT_EQ(mda_FreeMem(0, a), 0);
    }
}

TEST_F(MemTest, ThreeByFourArrayOfDoubles)
{
    double **a = nullptr;
    ASSERT_EQ(mda_AllocArray(0, nullptr, 8, &a, 2, 3, 4), 0);
    mda_ArrayHeader *h = mda__ArrayHeaderOf(a);
    EXPECT_EQ(h->num_row_ptrs, 3);
    double *data = reinterpret_cast<double *>(reinterpret_cast<char *>(h) + h->data_offset);
    // Row 2, column 3 with four columns per row: 2 * 4 + 3 = 11.
    EXPECT_EQ(&a[2][3], data + 11); // the last of 12 elements
    EXPECT_EQ(a[1], data + 4);
    int32_t bytes = 0;
    mda__ArraySize(2, a, &bytes);
    EXPECT_EQ(bytes, 96);
    // Flag 2 with a null owner frees an array that stands alone; TearDown would report it as
    // leaked otherwise.
    mda_FreeMemBlock(2, nullptr, a);
}

TEST_F(MemTest, ArrayRequestsWithoutElementsAreRefused)
{
    struct Case {
        const char *name;
        int ndims;
        int d0, d1, d2;
        int32_t elem;
        int32_t code;
    };
    // Fewer than two dimensions are reported like a zero extent. In the last case 65536 * 65536
    // elements of 8 bytes make 2 to the power of 35 bytes, too many for an int32_t size.
    for (Case c : {Case{"one dimension", 1, 5, 0, 0, 8, MDA_ZERO_DIM}, Case{"no dimension", 0, 0, 0, 0, 8, MDA_ZERO_DIM},
                   Case{"first extent 0", 2, 0, 4, 0, 8, MDA_ZERO_DIM},
                   Case{"later extent 0", 3, 2, 0, 4, 8, MDA_ZERO_DIM},
                   Case{"negative extent", 2, 2, -4, 0, 8, MDA_INVALID_ARG},
                   Case{"five dimensions", 5, 2, 2, 2, 8, MDA_INVALID_ARG},
                   Case{"element size 0", 2, 2, 2, 0, 0, MDA_INVALID_ARG},
                   Case{"too large", 2, 65536, 65536, 0, 8, MDA_MALLOC_ERR}}) {
        SCOPED_TRACE(c.name);
        void *a = reinterpret_cast<void *>(1);
        // The two trailing values fill up the variadic list, so the case of five dimensions finds
        // five extents to read.
        EXPECT_EQ(mda_AllocArray(0, nullptr, c.elem, &a, c.ndims, c.d0, c.d1, c.d2, 2, 2), c.code);
        EXPECT_EQ(mpm_LastCode(), c.code);
        EXPECT_EQ(a, nullptr);
    }
}

TEST_F(MemTest, ReallocArrayKeepsTheCommonIndexRanges)
{
    struct Case {
        Shape from;
        std::vector<int> to;
    };
    // From 3 x 4 to 5 x 2, rows 0 to 2 keep columns 0 and 1, and rows 3 and 4 must be zero. Equal
    // shapes are included and still lead to a new block.
    for (const Case &c : {Case{{{3, 4}, 8}, {5, 2}}, Case{{{3, 4}, 8}, {2, 6}}, Case{{{3, 4}, 8}, {3, 4}},
                          Case{{{2, 3, 4}, 8}, {3, 2, 5}}, Case{{{2, 3, 4}, 8}, {1, 3, 4}},
                          Case{{{2, 2, 3, 2}, 8}, {3, 1, 3, 4}}}) {
        SCOPED_TRACE(testing::PrintToString(c.from.dims) + " -> " + testing::PrintToString(c.to));
        void *a = nullptr;
        ASSERT_EQ(Alloc(nullptr, c.from, &a), 0);
        for (const auto &idx : Indices(c.from.dims))
            *Through(a, idx) = Tag(idx);
        void *old = a;
        MBlock *old_header = Header(old);
        // Elements must be carried over by their indices, not as one run of bytes, because the row
        // length changes: going from 3 x 4 to 5 x 2, element (1, 0) moves from linear index 4 to
        // 2.
        ASSERT_EQ(Realloc(0, nullptr, a, Shape{c.to, 8}, &a), 0);
        EXPECT_EQ(live.count(old_header), 0u);
        mda_ArrayHeader *h = mda__ArrayHeaderOf(a);
        for (size_t k = 0; k < c.to.size(); ++k)
            EXPECT_EQ(h->dims[k], c.to[k]);
        for (const auto &idx : Indices(c.to)) {
            bool inside = true;
            for (size_t k = 0; k < idx.size(); ++k)
                inside = inside && idx[k] < c.from.dims[k];
            // An element has an old value if each of its indices lies within the old extents;
            // otherwise it must be zero.
            EXPECT_EQ(*Through(a, idx), inside ? Tag(idx) : 0.0) << testing::PrintToString(idx);
        }
        EXPECT_EQ(Header(a)->flags & MDA_INDEPENDENT, MDA_INDEPENDENT);
        mda_FreeMem(0, a);
    }
}

TEST_F(MemTest, ReallocArrayWithFlagOneKeepsNothing)
{
    double **a = nullptr;
    ASSERT_EQ(mda_AllocArray(0, nullptr, 8, &a, 2, 2, 2), 0);
    a[0][0] = a[1][1] = 3.0;
    // Both elements set above also lie within the new shape, so with flag 0 their values would be
    // carried over.
    ASSERT_EQ(mda_ReallocArray(1, nullptr, a, 8, &a, 2, 3, 3), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(a[i][j], 0.0);
    mda_FreeMem(0, a);
}

TEST_F(MemTest, ReallocArrayInAChainGoesBehindTheOwner)
{
    Owned o;
    o.Make();
    ASSERT_EQ(mda_AllocArray(0, o.rec, 8, &o.rec->d, 2, 2, 3), 0);
    static_cast<double **>(o.rec->d)[1][2] = 9.0;
    // Make the array a middle block: another member after it.
    ASSERT_EQ(mda_AllocMem(0, o.rec, 8, &o.rec->e), 0);
    void *old = o.rec->d;
    MBlock *old_header = Header(old);
    EXPECT_EQ(Chain(o.rec), (std::vector<void *>{o.rec, o.rec->e, old, o.rec->c, o.rec->b, o.rec->a}));
    ASSERT_EQ(mda_ReallocArray(0, o.rec, old, 8, &o.rec->d, 2, 4, 4), 0);
    EXPECT_EQ(live.count(old_header), 0u);
    double **net = static_cast<double **>(o.rec->d);
    // Element (1, 2) exists in both the 2 x 3 and the 4 x 4 shape and is kept, while (3, 3) is
    // new.
    EXPECT_EQ(net[1][2], 9.0);
    EXPECT_EQ(net[3][3], 0.0);
    // The array was second behind the owner and is now first, ahead of e. The other members keep
    // their order.
    EXPECT_EQ(Chain(o.rec), (std::vector<void *>{o.rec, net, o.rec->e, o.rec->c, o.rec->b, o.rec->a}));
    EXPECT_EQ(Header(o.rec)->link, &o.rec->d);
    // The array is still a member of a chain, so its new block must not carry the flag of a block
    // allocated without an owner.
    EXPECT_EQ(Header(net)->flags & MDA_INDEPENDENT, 0);
    ExpectLinksConsistent(o.rec);
    EXPECT_EQ(live.size(), 6u);
    mda_FreeMem(0, o.rec);
}

TEST_F(MemTest, ReallocArrayFailureLeavesTheOldArrayInPlace)
{
    Owned o;
    o.Make();
    double **net = nullptr;
    ASSERT_EQ(mda_AllocArray(0, o.rec, 8, &net, 2, 3, 4), 0);
    net[2][3] = 4.0;
    std::vector<void *> before = Chain(o.rec);
    void *old = net;
    // Flag 1 keeps no contents on success, yet a failed call must still leave the old array with
    // its values. The old block therefore cannot be freed before the new one is there.
    for (int flags : {0, 1}) {
        fail_after = 0;
        EXPECT_EQ(mda_ReallocArray(flags, o.rec, net, 8, &net, 2, 5, 5), MDA_MALLOC_ERR);
        fail_after = -1;
        EXPECT_EQ(net, old);
        EXPECT_EQ(net[2][3], 4.0);
        EXPECT_EQ(Chain(o.rec), before);
    }
    mda_FreeMem(0, o.rec);
}

TEST_F(MemTest, ReallocArrayRefusesAnotherShapeOfElements)
{
    void *a = nullptr;
    ASSERT_EQ(mda_AllocArray(0, nullptr, 8, &a, 2, 3, 4), 0);
    void *out = nullptr;
    // 3 x 4 x 1 has the same 12 elements, but the number of dimensions must match as well.
    EXPECT_EQ(mda_ReallocArray(0, nullptr, a, 8, &out, 3, 3, 4, 1), MDA_ARRAY_MISMATCH);
    EXPECT_EQ(mda_ReallocArray(0, nullptr, a, 4, &out, 2, 3, 4), MDA_ARRAY_MISMATCH);
    EXPECT_EQ(mda_ReallocArray(0, nullptr, a, 8, &out, 2, 3, 0), MDA_ZERO_DIM);
    void *plain = nullptr;
    ASSERT_EQ(mda_AllocMem(0, nullptr, 64, &plain), 0);
    // The block's kind decides here: a plain block has no array header from which the old extents
    // could be read.
    EXPECT_EQ(mda_ReallocArray(0, nullptr, plain, 8, &out, 2, 3, 4), MDA_INVALID_ARG);
    EXPECT_EQ(out, nullptr);
    mda_FreeMem(0, plain);
    mda_FreeMem(0, a);
}

TEST_F(MemTest, ReallocArrayMovesTheVariablesOfItsElements)
{
    // A struct array in an array block whose elements hold members of the same chain.
    struct Patch {
        void *coefs;
        double w;
    };
    Rec *rec = nullptr;
    ASSERT_EQ(mda_AllocMem(0, nullptr, sizeof(Rec), &rec), 0);
    Patch **grid = nullptr;
    ASSERT_EQ(mda_AllocArray(0, rec, sizeof(Patch), &grid, 2, 2, 2), 0);
    rec->a = grid;
    // The link word for coefs now lies inside an element of the grid, which is itself a member of
    // the same chain.
    ASSERT_EQ(mda_AllocMem(0, rec, 16, &grid[1][0].coefs), 0);
    void *coefs = grid[1][0].coefs;
    std::memset(coefs, 'k', 16);
    grid[1][0].w = 0.5;

    // With one column instead of two, element (1, 0) moves from linear index 2 to 1, that is from
    // byte 32 to byte 16 of the data for a Patch of 16 bytes. The link word must follow the
    // element by its indices; shifting it by the distance between the two blocks would miss.
    ASSERT_EQ(mda_ReallocArray(0, rec, rec->a, sizeof(Patch), &rec->a, 2, 3, 1), 0);
    grid = static_cast<Patch **>(rec->a);
    EXPECT_EQ(grid[1][0].coefs, coefs);
    EXPECT_EQ(grid[1][0].w, 0.5);
    EXPECT_EQ(Header(rec)->link, &rec->a);
    // The new grid went in ahead of coefs, so its own header now holds the link to coefs, and that
    // link names a variable in the grid's own data.
    EXPECT_EQ(Header(grid)->link, &grid[1][0].coefs);
    ExpectLinksConsistent(rec);
    // A shape that drops the element holding the variable is refused.
    EXPECT_EQ(mda_ReallocArray(0, rec, rec->a, sizeof(Patch), &rec->a, 2, 1, 1), MDA_INVALID_ARG);
    // A 1 x 1 shape has no element (1, 0), and the refusal has to come before anything is changed.
    EXPECT_EQ(rec->a, grid);
    ExpectLinksConsistent(rec);
    EXPECT_EQ(mda_FreeMem(0, rec), 0);
}

TEST_F(MemTest, FreeMemBlockOfAnArrayMember)
{
    Owned o;
    o.Make();
    void *net = nullptr;
    ASSERT_EQ(mda_AllocArray(0, o.rec, 8, &net, 3, 2, 2, 2), 0);
    // Until this call the owner's link named the local variable net. Afterwards it names &rec->c
    // again, so clearing net no longer affects the chain.
    EXPECT_EQ(mda_FreeMemBlock(2, o.rec, net), 0);
    net = nullptr;
    EXPECT_EQ(Chain(o.rec).size(), 4u);
    ExpectLinksConsistent(o.rec);
    mda_FreeMem(0, o.rec);
}

} // namespace
