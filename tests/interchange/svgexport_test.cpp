// The SVG outputs of a glyph: the path data both writers share (a table of
// outlines), the stand-alone glyph file, its rendering by rsvg-convert against
// FreeType's rendering of the same glyph (a made-up one and a real font's), and
// failures that leave the old file.

#include "webfonttestutil.h"

#include "fakehost.h"
#include "filefaults.h"
#include "interchange/svgexport.h"
#include "interchange/svgexportcommand.h"
#include "interchange/webfontexport.h"
#include "require.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

using namespace webfonttest;

namespace {

// One outline with the text expected from each of the two styles, so a row shows at once what the
// styles share and where they part.
struct PathCase {
    const char* name;
    std::vector<CGlyphPoint> points;
    const char* glyphFile;   // y flipped about ascent 800, "z ", open contours written
    const char* font;        // y up, "z", open contours left out
};

// The first point carries the contour start flag and no point carries an end flag, so a writer
// sees a contour that is begun and not finished.
std::vector<CGlyphPoint> OpenContour()
{
    return {CGlyphPoint(int16_t(0), int16_t(0), uint16_t(kPointOnCurve | kPointContourStart)),
            CGlyphPoint(int16_t(10), int16_t(0), uint16_t(kPointOnCurve))};
}

} // namespace

TEST(SvgPathData, WritersOfBothFiles)
{
    // Between two control points in a row lies an implied on-curve point at their middle: (100,0)
    // and (201,100) give (150.5,50), written with one decimal in both coordinates because one of
    // them is a half. A contour that starts on a control point begins at its last point if that is
    // on the curve, otherwise at the middle of the last and first points: (100,100) and (0,0) give
    // (50,50). Points ahead of the first contour start are dropped in both styles.
    const PathCase cases[] = {
        {"empty", {}, "", ""},
        {"on-curve only", Contour({{0, 0}, {100, 0}, {100, 100}, {0, 100}}),
         "M0,800 L100,800 L100,700 L0,700 z ", "M0,0 L100,0 L100,100 L0,100 z"},
        {"two control points, midpoint on a half unit", Contour({{0, 0}, {100, 0, false}, {201, 100, false}, {200, 200}}),
         "M0,800 Q100,800 150.5,750.0 201,700 200,600 z ", "M0,0 Q100,0 150.5,50.0 201,100 200,200 z"},
        {"ends on a control point", Contour({{0, 0}, {100, 0}, {100, 100, false}}),
         "M0,800 L100,800 Q100,700 0,800 z ", "M0,0 L100,0 Q100,100 0,0 z"},
        {"starts on a control point after an on-curve end", Contour({{50, 0, false}, {100, 100}, {0, 100}}),
         "M0,700 Q50,800 100,700 z ", "M0,100 Q50,0 100,100 z"},
        {"starts and ends on control points", Contour({{0, 0, false}, {100, 0}, {100, 100, false}}),
         "M50,750 Q0,800 100,800 Q100,700 50,750 z ", "M50,50 Q0,0 100,0 Q100,100 50,50 z"},
        {"only control points", Contour({{0, 0, false}, {100, 0, false}, {100, 100, false}}),
         "M50,750 Q0,800 50,800 100,800 100,750 100,700 50,750 z ",
         "M50,50 Q0,0 50,0 100,0 100,50 100,100 50,50 z"},
        {"an unfinished contour, then a closed one",
         Join({OpenContour(), Contour({{0, 0}, {1, 0}, {1, 1}})}),
         "M0,800 L10,800 M0,800 L1,800 L1,799 z ", "M0,0 L1,0 L1,1 z"},
        {"points before any contour start",
         Join({{CGlyphPoint(int16_t(5), int16_t(5), uint16_t(kPointOnCurve))}, Contour({{0, 0}, {1, 0}, {1, 1}})}),
         "M0,800 L1,800 L1,799 z ", "M0,0 L1,0 L1,1 z"},
    };
    // With flipY a y value is written as ascent minus y, so y 100 becomes 700 here.
    SvgPathStyle glyphFile;
    glyphFile.flipY = true;
    glyphFile.ascent = 800;
    glyphFile.blankAfterClose = true;
    glyphFile.skipOpenContours = false;
    // A default-made style is the font's: y stays up, no blank follows "z", and the unfinished
    // contour of the table is missing from the text.
    const SvgPathStyle font;
    for (const PathCase& c : cases) {
        EXPECT_EQ(SvgPathData(c.points, glyphFile), QByteArray(c.glyphFile)) << c.name;
        EXPECT_EQ(SvgPathData(c.points, font), QByteArray(c.font)) << c.name;
    }
}

TEST(SvgGlyphFile, TextAndCanvas)
{
    // The arguments after the points are width, height and ascent. The baseline lands at y 880,
    // and the point at height 100 at 880 - 100 = 780. The whole text is compared, so line ends and
    // attribute order count too.
    const QByteArray text = BuildGlyphSvgText(Contour({{0, 0}, {100, 0}, {100, 100}}), 1000, 1024, 880);
    EXPECT_EQ(text, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                               "<!-- Generator: Tornvik System Kanvel -->\r\n"
                               "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                               "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\r\n"
                               "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" x=\"0px\" y=\"0px\" "
                               "width=\"1000px\" height=\"1024px\" viewBox=\"0 0 1000 1024\">\r\n"
                               "<path fill=\"#000000\" d=\"M0,880 L100,880 L100,780 z \"/>\r\n</svg>\r\n"));
    // An empty outline still gives a complete file, whose path has empty data.
    EXPECT_TRUE(BuildGlyphSvgText({}, 10, 20, 5).contains("d=\"\"/>"));
}

// The tests of this fixture compare pictures made by outside programs, so they need those programs
// on the machine.
class SvgGlyphRendering : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(ToolsInstalled()) << "the outside checkers are not installed (scripts/setup.sh)";
    }
    // Collects the messages shown during the test; a successful export has to leave the list
    // empty.
    FakeHost host;
};

TEST_F(SvgGlyphRendering, DrawsWhatFreeTypeDrawsOfTheSameGlyph)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("svgglyph"));
    const auto source = SourceDocument(1024, 880, 144);
    // Besides the sample, a contour that starts on a control point and ends on one.
    const std::vector<CGlyphPoint> points =
        Join({SampleGlyph(), Contour({{880, 700, false}, {960, 600}, {990, 850, false}, {800, 820, false}})});
    CWebFontExport exporter;
    // The font is built from the same points as the SVG, so any difference between the two
    // pictures comes from the writers or the renderers, not from the input.
    const std::vector<uint8_t> font = exporter.BuildFont(*source, WebFontGlyph{points, 1000, 0x41});
    const QString fontPath = dir + QStringLiteral("/glyph.ttf");
    WriteAll(fontPath, QByteArray(reinterpret_cast<const char*>(font.data()), qsizetype(font.size())));

    const QString svgPath = dir + QStringLiteral("/glyph.svg");
    // The canvas height is ascent plus descent, 880 + 144 = 1024. At zoom 0.25 that gives the 250
    // by 256 pixels checked below.
    ASSERT_TRUE(ExportGlyphSvg(svgPath, points, 1000, 880, 144, true));
    EXPECT_EQ(RunTool(QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--noout"), svgPath}).exitCode, 0);
    int w = 0, h = 0;
    const std::vector<bool> svg = RenderSvg(svgPath, 0.25, w, h);
    ASSERT_EQ(w, 250);
    ASSERT_EQ(h, 256);
    // The FreeType picture is drawn at the size the SVG came out with and with the same ascent, so
    // that pixels can be compared one to one.
    const Agreement a = Compare(svg, RenderWithFreeType(fontPath, 0x41, 0.25, w, h, 880));
    EXPECT_GE(a.share, 0.98);
    // Two blank pictures would agree completely, so the share counts for something only together
    // with a minimum of ink.
    EXPECT_GT(a.inkA, 5000u);
    // The measure tells a glyph five pixels off from the right one.
    EXPECT_LT(Compare(svg, RenderWithFreeType(fontPath, 0x41, 0.25, w, h, 860)).share, 0.98);
    EXPECT_TRUE(host.m_messages.empty());
}

TEST_F(SvgGlyphRendering, RealFontCharacterMatchesFreeTypeAndExportsAsAWebFont)
{
    const QString fontPath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    KV_REQUIRE(QFileInfo::exists(fontPath)) << "fonts-ipaexfont is not installed";
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(fontPath)) << host.Texts().join(u'|').toStdString();
    // Two Japanese characters and a Latin letter, so that outlines of different complexity and
    // advance are covered.
    for (const uint32_t code : {0x3042u, 0x6C38u, 0x0067u}) {
        std::vector<CGlyphPoint> points;
        doc.ReadGlyph(points, code, 0, kCodeTypeUnicode, false, doc.m_fontFile.Reader());
        ASSERT_FALSE(points.empty()) << code;
        // The glyph index leads to the advance, which serves below as the canvas width and as the
        // width of the web font's glyph.
        const uint16_t glyph = doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
        const uint16_t advance = doc.GetAdvanceWidth(glyph);

        const QString dir = testenv::MakeTempDir(QStringLiteral("realsvg"));
        const QString svgPath = dir + QStringLiteral("/glyph.svg");
        // This overload of the export takes its outline from the character, so the points read
        // above have to be put into it first.
        CCharData character(int32_t(code), 0, kCodeTypeUnicode, 0, glyph, 0, 0, int16_t(advance));
        character.m_arrPoints = points;
        ASSERT_TRUE(ExportGlyphSvg(doc, character, svgPath, true));
        int w = 0, h = 0;
        // The font has 2048 units to the em, as checked further down, so an em becomes 256 pixels.
        const double zoom = 1.0 / 8.0;
        const std::vector<bool> svg = RenderSvg(svgPath, zoom, w, h);
        // An advance that is not a multiple of 8 gives a fractional width, so one pixel of
        // difference is allowed.
        EXPECT_NEAR(w, advance * zoom, 1.0);
        const Agreement a = Compare(svg, RenderWithFreeType(fontPath, code, zoom, w, h, doc.m_nAscent));
        EXPECT_GE(a.share, 0.98) << code;
        EXPECT_GT(a.inkA, 500u) << code;

        // The same outline as a web font: FreeType reads back the points as read.
        const QString base = dir + QStringLiteral("/web");
        CWebFontExport exporter;
        // The web font gets the points, advance and code that the SVG was made from; the checks
        // below open its .ttf, .woff and .svg files.
        ASSERT_TRUE(exporter.ExportOneCharWebFont(doc, WebFontGlyph{points, advance, code}, base, WebFontOutputs{}));
        std::string ots;
        EXPECT_EQ(Ots(base + QStringLiteral(".ttf"), &ots), 0) << ots;
        EXPECT_EQ(Ots(base + QStringLiteral(".woff"), &ots), 0) << ots;
        const QJsonObject check = CheckFiles(base, code);
        EXPECT_EQ(check[QStringLiteral("ttf")][QStringLiteral("head")][QStringLiteral("unitsPerEm")].toInt(), 2048);
        const QJsonArray ftPoints = check[QStringLiteral("ttf")][QStringLiteral("freetype")][QStringLiteral("points")].toArray();
        // The counts have to agree before the loop indexes both lists. After that, equal
        // coordinates at each index show that no point was lost, added or moved to another place
        // in the order.
        ASSERT_EQ(size_t(ftPoints.size()), points.size());
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(ftPoints[qsizetype(i)].toArray(), (QJsonArray{points[i].x, points[i].y})) << code << " " << i;
        // The SVG font's glyph draws what the original font draws.
        const QByteArray svgFont = ReadAll(base + QStringLiteral(".svg"));
        // A glyph in an SVG font has y pointing up, so its path data is put into an ordinary
        // drawing first. The matrix maps y to ascent minus y, which sets the baseline where the
        // FreeType picture has it.
        const QString wrapped = base + QStringLiteral("-font.svg");
        WriteAll(wrapped, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                                         "<path transform=\"matrix(1 0 0 -1 0 %3)\" d=\"%4\"/></svg>")
                              .arg(advance)
                              .arg(doc.m_nAscent + doc.m_nDescent)
                              .arg(doc.m_nAscent)
                              .arg(PathAttribute(svgFont, QStringLiteral("glyph")))
                              .toUtf8());
        const Agreement f = Compare(RenderSvg(wrapped, zoom, w, h), RenderWithFreeType(fontPath, code, zoom, w, h, doc.m_nAscent));
        EXPECT_GE(f.share, 0.98) << code;
    }
    EXPECT_TRUE(host.m_messages.empty()) << host.Texts().join(u'|').toStdString();
}

TEST(SvgGlyphFailures, ReportedOrSilentAndTheOldFileStays)
{
    FakeHost host;
    const QString dir = testenv::MakeTempDir(QStringLiteral("svgfail"));
    const QString missing = dir + QStringLiteral("/no/such/folder/g.svg");
    // The last argument decides whether a failure is told to the user: the same missing folder
    // gives no message with false and exactly one with true, and the call returns false both
    // times.
    EXPECT_FALSE(ExportGlyphSvg(missing, SampleGlyph(), 1000, 880, 144, false));
    EXPECT_TRUE(host.m_messages.empty());
    EXPECT_FALSE(ExportGlyphSvg(missing, SampleGlyph(), 1000, 880, 144, true));
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(host.m_messages[0].text.startsWith(QStringLiteral("ファイル") + missing + QStringLiteral("のオープンに失敗しました。")))
        << host.m_messages[0].text.toStdString();

    // A disk that fills up mid-way: the file keeps its old content, no temporary file stays.
    const QString path = dir + QStringLiteral("/g.svg");
    WriteAll(path, "old");
    host.m_messages.clear();
    {
        // The inner block limits the failing disk to the one export, so the checks after it read
        // the folder under normal conditions.
        filefaults::FailingDisk disk({ENOSPC, 10});
        EXPECT_FALSE(ExportGlyphSvg(path, SampleGlyph(), 1000, 880, 144, true));
    }
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("の書き込みに失敗しました。")));
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("g.svg")});
}

TEST(SvgExportCommand, WritesTheChosenFileWithItsExtension)
{
    FakeHost host;
    const auto doc = SourceDocument(1024, 880, 144);
    // The document gets one glyph with advance 600, matching the advance in the character, so the
    // expected width of 600 holds for either source.
    doc->m_maxp.numGlyphs = 1;
    doc->m_hhea.numberOfHMetrics = 1;
    doc->m_hmtx.hMetrics = {{600, 0}};
    CCharData character(0x41, 0, kCodeTypeUnicode, 0, 0, 0, 0, 600);
    character.m_arrPoints = Contour({{0, 0}, {100, 0}, {100, 100}});
    const QString dir = testenv::MakeTempDir(QStringLiteral("svgcommand"));

    // The command blocks in a modal dialog, so the answer is queued beforehand; the timer fires
    // once the dialog runs its event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The name is typed without an extension, and the file is read back as glyph.svg, so the
        // command has to add it.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(dir + QStringLiteral("/glyph"));
        // Called by name through the meta-object, because QFileDialog declares accept as
        // protected.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(RunSvgExportCommand(*doc, character));
    const QByteArray text = ReadAll(dir + QStringLiteral("/glyph.svg"));
    // The height is 880 + 144 = 1024, from the document's ascent and descent.
    EXPECT_TRUE(text.contains("width=\"600px\" height=\"1024px\" viewBox=\"0 0 600 1024\"")) << text.constData();
    EXPECT_TRUE(text.contains("d=\"M0,880 L100,880 L100,780 z \""));

    // Closing the dialog is a cancel: the command returns false and tells the user nothing, unlike
    // a failed write.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(RunSvgExportCommand(*doc, character));
    EXPECT_TRUE(host.m_messages.empty());
}
