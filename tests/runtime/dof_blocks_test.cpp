// Tests of block allocation, the free list and the stored block format.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dof.h"
#include "mpm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace {

using Entries = std::vector<std::pair<int32_t, int32_t>>; // {header offset, capacity}

// Byte i lands at bit 8 * i, so the result does not depend on the host's byte order: {0x2C, 0x01}
// with n = 2 gives 0x012C = 300. n must not exceed 4, the width of the result.
uint32_t Le(const uint8_t *p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// Each test gets its own runtime start, scratch folder and file handle. A test either calls Open()
// or fills `file` itself through dof_Open. Block offsets here are those of the data; free list
// entries carry header offsets, 16 lower.
class DofBlocks : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
    }
    void TearDown() override
    {
        // The file has to be closed while the runtime is still up, hence before zox_Terminate. A
        // test that closes the file itself sets `file` to nullptr so that it is not closed twice
        // here.
        if (file != nullptr)
            dof_Close(0, file);
        zox_Terminate(0);
    }
    void Open(int flags = DOF_TEMPORARY | DOF_FREE_SPACE)
    {
        // Closing the previous file lets a test call Open() once per loop pass and start from an
        // empty file each time.
        if (file != nullptr)
            dof_Close(0, file);
        file = nullptr;
        // A failed ASSERT leaves just this helper, not the calling test.
        ASSERT_EQ(dof_Open(flags, nullptr, 0, 0, &file), 0);
        ASSERT_NE(file, nullptr);
    }
    int32_t Alloc(int size)
    {
        // -99 cannot be a real offset, so a failed allocation shows up in the caller's comparison
        // as well. The check below is an EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        int32_t offset = -99;
        EXPECT_EQ(dof_AllocBlock(file, size, &offset), 0) << "size " << size;
        return offset;
    }
    Entries FreeEntries() const
    {
        Entries out;
        const dof_FreeList *l = file->overflow;
        // Entries are linked by slot index, with -1 as the end, so the walk yields list order
        // rather than slot order. The size bound ends the walk if the links form a loop; the
        // comparison with the count then fails.
        for (int32_t i = l->head; i != -1 && out.size() <= static_cast<size_t>(l->capacity); i = l->entries[i].next)
            out.push_back({l->entries[i].offset, l->entries[i].capacity});
        EXPECT_EQ(static_cast<int32_t>(out.size()), l->count);
        return out;
    }
    // Requested size and capacity as stored in front of the block.
    std::pair<int32_t, int32_t> StoredHeader(int32_t offset)
    {
        uint8_t h[16] = {};
        // The header occupies the 16 bytes before the data, so offset 82 reads from 66: requested
        // size in bytes 0-3, capacity in 4-7, list number in 8-9. A first argument of 0 reads, 1
        // writes.
        EXPECT_EQ(dof_Transfer(0, file, 16, offset - 16, h), 0);
        EXPECT_EQ(Le(h + 8, 2), 1u); // the overflow list
        return {static_cast<int32_t>(Le(h, 4)), static_cast<int32_t>(Le(h + 4, 4))};
    }
    static std::string Flush()
    {
        // Messages stay pending until flushed, so the capture must start before the flush to see
        // them.
        testing::internal::CaptureStderr();
        mpm_FlushPending(MPM_FLUSH_ALL);
        return testing::internal::GetCapturedStderr();
    }
    zolqa_test::ScratchFolder dir{"zolqa-dof"};
    dof_File *file = nullptr;
};

TEST_F(DofBlocks, BlocksFollowEachOtherBehindSixteenByteHeaders)
{
    Open();
    // Offsets are not rounded up for alignment: 50 bytes at 16 end at 66, and the next header
    // starts right there.
    EXPECT_EQ(Alloc(50), 16);
    EXPECT_EQ(Alloc(100), 16 + 50 + 16);
    EXPECT_EQ(Alloc(1), 82 + 100 + 16);
    EXPECT_EQ(file->end, 198 + 1);
    EXPECT_EQ(StoredHeader(82), std::make_pair(100, 100));
    int32_t size = 0;
    EXPECT_EQ(dof_BlockSize(file, 16, &size), 0);
    EXPECT_EQ(size, 50);
    EXPECT_EQ(dof_BlockSize(file, 198, &size), 0);
    EXPECT_EQ(size, 1);
}

TEST_F(DofBlocks, NeighboursMergeInWhateverOrderTheyAreFreed)
{
    // A(50) at 16, B(100) at 82, C(70) at 198: together one free block of
    // 50 + 100 + 70 + 2 headers = 252 data bytes at header offset 0.
    std::array<int, 3> order = {0, 1, 2};
    // next_permutation stops after the last ordering, so starting from the sorted {0, 1, 2} covers
    // all six orders.
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        Open();
        const int32_t offsets[3] = {Alloc(50), Alloc(100), Alloc(70)};
        for (int i : order)
            ASSERT_EQ(dof_FreeBlock(file, offsets[i]), 0);
        EXPECT_EQ(FreeEntries(), (Entries{{0, 252}}));
        // This counts the calls to free, not the entries left after merging.
        EXPECT_EQ(file->overflow->frees, 3);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(DofBlocks, FreeBlocksThatDoNotTouchStayApartInOffsetOrder)
{
    Open();
    const int32_t a = Alloc(50), b = Alloc(100), c = Alloc(70);
    (void)b;
    // Freeing the later block first shows that the list is ordered by offset, not by time of
    // freeing. Block b, still in use from header 66 to 182, keeps the two apart.
    ASSERT_EQ(dof_FreeBlock(file, c), 0);
    ASSERT_EQ(dof_FreeBlock(file, a), 0);
    EXPECT_EQ(FreeEntries(), (Entries{{0, 50}, {182, 70}}));
}

TEST_F(DofBlocks, FreeSpaceIsSplitOnlyWhenMoreThan144BytesWouldRemain)
{
    // The free block holds 50 + 16 + 100 = 166 bytes. After a split the remainder pays for its own
    // header: a request of 21 leaves 145, so the new entry starts at 16 + 21 = 37 with 145 - 16 =
    // 129 bytes. A request of 167 does not fit and goes behind the old end at 182, with its data
    // at 198.
    const struct {
        int request;
        int32_t offset;
        int32_t capacity;
        Entries left;
    } cases[] = {
        {166, 16, 166, {}},
        {150, 16, 166, {}},          // 16 bytes over: whole
        {30, 16, 166, {}},           // 136 over: whole
        {22, 16, 166, {}},           // 144 over: whole
        {21, 16, 21, {{37, 129}}},   // 145 over: split
        {20, 16, 20, {{36, 130}}},
        {167, 198, 167, {{0, 166}}}, // too big: appended at the end
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        Open();
        const int32_t a = Alloc(50), b = Alloc(100);
        ASSERT_EQ(dof_FreeBlock(file, a), 0);
        ASSERT_EQ(dof_FreeBlock(file, b), 0);
        ASSERT_EQ(FreeEntries(), (Entries{{0, 166}}));
        EXPECT_EQ(Alloc(c.request), c.offset);
        // A block handed out whole keeps its capacity of 166 beside the smaller requested size;
        // dof_BlockSize reports the requested size.
        EXPECT_EQ(StoredHeader(c.offset), std::make_pair(c.request, c.capacity));
        int32_t size = 0;
        EXPECT_EQ(dof_BlockSize(file, c.offset, &size), 0);
        EXPECT_EQ(size, c.request);
        EXPECT_EQ(FreeEntries(), c.left);
    }
}

TEST_F(DofBlocks, AllocationTakesTheFirstFreeBlockThatFitsInOffsetOrder)
{
    Open();
    const int32_t a = Alloc(300);
    // The small blocks stay in use so that a and b cannot merge when freed.
    Alloc(10);
    const int32_t b = Alloc(200);
    Alloc(10);
    ASSERT_EQ(a, 16);
    ASSERT_EQ(b, 358);
    ASSERT_EQ(dof_FreeBlock(file, b), 0);
    ASSERT_EQ(dof_FreeBlock(file, a), 0);
    ASSERT_EQ(FreeEntries(), (Entries{{0, 300}, {342, 200}}));
    // The 200-byte block would be the tighter fit for 150, so getting 16 tells first fit from best
    // fit.
    EXPECT_EQ(Alloc(150), 16); // fits the first; 150 over: split
    EXPECT_EQ(FreeEntries(), (Entries{{166, 134}, {342, 200}}));
    EXPECT_EQ(Alloc(140), 358); // the first is too small now; 60 over: whole
    EXPECT_EQ(FreeEntries(), (Entries{{166, 134}}));
    EXPECT_EQ(file->overflow->allocations, 6);
}

TEST_F(DofBlocks, EntrySlotsGrowBeyondTheFirst32)
{
    Open();
    std::vector<int32_t> offsets;
    for (int i = 0; i < 100; ++i)
        offsets.push_back(Alloc(8));
    // Every other block freed: 50 separate entries.
    for (int i = 0; i < 100; i += 2)
        ASSERT_EQ(dof_FreeBlock(file, offsets[i]), 0);
    // 50 entries exceed one batch of 32 slots; the capacity must have grown and still be a
    // multiple of 32.
    EXPECT_EQ(file->overflow->count, 50);
    EXPECT_GE(file->overflow->capacity, 50);
    EXPECT_EQ(file->overflow->capacity % 32, 0);
    const Entries entries = FreeEntries();
    ASSERT_EQ(entries.size(), 50u);
    // Each block takes 16 + 8 = 24 bytes, so every second header lies at a multiple of 48.
    for (size_t k = 0; k < entries.size(); ++k)
        EXPECT_EQ(entries[k], std::make_pair(static_cast<int32_t>(48 * k), 8));
    // The rest joins them into one.
    for (int i = 1; i < 100; i += 2)
        ASSERT_EQ(dof_FreeBlock(file, offsets[i]), 0);
    // The merged block spans 100 * 24 = 2400 bytes, less the one header that remains: 2384.
    EXPECT_EQ(FreeEntries(), (Entries{{0, 100 * 24 - 16}}));
}

TEST_F(DofBlocks, BadSizesAreRefused)
{
    Open();
    for (int size : {0, -1, -4096}) {
        SCOPED_TRACE(size);
        // The preset value shows that a refused request leaves the caller's offset untouched.
        int32_t offset = 12345;
        EXPECT_EQ(dof_AllocBlock(file, size, &offset), DOF_BAD_SIZE);
        EXPECT_EQ(offset, 12345);
    }
    EXPECT_EQ(file->end, 0);
    EXPECT_EQ(Flush().substr(0, 32), "*** Error (DOF_BAD_SIZE) ***\nBad");
}

TEST_F(DofBlocks, OffsetsThatAreNotBlocksInUseAreRefusedAndChangeNothing)
{
    Open();
    const int32_t a = Alloc(50), b = Alloc(100), c = Alloc(70);
    (void)a;
    ASSERT_EQ(dof_FreeBlock(file, c), 0);
    const Entries before = FreeEntries();
    // The list covers negative offsets, places inside a header (0, 8, 15), one past a real offset
    // (17), the inside of a and b (40, 90, and 181 as b's last byte), the freed c, and offsets at
    // or beyond the end.
    const int32_t bad[] = {-1, -17, 0, 8, 15, 17, 40, 90, 181, c, file->end, file->end + 1, 1 << 30};
    for (int32_t offset : bad) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(dof_FreeBlock(file, offset), DOF_BAD_OFFSET);
        int32_t size = -7;
        EXPECT_EQ(dof_BlockSize(file, offset, &size), DOF_BAD_OFFSET);
        EXPECT_EQ(size, -7);
        EXPECT_EQ(FreeEntries(), before);
    }
    // Refused calls do not count as frees; the 1 is the release of c.
    EXPECT_EQ(file->overflow->frees, 1);
    // The real blocks are still there.
    int32_t size = 0;
    EXPECT_EQ(dof_BlockSize(file, b, &size), 0);
    EXPECT_EQ(size, 100);
}

TEST_F(DofBlocks, DoubleFreeIsRefused)
{
    Open();
    const int32_t a = Alloc(50), b = Alloc(100);
    Alloc(70);
    ASSERT_EQ(dof_FreeBlock(file, b), 0);
    EXPECT_EQ(dof_FreeBlock(file, b), DOF_BAD_OFFSET);
    EXPECT_EQ(FreeEntries(), (Entries{{66, 100}}));
    // Also once merged with a neighbour.
    ASSERT_EQ(dof_FreeBlock(file, a), 0);
    // After the merge b's old header lies inside the free block, while a's offset matches the
    // start of that block; both must be refused.
    EXPECT_EQ(dof_FreeBlock(file, b), DOF_BAD_OFFSET);
    EXPECT_EQ(dof_FreeBlock(file, a), DOF_BAD_OFFSET);
    EXPECT_EQ(FreeEntries(), (Entries{{0, 166}}));
}

TEST_F(DofBlocks, StaleOffsetInsideAReusedBlockIsRefused)
{
    Open();
    const int32_t a = Alloc(50), b = Alloc(100);
    Alloc(70);
    ASSERT_EQ(dof_FreeBlock(file, a), 0);
    ASSERT_EQ(dof_FreeBlock(file, b), 0);
    const int32_t whole = Alloc(166); // covers both, b's old header included
    ASSERT_EQ(whole, 16);
    std::vector<uint8_t> data(40, 0x5A); // leaves b's old header as it was
    // The write covers bytes 16 to 55, short of b's old header at 66 to 81. Had it overwritten
    // that header, the refusal below could be put down to damaged bytes.
    ASSERT_EQ(dof_Transfer(1, file, static_cast<int>(data.size()), whole, data.data()), 0);
    EXPECT_EQ(dof_FreeBlock(file, b), DOF_BAD_OFFSET);
    EXPECT_TRUE(FreeEntries().empty());
    // Reading the data back shows that the refused free did not alter the block now in use.
    std::vector<uint8_t> back(40);
    ASSERT_EQ(dof_Transfer(0, file, 40, whole, back.data()), 0);
    EXPECT_EQ(back, data);
}

TEST_F(DofBlocks, BadOffsetMessageNamesTheFile)
{
    Open();
    const std::string path = file->path;
    EXPECT_EQ(dof_FreeBlock(file, -1), DOF_BAD_OFFSET);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    // Comparing the whole text also proves that no other message was pending.
    EXPECT_EQ(Flush(), "*** Error (DOF_BAD_OFFSET) ***\nBad offset specified into file " + path + ".\n\n");
}

TEST_F(DofBlocks, WithoutFreeSpaceManagementBlocksAreAppendedBare)
{
    Open(DOF_TEMPORARY);
    EXPECT_EQ(Alloc(10), 0);
    EXPECT_EQ(Alloc(20), 10);
    EXPECT_EQ(file->end, 30);
    // Without headers, any offset from 0 up to the end is accepted and nothing is recorded: the
    // next allocation is still appended at 30. That moves the end to 35, which is therefore
    // refused below.
    EXPECT_EQ(dof_FreeBlock(file, 0), 0); // nothing to give back
    EXPECT_EQ(dof_FreeBlock(file, 10), 0);
    EXPECT_EQ(Alloc(5), 30);
    EXPECT_EQ(dof_FreeBlock(file, 35), DOF_BAD_OFFSET);
    EXPECT_EQ(dof_FreeBlock(file, -1), DOF_BAD_OFFSET);
    int32_t size = 0;
    // No size is stored in this mode, so even the start of a real block has none to report.
    EXPECT_EQ(dof_BlockSize(file, 0, &size), DOF_BAD_OFFSET);
}

TEST_F(DofBlocks, StoredFileHoldsLittleEndianHeadersAndData)
{
    const std::string path = dir.path() + "/blocks.dat";
    ASSERT_EQ(dof_Open(DOF_FREE_SPACE, path.c_str(), 0, 0, &file), 0);
    std::vector<uint8_t> one(50), two(300);
    for (size_t i = 0; i < one.size(); ++i)
        one[i] = static_cast<uint8_t>(i + 1);
    // The values wrap after 256 bytes and the last one is 255 - 299 + 256 = 212. Being nonzero, it
    // makes the start of the zero fill at 382 a sharp boundary.
    for (size_t i = 0; i < two.size(); ++i)
        two[i] = static_cast<uint8_t>(255 - i);
    const int32_t a = Alloc(50), b = Alloc(300);
    ASSERT_EQ(dof_Transfer(1, file, 50, a, one.data()), 0);
    ASSERT_EQ(dof_Transfer(1, file, 300, b, two.data()), 0);
    // The file is closed before it is read back, so that the stream sees the finished contents.
    ASSERT_EQ(dof_Close(0, file), 0);
    file = nullptr;

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 4096u); // whole pages
    EXPECT_EQ(Le(&bytes[0], 4), 50u);
    EXPECT_EQ(Le(&bytes[4], 4), 50u);
    EXPECT_EQ(Le(&bytes[8], 2), 1u);
    EXPECT_TRUE(std::equal(one.begin(), one.end(), bytes.begin() + 16));
    EXPECT_EQ(Le(&bytes[66], 4), 300u);
    EXPECT_EQ(Le(&bytes[70], 4), 300u);
    EXPECT_EQ(Le(&bytes[74], 2), 1u);
    EXPECT_TRUE(std::equal(two.begin(), two.end(), bytes.begin() + 82));
    EXPECT_TRUE(std::all_of(bytes.begin() + 382, bytes.end(), [](uint8_t x) { return x == 0; }));
}

TEST_F(DofBlocks, StoredFileWithoutFreeSpaceManagementHoldsOnlyData)
{
    const std::string path = dir.path() + "/bare.dat";
    // The fourth argument sets the page size: 512 here gives a 512-byte file for 11 + 18 = 29
    // bytes of data, where 0 in the previous test gave 4096.
    ASSERT_EQ(dof_Open(0, path.c_str(), 0, 512, &file), 0);
    const std::string one = "first block", two = "and the second one";
    const int32_t a = Alloc(static_cast<int>(one.size())), b = Alloc(static_cast<int>(two.size()));
    // The same buffer parameter serves reading and writing and is not const, hence the casts.
    ASSERT_EQ(dof_Transfer(1, file, static_cast<int>(one.size()), a, const_cast<char *>(one.data())), 0);
    ASSERT_EQ(dof_Transfer(1, file, static_cast<int>(two.size()), b, const_cast<char *>(two.data())), 0);
    ASSERT_EQ(dof_Close(0, file), 0);
    file = nullptr;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_EQ(bytes.substr(0, one.size() + two.size()), one + two);
}

} // namespace
