// The number formats of TrueType files: checksums, byte order, Fixed, F2Dot14, the
// search fields' logarithm and LONGDATETIME.

#include "fontfile/fontnumbers.h"

#include "testbytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

TEST(FontNumbers, ChecksumAndNumbers)
{
    // A partial last word is filled with zeros on the right: 0x00000001 + 0x02000000.
    EXPECT_EQ(CalcTableChecksum(ByteString({0, 0, 0, 1, 2})), 0x02000001u);
    EXPECT_EQ(CalcTableChecksum(QByteArray()), 0u);
    EXPECT_EQ(CalcTableChecksum(nullptr, 0), 0u);
    EXPECT_EQ(CalcTableChecksum(ByteString({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2})), 1u);   // modulo 2^32
    EXPECT_EQ(CalcTableChecksum(ByteString({1, 2, 3})), 0x01020300u);
    // Every length and start (words read in pairs, then singly, then the partial one)
    // sums as one word at a time does.
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(0xF1 * i + 7);
    // Starts 0 to 3 give every alignment relative to a four-byte word.
    for (size_t start = 0; start < 4; ++start) {
        for (size_t length = 0; start + length <= data.size(); ++length) {
            uint32_t expected = 0;
            for (size_t i = 0; i < length; i += 4) {
                // Zeroed anew for each word, so the bytes a partial word lacks count as zero.
                uint8_t word[4] = {};
                std::copy(data.begin() + long(start + i), data.begin() + long(start + std::min(length, i + 4)), word);
                expected += ReadUInt32BE(word);
            }
            EXPECT_EQ(CalcTableChecksum(data.data() + start, length), expected) << start << " " << length;
        }
    }
    const uint8_t be[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ReadUInt32BE(be), 0x12345678u);

    EXPECT_EQ(SwapBytePairs(ByteString({0, 'A', 0x30, 0x42})), ByteString({'A', 0, 0x42, 0x30}));
    // An odd last byte counts as a pair with a zero behind it, so 3 comes out as 0, 3.
    EXPECT_EQ(SwapBytePairs(ByteString({1, 2, 3})), ByteString({2, 1, 0, 3}));
    EXPECT_EQ(SwapBytePairs(QByteArray()), QByteArray());

    EXPECT_EQ(DoubleToFixed(-1.5), -98304);
    EXPECT_EQ(uint32_t(DoubleToFixed(-1.5)), 0xFFFE8000u);
    // The fraction is cut off, not rounded: 0.99 of the smallest step gives 0.
    EXPECT_EQ(DoubleToFixed(1.0 / 65536 * 0.99), 0);
    EXPECT_EQ(DoubleToFixed(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_DOUBLE_EQ(FixedToDouble(0x00018000), 1.5);
    // Halves go up, as if 0.5 were added and the result rounded down: 1.5 gives 2, -0.5 gives 0,
    // and -1.75 becomes -1.25 and then -2.
    EXPECT_EQ(FixedToIntRounded(0x00018000), 2);
    EXPECT_EQ(FixedToIntRounded(int32_t(0xFFFF8000u)), 0);   // -0.5
    EXPECT_EQ(FixedToIntRounded(int32_t(0xFFFE4000u)), -2);  // -1.75: bit 15 clear
    EXPECT_EQ(FixedToIntRounded(0x00017FFF), 1);

    EXPECT_EQ(MulF2Dot14(300, int16_t(0xC000)), -300);
    // 0x6000 is 1.5 (0x4000 is 1.0). The products 4.5 and -4.5 lose their fraction towards zero.
    EXPECT_EQ(MulF2Dot14(3, 0x6000), 4);
    EXPECT_EQ(MulF2Dot14(-3, 0x6000), -4);
    EXPECT_EQ(MulF2Dot14(100, int16_t(0x8000)), -200);
    EXPECT_EQ(MulF2Dot14(32767, 0x4000), 32767);

    // Zero has no logarithm, and the function answers 0 for it.
    EXPECT_EQ(FloorLog2(0), 0);
    EXPECT_EQ(FloorLog2(1), 0);
    EXPECT_EQ(FloorLog2(2), 1);
    EXPECT_EQ(FloorLog2(3), 1);
    EXPECT_EQ(FloorLog2(0xFFFF), 15);

    // LONGDATETIME counts seconds from the start of 1904, 2082844800 before the Unix epoch.
    EXPECT_EQ(UnixTimeToLongDateTime(0), 2082844800);
    EXPECT_EQ(UnixTimeToLongDateTime(1700000000), 1700000000LL + 2082844800LL);
    EXPECT_EQ(UnixTimeToLongDateTime(-2082844800), 0);
}
