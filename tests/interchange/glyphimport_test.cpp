// The document's import entry points on the active glyph: CSV point files, SVG and
// metafiles appended as one undoable step, and every refusal leaving the glyph as it
// was.

#include "interchange/metafileimport.h"
#include "interchange/svgimport.h"

#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "testenv.h"
#include "require.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class GlyphImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame.m_activeView = 0;
        m_doc.m_nAscent = 800;
        m_doc.m_nDescent = 200;
        CCharData& chr = Chr();
        chr.m_arrPoints = {CGlyphPoint(int16_t(0), int16_t(0), uint16_t(0x0501)),
                           CGlyphPoint(int16_t(10), int16_t(0), uint16_t(0x0401)),
                           CGlyphPoint(int16_t(10), int16_t(10), uint16_t(0x0601))};
        chr.m_nAdvanceWidth = 1000;
        chr.m_bWidthLock = 0;
        m_doc.ResetViewUndo(0);
        m_dir = testenv::MakeTempDir();
    }

    CCharData& Chr() { return m_doc.m_arrViewData.at(0).m_charData; }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void ExpectUnchanged()
    {
        EXPECT_EQ(Chr().m_arrPoints.size(), 3u);
        EXPECT_EQ(Chr().m_arrPoints[0].flags, 0x0501);
        EXPECT_EQ(Chr().m_nAdvanceWidth, 1000);
        EXPECT_EQ(Chr().m_bModified, 0);
        EXPECT_EQ(m_doc.m_arrViewData.at(0).m_arrUndo.size(), 1u);
    }

    FakeDocumentFrame m_frame{FakeDocumentFrame::kFrame};
    CKanvelDoc m_doc;
    QString m_dir;
    FakeHost m_host;
};

} // namespace

TEST_F(GlyphImport, CsvPointsAppendedSelectedWithWidth)
{
    const QString path = Write(QStringLiteral("a.csv"), CKVLCSVFile::FormatGlyphPoints(
                                                            {CGlyphPoint(int16_t(0), int16_t(0), uint16_t(0x0101)),
                                                             CGlyphPoint(int16_t(5), int16_t(9), uint16_t(0x0001)),
                                                             CGlyphPoint(int16_t(9), int16_t(0), uint16_t(0x0201))},
                                                            640));
    ASSERT_TRUE(m_doc.ReadPointsCsvFile(path, true));
    const auto& pts = Chr().m_arrPoints;
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_EQ(pts[0].flags & kPointSelected, 0);
    EXPECT_EQ(pts[3].flags, 0x0501);
    EXPECT_EQ(pts[5].flags, 0x0601);
    EXPECT_EQ(Chr().m_nAdvanceWidth, 640);
    EXPECT_EQ(Chr().m_nVertCenter, 320);
    EXPECT_EQ(Chr().m_bModified, 1);
    const CViewData& view = m_doc.m_arrViewData.at(0);
    EXPECT_EQ(view.m_arrUndo.size(), 2u);
    EXPECT_EQ(view.m_nUndoPos, 1);
    EXPECT_EQ(view.m_nSelRight, 9);

    // A locked width stays.
    Chr().m_bWidthLock = 1;
    ASSERT_TRUE(m_doc.ReadPointsCsvFile(path, true));
    EXPECT_EQ(Chr().m_nAdvanceWidth, 640);
}

TEST_F(GlyphImport, CsvReadFailingHalfWayLeavesTheGlyph)
{
    // A width line and the header, then nothing: the read fails after it began.
    const QString path = Write(QStringLiteral("half.csv"), QByteArray("\x95\xB6\x8E\x9A\x95\x9D=500\r\n\"a\",\"X\",\"Y\"\r\n"));
    EXPECT_FALSE(m_doc.ReadPointsCsvFile(path, true));
    ExpectUnchanged();
    // A missing file is reported only when asked.
    EXPECT_FALSE(m_doc.ReadPointsCsvFile(m_dir + QStringLiteral("/none.csv"), false));
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_FALSE(m_doc.ReadPointsCsvFile(m_dir + QStringLiteral("/none.csv"), true));
    EXPECT_EQ(m_host.m_messages.size(), 1u);
    ExpectUnchanged();
}

TEST_F(GlyphImport, CsvWrittenAndReadBack)
{
    const QString path = m_dir + QStringLiteral("/out.csv");
    ASSERT_TRUE(m_doc.WritePointsCsvFile(path, true));
    std::vector<CGlyphPoint> back;
    int width = -1;
    ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(path, back, width));
    EXPECT_EQ(width, 1000);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].x, 10);
}

TEST_F(GlyphImport, SvgKeepsOldContoursAndAddsSelected)
{
    const QString path = Write(QStringLiteral("a.svg"),
                               "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                               "<rect x='10' y='10' width='50' height='50'/></svg>");
    ASSERT_TRUE(ImportSvgFile(m_doc, path, 0.8, true));
    const auto& pts = Chr().m_arrPoints;
    ASSERT_EQ(pts.size(), 7u);
    EXPECT_EQ(pts[0].flags & kPointSelected, 0);
    for (size_t i = 3; i < pts.size(); ++i)
        EXPECT_TRUE(pts[i].flags & kPointSelected);
    EXPECT_EQ(Chr().m_nAdvanceWidth, 1000);
    EXPECT_EQ(Chr().m_nToolMode, 0);
    EXPECT_EQ(m_doc.m_arrViewData.at(0).m_arrUndo.size(), 2u);
}

TEST_F(GlyphImport, RefusedSvgShowsTheMessageAndChangesNothing)
{
    const char* bad[] = {
        "<svg><rect width='10' height='10'/></svg>",                               // no canvas height
        "<svg viewBox='0 0 1 1'><rect width='100' height='100'/></svg>",           // beyond 16 bits
        "<svg viewBox='0 0 1 1'><rect width='100' height='100'",                   // not well-formed
    };
    for (const char* text : bad) {
        m_host.m_messages.clear();
        EXPECT_FALSE(ImportSvgFile(m_doc, Write(QStringLiteral("bad.svg"), text), 0.8, true)) << text;
        ASSERT_EQ(m_host.m_messages.size(), 1u) << text;
        EXPECT_EQ(m_host.m_messages[0].text, QStringLiteral("ファイルの読み込みに失敗しました。"));
        ExpectUnchanged();
    }
    // Groups nested past the bound, each level a call deeper in the reader.
    m_host.m_messages.clear();
    const QByteArray deep = "<svg viewBox='0 0 1 1'>" + QByteArray("<g>").repeated(100000) + "<rect width='1' height='1'/>" +
                            QByteArray("</g>").repeated(100000) + "</svg>";
    EXPECT_FALSE(ImportSvgFile(m_doc, Write(QStringLiteral("deep.svg"), deep), 0.8, true));
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text, QStringLiteral("ファイルの読み込みに失敗しました。"));
    ExpectUnchanged();
    // Messages off: nothing shown.
    m_host.m_messages.clear();
    EXPECT_FALSE(ImportSvgFile(m_doc, Write(QStringLiteral("bad.svg"), bad[0]), 0.8, false));
    EXPECT_TRUE(m_host.m_messages.empty());
    // No outline window: silently false.
    m_frame.m_activeView = -1;
    EXPECT_FALSE(ImportSvgFile(m_doc, Write(QStringLiteral("ok.svg"), "<svg viewBox='0 0 1 1'/>"), 0.8, true));
    EXPECT_TRUE(m_host.m_messages.empty());
}

TEST_F(GlyphImport, MetafileAppendedOrRefused)
{
    QByteArray wmf;
    auto put16 = [&](uint16_t v) {
        wmf.append(char(v & 0xFF));
        wmf.append(char(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(uint16_t(v & 0xFFFF));
        put16(uint16_t(v >> 16));
    };
    put16(1);
    put16(9);
    put16(0x0300);
    put32(0);
    put16(0);
    put32(0);
    put16(0);
    put32(7);
    put16(0x041B);
    for (uint16_t v : {100, 300, 0, 200})
        put16(v);
    put32(3);
    put16(0);
    ASSERT_TRUE(ConvertEnhMetafileToPoints(m_doc, Write(QStringLiteral("a.wmf"), wmf), 0.8, true));
    EXPECT_EQ(Chr().m_arrPoints.size(), 7u);
    EXPECT_EQ(Chr().m_nAdvanceWidth, 1000);

}

TEST_F(GlyphImport, RefusedMetafileChangesNothing)
{
    EXPECT_FALSE(ConvertEnhMetafileToPoints(m_doc, Write(QStringLiteral("b.emf"), "junk"), 0.8, true));
    ExpectUnchanged();
    EXPECT_EQ(m_host.m_messages.size(), 1u);
}

TEST(GlyphToolImport, ImportsEachKindAndRefusesDamagedFiles)
{
    const QString tool = testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool");
    const QString font = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    KV_REQUIRE(QFile::exists(tool) && QFile::exists(font)) << "glyphtool or the IPAex font is missing";
    const QString data = testenv::SourceDir() + QStringLiteral("/tests/");
    const QString out = testenv::MakeTempDir() + QStringLiteral("/out.csv");
    struct Case {
        const char* file;
        int exitCode;
    } cases[] = {
        {"interchange/data/metafiles/heart.svg", 0},
        {"interchange/data/metafiles/heart.emf", 0},
        {"interchange/data/metafiles/heart.wmf", 0},
        {"fuzz/corpus_interchange/valid_placeable.wmf", 0},
        {"fuzz/corpus_interchange/valid_glyph_points.csv", 0},
        {"fuzz/corpus_interchange/broken_svg_no_canvas.svg", 1},
        {"fuzz/corpus_interchange/broken_emf_count.emf", 1},
        {"fuzz/corpus_interchange/broken_placeable_no_units.wmf", 1},
    };
    for (const Case& c : cases) {
        QFile::remove(out);
        QProcess p;
        p.start(tool, {QStringLiteral("import"), font, data + QLatin1String(c.file), out});
        ASSERT_TRUE(p.waitForFinished(60000)) << c.file;
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.file;
        if (c.exitCode == 0) {
            std::vector<CGlyphPoint> points;
            int width = -1;
            ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(out, points, width)) << c.file;
            EXPECT_GE(points.size(), 3u) << c.file;
            EXPECT_GE(width, 0) << c.file;
        } else {
            EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("ファイルの読み込みに失敗しました。")))
                << c.file;
            EXPECT_FALSE(QFile::exists(out)) << c.file;
        }
    }
}
