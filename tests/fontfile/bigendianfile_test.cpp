// Big-endian items over a byte file.

#include "fakehost.h"

#include "fontfile/bigendianfile.h"
#include "fontfile/fontmessages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

MemoryFile FileOf(std::initializer_list<uint8_t> bytes)
{
    // QByteArray copies the bytes here. That matters because the array behind an initializer list
    // may be gone once the caller's statement ends.
    return MemoryFile(QByteArray(reinterpret_cast<const char*>(std::data(bytes)), qsizetype(bytes.size())));
}

} // namespace

TEST(BigEndianFile, ReadsItemsIntoHostOrder)
{
    FakeHost host;
    MemoryFile file = FileOf({0x12, 0x34, 0xAB, 0xCD, 0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x0C,
                              0, 0, 0, 1, 0, 0, 0, 2, 'c', 'v', 't', ' '});
    uint16_t words[2] = {};
    // The result counts bytes, not items: two items of two bytes give 4. Each read goes on where
    // the last one stopped, so the calls below must keep the order of the bytes in the file.
    EXPECT_EQ(ReadBigEndianItems(file, words, 2, 2), 4);
    EXPECT_EQ(words[0], 0x1234);
    EXPECT_EQ(words[1], 0xABCD);
    uint32_t u32 = 0;
    EXPECT_EQ(ReadBigEndianItems(file, &u32, 4, 1), 4);
    EXPECT_EQ(u32, 0x01020304u);
    // A three-byte item lands in a four-byte variable, with the top byte left at zero.
    uint32_t u24 = 0;
    EXPECT_EQ(ReadBigEndianItems(file, &u24, 3, 1), 3);
    EXPECT_EQ(u24, 0x0A0B0Cu);
    uint64_t u64 = 0;
    EXPECT_EQ(ReadBigEndianItems(file, &u64, 8, 1), 8);
    EXPECT_EQ(u64, 0x0000000100000002ull);
    char tag[4] = {};
    EXPECT_EQ(ReadBigEndianItems(file, tag, 1, 4), 4);   // raw, unchanged
    EXPECT_EQ(std::memcmp(tag, "cvt ", 4), 0);
    EXPECT_TRUE(host.m_messages.empty());
}

TEST(BigEndianFile, ShortReadReportsOnceAndKeepsTheDestination)
{
    FakeHost host;
    // One u16 from the last byte of the file.
    MemoryFile file = FileOf({0x01, 0x02, 0x03});
    file.Seek(2, ByteFile::begin);
    uint16_t value = 0x7777;
    // One byte is left where two are needed. That half item must not reach the destination, so 0
    // is returned and 0x7777 stays.
    EXPECT_EQ(ReadBigEndianItems(file, &value, 2, 1), 0);
    EXPECT_EQ(value, 0x7777);
    EXPECT_EQ(host.Texts(), QStringList{fontmsg::ReadError()});

    // At the very end nothing arrives: silent.
    uint16_t more[2] = {1, 2};
    EXPECT_EQ(ReadBigEndianItems(file, more, 2, 2), 0);
    EXPECT_EQ(more[0], 1);
    // The count is still 1 from the first read, which shows that the read at the end added no
    // message.
    EXPECT_EQ(host.m_messages.size(), 1u);

    // Two whole items of three: the third keeps its value.
    MemoryFile four = FileOf({0, 1, 0, 2, 9});
    uint16_t three[3] = {0, 0, 0x5555};
    // Five bytes hold two whole items and one stray byte. The return value is 4, leaving the stray
    // byte out, and the incomplete third item is reported.
    EXPECT_EQ(ReadBigEndianItems(four, three, 2, 3), 4);
    EXPECT_EQ(three[0], 1);
    EXPECT_EQ(three[1], 2);
    EXPECT_EQ(three[2], 0x5555);
    EXPECT_EQ(host.m_messages.size(), 2u);
}

TEST(BigEndianFile, WritesHighByteFirst)
{
    MemoryFile file;
    const uint16_t words[2] = {0x1234, 0xFFFE};
    WriteBigEndianItems(file, words, 2, 2);
    const uint32_t u32 = 0xA1B2C3D4;
    WriteBigEndianItems(file, &u32, 4, 1);
    // The value is 0x0E0100, so the bytes are 0E 01 00. Copying the variable's first three bytes
    // on a little-endian host would give 00 01 0E.
    const uint32_t u24 = 0x00E0100;   // a 24-bit value never goes out low byte first
    WriteBigEndianItems(file, &u24, 3, 1);
    const uint64_t u64 = 0x0102030405060708ull;
    WriteBigEndianItems(file, &u64, 8, 1);
    const uint8_t raw[3] = {9, 8, 7};
    WriteBigEndianItems(file, raw, 1, 3);
    const QByteArray expected = QByteArray::fromHex("1234fffe" "a1b2c3d4" "0e0100" "0102030405060708" "090807");
    EXPECT_EQ(file.Detach(), expected);

    MemoryFile other;
    const uint8_t five[5] = {};
    // An item size of 5 is refused before anything is written, so the file's length stays 0.
    EXPECT_THROW(WriteBigEndianItems(other, five, 5, 1), InvalidArgumentException);
    EXPECT_EQ(other.GetLength(), 0u);
}

TEST(BigEndianFile, CopyFileContentsReplacesTheTarget)
{
    MemoryFile source(QByteArray("abcdef"));
    // The source stands in its middle and the target is longer than the source. The copy must
    // still begin at the first byte, and must cut off the old tail "6789".
    source.Seek(3, ByteFile::begin);
    MemoryFile target(QByteArray("0123456789"));
    CopyFileContents(source, target);
    EXPECT_EQ(target.Detach(), QByteArray("abcdef"));
}
