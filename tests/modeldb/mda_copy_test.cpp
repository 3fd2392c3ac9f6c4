// Tests of the entity copy: the memory-chain copy with every member pointer, link word
// and row pointer relocated, and the deep copy that copies each referenced entity once
// and rewires the copies.
#include <map>

#include "mda_backptr_private.h"
#include "mda_graph_support.h"

namespace {

using namespace mda_graph;

MBlock *HeaderOf(const void *record)
{
    return reinterpret_cast<MBlock *>(const_cast<char *>(static_cast<const char *>(record)) - MDA_MBLOCK_SIZE);
}

// The blocks of a chain, in order.
std::vector<MBlock *> Chain(const void *record)
{
    std::vector<MBlock *> blocks;
    for (MBlock *b = HeaderOf(record); b; b = b->next)
        blocks.push_back(b);
    return blocks;
}

bool Inside(const void *address, const MBlock *block)
{
    const auto *p = static_cast<const char *>(address);
    const auto *start = reinterpret_cast<const char *>(block);
    return p >= start + MDA_MBLOCK_SIZE && p < start + block->size;
}

// Index of the block of a chain that holds an address, or -1.
int BlockHolding(const std::vector<MBlock *> &chain, const void *address)
{
    for (size_t i = 0; i < chain.size(); ++i)
        if (Inside(address, chain[i]))
            return static_cast<int>(i);
    return -1;
}

// Every link word of the copy lies in the copy, at the same block and offset as in the
// source, and leads to the copy's next block; nothing of the copy points into the source.
void ExpectChainMirrors(const void *source, const void *copy)
{
    const std::vector<MBlock *> s = Chain(source), c = Chain(copy);
    ASSERT_EQ(c.size(), s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(c[i]->size, s[i]->size) << i;
        EXPECT_EQ(c[i]->kind, s[i]->kind) << i;
        EXPECT_EQ(c[i]->magic, MDA_MBLOCK_MAGIC) << i;
        EXPECT_NE(c[i], s[i]) << i;
        if (i + 1 == s.size()) {
            EXPECT_EQ(c[i]->link, nullptr);
            continue;
        }
        const int js = BlockHolding(s, s[i]->link), jc = BlockHolding(c, c[i]->link);
        ASSERT_GE(js, 0) << i;
        ASSERT_EQ(jc, js) << i;
        EXPECT_EQ(reinterpret_cast<char *>(c[i]->link) - reinterpret_cast<char *>(c[jc]),
                  reinterpret_cast<char *>(s[i]->link) - reinterpret_cast<char *>(s[js]))
            << i;
        EXPECT_EQ(*c[i]->link, mda_BlockUserPtr(c[i + 1])) << i;
    }
    EXPECT_EQ(HeaderOf(copy)->flags & MDA_INDEPENDENT, MDA_INDEPENDENT);
}

class Copy : public Library {
protected:
    void SetUp() override
    {
        Library::SetUp();
        model_ = Open(true);
        ASSERT_NE(model_, 0);
    }
    int model_ = 0;
};

TEST_F(Copy, ChainCopyRelocatesMembersLinksAndRowPointers)
{
    const db_ptr x = AddLeaf(model_, 1), y = AddLeaf(model_, 2), s = AddLeaf(model_, 3);
    Bag *src = NewBag(model_, 7, {x, y}, {{s, x}}, {1.5, 2.5, 3.5}, 3, 4);
    ASSERT_NE(src, nullptr);
    ASSERT_EQ(mda_SetOrigPtr(1, src, y), 0);

    Bag *copy = nullptr;
    ASSERT_EQ(mda_CopyEntityMem(0, model_, src, &copy), 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectChainMirrors(src, copy));
    EXPECT_EQ(copy->header.tf, kBagTF);
    EXPECT_EQ(copy->header.ddf_index, src->header.ddf_index);
    EXPECT_EQ(copy->header.self, mda_MakePtr(model_, 0));
    EXPECT_EQ(copy->header.origin, y);

    // Plain members: new blocks of the copy with the same bytes.
    const std::vector<MBlock *> chain = Chain(copy);
    struct Member {
        const void *from;
        const void *to;
        size_t bytes;
    };
    for (const Member &m : {Member{src->items, copy->items, 2 * sizeof(db_ptr)},
                            Member{src->faces, copy->faces, sizeof(Face)},
                            Member{src->values, copy->values, 3 * sizeof(double)}}) {
        EXPECT_NE(m.to, m.from);
        EXPECT_GE(BlockHolding(chain, m.to), 1);
        EXPECT_EQ(std::memcmp(m.to, m.from, m.bytes), 0);
    }
    // The grid: its row pointers point into the copy's own data.
    const auto *grid_block =
        reinterpret_cast<const MBlock *>(reinterpret_cast<const char *>(copy->grid) - MDA_ARRAY_USER_OFFSET);
    ASSERT_EQ(grid_block->kind, MDA_ARRAY_BLOCK);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Inside(copy->grid[i], grid_block)) << i;
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(copy->grid[i][j], 100.0 * i + j);
    }
    const auto *grid_header = reinterpret_cast<const mda_ArrayHeader *>(reinterpret_cast<const char *>(grid_block) +
                                                                       MDA_MBLOCK_SIZE);
    EXPECT_EQ(grid_header->self, grid_header);

    // Nothing of the copy depends on the source any more.
    mda_FreeMem(0, src);
    EXPECT_EQ(copy->items[0], x);
    EXPECT_EQ(copy->items[1], y);
    EXPECT_EQ(copy->faces[0].surf, s);
    EXPECT_EQ(copy->values[2], 3.5);
    EXPECT_EQ(copy->grid[2][3], 203.0);
    mda_FreeMem(0, copy);
}

TEST_F(Copy, ChainCopyOfMoreBlocksThanTheFixedTableWithLinksInsideMembers)
{
    // The record holds a table of 40 pointers in a member block; each points to a block
    // of its own, so 40 link words lie inside the table block.
    constexpr int kBlocks = 40;
    Bag *src = NewBag(model_, 1, {}, {}, std::vector<double>(kBlocks, 0.0));
    ASSERT_NE(src, nullptr);
    auto **table = reinterpret_cast<unsigned char **>(src->values);
    for (int i = 0; i < kBlocks; ++i) {
        ASSERT_EQ(mda_AllocMem(0, src, 20 + i, &table[i]), 0);
        std::memset(table[i], i + 1, static_cast<size_t>(20 + i));
    }
    Bag *copy = nullptr;
    ASSERT_EQ(mda_CopyEntityMem(0, model_, src, &copy), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectChainMirrors(src, copy));
    ASSERT_EQ(Chain(copy).size(), static_cast<size_t>(kBlocks + 2));

    mda_FreeMem(0, src);
    const std::vector<MBlock *> chain = Chain(copy);
    auto **copied = reinterpret_cast<unsigned char **>(copy->values);
    for (int i = 0; i < kBlocks; ++i) {
        ASSERT_GE(BlockHolding(chain, copied[i]), 1) << i;
        for (int k = 0; k < 20 + i; ++k)
            ASSERT_EQ(copied[i][k], i + 1) << i;
    }
    mda_FreeMem(0, copy);
}

TEST_F(Copy, ChainCopyRefusesWhatItCannotCopy)
{
    Bag *outside = NewBag(model_, 1, {}, {});
    ASSERT_NE(outside, nullptr);
    void *stack_variable = nullptr; // a link word that names no variable of the chain
    ASSERT_EQ(mda_AllocMem(0, outside, 16, &stack_variable), 0);
    std::vector<char> not_a_block(256, 0);
    const int closed = 5;

    struct Case {
        const char *what;
        int model;
        const void *record;
        int status;
    };
    const Case cases[] = {
        {"null record", model_, nullptr, MDA_NULL_MEMPTR},
        {"no block", model_, not_a_block.data() + 128, MDA_BAD_MBLOCK},
        {"model 0", 0, outside, MDA_INVALID_MODEL},
        {"model 17", 17, outside, MDA_INVALID_MODEL},
        {"closed model", closed, outside, MDA_INVALID_MODEL},
        {"link outside the chain", model_, outside, MDA_DBG_BADMEMREF},
    };
    for (const Case &k : cases) {
        void *copy = &copy;
        EXPECT_EQ(mda_CopyEntityMem(0, k.model, k.record, &copy), k.status) << k.what;
        EXPECT_EQ(copy, nullptr) << k.what;
        copy = &copy;
        EXPECT_EQ(mda_CopyEntity(0, k.model, nullptr, k.record, &copy), k.status) << k.what;
        EXPECT_EQ(copy, nullptr) << k.what;
    }
    mda_FreeMem(0, outside);
}

// ---- deep copy ----

// A tree shaped like a curve-bounded surface: the top references two edges and a bag of
// its own members, all of them the one surface s; its faces name s and c1 once more.
struct Tree {
    db_ptr s, c1, c2, e1, e2, inner, top;
};

Tree BuildTree(int model)
{
    Tree t{};
    t.s = AddLeaf(model, 10, 0.5);
    t.c1 = AddLeaf(model, 11, 1.5);
    t.c2 = AddLeaf(model, 12, 2.5);
    t.e1 = AddPair(model, 20, t.s, t.c1);
    t.e2 = AddPair(model, 21, t.s, t.c2);
    Bag *inner = NewBag(model, 30, {t.s}, {}, {4.0, 5.0}, 2, 3);
    t.inner = inner ? Store(inner, MDA_ADD_BACKPTRS) : MDA_NULL_PTR;
    Bag *top = NewBag(model, 40, {t.e1, t.e2, t.inner}, {{t.s, t.c1}});
    t.top = top ? Store(top, MDA_ADD_BACKPTRS) : MDA_NULL_PTR;
    return t;
}

// Every entity's parents, sorted.
std::map<db_ptr, std::vector<db_ptr>> ParentTable(int model)
{
    std::map<db_ptr, std::vector<db_ptr>> table;
    for (const db_ptr h : LiveEntities(model))
        table[h] = Sorted(Parents(h));
    return table;
}

// The recorded back-references are those a rebuild finds.
void ExpectConsistent(int model)
{
    const std::map<db_ptr, std::vector<db_ptr>> recorded = ParentTable(model);
    ASSERT_EQ(mda_RebuildBackPtrs(0, model), 0);
    EXPECT_EQ(ParentTable(model), recorded);
}

// Deep copy of the top entity of a stored tree into model.
int CopyTop(db_ptr top, int model, mda_CopyFilter filter, Bag **copy)
{
    void *record = nullptr;
    if (const int status = mda_Lock(0, top, &record))
        return status;
    const int status = mda_CopyEntity(0, model, filter, record, copy);
    mda_Unlock(0, top);
    return status;
}

template <class T>
T Read(db_ptr handle)
{
    void *record = nullptr;
    T out{};
    if (mda_Lock(0, handle, &record) == 0) {
        out = *static_cast<const T *>(record);
        mda_Unlock(0, handle);
    }
    return out;
}

db_ptr Origin(db_ptr handle)
{
    db_ptr origin = MDA_NULL_PTR;
    EXPECT_EQ(mda_GetOrigPtr(0, handle, &origin), 0);
    return origin;
}

TEST_F(Copy, DeepCopyCopiesEachReferencedEntityOnceAndRewiresTheCopies)
{
    const Tree t = BuildTree(model_);
    ASSERT_NE(t.top, MDA_NULL_PTR);
    const std::vector<db_ptr> before = LiveEntities(model_);
    const std::map<db_ptr, std::vector<db_ptr>> parents_before = ParentTable(model_);

    Bag *top = nullptr;
    ASSERT_EQ(CopyTop(t.top, model_, nullptr, &top), 0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->header.self, mda_MakePtr(model_, 0)) << "the top-level copy has no number";
    EXPECT_EQ(top->header.origin, t.top);
    EXPECT_EQ(LiveEntities(model_).size(), before.size() + 6) << "s, c1, c2, e1, e2 and inner, once each";

    ASSERT_EQ(top->num_items, 3);
    const db_ptr e1 = top->items[0], e2 = top->items[1], inner = top->items[2];
    const Pair p1 = Read<Pair>(e1), p2 = Read<Pair>(e2);
    const db_ptr s = p1.a, c1 = p1.b, c2 = p2.b;
    const std::vector<db_ptr> copies = {s, c1, c2, e1, e2, inner};
    for (const db_ptr h : copies)
        EXPECT_EQ(std::count(before.begin(), before.end(), h), 0) << std::hex << h;
    const std::vector<db_ptr> sorted = Sorted(copies);
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "six distinct copies";
    // The shared surface is one copy wherever it is referenced.
    EXPECT_EQ(p2.a, s);
    EXPECT_EQ(top->faces[0].surf, s);
    EXPECT_EQ(top->faces[0].parm, c1);
    EXPECT_EQ(Children(inner), (std::vector<db_ptr>{s}));

    // Each copy is its source's twin and names it as origin.
    const std::pair<db_ptr, db_ptr> twins[] = {{s, t.s}, {c1, t.c1}, {c2, t.c2}, {e1, t.e1}, {e2, t.e2}, {inner, t.inner}};
    for (const auto &[copy, source] : twins) {
        EXPECT_EQ(mda_GetEntityTF(copy), mda_GetEntityTF(source));
        EXPECT_EQ(Origin(copy), source);
    }
    EXPECT_EQ(Read<Leaf>(c2).value, 2.5);
    EXPECT_EQ(Read<Pair>(e2).id, 21);

    // The inner bag's members were copied and relocated.
    void *inner_record = nullptr, *source_record = nullptr;
    ASSERT_EQ(mda_Lock(0, inner, &inner_record), 0);
    ASSERT_EQ(mda_Lock(0, t.inner, &source_record), 0);
    const auto *ib = static_cast<const Bag *>(inner_record), *sb = static_cast<const Bag *>(source_record);
    EXPECT_NE(ib->values, sb->values);
    EXPECT_EQ(ib->values[1], 5.0);
    EXPECT_EQ(ib->grid[1][2], 102.0);
    EXPECT_GE(BlockHolding(Chain(ib), ib->grid), 1);
    EXPECT_EQ(BlockHolding(Chain(ib), ib->grid[1]), BlockHolding(Chain(ib), ib->grid));
    mda_Unlock(0, t.inner);
    mda_Unlock(0, inner);

    // Back-references among the copies; the unnumbered top is not recorded yet.
    EXPECT_EQ(Parents(s), (std::vector<db_ptr>{e1, e2, inner}));
    EXPECT_EQ(Parents(c1), (std::vector<db_ptr>{e1}));
    EXPECT_EQ(Parents(e1), std::vector<db_ptr>{});
    db_ptr stored = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(MDA_ADD_BACKPTRS, top, &stored), 0);
    EXPECT_EQ(Parents(e1), (std::vector<db_ptr>{stored}));
    EXPECT_EQ(Parents(s), (std::vector<db_ptr>{e1, e2, inner, stored}));
    EXPECT_EQ(Parents(c1), (std::vector<db_ptr>{e1, stored}));

    // The originals are untouched.
    std::map<db_ptr, std::vector<db_ptr>> parents_after = ParentTable(model_);
    for (const auto &[entity, parents] : parents_before)
        EXPECT_EQ(parents_after[entity], parents) << std::hex << entity;
    ExpectConsistent(model_);
}

namespace filter_test {
db_ptr share = MDA_NULL_PTR;  // copied by no one: referenced as it is
db_ptr drop = MDA_NULL_PTR;   // copied by no one: the reference becomes null
int calls = 0;
int Filter(db_ptr child, db_ptr *replacement)
{
    ++calls;
    if (child == share) {
        *replacement = child;
        return 0;
    }
    return child == drop ? 0 : 1;
}
} // namespace filter_test

TEST_F(Copy, FilterSharesOrDropsTheChildrenItDeclines)
{
    const Tree t = BuildTree(model_);
    const size_t before = LiveEntities(model_).size();
    filter_test::share = t.s;
    filter_test::drop = t.c2;
    filter_test::calls = 0;

    Bag *top = nullptr;
    ASSERT_EQ(CopyTop(t.top, model_, filter_test::Filter, &top), 0);
    // Elements: the top's 3 items and 2 face handles, e1's 2, e2's 2, inner's 1.
    EXPECT_EQ(filter_test::calls, 10);
    EXPECT_EQ(LiveEntities(model_).size(), before + 4) << "c1, e1, e2 and inner";
    const Pair p1 = Read<Pair>(top->items[0]), p2 = Read<Pair>(top->items[1]);
    EXPECT_EQ(p1.a, t.s);
    EXPECT_NE(p1.b, t.c1);
    EXPECT_EQ(p2.a, t.s);
    EXPECT_EQ(p2.b, MDA_NULL_PTR);
    EXPECT_EQ(top->faces[0].surf, t.s);
    EXPECT_EQ(top->faces[0].parm, p1.b);
    // The shared surface has the copies among its parents.
    EXPECT_EQ(Parents(t.s), (std::vector<db_ptr>{t.e1, t.e2, t.inner, t.top, top->items[0], top->items[1],
                                                 top->items[2]}));
    mda_FreeMem(0, top);
    ExpectConsistent(model_);
}

namespace nested_test {
int model = 0;
int inner_copies = 0;
// Copies every child it is asked about on its own before letting the outer copy go on.
int Filter(db_ptr child, db_ptr * /*replacement*/)
{
    void *record = nullptr, *copy = nullptr;
    if (child == MDA_NULL_PTR || mda_Lock(0, child, &record) != 0)
        return 1;
    if (mda_CopyEntity(0, model, nullptr, record, &copy) == 0) {
        ++inner_copies;
        mda_FreeMem(0, copy);
    }
    mda_Unlock(0, child);
    return 1;
}
} // namespace nested_test

TEST_F(Copy, AFilterMayRunACopyOfItsOwn)
{
    const Tree t = BuildTree(model_);
    nested_test::model = model_;
    Bag *top = nullptr;
    ASSERT_EQ(CopyTop(t.top, model_, nested_test::Filter, &top), 0);
    EXPECT_GT(nested_test::inner_copies, 0);
    // The outer copy is as without the filter: one copy of each referenced entity.
    const Pair p1 = Read<Pair>(top->items[0]), p2 = Read<Pair>(top->items[1]);
    EXPECT_EQ(p1.a, p2.a);
    EXPECT_EQ(top->faces[0].surf, p1.a);
    EXPECT_EQ(top->faces[0].parm, p1.b);
    EXPECT_EQ(Origin(p1.a), t.s);
    EXPECT_EQ(Children(top->items[2]), (std::vector<db_ptr>{p1.a}));
    mda_FreeMem(0, top);
    ExpectConsistent(model_);
}

TEST_F(Copy, FailedDeepCopyLeavesNothingBehind)
{
    Tree t = BuildTree(model_);
    // e2's first field names a number that is no entity (written behind the
    // back-references' back, after its old child was let go properly); its second field
    // still names c2, which the failed copy of e2 must not leave referenced.
    Pair *pair = nullptr;
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, t.e2, reinterpret_cast<void **>(&pair)), 0);
    ASSERT_EQ(mda_ModifyPtr(t.e2, MDA_NULL_PTR, &pair->a), 0);
    pair->a = mda_MakePtr(model_, 5000);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, t.e2), 0);

    const std::vector<db_ptr> before = LiveEntities(model_);
    const std::map<db_ptr, std::vector<db_ptr>> parents_before = ParentTable(model_);
    Bag *top = reinterpret_cast<Bag *>(&t);
    EXPECT_EQ(CopyTop(t.top, model_, nullptr, &top), MDA_INVALID_PTR);
    EXPECT_EQ(top, nullptr);
    EXPECT_EQ(LiveEntities(model_), before);
    EXPECT_EQ(ParentTable(model_), parents_before);
    ExpectConsistent(model_);
}

TEST_F(Copy, DeepCopyIntoAnotherModel)
{
    const int target = Open(true);
    ASSERT_NE(target, 0);
    const Tree t = BuildTree(model_);
    const size_t source_count = LiveEntities(model_).size();

    Bag *top = nullptr;
    ASSERT_EQ(CopyTop(t.top, target, nullptr, &top), 0);
    EXPECT_EQ(top->header.self, mda_MakePtr(target, 0));
    EXPECT_EQ(LiveEntities(model_).size(), source_count);
    EXPECT_EQ(LiveEntities(target).size(), 6u);
    for (int i = 0; i < top->num_items; ++i) {
        EXPECT_EQ(mda_PtrModel(top->items[i]), target);
        for (const db_ptr child : Children(top->items[i]))
            EXPECT_EQ(mda_PtrModel(child), target);
    }
    EXPECT_EQ(Origin(top->items[0]), t.e1);
    db_ptr stored = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(MDA_ADD_BACKPTRS, top, &stored), 0);
    EXPECT_EQ(mda_PtrModel(stored), target);
    ExpectConsistent(target);
    ExpectConsistent(model_);
}

TEST_F(Copy, DeepCopyThroughACycleCopiesEveryEntityOnce)
{
    // p1 and p2 reference each other; p2 also references itself.
    const db_ptr p1 = AddPair(model_, 1, MDA_NULL_PTR, MDA_NULL_PTR);
    const db_ptr p2 = AddPair(model_, 2, p1, MDA_NULL_PTR);
    Pair *pair = nullptr;
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, p1, reinterpret_cast<void **>(&pair)), 0);
    ASSERT_EQ(mda_ModifyPtr(p1, p2, &pair->a), 0);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, p1), 0);
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, p2, reinterpret_cast<void **>(&pair)), 0);
    ASSERT_EQ(mda_ModifyPtr(p2, p2, &pair->b), 0);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, p2), 0);
    const size_t before = LiveEntities(model_).size();

    void *record = nullptr;
    Pair *top = nullptr;
    ASSERT_EQ(mda_Lock(0, p1, &record), 0);
    ASSERT_EQ(mda_CopyEntity(0, model_, nullptr, record, &top), 0);
    ASSERT_EQ(mda_Unlock(0, p1), 0);
    // The unnumbered top is no entry of the map: the copy of p2 leads to a stored copy of p1.
    EXPECT_EQ(LiveEntities(model_).size(), before + 2);
    const db_ptr c2 = top->a;
    const Pair q2 = Read<Pair>(c2);
    const db_ptr c1 = q2.a;
    EXPECT_EQ(q2.b, c2);
    EXPECT_EQ(Origin(c2), p2);
    EXPECT_EQ(Origin(c1), p1);
    EXPECT_EQ(Read<Pair>(c1).a, c2);
    EXPECT_EQ(Parents(c2), (std::vector<db_ptr>{c1, c2})) << "c1 is recorded while c2 is still being walked";
    mda_FreeMem(0, top);
    ExpectConsistent(model_);
}

TEST_F(Copy, DeepCopyInAMemoryModel)
{
    const int memory = Open(true, &graph_ddf, MDA_OPEN_MEMORY_MODEL);
    ASSERT_NE(memory, 0);
    const Tree t = BuildTree(memory);
    Bag *top = nullptr;
    ASSERT_EQ(CopyTop(t.top, memory, nullptr, &top), 0);
    db_ptr stored = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(MDA_ADD_BACKPTRS, top, &stored), 0);
    EXPECT_EQ(LiveEntities(memory).size(), 14u);
    const Pair p1 = Read<Pair>(Children(stored)[0]);
    EXPECT_EQ(Read<Leaf>(p1.b).value, 1.5);
    EXPECT_EQ(Origin(p1.a), t.s);
    ExpectConsistent(memory);
}

TEST_F(Copy, DeepCopyOfAnEntityWithoutReferencesIsAChainCopy)
{
    const db_ptr leaf = AddLeaf(model_, 5, 9.25);
    const size_t before = LiveEntities(model_).size();
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, leaf, &record), 0);
    Leaf *copy = nullptr;
    ASSERT_EQ(mda_CopyEntity(0, model_, nullptr, record, &copy), 0);
    mda_Unlock(0, leaf);
    EXPECT_EQ(copy->value, 9.25);
    EXPECT_EQ(copy->header.origin, leaf);
    EXPECT_EQ(LiveEntities(model_).size(), before);
    mda_FreeMem(0, copy);
}

} // namespace
