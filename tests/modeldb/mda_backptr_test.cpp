// Tests of the back-references: recording and removing parents, pointer changes,
// replacement in parents, refused deletions, the rebuild, and a randomised series
// checked against a reference model.
#include <map>
#include <random>
#include <tuple>

#include "mda_backptr_private.h"
#include "mda_graph_support.h"
#include "olm.h"

namespace {

using namespace mda_graph;

class BackPtrs : public Library {
protected:
    void SetUp() override
    {
        // The base class sets up first, because Open needs the library running.
        Library::SetUp();
        model_ = Open(true);
        ASSERT_NE(model_, 0);
    }
    // The raw parent entry of an entity ({0, 0} when its page was never touched).
    static mda_BackPtr Entry(db_ptr handle)
    {
        // Reads the table directly instead of through the public calls, so the tests can tell a
        // single parent from a list. The entry is found by the entity's number within its model
        // and returned as a copy.
        const mda_BackPtr *e = mda__ParentEntry(&mda_Models[mda_PtrModel(handle)], mda_PtrNumber(handle));
        return e ? *e : mda_BackPtr{0, 0};
    }
    static int Count(db_ptr handle)
    {
        // Starting at -1 makes a call that leaves the count unwritten stand out from a true count
        // of 0.
        int count = -1;
        EXPECT_EQ(mda_GetParentCount(0, handle, &count), 0);
        return count;
    }
    int model_ = 0;
};

TEST_F(BackPtrs, OneParentBecomesAListAndTheEmptiedListIsFreed)
{
    const db_ptr x = AddLeaf(model_, 1), a = AddLeaf(model_, 2), b = AddLeaf(model_, 3), c = AddLeaf(model_, 4);
    EXPECT_EQ(Entry(x).kind, 0);

    // With a null field only the parent is recorded and no pointer is stored. That is why leaves,
    // which hold no references, can play the parents here.
    ASSERT_EQ(mda_AddPtr(a, x, nullptr), 0);
    EXPECT_EQ(Entry(x).kind, 1);
    // In kind 1 the value is the parent's handle itself; in kind 2 it is the address of an
    // olm_List. The kind must be checked before the value is cast.
    EXPECT_EQ(static_cast<db_ptr>(Entry(x).value), a);
    EXPECT_EQ(Count(x), 1);

    ASSERT_EQ(mda_AddPtr(b, x, nullptr), 0);
    ASSERT_EQ(Entry(x).kind, 2);
    EXPECT_EQ(reinterpret_cast<const olm_List *>(Entry(x).value)->count, 2);
    ASSERT_EQ(mda_AddPtr(c, x, nullptr), 0);
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{a, b, c}));
    EXPECT_EQ(Count(x), 3);

    ASSERT_EQ(mda_DeletePtr(b, x), 0);
    ASSERT_EQ(mda_DeletePtr(c, x), 0);
    EXPECT_EQ(Entry(x).kind, 2) << "a list stays a list while it has members";
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{a}));
    ASSERT_EQ(mda_DeletePtr(a, x), 0);
    EXPECT_EQ(Entry(x).kind, 0);
    EXPECT_EQ(Entry(x).value, 0);
    EXPECT_EQ(Count(x), 0);
    int count = -1;
    // A non-null start value, never dereferenced, so that the nullptr check below proves the call
    // wrote the pointer.
    db_ptr *parents = reinterpret_cast<db_ptr *>(&count);
    ASSERT_EQ(mda_GetParents(0, x, &count, &parents), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(parents, nullptr);

    // And back to a single parent, then a list again.
    ASSERT_EQ(mda_AddPtr(c, x, nullptr), 0);
    EXPECT_EQ(Entry(x).kind, 1);
    ASSERT_EQ(mda_AddPtr(a, x, nullptr), 0);
    // Parents come in the order they were recorded, not in handle order: c was added before a.
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{c, a}));
}

TEST_F(BackPtrs, DeletePtrRemovesTheFirstRecordOfTheParent)
{
    const db_ptr a = AddLeaf(model_, 1), b = AddLeaf(model_, 2), c = AddLeaf(model_, 3), d = AddLeaf(model_, 4),
                 e = AddLeaf(model_, 5), f = AddLeaf(model_, 6);
    // The remaining parents are compared in order, which shows which record went. From {a, b, a}
    // the first a is removed, leaving {b, a}; removing the last would have left {a, b}.
    struct Case {
        std::vector<db_ptr> recorded;
        int status;
        std::vector<db_ptr> left;
    };
    // Always removing a; seven parents run past the first node block of five.
    const Case cases[] = {
        {{b}, MDA_PAR_NOT_FOUND, {b}},
        {{}, MDA_PAR_NOT_FOUND, {}},
        {{a}, 0, {}},
        {{a, b, a}, 0, {b, a}},
        {{b, c, d, e, f, b, a}, 0, {b, c, d, e, f, b}},
        {{b, a, c, a, d, e, f}, 0, {b, c, a, d, e, f}},
        {{b, c}, MDA_PAR_NOT_FOUND, {b, c}},
    };
    for (const Case &k : cases) {
        // A new child for each case, so no parents are carried over from the case before.
        const db_ptr x = AddLeaf(model_, 100);
        for (const db_ptr p : k.recorded)
            ASSERT_EQ(mda_AddPtr(p, x, nullptr), 0);
        EXPECT_EQ(mda_DeletePtr(a, x), k.status) << testing::PrintToString(k.recorded);
        EXPECT_EQ(Parents(x), k.left) << testing::PrintToString(k.recorded);
    }
}

TEST_F(BackPtrs, AddPtrStoresTheFieldAndSkipsNullsAndUnnumberedParents)
{
    const db_ptr x = AddLeaf(model_, 1), a = AddLeaf(model_, 2);
    db_ptr field = 7;
    ASSERT_EQ(mda_AddPtr(a, x, &field), 0);
    EXPECT_EQ(field, x);
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{a}));

    // A null child is still written to the field, but there is no entity whose parents could
    // change.
    ASSERT_EQ(mda_AddPtr(a, MDA_NULL_PTR, &field), 0);
    EXPECT_EQ(field, MDA_NULL_PTR);
    // Number 0 stands for a record that has not been given an entity number. The field is filled,
    // but no parent is recorded, as the check of x's parents below shows.
    ASSERT_EQ(mda_AddPtr(mda_MakePtr(model_, 0), x, &field), 0) << "a record without a number";
    EXPECT_EQ(field, x);
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{a}));
    // Removal mirrors this: with an unnumbered parent or a null child it returns 0, not
    // MDA_PAR_NOT_FOUND.
    EXPECT_EQ(mda_DeletePtr(mda_MakePtr(model_, 0), x), 0);
    EXPECT_EQ(mda_DeletePtr(a, MDA_NULL_PTR), 0);
}

TEST_F(BackPtrs, AddPtrRefusesHandlesThatNameNoEntity)
{
    const db_ptr a = AddLeaf(model_, 1), gone = AddLeaf(model_, 2);
    ASSERT_EQ(mda_DeleteEntity(0, gone), 0);
    const db_ptr never = mda_MakePtr(model_, mda_PtrNumber(a) + 50);
    const db_ptr closed_model = mda_MakePtr(9, 3);
    // A deleted entity, a number never given out, and a model that is not open.
    for (const db_ptr child : {gone, never, closed_model}) {
        db_ptr field = 7;
        EXPECT_EQ(mda_AddPtr(a, child, &field), MDA_INVALID_PTR) << std::hex << child;
        EXPECT_EQ(field, 7u) << "the field is left as it was";
    }
    // The refused number stays clean for the entity that gets it next.
    const db_ptr reused = AddLeaf(model_, 3);
    // The new leaf gets the deleted one's number and so the very same handle. A parent left behind
    // by the refused call would now show up as its own.
    EXPECT_EQ(reused, gone);
    EXPECT_EQ(Count(reused), 0);
}

TEST_F(BackPtrs, ModifyPtrMovesTheParentFromTheOldChildToTheNewOne)
{
    const db_ptr x = AddLeaf(model_, 1), y = AddLeaf(model_, 2);
    const db_ptr p = AddPair(model_, 10, x, MDA_NULL_PTR);
    ASSERT_EQ(Parents(x), (std::vector<db_ptr>{p}));

    Pair *pair = nullptr;
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, p, reinterpret_cast<void **>(&pair)), 0);
    // Only the new child is passed, so the old one is read from the field itself. The field must
    // therefore still hold the old child, and the record must stay locked during the call.
    ASSERT_EQ(mda_ModifyPtr(p, y, &pair->a), 0);
    EXPECT_EQ(pair->a, y);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, p), 0);
    EXPECT_EQ(Children(p), (std::vector<db_ptr>{y}));
    EXPECT_EQ(Parents(x), std::vector<db_ptr>{});
    EXPECT_EQ(Parents(y), (std::vector<db_ptr>{p}));

    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, p, reinterpret_cast<void **>(&pair)), 0);
    // Setting null only removes p from y's parents; filling the empty field b then only adds p to
    // x's.
    ASSERT_EQ(mda_ModifyPtr(p, MDA_NULL_PTR, &pair->a), 0);
    ASSERT_EQ(mda_ModifyPtr(p, x, &pair->b), 0) << "an empty field takes a child";
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, p), 0);
    EXPECT_EQ(Children(p), (std::vector<db_ptr>{x}));
    EXPECT_EQ(Parents(y), std::vector<db_ptr>{});
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{p}));
}

TEST_F(BackPtrs, FailedModifyPtrLeavesFieldAndParentsAsTheyWere)
{
    const db_ptr x = AddLeaf(model_, 1), y = AddLeaf(model_, 2);
    // Not recorded as parent of x (added without back-references).
    const db_ptr unrecorded = AddPair(model_, 10, x, MDA_NULL_PTR, 0);
    const db_ptr recorded = AddPair(model_, 11, x, MDA_NULL_PTR);
    Pair *pair = nullptr;

    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, unrecorded, reinterpret_cast<void **>(&pair)), 0);
    // x has no record of this parent, so removing it fails. The field must keep x, and y must not
    // be left with a parent that does not refer to it.
    EXPECT_EQ(mda_ModifyPtr(unrecorded, y, &pair->a), MDA_PAR_NOT_FOUND);
    EXPECT_EQ(pair->a, x);
    // Unlocked without the modified flag, since the refused call changed nothing in the record.
    ASSERT_EQ(mda_Unlock(0, unrecorded), 0);
    EXPECT_EQ(Parents(y), std::vector<db_ptr>{});

    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, recorded, reinterpret_cast<void **>(&pair)), 0);
    // Here the new child is the invalid one. The old child must keep its parent, so a failure on
    // either side leaves field and table in agreement.
    EXPECT_EQ(mda_ModifyPtr(recorded, mda_MakePtr(model_, 999), &pair->a), MDA_INVALID_PTR);
    EXPECT_EQ(pair->a, x);
    ASSERT_EQ(mda_Unlock(0, recorded), 0);
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{recorded}));
}

TEST_F(BackPtrs, AddingRecordsEveryReferenceOfEveryFieldAndDeletionDropsThem)
{
    const db_ptr x = AddLeaf(model_, 1), y = AddLeaf(model_, 2), s = AddLeaf(model_, 3);
    // Each occurrence is recorded separately: x stands twice in the items and once in a face, so
    // it gets the bag three times; s gets it twice, y once, and the null none.
    const db_ptr bag = AddBag(model_, 10, {x, y, x}, {{s, x}, {MDA_NULL_PTR, s}});
    ASSERT_NE(bag, MDA_NULL_PTR);
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{bag, bag, bag}));
    EXPECT_EQ(Parents(y), (std::vector<db_ptr>{bag}));
    EXPECT_EQ(Parents(s), (std::vector<db_ptr>{bag, bag}));

    ASSERT_EQ(mda_DeleteEntity(0, bag), 0);
    for (const db_ptr child : {x, y, s})
        EXPECT_EQ(Count(child), 0);
}

TEST_F(BackPtrs, DeletingAReferencedEntityIsRefusedAndChangesNothing)
{
    const db_ptr x = AddLeaf(model_, 1), y = AddLeaf(model_, 2);
    const db_ptr p = AddPair(model_, 10, x, y);
    // The pair still refers to x, so the deletion is refused before anything is changed; y, the
    // pair's other child, keeps its parent too.
    EXPECT_EQ(mda_DeleteEntity(0, x), MDA_HAS_PARENTS);
    EXPECT_EQ(mda_IsValidPtr(x), 1);
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{p}));
    EXPECT_EQ(Parents(y), (std::vector<db_ptr>{p}));

    // Once the parent is gone, its records are gone from both children, and x can be deleted.
    ASSERT_EQ(mda_DeleteEntity(0, p), 0);
    EXPECT_EQ(Count(x), 0);
    EXPECT_EQ(Count(y), 0);
    EXPECT_EQ(mda_DeleteEntity(0, x), 0);

    // Deleting in spite of parents clears the entity's own entry: the parent's reference
    // dangles and is passed over when the parent goes, and the number's next entity
    // starts without parents.
    const db_ptr q = AddPair(model_, 11, y, MDA_NULL_PTR);
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_WITH_PARENTS, y), 0);
    EXPECT_EQ(mda_DeleteEntity(0, q), 0);
    const db_ptr fresh = AddLeaf(model_, 3);
    // Both y and q gave their numbers back; which of them is handed out first is left open.
    EXPECT_TRUE(fresh == y || fresh == q);
    EXPECT_EQ(Count(fresh), 0);
}

TEST_F(BackPtrs, RefusedDropOfParentsKeepsTheEntityWhole)
{
    const db_ptr x = AddLeaf(model_, 1), y = AddLeaf(model_, 2), z = AddLeaf(model_, 3);
    const db_ptr bag = AddBag(model_, 10, {x, y, z}, {});
    ASSERT_EQ(mda_DeletePtr(bag, y), 0); // the table no longer matches the bag
    // The parent is dropped child by child: x succeeds, then y fails. The record already taken
    // from x has to be put back, or the surviving bag would refer to a child that does not know
    // it.
    EXPECT_EQ(mda_DeleteEntity(0, bag), MDA_PAR_NOT_FOUND);
    EXPECT_EQ(mda_IsValidPtr(bag), 1);
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{bag})) << "the parent dropped before the failure is back";
    EXPECT_EQ(Parents(z), (std::vector<db_ptr>{bag}));
    // With this flag the deletion succeeds although the table still disagrees with the bag.
    EXPECT_EQ(mda_DeleteEntity(MDA_DELETE_LEAVE_BACKPTRS, bag), 0);
}

TEST_F(BackPtrs, DeletionDropsTheParentFromChildrenThatArePagedOut)
{
    std::vector<db_ptr> leaves;
    for (int i = 0; i < 40; ++i) // more than the cache holds
        leaves.push_back(AddLeaf(model_, i));
    const db_ptr bag = AddBag(model_, 99, leaves, {});
    for (const db_ptr leaf : leaves)
        ASSERT_EQ(Parents(leaf), (std::vector<db_ptr>{bag}));
    ASSERT_EQ(mda_DeleteEntity(0, bag), 0);
    for (const db_ptr leaf : leaves)
        EXPECT_EQ(Count(leaf), 0);
}

TEST_F(BackPtrs, ReplaceChildPtrSwitchesTheFirstMatchOfEachParent)
{
    const db_ptr x = AddLeaf(model_, 1), y = AddLeaf(model_, 2), z = AddLeaf(model_, 3);
    const db_ptr p1 = AddPair(model_, 10, x, x), p2 = AddPair(model_, 11, y, MDA_NULL_PTR);
    const db_ptr both[] = {p1, p2};

    // The first parent is switched and stays switched although the second does not hold x.
    // MDA_CHILD_NOT_FOUND therefore does not mean that nothing was changed.
    EXPECT_EQ(mda_ReplaceChildPtr(0, 2, both, x, z), MDA_CHILD_NOT_FOUND);
    EXPECT_EQ(Children(p1), (std::vector<db_ptr>{z, x}));
    EXPECT_EQ(Children(p2), (std::vector<db_ptr>{y}));
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{p1}));
    EXPECT_EQ(Parents(z), (std::vector<db_ptr>{p1}));
    EXPECT_EQ(Parents(y), (std::vector<db_ptr>{p2}));

    // Only p1 is passed this time, and its second x is now the first match. As z then stands in
    // both fields, it has p1 as a parent twice.
    EXPECT_EQ(mda_ReplaceChildPtr(0, 1, both, x, z), 0);
    EXPECT_EQ(Children(p1), (std::vector<db_ptr>{z, z}));
    EXPECT_EQ(Count(x), 0);
    EXPECT_EQ(Parents(z), (std::vector<db_ptr>{p1, p1}));

    EXPECT_EQ(mda_ReplaceChildPtr(0, 0, nullptr, z, x), 0) << "no parents, nothing to do";
    EXPECT_EQ(Children(p1), (std::vector<db_ptr>{z, z}));

    // Into a struct array, and to null.
    const db_ptr bag = AddBag(model_, 12, {}, {{y, x}, {x, y}});
    // The bag's references are y, x, x, y. The first x becomes null and Children passes over
    // nulls, which leaves y, x, y and one of the two records of the bag in x.
    EXPECT_EQ(mda_ReplaceChildPtr(0, 1, &bag, x, MDA_NULL_PTR), 0);
    EXPECT_EQ(Children(bag), (std::vector<db_ptr>{y, x, y}));
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{bag}));
}

TEST_F(BackPtrs, ParentsOfOneType)
{
    const db_ptr x = AddLeaf(model_, 1);
    const db_ptr p = AddPair(model_, 10, x, MDA_NULL_PTR);
    const db_ptr bag = AddBag(model_, 11, {x}, {});
    const db_ptr q = AddPair(model_, 12, MDA_NULL_PTR, x);
    struct Case {
        TF tf;
        std::vector<db_ptr> expected;
    };
    // The last case has the pair's type number but another form, 2:1 instead of 2:0, and finds
    // nothing: both parts have to match.
    for (const Case &k : {Case{kPairTF, {p, q}}, Case{kBagTF, {bag}}, Case{kLeafTF, {}}, Case{mda_MakeTF(2, 1), {}}}) {
        int count = -1;
        db_ptr *parents = reinterpret_cast<db_ptr *>(&count);
        ASSERT_EQ(mda_GetParentsOfType(0, x, k.tf, &count, &parents), 0);
        EXPECT_EQ(std::vector<db_ptr>(parents, parents + count), k.expected) << std::hex << k.tf;
        if (k.expected.empty()) {
            EXPECT_EQ(parents, nullptr);
        }
        // The returned array belongs to the caller; for an empty result it is null, which
        // std::free accepts.
        std::free(parents);
    }
}

TEST_F(BackPtrs, MissingTableIsReportedAndMadeAgainOnFirstUse)
{
    const db_ptr x = AddLeaf(model_, 1), a = AddLeaf(model_, 2);
    ASSERT_EQ(mda_AddPtr(a, x, nullptr), 0);
    ASSERT_EQ(mda__FreeBackPtrs(0, model_), 0);
    // Removing a parent without a table is an error, while counting reports 0 and adding makes a
    // new table. The new table holds only what is added from then on: the earlier record of a is
    // lost, so a appears once.
    EXPECT_EQ(mda_DeletePtr(a, x), MDA_NO_BACKPTRS);
    EXPECT_EQ(Count(x), 0);
    ASSERT_EQ(mda_AddPtr(a, x, nullptr), 0);
    EXPECT_EQ(Parents(x), (std::vector<db_ptr>{a}));
}

TEST_F(BackPtrs, ModelWithoutBackReferencesOnlyStoresFields)
{
    const int plain = Open(false);
    ASSERT_NE(plain, 0);
    const db_ptr x = AddLeaf(plain, 1), a = AddLeaf(plain, 2);
    db_ptr field = 0;
    ASSERT_EQ(mda_AddPtr(a, x, &field), 0);
    EXPECT_EQ(field, x);
    EXPECT_EQ(Count(x), 0);
    EXPECT_EQ(mda_DeletePtr(a, x), 0);
    // x was never recorded as a child's parent here, yet the result is 0. In a model that keeps
    // back-references the same call would give MDA_PAR_NOT_FOUND.
    EXPECT_EQ(mda_DeletePtr(x, a), 0) << "nothing is checked without back-references";
    const db_ptr p = AddPair(plain, 10, x, MDA_NULL_PTR);
    EXPECT_EQ(Count(x), 0);
    // The pair still refers to x, but without back-references nothing refuses the deletion, and
    // the pair can be deleted afterwards despite its dangling reference.
    EXPECT_EQ(mda_DeleteEntity(0, x), 0);
    EXPECT_EQ(mda_DeleteEntity(0, p), 0);
}

// ---- the rebuild ----

// Builds the same small graph in a model; its handles in order of creation.
std::vector<db_ptr> BuildGraph(int model)
{
    // Children are created before the entities that refer to them, as their handles are needed. l1
    // is shared by the pair and, twice, by the bag, so its parents are {p, b, b}.
    const db_ptr l1 = AddLeaf(model, 1), l2 = AddLeaf(model, 2), l3 = AddLeaf(model, 3), l4 = AddLeaf(model, 4);
    const db_ptr p = AddPair(model, 5, l1, l2);
    const db_ptr b = AddBag(model, 6, {l1, l3, l1}, {{l4, p}});
    const db_ptr q = AddPair(model, 7, b, MDA_NULL_PTR);
    return {l1, l2, l3, l4, p, b, q};
}

TEST_F(BackPtrs, RebuildOnAModelWithoutTableEqualsRecordingAtCreation)
{
    const int plain = Open(false);
    ASSERT_NE(plain, 0);
    // Both models are new and are filled in the same order, so corresponding entities get the same
    // numbers. The comparison of the two tables below relies on this.
    const std::vector<db_ptr> recorded = BuildGraph(model_);
    const std::vector<db_ptr> built = BuildGraph(plain);
    // The missing count pointer is reported even in a model that has no table.
    ASSERT_EQ(mda_GetParentCount(0, built[0], nullptr), MDA_NULL_MEMPTR);
    EXPECT_EQ(Count(built[0]), 0);

    ASSERT_EQ(mda_RebuildBackPtrs(0, plain), 0);
    const db_ptr l1 = built[0], l2 = built[1], l3 = built[2], l4 = built[3], p = built[4], b = built[5], q = built[6];
    // Every entity in ascending number records its children in field order.
    const std::map<db_ptr, std::vector<db_ptr>> expected = {
        {l1, {p, b, b}}, {l2, {p}}, {l3, {b}}, {l4, {b}}, {p, {b}}, {b, {q}}, {q, {}}};
    for (size_t i = 0; i < built.size(); ++i) {
        EXPECT_EQ(Parents(built[i]), expected.at(built[i])) << i;
        std::vector<db_ptr> same_model;
        // A handle contains its model's number, so the recorded parents are rewritten to name the
        // second model before they are compared.
        for (const db_ptr h : Parents(recorded[i]))
            same_model.push_back(mda_MakePtr(plain, mda_PtrNumber(h)));
        EXPECT_EQ(Sorted(Parents(built[i])), Sorted(same_model)) << i;
    }
    EXPECT_EQ(mda_DeleteEntity(0, l1), MDA_HAS_PARENTS) << "the model keeps back-references now";
}

TEST_F(BackPtrs, RebuildMendsFieldsChangedBehindItsBackInEveryModel)
{
    const int other = Open(true);
    ASSERT_NE(other, 0);
    const db_ptr x = AddLeaf(model_, 1), y = AddLeaf(model_, 2);
    const db_ptr p = AddPair(model_, 3, x, MDA_NULL_PTR);
    const db_ptr u = AddLeaf(other, 4);
    const db_ptr q = AddPair(other, 5, u, MDA_NULL_PTR);
    // One change from child to child in the first model and one from child to null in the other.
    for (const auto &[parent, old_child, new_child] : {std::tuple{p, x, y}, std::tuple{q, u, MDA_NULL_PTR}}) {
        Pair *pair = nullptr;
        ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, parent, reinterpret_cast<void **>(&pair)), 0);
        pair->a = new_child; // without mda_ModifyPtr
        ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, parent), 0);
        // The table still names the old child, which proves it is out of date before the rebuild.
        ASSERT_EQ(Parents(old_child), (std::vector<db_ptr>{parent}));
    }
    // With MDA_ALL_MODELS the model number passed is 0, and the tables of both models are mended.
    ASSERT_EQ(mda_RebuildBackPtrs(MDA_ALL_MODELS, 0), 0);
    EXPECT_EQ(Count(x), 0);
    EXPECT_EQ(Parents(y), (std::vector<db_ptr>{p}));
    EXPECT_EQ(Count(u), 0);

    EXPECT_EQ(mda_RebuildBackPtrs(0, 12), MDA_INVALID_MODEL);
}

// ---- a randomised series against a reference model ----

// The reference: every entity's pointer elements in definition order (nulls included)
// and every entity's parents in recording order.
struct Reference {
    std::map<db_ptr, std::vector<db_ptr>> elements;
    std::map<db_ptr, std::vector<db_ptr>> parents;

    // Returns void because ASSERT needs it. A failure only leaves this function, so callers check
    // with ASSERT_NO_FATAL_FAILURE before going on.
    static void EraseFirst(std::vector<db_ptr> &v, db_ptr value)
    {
        const auto at = std::find(v.begin(), v.end(), value);
        ASSERT_NE(at, v.end());
        v.erase(at);
    }
    void Added(db_ptr entity, const std::vector<db_ptr> &fields)
    {
        elements[entity] = fields;
        // Creates an empty list for the new entity, so that it has an entry even if nothing ever
        // refers to it.
        parents[entity];
        for (const db_ptr c : fields)
            if (c != MDA_NULL_PTR)
                parents[c].push_back(entity);
    }
    void Deleted(db_ptr entity)
    {
        // A reference to itself needs no removal, since the entity's own parent list is erased
        // below.
        for (const db_ptr c : elements[entity])
            if (c != MDA_NULL_PTR && c != entity)
                EraseFirst(parents[c], entity);
        elements.erase(entity);
        parents.erase(entity);
    }
    // The old child loses its first record of the parent and the new one gets it at the end. This
    // holds even if both are the same: if x has parents {p, q} and p's field is switched from x to
    // x, the list becomes {q, p}.
    void Switched(db_ptr parent, size_t index, db_ptr to)
    {
        db_ptr &slot = elements[parent][index];
        if (slot != MDA_NULL_PTR)
            EraseFirst(parents[slot], parent);
        slot = to;
        if (to != MDA_NULL_PTR)
            parents[to].push_back(parent);
    }
    // The parents a rebuild records: entities in ascending number, each child in field
    // order.
    void Rebuilt()
    {
        // The lists are emptied but their keys stay, so entities without parents keep an empty
        // list.
        for (auto &[entity, list] : parents)
            list.clear();
        // The map runs through its handles in ascending order, which within one model is the order
        // of the entity numbers.
        for (const auto &[entity, fields] : elements)
            for (const db_ptr c : fields)
                if (c != MDA_NULL_PTR)
                    parents[c].push_back(entity);
    }
};

class RandomSeries : public BackPtrs {
protected:
    // With allow_null one pick in five is null. Without it null comes back only when there are no
    // entities at all, so the series creates leaves until it has three.
    db_ptr Pick(bool allow_null)
    {
        if (ref_.elements.empty() || (allow_null && Roll(5) == 0))
            return MDA_NULL_PTR;
        // Mostly one of a few hubs, so that parents pile up and interleave in their lists.
        const int size = static_cast<int>(ref_.elements.size());
        auto at = ref_.elements.begin();
        // Three times out of four one of the six lowest handles is taken, otherwise any entity.
        // The minimum keeps the step within the map while it has fewer than six.
        std::advance(at, Roll(4) != 0 ? Roll(std::min(size, 6)) : Roll(size));
        return at->first;
    }
    // Gives 0 to n - 1, so n must be at least 1. Every call advances the shared generator: an
    // added or removed call changes all the steps after it.
    int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Compares both directions for each entity: its children in field order without nulls, and its
    // parents in exact recording order. A wrong order fails as well as a missing record.
    void Verify(const char *when)
    {
        for (const auto &[entity, fields] : ref_.elements) {
            ASSERT_EQ(mda_IsValidPtr(entity), 1) << when;
            std::vector<db_ptr> non_null;
            for (const db_ptr c : fields)
                if (c != MDA_NULL_PTR)
                    non_null.push_back(c);
            ASSERT_EQ(Children(entity), non_null) << when << " entity " << std::hex << entity;
            ASSERT_EQ(Parents(entity), ref_.parents[entity]) << when << " entity " << std::hex << entity;
        }
    }

    // The fixed seed makes a failing series repeatable with the same standard library; the
    // distribution's results may differ between libraries.
    std::mt19937 rng_{20240611};
    Reference ref_;
};

TEST_F(RandomSeries, IncrementalBackReferencesMatchTheReferenceAndTheRebuild)
{
    // Count the refused deletions and the replacements with a missing child, so the end of the
    // test can prove that both paths were taken.
    int refused = 0, not_found = 0;
    for (int step = 0; step < 700; ++step) {
        // Out of 100: 18 leaves, 18 pairs, 12 bags, 16 field changes, 16 replacements and 20
        // deletions.
        const int op = Roll(100);
        if (op < 18 || ref_.elements.size() < 3) {
            const db_ptr h = AddLeaf(model_, step);
            ASSERT_NE(h, MDA_NULL_PTR);
            ref_.Added(h, {});
        } else if (op < 36) {
            const db_ptr a = Pick(true), b = Pick(true);
            const db_ptr h = AddPair(model_, step, a, b);
            ASSERT_NE(h, MDA_NULL_PTR);
            ref_.Added(h, {a, b});
        } else if (op < 48) {
            std::vector<db_ptr> items;
            std::vector<Face> faces;
            for (int n = Roll(5); n > 0; --n)
                items.push_back(Pick(false));
            for (int n = Roll(3); n > 0; --n)
                faces.push_back({Pick(true), Pick(true)});
            const db_ptr h = AddBag(model_, step, items, faces);
            ASSERT_NE(h, MDA_NULL_PTR);
            // Flattened in definition order, first the items, then surf and parm of each face,
            // because the order decides which match is the first and how parents are listed.
            std::vector<db_ptr> fields = items;
            for (const Face &f : faces) {
                fields.push_back(f.surf);
                fields.push_back(f.parm);
            }
            ref_.Added(h, fields);
        } else if (op < 64) {
            // A pointer field of a pair changes.
            std::vector<db_ptr> pairs;
            for (const auto &[entity, fields] : ref_.elements)
                if (mda_GetEntityTF(entity) == kPairTF)
                    pairs.push_back(entity);
            // Leaves the whole step, including the periodic checks at the end of the loop.
            if (pairs.empty())
                continue;
            const db_ptr p = pairs[static_cast<size_t>(Roll(static_cast<int>(pairs.size())))];
            // Index 0 is the field a and 1 is b, matching the order in which the pair was entered
            // in the reference.
            const size_t index = static_cast<size_t>(Roll(2));
            const db_ptr to = Pick(true);
            Pair *pair = nullptr;
            ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, p, reinterpret_cast<void **>(&pair)), 0);
            ASSERT_EQ(mda_ModifyPtr(p, to, index == 0 ? &pair->a : &pair->b), 0);
            ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, p), 0);
            ASSERT_NO_FATAL_FAILURE(ref_.Switched(p, index, to));
        } else if (op < 80) {
            // A child is replaced in its parents (and in one that does not hold it).
            const db_ptr old_child = Pick(false);
            // Must be a copy, because Switched edits this very list in the loop below. A parent
            // that holds the child twice is listed twice and so has both matches replaced.
            std::vector<db_ptr> parents = ref_.parents[old_child];
            const db_ptr to = Pick(true);
            // The extra entity comes last. If it is a parent too, its listed entries have already
            // used up its matches, so it still counts as missing, unless the child is being
            // replaced by itself.
            if (Roll(4) == 0)
                parents.push_back(Pick(false));
            if (parents.empty())
                continue;
            bool missing = false;
            for (const db_ptr p : parents) {
                std::vector<db_ptr> &fields = ref_.elements[p];
                const auto at = std::find(fields.begin(), fields.end(), old_child);
                if (at == fields.end())
                    missing = true;
                else
                    ASSERT_NO_FATAL_FAILURE(ref_.Switched(p, static_cast<size_t>(at - fields.begin()), to));
            }
            // The reference has been updated already, so the expected status is known before the
            // call.
            ASSERT_EQ(mda_ReplaceChildPtr(0, static_cast<int>(parents.size()), parents.data(), old_child, to),
                      missing ? MDA_CHILD_NOT_FOUND : 0);
            not_found += missing ? 1 : 0;
        } else {
            const db_ptr victim = Pick(false);
            // An entity that refers to itself is its own parent, so the reference expects its
            // deletion to be refused too.
            if (!ref_.parents[victim].empty()) {
                ASSERT_EQ(mda_DeleteEntity(0, victim), MDA_HAS_PARENTS);
                ++refused;
            } else {
                ASSERT_EQ(mda_DeleteEntity(0, victim), 0);
                ASSERT_NO_FATAL_FAILURE(ref_.Deleted(victim));
            }
        }
        if (step % 25 == 0) {
            ASSERT_NO_FATAL_FAILURE(Verify("incremental"));
        }
        if (step == 350) {
            ASSERT_EQ(mda_RebuildBackPtrs(0, model_), 0);
            // The rebuild reorders the parent lists, so the reference must be reordered the same
            // way before comparing. The later steps then continue from the rebuilt lists.
            ref_.Rebuilt();
            ASSERT_NO_FATAL_FAILURE(Verify("rebuilt mid-way"));
        }
    }
    ASSERT_NO_FATAL_FAILURE(Verify("incremental at the end"));
    EXPECT_GT(refused, 0);
    EXPECT_GT(not_found, 0);

    // The table built from scratch holds the same parents (in the rebuild's order).
    std::map<db_ptr, std::vector<db_ptr>> incremental;
    // Sorted, because the rebuild keeps the same parents but may list them in another order; the
    // exact order is checked afterwards against the rebuilt reference.
    for (const auto &[entity, fields] : ref_.elements)
        incremental[entity] = Sorted(Parents(entity));
    ASSERT_EQ(mda_RebuildBackPtrs(0, model_), 0);
    for (const auto &[entity, fields] : ref_.elements)
        EXPECT_EQ(Sorted(Parents(entity)), incremental[entity]);
    ref_.Rebuilt();
    ASSERT_NO_FATAL_FAILURE(Verify("rebuilt at the end"));
}

} // namespace
