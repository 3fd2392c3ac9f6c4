// Tests of the entity life cycle in a model that keeps back-references: adding with
// recorded references, deleting, and moving an entity onto a reserved number.
#include <gtest/gtest.h>

#include <vector>

#include "mda_graph_support.h"
#include "mda_private.h"

namespace {
using namespace mda_graph;

class MdaMove : public Library {};

TEST_F(MdaMove, ChildrenFollowTheMovedEntity)
{
    const int model = Open(true);
    ASSERT_NE(model, 0);
    const db_ptr leaf = AddLeaf(model, 1), other = AddLeaf(model, 2);
    const db_ptr old_pair = AddPair(model, 10, leaf, other);
    ASSERT_EQ(Parents(leaf), std::vector<db_ptr>{old_pair});
    // The replacement references the leaf twice.
    const db_ptr new_pair = AddPair(model, 11, leaf, leaf);
    ASSERT_EQ(Parents(leaf), (std::vector<db_ptr>{old_pair, new_pair, new_pair}));

    // Reserve the old number; the old pair lets go of its children.
    ASSERT_EQ(mda_DeleteEntity(0x8000a, old_pair), 0);
    EXPECT_EQ(Parents(leaf), (std::vector<db_ptr>{new_pair, new_pair}));
    EXPECT_TRUE(Parents(other).empty());

    ASSERT_EQ(mda_MoveEntity(0, new_pair, old_pair), 0);
    EXPECT_EQ(Parents(leaf), (std::vector<db_ptr>{old_pair, old_pair}));
    EXPECT_EQ(mda_IsValidPtr(new_pair), 0);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, old_pair, &record), 0);
    const auto *pair = static_cast<const Pair *>(record);
    EXPECT_EQ(pair->id, 11);
    EXPECT_EQ(pair->header.self, old_pair);
    EXPECT_EQ(pair->a, leaf);
    mda_Unlock(0, old_pair);

    // Deleting the moved entity drops it from its children's parents.
    ASSERT_EQ(mda_DeleteEntity(0, old_pair), 0);
    EXPECT_TRUE(Parents(leaf).empty());
    EXPECT_EQ(mda_DeleteEntity(0, leaf), 0);
}

TEST_F(MdaMove, ParentsOfTheReplacedEntityReachTheMovedOne)
{
    const int model = Open(true);
    const db_ptr leaf = AddLeaf(model, 1);
    const db_ptr old_bag = AddBag(model, 20, {leaf}, {});
    const db_ptr holder = AddPair(model, 30, old_bag, MDA_NULL_PTR);
    ASSERT_EQ(Parents(old_bag), std::vector<db_ptr>{holder});
    EXPECT_EQ(mda_DeleteEntity(0, old_bag), MDA_HAS_PARENTS);

    const db_ptr new_bag = AddBag(model, 21, {leaf, leaf}, {{leaf, MDA_NULL_PTR}});
    // Keep the parent entry: the holder's reference reaches whatever takes the number.
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_RESERVE | MDA_DELETE_KEEP_PARENT_ENTRY | MDA_DELETE_WITH_PARENTS, old_bag),
              0);
    ASSERT_EQ(mda_MoveEntity(0, new_bag, old_bag), 0);
    EXPECT_EQ(Parents(old_bag), std::vector<db_ptr>{holder});
    EXPECT_EQ(Parents(leaf), (std::vector<db_ptr>{old_bag, old_bag, old_bag}));
    EXPECT_EQ(Children(holder), std::vector<db_ptr>{old_bag});
    EXPECT_EQ(Children(old_bag), (std::vector<db_ptr>{leaf, leaf, leaf}));
    EXPECT_EQ(mda_DeleteEntity(0, old_bag), MDA_HAS_PARENTS) << "still referenced by the holder";
}

TEST_F(MdaMove, DeletingALockedParentInAModelWithBackReferences)
{
    const int model = Open(true);
    const db_ptr leaf = AddLeaf(model, 1);
    const db_ptr pair = AddPair(model, 2, leaf, MDA_NULL_PTR);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, pair, &record), 0);
    ASSERT_EQ(mda_DeleteEntity(0, pair), 0);
    EXPECT_TRUE(Parents(leaf).empty());
    EXPECT_EQ(static_cast<Pair *>(record)->id, 2) << "the holder still reads it";
    EXPECT_EQ(mda_Unlock(0, pair), 0);
    EXPECT_EQ(mda_DeleteEntity(0, leaf), 0);
    EXPECT_EQ(mda_Models[model].live_count, 0);
}

} // namespace
