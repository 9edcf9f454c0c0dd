// The guide-line file read and written directly: the byte layout of the writer, a
// round trip, the older record form with its default colours, blocks of an unknown
// kind, and the damaged files the reader refuses
// (foreign, newer, cut short, a count far beyond the file or past what anyone places by
// hand, an angle that is no number).

#include "document/guidelinefile.h"
#include "platform/fileerrors.h"

#include "platform/bytefile.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

CGuideLine Guide(int16_t offset, double angle, bool locked = false, bool dims = false, ColorRef normal = 0x123456,
                 ColorRef lockedColour = 0x654321)
{
    CGuideLine g(offset, angle);
    g.m_bLocked = locked;
    g.m_bShowDimensions = dims;
    g.m_clrNormal = normal;
    g.m_clrLocked = lockedColour;
    return g;
}

QByteArray Write(const KvGuideLines& guides)
{
    MemoryFile file;
    WriteGuideLineFile(file, guides);
    const auto data = file.Data();
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

KvGuideFileRead Read(const QByteArray& bytes)
{
    MemoryFile file(bytes, QStringLiteral("test.guide"));
    return ReadGuideLineFile(file);
}

// A header of the given version, then the blocks as raw bytes.
QByteArray Header(uint16_t version)
{
    QByteArray b("KanvelGuideLine", 15);
    b.append('\0');
    b.append(char(version & 0xFF));
    b.append(char(version >> 8));
    b.append(QByteArray("14.1.0\0\0\0\0\0\0", 12));
    return b;
}

void AppendU32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char(v >> (8 * i)));
}

void AppendRecord(QByteArray& b, int16_t offset, double angle, bool withColours)
{
    b.append(char(uint16_t(offset) & 0xFF));
    b.append(char(uint16_t(offset) >> 8));
    char d[8];
    std::memcpy(d, &angle, 8);
    b.append(d, 8);
    b.append(char(1));
    b.append(char(0));
    if (withColours) {
        AppendU32(b, 0x00AA00);
        AppendU32(b, 0x0000BB);
    }
}

bool SameGuide(const CGuideLine& a, const CGuideLine& b)
{
    return a.m_nOffset == b.m_nOffset && a.m_dAngle == b.m_dAngle && a.m_bLocked == b.m_bLocked
           && a.m_bShowDimensions == b.m_bShowDimensions && a.m_clrNormal == b.m_clrNormal
           && a.m_clrLocked == b.m_clrLocked;
}

} // namespace

TEST(GuideLineFile, TwoVerticalGuidesTakeSeventySevenBytesInTheirFixedLayout)
{
    const QByteArray bytes = Write({{Guide(120, 0.0), Guide(-300, 12.5, true, true)}, {}});
    ASSERT_EQ(bytes.size(), 77);
    EXPECT_EQ(QByteArray(bytes.constData(), 16), QByteArray("KanvelGuideLine", 16));
    EXPECT_EQ(uint8_t(bytes[16]), 3);
    EXPECT_EQ(uint8_t(bytes[17]), 0);
    EXPECT_EQ(QByteArray(bytes.constData() + 18, 12), QByteArray("14.1.0\0\0\0\0\0\0", 12));
    EXPECT_EQ(uint8_t(bytes[30]), 0) << "vertical block";
    EXPECT_EQ(uint8_t(bytes[31]), 0);
    EXPECT_EQ(uint8_t(bytes[32]), 2) << "count, little-endian";
    // Second record: offset -300 little-endian, then locked and dimensions.
    EXPECT_EQ(uint8_t(bytes[56]), uint8_t(uint16_t(-300) & 0xFF));
    EXPECT_EQ(uint8_t(bytes[57]), uint8_t(uint16_t(-300) >> 8));
    EXPECT_EQ(uint8_t(bytes[66]), 1);
    EXPECT_EQ(uint8_t(bytes[67]), 1);
    EXPECT_EQ(uint8_t(bytes[76]), 0xFF) << "end marker";
    EXPECT_EQ(Write({}).size(), 31) << "no guides: the header and the end marker";
}

TEST(GuideLineFile, WhatIsWrittenReadsBackTheSame)
{
    const KvGuideLines guides{{Guide(0, 0.0), Guide(32767, -45.0, true)},
                              {Guide(-32768, 44.99, false, true, 0xFFFFFF, 0), Guide(500, 0.125)}};
    const KvGuideFileRead read = Read(Write(guides));
    ASSERT_EQ(read.status, KvGuideFileStatus::Ok);
    ASSERT_EQ(read.guides.vertical.size(), 2u);
    ASSERT_EQ(read.guides.horizontal.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(SameGuide(read.guides.vertical[i], guides.vertical[i])) << i;
        EXPECT_TRUE(SameGuide(read.guides.horizontal[i], guides.horizontal[i])) << i;
    }
}

TEST(GuideLineFile, OlderRecordsKeepTheDefaultColoursAndUnknownBlocksAreSkipped)
{
    // Version 2: 12-byte records. A block of kind 2 comes first and is read past; an
    // empty vertical block leaves the vertical guides empty.
    QByteArray b = Header(2);
    b.append(char(2)), b.append(char(0)), AppendU32(b, 2);
    AppendRecord(b, 11, 1.0, false);
    AppendRecord(b, 22, 2.0, false);
    b.append(char(0)), b.append(char(0)), AppendU32(b, 0);
    b.append(char(1)), b.append(char(0)), AppendU32(b, 1);
    AppendRecord(b, -40, 3.5, false);
    b.append(char(0xFF));
    const KvGuideFileRead read = Read(b);
    ASSERT_EQ(read.status, KvGuideFileStatus::Ok);
    EXPECT_TRUE(read.guides.vertical.empty());
    ASSERT_EQ(read.guides.horizontal.size(), 1u);
    const CGuideLine& g = read.guides.horizontal[0];
    EXPECT_EQ(g.m_nOffset, -40);
    EXPECT_EQ(g.m_dAngle, 3.5);
    EXPECT_EQ(g.m_bLocked, 1);
    EXPECT_EQ(g.m_clrNormal, 0xFF0000u);
    EXPECT_EQ(g.m_clrLocked, 0xFF8000u);
}

TEST(GuideLineFile, ForeignNewerAndDamagedFilesAreRefused)
{
    QByteArray foreign = Header(3);
    foreign[3] = 'X';
    EXPECT_EQ(Read(foreign).status, KvGuideFileStatus::NotGuideFile);
    EXPECT_EQ(Read(QByteArray("Kanvel")).status, KvGuideFileStatus::NotGuideFile) << "shorter than the magic";
    // Sixteen bytes without a NUL are measured within themselves, never past them.
    EXPECT_EQ(Read(QByteArray("KanvelGuideLineX")).status, KvGuideFileStatus::NotGuideFile) << "no NUL in the magic";
    QByteArray newer = Header(4);
    newer.append(char(0xFF));
    EXPECT_EQ(Read(newer).status, KvGuideFileStatus::NewerVersion);

    struct Case {
        const char* what;
        QByteArray bytes;
        int cause;
    };
    QByteArray noEnd = Header(3);
    QByteArray cutRecord = Header(3);
    cutRecord.append(char(0)), cutRecord.append(char(0)), AppendU32(cutRecord, 1);
    AppendRecord(cutRecord, 5, 0.0, true);
    cutRecord.chop(3);
    QByteArray bigCount = Header(3);
    bigCount.append(char(0)), bigCount.append(char(0)), AppendU32(bigCount, 5000);
    AppendRecord(bigCount, 5, 0.0, true);
    QByteArray hugeCount = Header(3);
    hugeCount.append(char(0)), hugeCount.append(char(0)), AppendU32(hugeCount, 0xFFFFFFFF);
    AppendRecord(hugeCount, 5, 0.0, true);
    QByteArray nanAngle = Header(3);
    nanAngle.append(char(0)), nanAngle.append(char(0)), AppendU32(nanAngle, 1);
    AppendRecord(nanAngle, 5, std::numeric_limits<double>::quiet_NaN(), true);
    nanAngle.append(char(0xFF));
    // The program's guides lean 45 degrees at most: a steeper one (a vertical guide
    // lying flat at 90) is not one it wrote.
    auto angled = [](double angle) {
        QByteArray b = Header(3);
        b.append(char(0)), b.append(char(0)), AppendU32(b, 1);
        AppendRecord(b, 5, angle, true);
        b.append(char(0xFF));
        return b;
    };
    EXPECT_EQ(Read(angled(45.0)).guides.vertical.size(), 1u);
    EXPECT_EQ(Read(angled(-45.0)).guides.vertical.size(), 1u);
    const Case cases[] = {
        {"header only, no end marker", noEnd, FileException::endOfFile},
        {"record cut short", cutRecord, FileException::endOfFile},
        {"count beyond the file", bigCount, FileException::endOfFile},
        {"count far beyond the file", hugeCount, FileException::invalidFile},
        {"angle that is not a number", nanAngle, FileException::invalidFile},
        {"angle of 90 degrees", angled(90.0), FileException::invalidFile},
        {"angle just past 45", angled(45.0001), FileException::invalidFile},
        {"angle of -1e300", angled(-1e300), FileException::invalidFile},
    };
    for (const Case& c : cases) {
        try {
            Read(c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const FileException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.what;
            // What is wrong is said, not the invalid handle the cause code would name.
            if (c.cause == FileException::invalidFile && c.bytes != hugeCount)
                EXPECT_EQ(FileErrorCauseText(e), QStringLiteral("補助線の角度が正しくありません。")) << c.what;
        }
    }
}

namespace {

// A file of a million guides (twenty megabytes, all of them whole) is refused as
// damaged when its count is read, before the first record: the reader neither spends
// seconds on it nor holds its guides. So are blocks that only together pass the bound,
// whatever their kind; a file just within it loads.
TEST(GuideLineFile, AFileOfMoreGuidesThanAnyonePlacesIsRefusedAtOnce)
{
    auto file = [](const std::vector<std::pair<uint8_t, uint32_t>>& blocks) {
        QByteArray b = Header(3);
        for (const auto& [kind, count] : blocks) {
            b.append(char(kind)), b.append(char(0)), AppendU32(b, count);
            QByteArray record;
            AppendRecord(record, 5, 12.5, true);
            b.append(record.repeated(qsizetype(count)));
        }
        b.append(char(0xFF));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, uint32_t>> blocks;
        uint64_t refusedAt;   // the end of the count that passes the bound
    };
    const Case refused[] = {
        {"a million vertical guides", {{0, 1000000}}, 30 + 6},
        {"two blocks that pass the bound together", {{0, 6000}, {1, 6000}}, 30 + 6 + 6000 * 20 + 6},
        {"a block of an unknown kind counts too", {{0, 100}, {2, 9950}}, 30 + 6 + 100 * 20 + 6},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        MemoryFile bytes(file(c.blocks), QStringLiteral("many.guide"));
        try {
            ReadGuideLineFile(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const FileException& e) {
            EXPECT_EQ(e.m_cause, FileException::invalidFile);
            EXPECT_EQ(e.m_strFileName, QStringLiteral("many.guide"));
            EXPECT_EQ(FormatFileReadErrorText(e), QStringLiteral("ファイルmany.guideの読み込みに失敗しました。\n"
                                                                 "原因：補助線が多すぎます（10000本まで）。"));
        }
        // Refused at the first count past the bound: none of its records was read.
        EXPECT_EQ(bytes.GetPosition(), c.refusedAt);
    }
    const KvGuideFileRead within = Read(file({{0, 5000}, {1, 5000}}));
    EXPECT_EQ(within.guides.vertical.size(), 5000u);
    EXPECT_EQ(within.guides.horizontal.size(), 5000u);
}

} // namespace
