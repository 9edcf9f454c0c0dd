/*
 * Checks that BinaryReader decodes big-endian fields in sequence, and that a read, slice or seek
 * beyond its bytes throws FontFormatError with the table tag and an offset counted from the start
 * of the file.
 */
#include "platform/binaryreader.h"

#include <gtest/gtest.h>

#include <limits>

TEST(BinaryReader, ReadsBigEndianIntegers)
{
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    BinaryReader in(bytes);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.i16(), -2);
    EXPECT_EQ(in.u32(), 0x01020304u);
    EXPECT_EQ(in.u24(), 0x050607u);
    EXPECT_TRUE(in.atEnd());
}

TEST(BinaryReader, ReadsPastTheEndFailWithoutReading)
{
    const std::vector<uint8_t> bytes = {0x00, 0x01, 0x02};
    BinaryReader in(bytes, QStringLiteral("head"));
    in.skip(2);
    EXPECT_THROW(in.u16(), FontFormatError);
    EXPECT_EQ(in.pos(), 2u);   // a failed read leaves the position
    // Twice this count still fits in size_t, so the refusal has to come from comparing it with the
    // one byte left.
    EXPECT_THROW(in.u16Array(std::numeric_limits<size_t>::max() / 2), FontFormatError);
    EXPECT_THROW(in.slice(1, std::numeric_limits<size_t>::max()), FontFormatError);   // no wrap
    EXPECT_THROW(in.seek(4), FontFormatError);
    try {
        in.u32();
        FAIL();
    } catch (const FontFormatError& e) {
        EXPECT_EQ(e.m_tag, QStringLiteral("head"));
        EXPECT_EQ(e.m_offset, 2u);
    }
}

TEST(BinaryReader, SliceReportsOffsetsInTheFile)
{
    const std::vector<uint8_t> bytes(16, 0);
    const BinaryReader file(bytes);
    BinaryReader table = file.slice(8, 4, QStringLiteral("maxp"));
    // Uses up the slice's 4 bytes, so the next read fails at 8 + 4 = 12 in the file.
    table.u32();
    try {
        table.u8();
        FAIL();
    } catch (const FontFormatError& e) {
        EXPECT_EQ(e.m_offset, 12u);
    }
}
