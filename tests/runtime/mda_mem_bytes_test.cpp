// Tests of the byte utilities: copies over overlapping ranges in both directions, fills
// and zeroing, sizes of zero and below.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "ugn.h"

namespace {

using Buffer = std::array<unsigned char, 96>;

// The factor 7 is odd, so the 96 bytes all differ, even where the sum passes 255: b[36] is 255 and
// b[37] is 262 - 256 = 6. A byte copied from or to a wrong place therefore shows up.
Buffer Pattern()
{
    Buffer b;
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>(i * 7 + 3);
    return b;
}

TEST(ByteUtilities, MemMoveCopiesOverlappingRangesLikeMemmove)
{
    struct Case {
        int from, to, n;
    };
    // Equal and unequal alignments, overlaps upwards and downwards, long and short runs.
    const Case cases[] = {{0, 1, 40},  {0, 4, 60}, {1, 9, 70},  {3, 5, 33}, {5, 3, 33}, {9, 1, 70},
                          {16, 0, 64}, {0, 16, 64}, {2, 50, 40}, {7, 7, 20}, {0, 90, 6}, {90, 0, 6}};
    for (const Case &c : cases) {
        // A negative count must give the same result as its positive, so both signs are compared
        // with one std::memmove of c.n bytes.
        for (int sign : {1, -1}) {
            SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " n " << sign * c.n);
            Buffer expected = Pattern();
            std::memmove(expected.data() + c.to, expected.data() + c.from, static_cast<size_t>(c.n));
            Buffer actual = Pattern();
            // The source comes before the destination here, the reverse of std::memmove.
            ugn_MemMove(sign * c.n, actual.data() + c.from, actual.data() + c.to);
            EXPECT_EQ(actual, expected);
        }
    }
}

TEST(ByteUtilities, MemMoveOfNothingWritesNothing)
{
    Buffer b = Pattern();
    ugn_MemMove(0, b.data(), b.data() + 3);
    EXPECT_EQ(b, Pattern());
}

TEST(ByteUtilities, MemSetAndMemZeroFillExactlyTheRange)
{
    for (int offset : {0, 1, 2, 3}) {
        // Counts below zero must write nothing, unlike in ugn_MemMove; the others sit on both
        // sides of 4 and 16 bytes.
        for (int n : {-5, -1, 0, 1, 3, 4, 5, 15, 16, 17, 31, 64}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " n " << n);
            Buffer expected = Pattern();
            if (n > 0)
                std::memset(expected.data() + offset, 0xA5, static_cast<size_t>(n));
            Buffer actual = Pattern();
            ugn_MemSet(n, 0xA5, actual.data() + offset);
            EXPECT_EQ(actual, expected);

            // expected is rebuilt because it still holds the 0xA5 fill.
            expected = Pattern();
            if (n > 0)
                std::memset(expected.data() + offset, 0, static_cast<size_t>(n));
            actual = Pattern();
            ugn_MemZero(n, actual.data() + offset);
            EXPECT_EQ(actual, expected);
        }
    }
}

TEST(ByteUtilities, MemSetTakesTheLowByteOfItsValue)
{
    Buffer b = Pattern();
    ugn_MemSet(8, 0x1FF, b.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b[i], 0xFF);
    // The byte after the range keeps its pattern value 8 * 7 + 3 = 59, so a fill that ran too far
    // would show.
    EXPECT_EQ(b[8], Pattern()[8]);
}

TEST(ByteUtilities, MemSetWordsStoresTheWordCountTimes)
{
    for (int offset : {0, 1, 2}) {
        for (int count : {-2, 0, 1, 5}) {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " count " << count);
            Buffer expected = Pattern();
            const int32_t word = static_cast<int32_t>(0x80C0FFEE);
            // memcpy places the word at odd offsets without a misaligned int32_t store. For counts
            // of 0 and -2 the loop does not run, and the call must still return 0.
            for (int i = 0; i < count; ++i)
                std::memcpy(expected.data() + offset + 4 * i, &word, 4);
            Buffer actual = Pattern();
            EXPECT_EQ(ugn_MemSetWords(count, word, actual.data() + offset), 0);
            EXPECT_EQ(actual, expected);
        }
    }
}

} // namespace
