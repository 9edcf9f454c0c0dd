/*
 * Writes fields with BinaryWriter and reads them back through BinaryReader. A byte order wrong in
 * both classes would cancel out there, so literal byte strings check it separately. Slots reserved
 * early are patched once later positions are known, and values or slots that do not fit throw
 * InvalidArgumentException.
 */
#include "platform/binarywriter.h"

#include "platform/binaryreader.h"

#include <gtest/gtest.h>

#include <limits>

TEST(BinaryWriter, EveryFieldReadsBackThroughTheReader)
{
    BinaryWriter out;
    out.u8(0xFE);
    out.i8(-2);
    out.u16(0x1234);
    out.i16(std::numeric_limits<int16_t>::min());
    out.u24(0x10FFFF);
    out.u32(0xDEADBEEF);
    out.i32(-123456789);
    out.u64(0x0102030405060708ull);
    out.i64(-1);
    const uint8_t tag[] = {'c', 'v', 't', ' '};
    out.bytes(tag);
    // The explicit length keeps the leading zero byte, which would otherwise end the string.
    out.bytes(QByteArray("\x00\xFF", 2));

    BinaryReader in(out.data());
    EXPECT_EQ(in.u8(), 0xFE);
    EXPECT_EQ(in.i8(), -2);
    EXPECT_EQ(in.u16(), 0x1234);
    EXPECT_EQ(in.i16(), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(in.u24(), 0x10FFFFu);
    EXPECT_EQ(in.u32(), 0xDEADBEEFu);
    EXPECT_EQ(in.i32(), -123456789);
    EXPECT_EQ(in.u64(), 0x0102030405060708ull);
    EXPECT_EQ(in.i64(), -1);
    const auto tagRead = in.bytes(4);
    EXPECT_TRUE(std::equal(tagRead.begin(), tagRead.end(), tag));
    EXPECT_EQ(in.u8(), 0x00);
    EXPECT_EQ(in.u8(), 0xFF);
    EXPECT_TRUE(in.atEnd());

    // Big-endian on the wire, whatever the host.
    BinaryWriter order;
    order.u32(0x01020304);
    EXPECT_EQ(order.toByteArray(), QByteArray("\x01\x02\x03\x04", 4));
}

TEST(BinaryWriter, ReservedSlotsArePatchedWithWhereThingsLanded)
{
    BinaryWriter out;
    out.u16(0);                              // version
    const auto count = out.reserveU16();
    const auto offset = out.reserveU32();
    out.u8(0xAA);
    // 2 + 2 + 4 + 1 = 9 bytes so far, so padding adds 3.
    out.padTo4();
    EXPECT_EQ(out.size(), 12u);
    out.padTo4();                            // already aligned: nothing added
    EXPECT_EQ(out.size(), 12u);
    // Stores 12, where the next u32 lands; patching overwrites in place, so that u32 is still
    // appended at the end.
    out.patch(offset, uint32_t(out.size()));
    out.u32(0xCAFEF00D);
    out.patch(count, 1);

    BinaryReader in(out.data());
    in.skip(2);
    EXPECT_EQ(in.u16(), 1);
    const uint32_t at = in.u32();
    EXPECT_EQ(in.u8(), 0xAA);
    EXPECT_EQ(in.u8(), 0);                   // padding is zero
    in.seek(at);
    EXPECT_EQ(in.u32(), 0xCAFEF00Du);

    const std::vector<uint8_t> taken = out.release();
    EXPECT_EQ(taken.size(), 16u);
    EXPECT_EQ(out.size(), 0u);
}

TEST(BinaryWriter, ValuesThatWouldBeCutAndStraySlotsAreRefused)
{
    BinaryWriter out;
    // Needs 25 bits, one more than the field has; the refused write must append nothing.
    EXPECT_THROW(out.u24(0x1000000), InvalidArgumentException);
    EXPECT_EQ(out.size(), 0u);
    EXPECT_THROW(out.patch(BinaryWriter::Slot16{0}, 1), InvalidArgumentException);
    out.u16(0);
    // Two bytes exist by now, but a 32-bit slot at 0 needs four.
    EXPECT_THROW(out.patch(BinaryWriter::Slot32{0}, 1), InvalidArgumentException);
    // Adding the slot's 2 bytes to this position wraps to 1, which a plain sum-against-size check
    // would accept.
    EXPECT_THROW(out.patch(BinaryWriter::Slot16{std::numeric_limits<size_t>::max()}, 1), InvalidArgumentException);
    out.patch(BinaryWriter::Slot16{0}, 0xBEEF);
    EXPECT_EQ(out.toByteArray(), QByteArray("\xBE\xEF", 2));
}
