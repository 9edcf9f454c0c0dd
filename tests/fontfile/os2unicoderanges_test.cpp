// The OS/2 Unicode-range rows: the row counts per word and the ranges the OpenType
// OS/2 table gives for a few bits, bit 57 only from the surrogate block.

#include "fontfile/os2unicoderanges.h"

#include <gtest/gtest.h>

TEST(OS2UnicodeRanges, RowsAndTheLiteralRules)
{
    int counts[4] = {};
    for (const UnicodeRangeRow& row : UnicodeRangeRows())
        ++counts[row.bit / 32];
    EXPECT_EQ(counts[0], 44);
    EXPECT_EQ(counts[1], 48);
    EXPECT_EQ(counts[2], 44);
    EXPECT_EQ(counts[3], 33);
    auto has = [](uint32_t code, int bit) { return (UnicodeRangeBits(code)[size_t(bit / 32)] >> (bit % 32)) & 1; };
    EXPECT_TRUE(has(0xD800, 57));
    EXPECT_FALSE(has(0x10000, 57));
    EXPECT_FALSE(has(0x20B9F, 57));
    EXPECT_TRUE(has(0xFF000, 90));
    EXPECT_TRUE(has(0x10FFFD, 90));
    EXPECT_TRUE(has(0xFE00, 91));
    EXPECT_TRUE(has(0xE0100, 91));
    EXPECT_TRUE(has(0xE0001, 92));
    EXPECT_TRUE(has(0x1F000, 122));
    EXPECT_TRUE(has(0x1F09F, 122));
    EXPECT_TRUE(has(0x41, 0));
    EXPECT_TRUE(has(0x3042, 49));
    EXPECT_TRUE(has(0x4E00, 59));
}
