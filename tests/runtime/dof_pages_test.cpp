// Tests of the page buffers of block files: replacement, spanning transfers, counters
// and the statistics printed at close.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dof.h"
#include "mpm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace {

// Watches how pages move through the buffers of a block file by reading the file record's
// counters, priorities and page numbers directly. Every test starts with a fresh temporary file in
// the default layout, and one-byte reads bring in pages in a chosen order. The expected values
// depend on the exact sequence of accesses, so an extra transfer in a test shifts ticks, hits and
// the choice of the buffer to replace. The last tests compare the tables printed at close.
constexpr int kPage = 4096;

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// arguments against the format string.
std::string Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Output longer than 511 characters is cut off, not written past the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The zeros passed to dof_Open ask for the default buffer count and page size. A test that closes
// the file itself sets the pointer to null.
class DofPages : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE, nullptr, 0, 0, &file), 0);
    }
    void TearDown() override
    {
        if (file != nullptr)
            dof_Close(0, file);
        zox_Terminate(0);
    }
    // Touches page p with a one-byte read.
    void Touch(int32_t page)
    {
        char byte;
        // A page beyond the end is added to the file by the read: touching pages 0 to 16 of an
        // empty file leaves 17 pages.
        ASSERT_EQ(dof_Transfer(0, file, 1, page * kPage, &byte), 0);
    }
    // Gives the index of the buffer that holds the page, or -1 if the page is in none.
    int BufferOf(int32_t page) const
    {
        for (int i = 0; i < file->buffer_count; ++i)
            if (file->buffers[i].page == page)
                return i;
        return -1;
    }
    zolqa_test::ScratchFolder dir{"zolqa-dofp"};
    dof_File *file = nullptr;
};

TEST_F(DofPages, DefaultsAreSixteenBuffersOfFourKilobytes)
{
    EXPECT_EQ(file->buffer_count, 16);
    EXPECT_EQ(file->page_size, 4096);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(file->buffers[i].page, -1);
    EXPECT_EQ(file->list_count, 1);
    // The overflow list is stored right behind the counted lists, here at index 1 after a single
    // one.
    EXPECT_EQ(file->overflow, &file->lists[1]);
    EXPECT_EQ(file->overflow->capacity, 32);
}

TEST_F(DofPages, SeventeenthPageReplacesTheBufferFilledFirst)
{
    for (int32_t p = 0; p < 16; ++p)
        Touch(p);
    for (int32_t p = 0; p < 16; ++p)
        EXPECT_EQ(BufferOf(p), p);
    // All sixteen buffers have equal priority here, so age decides and the first one filled gives
    // way.
    Touch(16);
    EXPECT_EQ(BufferOf(16), 0);
    EXPECT_EQ(BufferOf(0), -1);
    for (int32_t p = 1; p < 16; ++p)
        EXPECT_EQ(BufferOf(p), p);
    EXPECT_EQ(file->pages, 17);
    EXPECT_EQ(file->page_requests, 17);
    // Seventeen different pages were asked for, each once, so no request could be a hit.
    EXPECT_EQ(file->page_hits, 0);
}

TEST_F(DofPages, RecentUseProtectsAPage)
{
    // Pages 0..15 in buffers 0..15; then page 0 is used again: page 1 is now the
    // oldest and goes first.
    for (int32_t p = 0; p < 16; ++p)
        Touch(p);
    // Renews the page's last use and raises its priority.
    Touch(0);
    EXPECT_EQ(file->page_hits, 1);
    Touch(16);
    EXPECT_EQ(BufferOf(0), 0);
    EXPECT_EQ(BufferOf(16), 1);
    EXPECT_EQ(BufferOf(1), -1);
}

TEST_F(DofPages, HighPriorityProtectsAnOlderPage)
{
    // Ticks: 1 page 0; 2 page 1; 3..5 page 1 hit (priority 512); 6 page 0 hit
    // (priority 256, last use 6); 7..20 pages 2..15 (halving at tick 16). At tick 21
    // buffer 0 (priority 128, age 15) is the first choice; buffer 1 is older (age 16)
    // but its priority 256 is higher; all others are younger. Page 0 goes, page 1
    // stays, although page 1 was used less recently.
    Touch(0);
    Touch(1);
    Touch(1);
    Touch(1);
    Touch(1);
    Touch(0);
    for (int32_t p = 2; p < 16; ++p)
        Touch(p);
    // Page 0 was requested twice, 2 * 128 = 256, and page 1 four times, 4 * 128 = 512. The halving
    // at tick 16 leaves 128 and 256.
    EXPECT_EQ(file->buffers[0].priority, 128);
    EXPECT_EQ(file->buffers[1].priority, 256);
    Touch(16);
    EXPECT_EQ(BufferOf(16), 0);
    EXPECT_EQ(BufferOf(1), 1);
    EXPECT_EQ(BufferOf(0), -1);
}

TEST_F(DofPages, PrioritiesAreHalvedEverySixteenAccesses)
{
    Touch(0); // tick 1: priority 128
    for (int i = 0; i < 14; ++i)
        Touch(0); // ticks 2..15: +128 each
    EXPECT_EQ(file->buffers[0].priority, 128 * 15);
    Touch(0); // tick 16: halved first, then +128
    // 1920 / 2 + 128 = 1088. Adding before halving would give 1024 instead, so the value also
    // fixes the order.
    EXPECT_EQ(file->buffers[0].priority, 128 * 15 / 2 + 128);
    EXPECT_EQ(file->tick, 16);
}

TEST_F(DofPages, TransferAcrossThreePagesTouchesThreeBuffers)
{
    // 4098 bytes from offset 4095 put one byte in page 0, all 4096 in page 1 and one in page 2.
    std::vector<uint8_t> data(kPage + 2);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(dof_Transfer(1, file, static_cast<int>(data.size()), kPage - 1, data.data()), 0);
    EXPECT_EQ(file->page_requests, 3);
    // One call is one write request, however many pages it needs.
    EXPECT_EQ(file->write_requests, 1);
    EXPECT_NE(BufferOf(0), -1);
    EXPECT_NE(BufferOf(1), -1);
    EXPECT_NE(BufferOf(2), -1);
    for (int32_t p = 0; p < 3; ++p)
        EXPECT_EQ(file->buffers[BufferOf(p)].dirty, 1);
    std::vector<uint8_t> back(data.size());
    ASSERT_EQ(dof_Transfer(0, file, static_cast<int>(back.size()), kPage - 1, back.data()), 0);
    EXPECT_EQ(back, data);
    EXPECT_EQ(file->page_requests, 6);
    // The read finds all three pages still in their buffers; the write before it had no hits.
    EXPECT_EQ(file->page_hits, 3);
    EXPECT_EQ(file->read_requests, 1);
}

TEST_F(DofPages, RequestsCountTheCallersTransfersOnly)
{
    int32_t a = 0, b = 0;
    ASSERT_EQ(dof_AllocBlock(file, 100, &a), 0);
    ASSERT_EQ(dof_AllocBlock(file, 100, &b), 0);
    ASSERT_EQ(dof_FreeBlock(file, a), 0);
    int32_t size = 0;
    ASSERT_EQ(dof_BlockSize(file, b, &size), 0);
    // Allocating, freeing and asking for a size reach block headers through the page buffers, so
    // they raise page_requests but not the counters of the caller's reads and writes.
    EXPECT_EQ(file->read_requests, 0);
    EXPECT_EQ(file->write_requests, 0);
    EXPECT_GT(file->page_requests, 0);
    char data[100] = {};
    ASSERT_EQ(dof_Transfer(1, file, 100, b, data), 0);
    ASSERT_EQ(dof_Transfer(0, file, 100, b, data), 0);
    EXPECT_EQ(file->read_requests, 1);
    EXPECT_EQ(file->write_requests, 1);
}

TEST_F(DofPages, EmptyTransferCountsARequestOnly)
{
    // A null buffer is accepted when there is nothing to copy; with a size above zero it is
    // refused, as the next test shows.
    EXPECT_EQ(dof_Transfer(0, file, 0, 0, nullptr), 0);
    EXPECT_EQ(dof_Transfer(1, file, 0, 0, nullptr), 0);
    EXPECT_EQ(file->read_requests, 1);
    EXPECT_EQ(file->write_requests, 1);
    EXPECT_EQ(file->page_requests, 0);
}

TEST_F(DofPages, BadTransferArgumentsAreRefused)
{
    char buffer[8] = {};
    EXPECT_EQ(dof_Transfer(0, file, -1, 0, buffer), DOF_BAD_SIZE);
    EXPECT_EQ(dof_Transfer(1, file, 4, -1, buffer), DOF_BAD_OFFSET);
    // 0x7FFFFFFC is 2147483644; adding 8 passes the largest 32-bit signed value, 2147483647.
    EXPECT_EQ(dof_Transfer(1, file, 8, 0x7FFFFFFC, buffer), DOF_BAD_OFFSET);
    EXPECT_EQ(dof_Transfer(0, file, 4, 0, nullptr), DOF_BAD_OFFSET);
    // The refusals come before any page is looked up.
    EXPECT_EQ(file->page_requests, 0);
}

TEST_F(DofPages, SequentialPagesAreWrittenOnceEachWhenEvicted)
{
    // 20 pages written in order through 16 buffers: every new page costs one write
    // of zeros (the file grows), and evicting a dirty page one more.
    std::vector<uint8_t> page(kPage, 0xAB);
    for (int32_t p = 0; p < 20; ++p)
        ASSERT_EQ(dof_Transfer(1, file, kPage, p * kPage, page.data()), 0);
    // Twenty writes extend the file and four put out pages 0 to 3, which had to make room for
    // pages 16 to 19. The other sixteen are still dirty in their buffers.
    EXPECT_EQ(file->physical_writes, 20 + 4);
    // A newly added page starts as zeros and needs no read.
    EXPECT_EQ(file->physical_reads, 0);
    std::vector<uint8_t> back(kPage);
    ASSERT_EQ(dof_Transfer(0, file, kPage, 0, back.data()), 0); // evicted earlier: read back
    EXPECT_EQ(back, page);
    EXPECT_EQ(file->physical_reads, 1);
}

TEST_F(DofPages, StatisticsAreTheThreeTablesOnStandardOutput)
{
    // The fixture opened its file without the statistics flag, so it is replaced by one that has
    // it.
    dof_Close(0, file);
    file = nullptr;
    ASSERT_EQ(dof_Open(DOF_TEMPORARY | DOF_FREE_SPACE | DOF_STATISTICS, nullptr, 0, 0, &file), 0);
    const std::string path = file->path;
    // One block of 100 bytes: its header (new page: one physical write; the header is
    // not a caller's request), the data written (hit) and read (hit).
    int32_t offset = 0;
    ASSERT_EQ(dof_AllocBlock(file, 100, &offset), 0);
    std::vector<uint8_t> data(100, 1);
    ASSERT_EQ(dof_Transfer(1, file, 100, offset, data.data()), 0);
    ASSERT_EQ(dof_Transfer(0, file, 100, offset, data.data()), 0);
    // Capturing starts just before the close, which is what prints the tables.
    testing::internal::CaptureStdout();
    ASSERT_EQ(dof_Close(0, file), 0);
    file = nullptr;
    const std::string out = testing::internal::GetCapturedStdout();

    const std::string eq(64, '='), dash(64, '-'), dash79(79, '-');
    // Three page requests (header, write, read) with two hits make a ratio of 66.67 percent, and
    // the file is one page long.
    std::string expected = Printf("\n\nStatistics for file %s:\n", path.c_str()) + eq + "\n" + "Page Buffer Stats:\n" +
                           "  buffer  buffer    read   write   total    phsy    phsy   total\n" +
                           "   count    size   rqsts   rqsts   rqsts   reads  writes     r/w\n" + dash + "\n" +
                           Printf("%8d%8ld%8ld%8ld%8ld%8ld%8ld%8ld\n", 16, 4096L, 1L, 1L, 2L, 0L, 1L, 1L) + eq + "\n" +
                           "    page    page     hit    file\n" + "   rqsts    hits   ratio    size\n" + dash + "\n" +
                           Printf("%8ld%8ld  %6.2f%8ld\n", 3L, 2L, 200.0 / 3.0, 4096L) + eq + "\n" +
                           "Free List Stats:\n" +
                           "   entry   alloc    free     avg  %space   total    free    free  %slots  total\n" +
                           "    size   rqsts   rqsts    size  wasted   slots  blocks   slots    used    mem\n" + dash79 +
                           "\n";
    // Checked first so that a short output fails here. Only the beginning is compared, because
    // lines for the single lists follow.
    ASSERT_GE(out.size(), expected.size());
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    // The overflow list's line: 1 allocation of 100 bytes, 32 slots of 12 bytes.
    const std::string overflow =
        "Overflow" + Printf("%8ld%8ld  %6.1f  %6.2f%8d%8d%8d  %6.2f%7d\n", 1L, 0L, 100.0, 0.0, 32, 0, 32, 0.0, 384);
    EXPECT_NE(out.find(overflow), std::string::npos) << out;
    EXPECT_NE(out.find(dash79 + "\nTotals: "), std::string::npos) << out;
}

TEST_F(DofPages, NoStatisticsUnlessAsked)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(dof_Close(0, file), 0);
    file = nullptr;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
