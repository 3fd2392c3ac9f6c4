// Tests of the descriptor lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "eam.h"
#include "mpm.h"
#include "olm.h"
#include "zox.h"

namespace {

// Checks that a list created from a descriptor owns copies of what it was given, that bad
// descriptors are refused with one queued message, and that the module's message catalog is in
// place. Each test runs between zox_Init and zox_Terminate, and lists are released with eam_Free
// before the library shuts down. Messages stay pending until the helper flushes them into a
// string, so counts and codes have to be checked before that call.
class EamTest : public ::testing::Test {
protected:
    void SetUp() override { zox_Init(0); }
    void TearDown() override { zox_Terminate(0); }

    static std::string FlushedText()
    {
        ::testing::internal::CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        return ::testing::internal::GetCapturedStderr();
    }
};

// Two separate functions, so that a test can tell the pointer copied at creation from the one
// assigned later.
int Callback() { return 0; }
int OtherCallback() { return 1; }

TEST_F(EamTest, CreateCopiesTheInitialElementAndTheDescriptor)
{
    int32_t initial = 0x12345678;
    eam_Desc desc{7, 4, Callback, &initial};
    olm_List *list = eam_Create(0, &desc);
    ASSERT_NE(list, nullptr);
    // The initial element is already in the list as its first node.
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(list->data_size, 4);
    EXPECT_EQ(list->nodes_per_block, 10);

    // The caller's element and descriptor may change or go away afterwards.
    initial = 0;
    // Overwrites every field, so a list that had kept a pointer to this variable would show 9, 8
    // and the other function below.
    desc = eam_Desc{9, 8, OtherCallback, nullptr};

    void *head = olm_Get(0, list, OLM_HEAD);
    ASSERT_NE(head, nullptr);
    EXPECT_NE(head, static_cast<void *>(&initial));
    int32_t stored;
    // Copied out bytewise, which needs no assumption about the alignment of the node's data.
    std::memcpy(&stored, head, sizeof stored);
    EXPECT_EQ(stored, 0x12345678);

    const auto *copy = static_cast<const eam_Desc *>(list->user);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &desc);
    EXPECT_EQ(copy->id, 7);
    EXPECT_EQ(copy->element_size, 4);
    EXPECT_EQ(copy->callback, &Callback);
    // The descriptor copy is shallow: its pointer still leads to the caller's variable, now 0,
    // while the element in the list keeps the old value. Code using the copy must not expect the
    // initial element behind this pointer.
    EXPECT_EQ(copy->initial, static_cast<const void *>(&initial));
    EXPECT_EQ(mpm_PendingCount(), 0);
    EXPECT_EQ(eam_Free(0, list), 0);
}

TEST_F(EamTest, CreateCopiesAWholeLargerElement)
{
    const double initial[3] = {1.5, -2.25, 1e300};
    // The element size is that of the whole array, three doubles, and not of a pointer.
    const eam_Desc desc{0, sizeof initial, Callback, initial};
    olm_List *list = eam_Create(0, &desc);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::memcmp(olm_Get(0, list, OLM_HEAD), initial, sizeof initial), 0);
    // The list grows like any other.
    for (int i = 0; i < 25; ++i)
        ASSERT_NE(olm_Insert(0, list, OLM_TAIL, initial), nullptr);
    EXPECT_EQ(list->count, 26);
    EXPECT_EQ(eam_Free(0, list), 0);
}

TEST_F(EamTest, CreateRefusesBadDescriptors)
{
    int32_t initial = 1;
    struct Case {
        const char *what;
        // The descriptor is held by value, so a flag is needed to say that null should be passed
        // instead.
        bool null_desc;
        eam_Desc desc;
        mpm_MsgCode code;
        const char *printed;
    };
    const Case cases[] = {
        {"null descriptor", true, {}, EAM_NULLPOINTER, "*** Error (EAM_NULLPOINTER) ***\nNULL pointer\n\n"},
        {"null function", false, {0, 4, nullptr, &initial}, EAM_NULLPOINTER,
         "*** Error (EAM_NULLPOINTER) ***\nNULL pointer\n\n"},
        {"null initial element", false, {0, 4, Callback, nullptr}, EAM_NULLPOINTER,
         "*** Error (EAM_NULLPOINTER) ***\nNULL pointer\n\n"},
        {"element size 0", false, {0, 0, Callback, &initial}, EAM_INVALIDSIZE,
         "*** Error (EAM_INVALIDSIZE) ***\nInvalid size = 0\n\n"},
        {"negative element size", false, {0, -3, Callback, &initial}, EAM_INVALIDSIZE,
         "*** Error (EAM_INVALIDSIZE) ***\nInvalid size = -3\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(eam_Create(0, c.null_desc ? nullptr : &c.desc), nullptr);
        // Exactly one message per refusal. The flush at the end of the loop body empties the
        // queue, so the next case starts from zero.
        EXPECT_EQ(mpm_PendingCount(), 1);
        EXPECT_EQ(mpm_LastCode(), c.code);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_EQ(FlushedText(), c.printed);
    }
}

TEST_F(EamTest, FreeAcceptsANullList)
{
    // Freeing null succeeds and queues no message, so callers need no check of their own.
    EXPECT_EQ(eam_Free(0, nullptr), 0);
    EXPECT_EQ(mpm_PendingCount(), 0);
}

TEST_F(EamTest, RegisterFillsTheCatalogSlot)
{
    // The test registers nothing itself; the slot must already be filled after the fixture's
    // zox_Init.
    const zox_MsgCatalog &slot = zox_CatalogRegistry[EAM_MODULE_ID];
    EXPECT_EQ(slot.count, 3);
    EXPECT_STREQ(slot.tag, "EAM");
    struct Entry {
        const char *name;
        int kind;
        const char *text;
    };
    const Entry expected[] = {
        {"NULLPOINTER", 1, " NULL pointer\n"},
        {"NOMEMORY", 2, " Out of memory\n"},
        {"INVALIDSIZE", 1, " Invalid size = %d\n"},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(slot.names[i].name, expected[i].name);
        EXPECT_EQ(slot.names[i].kind, expected[i].kind);
        // Texts are found through the index stored with the name, so the two tables need not be in
        // the same order.
        EXPECT_STREQ(slot.texts[slot.names[i].text_index], expected[i].text);
    }
}

} // namespace
