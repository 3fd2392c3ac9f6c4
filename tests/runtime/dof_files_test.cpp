// Tests of opening and closing block files, temporary paging files, and what happens
// when the file system fails underneath.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "dof.h"
#include "mpm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace {

// Drives block files through open, allocate, transfer, free and close, then checks both the
// returned codes and what is really on disk. The fixture starts the library before each test and
// holds the open file in one shared pointer. A test that closes the file itself must set that
// pointer to null, or the teardown would close it a second time. Failure tests close or replace
// the file's descriptor behind the library's back, and some put it back later to see whether
// anything was lost. Error texts wait in a queue until the fixture's flush helper collects them.
bool Exists(const std::string &path)
{
    struct stat st;
    // lstat does not follow symbolic links, so a dangling link counts as existing. The tests need
    // this to see names that are taken by links.
    return lstat(path.c_str(), &st) == 0;
}

// Binary mode keeps every byte as it is. A file that cannot be opened yields an empty string.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The name the n-th temporary file of this process gets in folder.
std::string TempName(const std::string &folder, unsigned n)
{
    // With process id 0x1a2b, n = 0 gives "t1a2b000.000" and n = 0x102 gives "t1a2b002.001": the
    // low eight bits go before the dot, the rest after it. The hex mode and the zero fill stay in
    // force for the whole stream, while the width has to be set again for each number. Widths are
    // minimums, so a process id above 0xFFFF makes a longer name.
    std::ostringstream s;
    s << folder << "/t" << std::hex << std::setfill('0') << std::setw(4) << static_cast<unsigned>(getpid())
      << std::setw(3) << (n & 0xFF) << '.' << std::setw(3) << (n >> 8);
    return s.str();
}

// Owns the library's lifetime and the file under test. The file has to be closed before
// zox_Terminate, so the teardown does it in that order.
class DofFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but the teardown still runs; the null default
        // of file keeps it from closing anything then.
        ASSERT_FALSE(dir.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
    }
    void TearDown() override
    {
        if (file != nullptr)
            dof_Close(0, file);
        zox_Terminate(0);
    }
    // Messages are queued, not printed at once. Flushing them while standard error is captured
    // turns the queue into a string to compare.
    static std::string Flush()
    {
        testing::internal::CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        return testing::internal::GetCapturedStderr();
    }
    zolqa_test::ScratchFolder dir{"zolqa-doff"};
    dof_File *file = nullptr;
};

TEST_F(DofFiles, TemporaryFileIsPrivateNamedInTheFolderAndGoneAfterClose)
{
    ASSERT_EQ(dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, "ignored.dat", 0, 0, &file), 0);
    // Copied, because the name is still needed after dof_Close has ended the use of the file
    // record.
    const std::string path = file->path;
    EXPECT_EQ(path, TempName(dir.path(), 0));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask keeps the permission bits only: read and write for the owner, nothing for anybody
    // else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(Exists("ignored.dat"));
    int32_t offset = 0;
    // Puts something into the file, so that the close has to dispose of a file that was really
    // used.
    ASSERT_EQ(dof_AllocBlock(file, 10, &offset), 0);
    EXPECT_EQ(dof_Close(0, file), 0);
    file = nullptr;
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(dir.Files().size(), 0u);
}

TEST_F(DofFiles, ExistingFilesAndLinksUnderTheNextNamesAreSkippedUntouched)
{
    // The next three names are taken: a file, a link to a file outside, a dangling link.
    const std::string victim = dir.path() + "/victim.dat";
    WriteAll(victim, "precious");
    WriteAll(TempName(dir.path(), 0), "someone else's");
    ASSERT_EQ(symlink(victim.c_str(), TempName(dir.path(), 1).c_str()), 0);
    ASSERT_EQ(symlink((dir.path() + "/nowhere").c_str(), TempName(dir.path(), 2).c_str()), 0);

    ASSERT_EQ(dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, 0, 0, &file), 0);
    // Numbers 0, 1 and 2 are occupied, so the search ends at 3.
    EXPECT_EQ(std::string(file->path), TempName(dir.path(), 3));
    // More than one 4096-byte page, written in full, so that data going through one of the links
    // would show up in the victim or create the missing target.
    std::vector<char> data(5000, 'z');
    int32_t offset = 0;
    ASSERT_EQ(dof_AllocBlock(file, 5000, &offset), 0);
    ASSERT_EQ(dof_Transfer(1, file, 5000, offset, data.data()), 0);
    ASSERT_EQ(dof_Close(0, file), 0);
    file = nullptr;

    EXPECT_EQ(ReadAll(victim), "precious");
    EXPECT_EQ(ReadAll(TempName(dir.path(), 0)), "someone else's");
    EXPECT_FALSE(Exists(dir.path() + "/nowhere"));
    EXPECT_FALSE(Exists(TempName(dir.path(), 3)));
    // What remains is the victim and the three names that were taken beforehand; the temporary
    // file itself is gone.
    EXPECT_EQ(dir.Files().size(), 4u);
}

TEST_F(DofFiles, UnusableTemporaryFolderFailsTheOpenWithTheName)
{
    const struct {
        const char *label;
        std::string folder;
    } cases[] = {
        {"missing folder", dir.path() + "/missing"},
        {"folder is a file", "/dev/null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Starting the library afresh lets both cases expect the name with number 0.
        zox_Terminate(0);
        ASSERT_EQ(zox_Init(0), 0);
        // Set after zox_Init, yet the open that follows is expected to use it.
        setenv("ZOLLIB_TMP", c.folder.c_str(), 1);
        // A pointer that is neither null nor valid shows that a failed open overwrites the result
        // with null. The value must never be used, and the teardown would try to close it if it
        // stayed.
        file = reinterpret_cast<dof_File *>(8);
        EXPECT_EQ(dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, 0, 0, &file), DOF_OPEN_ERR);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(Flush(), "*** Error (DOF_OPEN_ERR) ***\nError opening file " + TempName(c.folder, 0) + ".\n\n");
    }
    EXPECT_EQ(dir.Files().size(), 0u);
}

TEST_F(DofFiles, TooLongTemporaryFolderFailsTheOpen)
{
    // The folder name is 1101 characters long, counting the slash.
    setenv("ZOLLIB_TMP", ("/" + std::string(1100, 'd')).c_str(), 1);
    EXPECT_EQ(dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, 0, 0, &file), DOF_OPEN_ERR);
    EXPECT_EQ(file, nullptr);
    // Two messages are expected, the cause and the failed open, so each is searched for in the
    // flushed text.
    const std::string messages = Flush();
    EXPECT_NE(messages.find("*** Error (UGN_ENV_VAR_TOO_LONG) ***"), std::string::npos) << messages;
    EXPECT_NE(messages.find("*** Error (DOF_OPEN_ERR) ***"), std::string::npos) << messages;
}

TEST_F(DofFiles, MissingFileCannotBeOpenedAsExisting)
{
    const std::string path = dir.path() + "/absent.dat";
    // Read-only without the existing flag is in the list as well: it must not create the file
    // either.
    for (int flags : {DOF_EXISTING, DOF_EXISTING | DOF_READ_ONLY, DOF_READ_ONLY}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(dof_Open(flags, path.c_str(), 0, 0, &file), DOF_OPEN_ERR);
        EXPECT_EQ(file, nullptr);
        EXPECT_FALSE(Exists(path));
    }
    // Without the temporary flag a name is required, so null fails the open.
    EXPECT_EQ(dof_Open(0, nullptr, 0, 0, &file), DOF_OPEN_ERR);
}

TEST_F(DofFiles, NewFileReplacesWhatWasThere)
{
    const std::string path = dir.path() + "/new.dat";
    WriteAll(path, std::string(10000, 'x'));
    ASSERT_EQ(dof_Open(DOF_FREE_SPACE, path.c_str(), 0, 0, &file), 0);
    // The 10000 old bytes are discarded at the open, not merely overwritten later.
    EXPECT_EQ(file->end, 0);
    EXPECT_EQ(file->pages, 0);
    ASSERT_EQ(dof_Close(0, file), 0);
    file = nullptr;
    EXPECT_EQ(ReadAll(path), "");
}

TEST_F(DofFiles, ExistingFileKeepsItsDataIncludingAPartialLastPage)
{
    const std::string path = dir.path() + "/old.dat";
    std::string content(5000, '\0');
    // The repeating alphabet makes a read from a wrong offset visible, since neighbouring bytes
    // differ.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('A' + i % 26);
    WriteAll(path, content);

    ASSERT_EQ(dof_Open(DOF_EXISTING | DOF_READ_ONLY, path.c_str(), 0, 0, &file), 0);
    EXPECT_EQ(file->end, 5000);
    // 5000 bytes are one full page of 4096 and 904 bytes of a second one, which counts as a page
    // too.
    EXPECT_EQ(file->pages, 2);
    std::string back(1000, '\0');
    // Bytes 4000 to 4999 cross the page boundary: 96 come from page 0 and 904 from page 1, up to
    // the very end of the file.
    ASSERT_EQ(dof_Transfer(0, file, 1000, 4000, back.data()), 0);
    EXPECT_EQ(back, content.substr(4000, 1000));
    // A read-only file takes no writes.
    EXPECT_EQ(dof_Transfer(1, file, 3, 10, back.data()), DOF_WRITE_ERR);
    ASSERT_EQ(dof_Close(0, file), 0);
    file = nullptr;
    EXPECT_EQ(ReadAll(path), content);

    // Read-write: a change in the last, partial page leaves the rest of it alone.
    ASSERT_EQ(dof_Open(DOF_EXISTING, path.c_str(), 0, 0, &file), 0);
    // Offset 4500 is byte 404 of page 1. The cast is needed because one buffer parameter serves
    // both directions; a write only takes bytes from it.
    ASSERT_EQ(dof_Transfer(1, file, 4, 4500, const_cast<char *>("wxyz")), 0);
    ASSERT_EQ(dof_Close(0, file), 0);
    file = nullptr;
    std::string expected = content;
    expected.replace(4500, 4, "wxyz");
    expected.resize(8192, '\0'); // pages are written whole
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(DofFiles, BlocksPersistInANamedFileAndCanBeReopened)
{
    const std::string path = dir.path() + "/kept.dat";
    ASSERT_EQ(dof_Open(DOF_FREE_SPACE, path.c_str(), 4, 1024, &file), 0);
    std::map<int32_t, std::string> blocks;
    for (int i = 0; i < 30; ++i) {
        // Sizes run from 100 to 2913 bytes, about 45000 in all, against four buffers of 1024. Most
        // blocks therefore leave the buffers long before the close.
        std::string data(static_cast<size_t>(100 + 97 * i), static_cast<char>('a' + i % 26));
        int32_t offset = 0;
        ASSERT_EQ(dof_AllocBlock(file, static_cast<int>(data.size()), &offset), 0);
        ASSERT_EQ(dof_Transfer(1, file, static_cast<int>(data.size()), offset, data.data()), 0);
        blocks[offset] = data;
    }
    const int32_t end = file->end;
    ASSERT_EQ(dof_Close(0, file), 0);
    file = nullptr;

    ASSERT_EQ(dof_Open(DOF_FREE_SPACE | DOF_EXISTING, path.c_str(), 4, 1024, &file), 0);
    // The end may have moved up, because the last page is written whole and the file can be longer
    // than the blocks in it.
    EXPECT_GE(file->end, end);
    for (const auto &[offset, data] : blocks) {
        std::string back(data.size(), '\0');
        ASSERT_EQ(dof_Transfer(0, file, static_cast<int>(back.size()), offset, back.data()), 0);
        EXPECT_EQ(back, data) << offset;
        int32_t size = 0;
        // The size must come from the file itself, as the record that allocated the block is
        // closed. It is the requested size.
        ASSERT_EQ(dof_BlockSize(file, offset, &size), 0);
        EXPECT_EQ(size, static_cast<int32_t>(data.size()));
    }
}

// Every block stored so far reads back as it was written.
void ExpectAllStored(dof_File *file, const std::map<int32_t, std::string> &blocks)
{
    // A failed assertion leaves only this helper; the calling test goes on.
    for (const auto &[offset, data] : blocks) {
        std::string back(data.size(), '\0');
        ASSERT_EQ(dof_Transfer(0, file, static_cast<int>(back.size()), offset, back.data()), 0) << offset;
        EXPECT_EQ(back, data) << offset;
    }
}

TEST_F(DofFiles, FailuresUnderAClosedDescriptorAreReportedAndLoseNothing)
{
    ASSERT_EQ(dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, 4, 512, &file), 0);
    std::map<int32_t, std::string> blocks;
    for (int i = 0; i < 40; ++i) {
        // Sizes cycle through nine values from 50 to 346, so some blocks fit in one 512-byte page
        // and others cross into the next.
        std::string data(static_cast<size_t>(50 + 37 * (i % 9)), static_cast<char>('0' + i % 10));
        int32_t offset = 0;
        ASSERT_EQ(dof_AllocBlock(file, static_cast<int>(data.size()), &offset), 0);
        ASSERT_EQ(dof_Transfer(1, file, static_cast<int>(data.size()), offset, data.data()), 0);
        blocks[offset] = data;
    }
    // A padding block makes the file end on a page boundary, so that the next block
    // needs a new page.
    int32_t pad = 512 - (file->end + 16) % 512;
    if (pad == 0)
        pad = 512;
    int32_t offset = 0;
    ASSERT_EQ(dof_AllocBlock(file, pad, &offset), 0);
    ASSERT_EQ(file->end % 512, 0);
    // The map is ordered, so this is the block with the lowest offset, whose page has long been
    // replaced in the four buffers.
    const int32_t first = blocks.begin()->first;
    const int32_t end = file->end;

    // The descriptor goes away under the file.
    const int saved = dup(file->descriptor);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(close(file->descriptor), 0);

    // Every operation that needs the file fails with a file error and changes nothing.
    std::string data(3000, '#');
    // A value no allocation returns, to show that a failed one leaves the caller's variable alone.
    offset = -5;
    EXPECT_EQ(dof_AllocBlock(file, 3000, &offset), DOF_WRITE_ERR);
    EXPECT_EQ(offset, -5);
    EXPECT_EQ(file->end, end);
    EXPECT_EQ(dof_FreeBlock(file, first), DOF_WRITE_ERR);
    // The failed free must not leave an entry in the free list, or the block's space could be
    // handed out while it still holds data.
    EXPECT_EQ(file->overflow->count, 0);
    std::string back(blocks.begin()->second.size(), '\0');
    // A read that fails with a write error: the page needs a buffer, and the one to be replaced
    // holds unwritten data that must go out first.
    EXPECT_EQ(dof_Transfer(0, file, static_cast<int>(back.size()), first, back.data()), DOF_WRITE_ERR);
    const std::string messages = Flush();
    EXPECT_NE(messages.find("file " + std::string(file->path) + "."), std::string::npos) << messages;

    // Once the descriptor is back, everything stored is still there and the file works.
    ASSERT_EQ(dup2(saved, file->descriptor), file->descriptor);
    close(saved);
    ExpectAllStored(file, blocks);
    ASSERT_EQ(dof_AllocBlock(file, 3000, &offset), 0);
    // Nothing has been freed successfully yet, so the block can only lie beyond the old end.
    EXPECT_GE(offset, end);
    ASSERT_EQ(dof_Transfer(1, file, 3000, offset, data.data()), 0);
    blocks[offset] = data;
    ASSERT_EQ(dof_FreeBlock(file, first), 0);
    blocks.erase(first);
    ExpectAllStored(file, blocks);
}

TEST_F(DofFiles, BufferThatFailedToReadAPageHoldsNoPage)
{
    const std::string path = dir.path() + "/reads.dat";
    // No flags: a plain new file without free space management, with just two buffers of 256
    // bytes.
    ASSERT_EQ(dof_Open(0, path.c_str(), 2, 256, &file), 0);
    std::vector<std::string> pages;
    for (int p = 0; p < 4; ++p) {
        pages.push_back(std::string(256, static_cast<char>('k' + p)));
        ASSERT_EQ(dof_Transfer(1, file, 256, p * 256, pages.back().data()), 0);
    }
    // Pages 0 and 1 read back: both buffers now hold clean pages.
    std::string back(256, '\0');
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(dof_Transfer(0, file, 256, p * 256, back.data()), 0);
        ASSERT_EQ(back, pages[static_cast<size_t>(p)]);
    }
    // With no dirty buffer the next replacement needs no write, so the failure below is a read
    // error.
    ASSERT_EQ(file->buffers[0].dirty + file->buffers[1].dirty, 0);

    const int saved = dup(file->descriptor);
    ASSERT_EQ(close(file->descriptor), 0);
    EXPECT_EQ(dof_Transfer(0, file, 256, 2 * 256, back.data()), DOF_READ_ERR);
    // The buffer that was to take page 2 no longer claims the page it held.
    int held = 0;
    for (int i = 0; i < 2; ++i)
        held += file->buffers[i].page >= 0;
    // An empty buffer has page -1. If the failed one kept its old number, later reads of that page
    // could return wrong bytes as a hit.
    EXPECT_EQ(held, 1);
    ASSERT_EQ(dup2(saved, file->descriptor), file->descriptor);
    close(saved);
    for (int p = 0; p < 4; ++p) {
        ASSERT_EQ(dof_Transfer(0, file, 256, p * 256, back.data()), 0);
        EXPECT_EQ(back, pages[static_cast<size_t>(p)]) << p;
    }
    // Exactly one message: the reads after the descriptor came back added none.
    EXPECT_EQ(Flush(), "*** Error (DOF_READ_ERR) ***\nError reading from file " + path + ".\n\n");
}

TEST_F(DofFiles, CloseOverAClosedDescriptorReportsAndStillCleansUp)
{
    ASSERT_EQ(dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, 0, 0, &file), 0);
    const std::string path = file->path;
    // No block was written, so there is no data to flush and the close itself is what fails.
    ASSERT_EQ(close(file->descriptor), 0);
    EXPECT_EQ(dof_Close(0, file), DOF_CLOSE_ERR);
    file = nullptr;
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(Flush(), "*** Error (DOF_CLOSE_ERR) ***\nError closing file " + path + ".\n\n");
}

TEST_F(DofFiles, CloseThatCannotWriteTheLastPagesReportsIt)
{
    const std::string path = dir.path() + "/unflushed.dat";
    ASSERT_EQ(dof_Open(DOF_FREE_SPACE, path.c_str(), 0, 0, &file), 0);
    int32_t offset = 0;
    ASSERT_EQ(dof_AllocBlock(file, 100, &offset), 0);
    std::string data(100, 'q');
    ASSERT_EQ(dof_Transfer(1, file, 100, offset, data.data()), 0);
    // The dirty page can no longer reach the file.
    const int readonly = open(path.c_str(), O_RDONLY);
    ASSERT_GE(readonly, 0);
    // The descriptor stays valid but takes no writes. Closing it works, so the result is the write
    // error and not DOF_CLOSE_ERR.
    ASSERT_EQ(dup2(readonly, file->descriptor), file->descriptor);
    close(readonly);
    EXPECT_EQ(dof_Close(0, file), DOF_WRITE_ERR);
    // The record is finished even when the close reports an error, so the teardown must not see it
    // again.
    file = nullptr;
}

TEST_F(DofFiles, FullDeviceFailsTheWriteAndHandsOutNoBlock)
{
    if (!Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Writes to this device fail for lack of space. The existing flag opens it as it is instead of
    // creating a file.
    ASSERT_EQ(dof_Open(DOF_FREE_SPACE | DOF_EXISTING, "/dev/full", 0, 0, &file), 0);
    int32_t offset = -5;
    EXPECT_EQ(dof_AllocBlock(file, 64, &offset), DOF_WRITE_ERR);
    EXPECT_EQ(offset, -5);
    EXPECT_EQ(file->end, 0);
    EXPECT_EQ(file->pages, 0);
    // The buffer meant for the new page is empty again, which leaves nothing to write and lets the
    // close succeed.
    EXPECT_EQ(file->buffers[0].page, -1);
    EXPECT_EQ(dof_Close(0, file), 0);
    file = nullptr;
}

} // namespace
