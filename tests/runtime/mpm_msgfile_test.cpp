// Tests of the message-file attachment: texts read from the file in place of the
// catalog's, and the offset table written back at close.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "dof.h"
#include "mpm.h"
#include "mpm_private.h"
#include "mpm_state.h"
#include "mpm_test_support.h"
#include "zox.h"

using namespace mpm_test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The fixture gives a test a running library, the test catalog and an open, empty temporary file.
// A test writes what it needs through file_, then attaches it by setting mpm_state->message_file
// itself.
class MpmMessageFile : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(zox_RegisterCatalog(&tst_catalog), 0);
        std::strcpy(path_, "/tmp/mpm_msgfile_XXXXXX");
        const int fd = mkstemp(path_);
        ASSERT_GE(fd, 0);
        // mkstemp only had to create the file under a unique name; dof_Open opens it again by that
        // name.
        close(fd);
        ASSERT_EQ(dof_Open(0, path_, 0, 0, &file_), 0);
        // An offset of -1 marks a module without a table in the file, so lookups reach the file
        // only for modules a test sets afterwards.
        for (int32_t &offset : mpm_state->message_offsets)
            offset = -1;
    }
    void TearDown() override
    {
        zox_Terminate(0); // closes the attached file
        std::remove(path_);
    }

    // A failed ASSERT here returns from this helper alone; the calling test carries on.
    void Write(int32_t offset, const void *data, int size)
    {
        ASSERT_EQ(dof_Transfer(1, file_, size, offset, const_cast<void *>(data)), 0);
    }

    // The TST module's entry table at 1024, texts from 2048: index 0 from the file,
    // index 1 with length 0 (the catalog's).
    void WriteTstTexts()
    {
        static const char text[] = " From the file.\n";
        // Entries are pairs of offset and length. The text has 16 bytes, so entry 0 is {2048, 16};
        // no terminator is written, so the length alone bounds it.
        const int32_t entries[4] = {2048, static_cast<int32_t>(std::strlen(text)), 0, 0};
        Write(1024, entries, sizeof entries);
        Write(2048, text, static_cast<int>(std::strlen(text)));
        mpm_state->message_offsets[TST_ID] = 1024;
    }

    char path_[64];
    dof_File *file_ = nullptr;
};

TEST_F(MpmMessageFile, TextsComeFromTheFileWhereItHasThem)
{
    WriteTstTexts();
    mpm_state->message_file = file_;
    CaptureStderr();
    mpm_PrintMessage(0, TST_PLAIN, MPM_ERROR);
    mpm_PrintMessage(MPM_NO_HEADER, TST_ARGS, MPM_ERROR, 3, "three");
    mpm_PrintMessage(MPM_NO_HEADER, TST_MALLOC_ERR, MPM_ERROR); // beyond the file's table: zeros
    EXPECT_EQ(GetCapturedStderr(), "*** Error (TST_PLAIN) ***\nFrom the file.\n\nValue 3 and three.\n\n"
                                   "Error allocating memory.\n\n");
}

TEST_F(MpmMessageFile, ModulesWithoutATableUseTheirCatalog)
{
    WriteTstTexts();
    // The table and text stay in the file, so printing the catalog's text shows that the offset
    // decides.
    mpm_state->message_offsets[TST_ID] = -1;
    mpm_state->message_file = file_;
    CaptureStderr();
    mpm_PrintMessage(MPM_NO_HEADER, TST_PLAIN, MPM_ERROR);
    EXPECT_EQ(GetCapturedStderr(), "Plain message.\n\n");
}

TEST_F(MpmMessageFile, UnsoundEntriesFallBackToTheCatalog)
{
    // After this write the file ends at byte 1032, so neither the offset 2048 nor the length
    // 1073741824 can be satisfied.
    const int32_t entries[2] = {2048, 1 << 30}; // a length no text has
    Write(1024, entries, sizeof entries);
    mpm_state->message_offsets[TST_ID] = 1024;
    mpm_state->message_file = file_;
    CaptureStderr();
    mpm_PrintMessage(MPM_NO_HEADER, TST_PLAIN, MPM_ERROR);
    // This is 15 below the largest int32_t, so adding 16 or more overflows it.
    mpm_state->message_offsets[TST_ID] = 0x7FFFFFF0; // an entry past every offset
    mpm_PrintMessage(MPM_NO_HEADER, TST_PLAIN, MPM_ERROR);
    EXPECT_EQ(GetCapturedStderr(), "Plain message.\n\nPlain message.\n\n");
}

TEST_F(MpmMessageFile, CloseWritesTheOffsetTableBackWhenAsked)
{
    WriteTstTexts();
    mpm_state->message_offsets[3] = 4096;
    mpm_state->message_file = file_;
    EXPECT_EQ(mpm_CloseMessageFile(MPM_WRITE_OFFSETS), 0);
    // The pointer must be cleared, or zox_Terminate in TearDown would close the same file again.
    EXPECT_EQ(mpm_state->message_file, nullptr);

    std::FILE *f = std::fopen(path_, "rb");
    ASSERT_NE(f, nullptr);
    // The table takes 256 * 4 = 1024 bytes from offset 0, ending just where the TST entries begin.
    int32_t table[256];
    ASSERT_EQ(std::fread(table, sizeof table, 1, f), 1u);
    std::fclose(f);
    for (int id = 0; id < 256; ++id) {
        const int32_t expected = id == 3 ? 4096 : id == TST_ID ? 1024 : -1;
        EXPECT_EQ(table[id], expected) << id;
    }
}

TEST_F(MpmMessageFile, CloseWithoutTheFlagLeavesTheTableAlone)
{
    // Slot 0 of the table in memory holds -1 here, so an unwanted write would replace the marker
    // visibly.
    const int32_t marker = 12345;
    Write(0, &marker, sizeof marker);
    mpm_state->message_file = file_;
    EXPECT_EQ(mpm_CloseMessageFile(0), 0);
    std::FILE *f = std::fopen(path_, "rb");
    ASSERT_NE(f, nullptr);
    int32_t first = 0;
    ASSERT_EQ(std::fread(&first, sizeof first, 1, f), 1u);
    std::fclose(f);
    EXPECT_EQ(first, marker);
}

} // namespace
