// Tests of closing the configuration models left open at library stop: their locked
// entities are unlocked, their entity trees deleted and the models closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cfg.h"
#include "cfg_private.h"
#include "ddf.h"
#include "mda.h"
#include "mpm.h"
#include "olm.h"
#include "otm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace {

// A definition with one type, a point.
struct Point {
    mda_EntityHeader header;
    double xyz[3];
};
constexpr TF kPointTF = mda_MakeTF(2, 0);
const TF kTypeforms[] = {kPointTF};
const uint16_t kSizes[] = {sizeof(Point)};
const uint8_t kInfo[] = {0};
const char *const kNames[] = {"cfg_point"};
const char *const kTitles[] = {"Configuration point"};
const uint16_t kFieldCounts[] = {1};
const uint16_t kFieldIndices[] = {0};
const ddf_FieldDesc kFields[] = {{0, -1, 0, -1, 0, 0, 0, -1, DDF_T_ENDENT, 0, 0, 0, 0, {}}};

DDF MakeDefinition()
{
    DDF d{};
    std::snprintf(d.name, sizeof d.name, "cfgtest");
    d.version = 1;
    d.num_types = 1;
    d.typeforms = kTypeforms;
    d.fld_data = kFields;
    d.fld_indices = kFieldIndices;
    d.ent_names = kNames;
    d.ent_fldcnts = kFieldCounts;
    d.ent_descs = kTitles;
    d.ent_sizes = kSizes;
    d.ent_info = kInfo;
    return d;
}
const DDF kDefinition = MakeDefinition();

// The record of the tree of locked entities: the handle comes first.
struct LockedEntity {
    db_ptr handle;
};

class CfgRelease : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
    }
    void TearDown() override
    {
        mda_CloseAllModels(0);
        otm_Delete(0, leftover);
        zox_Terminate(0);
    }
    // A model whose user data is the tree (may be null).
    static int OpenModel(otm_Tree *tree)
    {
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        std::snprintf(parms.name, sizeof parms.name, "config");
        parms.ddf = &kDefinition;
        parms.user_data = tree;
        int model = 0;
        EXPECT_EQ(mda_OpenModel(MDA_OPEN_KEEP_CURRENT, &parms, &model), 0);
        return model;
    }
    // A point added and left locked once, recorded in the tree.
    static db_ptr AddLocked(int model, otm_Tree *tree)
    {
        void *record = nullptr;
        EXPECT_EQ(mda_AllocEntityMem(0, model, kPointTF, &record), 0);
        db_ptr handle = MDA_NULL_PTR;
        EXPECT_EQ(mda_AddEntity(MDA_ADD_KEEP_LOCKED, record, &handle), 0);
        const LockedEntity entry = {handle};
        EXPECT_NE(otm_Insert(0, tree, &entry), nullptr);
        return handle;
    }
    static void ListModels(std::initializer_list<int32_t> models)
    {
        cfg_ModelList = olm_Create(0, static_cast<int>(sizeof(int32_t)), 4, nullptr);
        for (int32_t m : models)
            olm_Insert(0, cfg_ModelList, OLM_TAIL, &m);
    }
    static bool IsOpen(int model)
    {
        mda_ModelInfo info;
        const bool open = mda_GetModelInfo(model, &info) == 0;
        mpm_DiscardPending(0);
        return open;
    }
    int PagingFiles() const { return static_cast<int>(folder.Files().size()); }
    static std::string Flush()
    {
        testing::internal::CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        return testing::internal::GetCapturedStderr();
    }
    zolqa_test::ScratchFolder folder{"zolqa-cfg"};
    otm_Tree *leftover = nullptr; // a tree to delete at the end
};

TEST_F(CfgRelease, ModelsAreReleasedAndClosed)
{
    otm_Tree *first = otm_Create(0, sizeof(LockedEntity), mpm__CompareInt, 0);
    otm_Tree *second = otm_Create(0, sizeof(LockedEntity), mpm__CompareInt, 0);
    const int a = OpenModel(first);
    const int b = OpenModel(second);
    for (int i = 0; i < 3; ++i)
        AddLocked(a, first);
    AddLocked(b, second);
    ASSERT_EQ(PagingFiles(), 2);
    ListModels({a, b});
    EXPECT_EQ(cfg_Terminate(0), 0);
    EXPECT_EQ(cfg_ModelList, nullptr);
    EXPECT_FALSE(IsOpen(a));
    EXPECT_FALSE(IsOpen(b));
    EXPECT_EQ(PagingFiles(), 0);
    EXPECT_EQ(mpm_PendingCount(), 0);
}

TEST_F(CfgRelease, ReleaseUnlocksEveryEntityOfTheTree)
{
    otm_Tree *tree = otm_Create(0, sizeof(LockedEntity), mpm__CompareInt, 0);
    const int model = OpenModel(tree);
    const db_ptr p = AddLocked(model, tree);
    const db_ptr q = AddLocked(model, tree);
    EXPECT_EQ(cfg__ReleaseModel(0, model), 0);
    // Unlocked: a write lock now is the only one, and a single unlock with deletion
    // removes the entity.
    for (db_ptr h : {p, q}) {
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, h, &record), 0);
        EXPECT_EQ(mda_Unlock(MDA_UNLOCK_DELETE, h), 0);
        EXPECT_FALSE(mda_IsValidPtr(h));
    }
    mpm_DiscardPending(0);
}

TEST_F(CfgRelease, FailuresAreReportedAndTheModelStaysOpen)
{
    // No tree in the user data.
    const int bare = OpenModel(nullptr);
    ListModels({bare});
    EXPECT_EQ(cfg_Terminate(0), CFG__MOD_UDATA_ERROR);
    EXPECT_EQ(Flush(), "*** Error (CFG__MOD_UDATA_ERROR) ***\nError retrieving entity reference tree.\n\n");
    EXPECT_TRUE(IsOpen(bare));
    EXPECT_EQ(cfg_ModelList, nullptr);

    // A model number that is not open.
    ListModels({9});
    EXPECT_EQ(cfg_Terminate(0), CFG_INVALID_MODEL);
    EXPECT_NE(Flush().find("*** Error (CFG_INVALID_MODEL) ***\nInvalid model specified.\n"), std::string::npos);

    // A tree naming an entity that does not exist.
    otm_Tree *tree = otm_Create(0, sizeof(LockedEntity), mpm__CompareInt, 0);
    leftover = tree;
    const int model = OpenModel(tree);
    const LockedEntity ghost = {mda_MakePtr(model, 4321)};
    otm_Insert(0, tree, &ghost);
    ListModels({model});
    EXPECT_EQ(cfg_Terminate(0), CFG_UNLOCK_ERROR);
    const std::string messages = Flush();
    EXPECT_TRUE(IsOpen(model));
    EXPECT_NE(messages.find("*** Error (CFG_UNLOCK_ERROR) ***\nError unlocking configuration entity #" +
                            std::to_string(static_cast<long>(ghost.handle)) + ".\n"),
              std::string::npos)
        << messages;
}

} // namespace
