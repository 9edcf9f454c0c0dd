#include "document/kvlcsvfile.h"

#include "fakehost.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Points = std::vector<CGlyphPoint>;

QByteArray Cp932(const char* utf8)
{
    QByteArray bytes;
    for (QChar c : QString::fromUtf8(utf8)) {
        if (c == u'文')
            bytes += "\x95\xB6";
        else if (c == u'字')
            bytes += "\x8E\x9A";
        else if (c == u'幅')
            bytes += "\x95\x9D";
        else if (c == u'種')
            bytes += "\x8E\xED";
        else if (c == u'別')
            bytes += "\x95\xCA";
        else
            bytes += char(c.unicode());
    }
    return bytes;
}

const Points kOneContour = {{0, 0, 0x0101}, {50, 100, 0}, {100, 0, 1}, {50, -50, 0x0200}};

TEST(GlyphPointCsv, WritesWidthHeaderAndKindsInCodePage932)
{
    const QByteArray text = CKVLCSVFile::FormatGlyphPoints(kOneContour, 1000);
    EXPECT_EQ(text, Cp932("文字幅=1000\r\n\"種別\",\"X\",\"Y\"\r\n1,0,0\r\n3,50,100\r\n2,100,0\r\n3,50,-50\r\n"));
    // No width line for a width below 0; a width of 0 is written.
    EXPECT_FALSE(CKVLCSVFile::FormatGlyphPoints(kOneContour, -1).startsWith(Cp932("文字幅")));
    EXPECT_TRUE(CKVLCSVFile::FormatGlyphPoints(kOneContour, 0).startsWith(Cp932("文字幅=0\r\n")));
}

TEST(GlyphPointCsv, ReadsBackWhatItWrites)
{
    Points points;
    int width = -1;
    ASSERT_TRUE(CKVLCSVFile::ParseGlyphPoints(CKVLCSVFile::FormatGlyphPoints(kOneContour, 1000), points, width));
    EXPECT_EQ(points, (Points{{0, 0, 0x0101}, {50, 100, 0}, {100, 0, 1}, {50, -50, 0x0200}}));
    EXPECT_EQ(width, 1000);
}

struct ReadCase {
    const char* name;
    const char* text;          // UTF-8, turned into code page 932
    Points before;
    bool result;
    Points after;
    int width;                 // -1: untouched
    int badLine = 0;           // the line a refusal names, 0 for none
};

class GlyphPointCsvRead : public testing::TestWithParam<ReadCase> {};

TEST_P(GlyphPointCsvRead, GivesThePoints)
{
    const ReadCase& c = GetParam();
    Points points = c.before;
    int width = -1;
    int badLine = -1;
    EXPECT_EQ(CKVLCSVFile::ParseGlyphPoints(Cp932(c.text), points, width, &badLine), c.result);
    EXPECT_EQ(points, c.after);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(badLine, c.badLine);
}

const Points kOpenContour = {{10, 10, 0x0101}, {20, 20, 1}};
const Points kClosedTriangle = {{0, 0, 0x0101}, {10, 0, 1}, {0, 10, 0x0201}};

INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphPointCsvRead,
    testing::Values(
        ReadCase{"Empty", "", {}, false, {}, -1},
        ReadCase{"HeaderOnly", "\"種別\",\"X\",\"Y\"\r\n", {}, false, {}, -1},
        ReadCase{"WidthOnly", "文字幅=600\r\n", {}, true, {}, 600},
        ReadCase{"NegativeWidthIgnored", "文字幅=-5\r\n", {}, true, {}, -1},
        ReadCase{"TwoPointContourDroppedAtNextStart",
                 "\"種別\",\"X\",\"Y\"\r\n1,0,0\r\n2,5,5\r\n1,0,0\r\n2,9,0\r\n3,9,9\r\n", {}, true,
                 {{0, 0, 0x0101}, {9, 0, 1}, {9, 9, 0x0200}}, -1},
        ReadCase{"FirstPointStartsAContourWhateverItsKind", "3,1,2\r\n2,3,4\r\n2,5,6\r\n", {}, true,
                 {{1, 2, 0x0101}, {3, 4, 1}, {5, 6, 0x0201}}, -1},
        ReadCase{"OpenOutlineContinues", "2,30,30\r\n", kOpenContour, true,
                 {{10, 10, 0x0101}, {20, 20, 1}, {30, 30, 0x0201}}, -1},
        ReadCase{"ClosedOutlineGetsANewContour", "2,1,1\r\n2,2,2\r\n3,3,3\r\n", kClosedTriangle, true,
                 {{0, 0, 0x0101}, {10, 0, 1}, {0, 10, 0x0201}, {1, 1, 0x0101}, {2, 2, 1}, {3, 3, 0x0200}}, -1},
        ReadCase{"BlanksIgnored", "1, 7, 8\r\n2 ,9, 10\r\n3,11 ,12\r\n", {}, true,
                 {{7, 8, 0x0101}, {9, 10, 1}, {11, 12, 0x0200}}, -1},
        ReadCase{"ShortRecordsFillWithZero", "1,7\r\n2\r\n2,9,10\r\n", {}, true,
                 {{7, 0, 0x0101}, {0, 0, 1}, {9, 10, 0x0201}}, -1},
        ReadCase{"EmptyLinesAtTheEndAreNoRecords", "1,1,1\r\n2,2,2\r\n2,3,3\r\n\r\n\r\n", {}, true,
                 {{1, 1, 0x0101}, {2, 2, 1}, {3, 3, 0x0201}}, -1},
        // A line ending in a comma, as a spreadsheet writes it, still holds its three
        // values; an empty field is 0 and the fields after it keep their places.
        ReadCase{"TrailingCommasAndEmptyFields",
                 "\"種別\",\"X\",\"Y\"\r\n1,0,0,\r\n3,,800\r\n2,500,,\r\n,-5,7\r\n2,9,9,,,\r\n", {}, true,
                 {{0, 0, 0x0101}, {0, 800, 0}, {500, 0, 1}, {-5, 7, 0}, {9, 9, 0x0201}}, -1},
        // A blank line among the points: kind, x and y all missing.
        ReadCase{"BlankLineInsideIsAnOffCurvePointAtTheOrigin", "文字幅=9\r\n1,7,8\r\n\r\n2,9,10\r\n",
                 kClosedTriangle, true,
                 {{0, 0, 0x0101}, {10, 0, 1}, {0, 10, 0x0201}, {7, 8, 0x0101}, {0, 0, 0}, {9, 10, 0x0201}}, 9},
        // An open contour whose points lack the start flag ends where the contour
        // before it ends: too short to keep, only its own point goes.
        ReadCase{"UnflaggedOpenContourEndsAfterTheClosedOne", "1,1,1\r\n2,2,2\r\n2,3,3\r\n",
                 {{0, 0, 0x0101}, {10, 0, 1}, {0, 10, 0x0201}, {40, 40, 1}}, true,
                 {{0, 0, 0x0101}, {10, 0, 1}, {0, 10, 0x0201}, {1, 1, 0x0101}, {2, 2, 1}, {3, 3, 0x0201}}, -1},
        // Anything else after the header refuses the whole file, naming the line as a
        // user counts it (the width and header lines too), and leaves both the outline
        // and the width as they were.
        ReadCase{"EmptyLinesOnlyRefused", "\r\n\r\n\r\n\r\n", {}, false, {}, -1},
        ReadCase{"LineAfterWidthAndHeaderNamed", "文字幅=9\r\n\"種別\",\"X\",\"Y\"\r\n1,0,0,\r\n3,,800\r\n2,x,1\r\n",
                 kOpenContour, false, kOpenContour, -1, 5},
        ReadCase{"ValueAfterEmptyFieldsRefused", "1,2,3,,5\r\n", {}, false, {}, -1, 1},
        ReadCase{"ProseRefused", "Dear reader,\r\nthis is a letter, not 3 points.\r\n", {}, false, {}, -1, 2},
        ReadCase{"TextAfterANumberRefused", "1,2,3\r\n2,4,5abc\r\n", kOpenContour, false, kOpenContour, -1, 2},
        ReadCase{"FourthFieldRefused", "\"種別\",\"X\",\"Y\"\r\n1,2,3,4\r\n", {}, false, {}, -1, 2},
        ReadCase{"SignWithoutDigitsRefused", "1,2,3\r\n2,-,5\r\n", {}, false, {}, -1, 2},
        ReadCase{"BinaryRefused", "\xFF\xD8\xFF\xE0\r\n1,2,3\r\nJFIF\r\n", {}, false, {}, -1, 3},
        ReadCase{"LineFeedOnlyEnds", "1,1,1\n2,2,2\n2,3,3\n", {}, true,
                 {{1, 1, 0x0101}, {2, 2, 1}, {3, 3, 0x0201}}, -1},
        // Beyond the 16-bit range a coordinate is held at its limit, never wrapped.
        ReadCase{"CoordinatesClamped", "1,40000,-40000\r\n2,99999999999,0\r\n3,0,0\r\n", {}, true,
                 {{32767, -32768, 0x0101}, {32767, 0, 1}, {0, 0, 0x0200}}, -1}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(GlyphPointCsv, ReadsTheEncodingsEditorsWrite)
{
    const QString text = QStringLiteral("文字幅=700\r\n\"種別\",\"X\",\"Y\"\r\n1,0,0\r\n2,100,0\r\n2,0,100\r\n");
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (QChar c : text) {
        utf16le += char(c.unicode() & 0xFF);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"code page 932", Cp932("文字幅=700\r\n\"種別\",\"X\",\"Y\"\r\n1,0,0\r\n2,100,0\r\n2,0,100\r\n")},
        {"UTF-16 little-endian", utf16le},
        {"UTF-16 big-endian", utf16be},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-8", text.toUtf8()},
    };
    for (const auto& c : cases) {
        Points points;
        int width = -1;
        EXPECT_TRUE(CKVLCSVFile::ParseGlyphPoints(c.bytes, points, width)) << c.name;
        EXPECT_EQ(points, (Points{{0, 0, 0x0101}, {100, 0, 1}, {0, 100, 0x0201}})) << c.name;
        EXPECT_EQ(width, 700) << c.name;
    }
}

TEST(GlyphPointCsv, FilesWriteWholeAndAFailedReadChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glyph.csv"));
    FakeHost host;
    ASSERT_TRUE(CKVLCSVFile::WriteGlyphPoints(path, kOneContour, 500));
    Points points;
    int width = -1;
    ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(path, points, width));
    EXPECT_EQ(points, kOneContour);
    EXPECT_EQ(width, 500);
    EXPECT_TRUE(host.Texts().isEmpty());

    Points untouched = kClosedTriangle;
    EXPECT_FALSE(CKVLCSVFile::ReadGlyphPoints(dir.filePath(QStringLiteral("missing.csv")), untouched, width));
    EXPECT_EQ(untouched, kClosedTriangle);
    ASSERT_EQ(host.Texts().size(), 1);
    EXPECT_TRUE(host.Texts()[0].contains(QStringLiteral("missing.csv")));
    // A folder that does not exist cannot take the file: reported, nothing written.
    EXPECT_FALSE(CKVLCSVFile::WriteGlyphPoints(dir.filePath(QStringLiteral("no/such.csv")), kOneContour, 1));
    EXPECT_EQ(host.Texts().size(), 2);

    // A line that is no point record is named in the box; nothing is appended.
    const QString prose = dir.filePath(QStringLiteral("prose.csv"));
    QFile file(prose);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1,0,0\r\n2,5,5\r\nnot a point\r\n");
    file.close();
    EXPECT_FALSE(CKVLCSVFile::ReadGlyphPoints(prose, untouched, width));
    EXPECT_EQ(untouched, kClosedTriangle);
    ASSERT_EQ(host.Texts().size(), 3);
    EXPECT_EQ(host.Texts()[2], CKVLCSVFile::BadLineText(prose, 3));
    // The message names the path as it is, even one that looks like a placeholder.
    EXPECT_EQ(CKVLCSVFile::BadLineText(QStringLiteral("/x/100%2 %1.csv"), 4),
              QStringLiteral("/x/100%2 %1.csv の 4 行目は点のデータではありません。"));
}

} // namespace
