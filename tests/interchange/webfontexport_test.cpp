// The one-character web font, checked from outside: the TrueType and WOFF files by
// ots-sanitize, fontTools and FreeType, the Embedded OpenType header by a reader of
// the published format, the SVG font by xmllint and by rendering its path with
// rsvg-convert against FreeType's rendering of the TrueType glyph, the .svgz by
// gunzip and the sample page by an HTML parser.

#include "webfonttestutil.h"

#include "fakehost.h"
#include "filefaults.h"
#include "interchange/svgexport.h"
#include "interchange/webfontexport.h"
#include "platform/tempfiles.h"
#include "testfiles.h"
#include "require.h"

#include <QDir>
#include <QJsonArray>
#include <QUrl>

using namespace webfonttest;

namespace {

// Returns a path without an extension, because the exporter appends .ttf, .woff and the rest
// itself. Each call asks for a folder again, so a test keeps the result in a variable and uses
// that one string for both writing and checking.
QString NewBase(const QString& name = QStringLiteral("glyph"))
{
    return testenv::MakeTempDir(QStringLiteral("webfont")) + QLatin1Char('/') + name;
}

// Builds the points in the nested [x, y] form that the checkers report, so that a whole outline is
// compared with one EXPECT_EQ. The comparison is exact and depends on the order of the points.
QJsonArray PointsJson(const std::vector<CGlyphPoint>& points)
{
    QJsonArray out;
    for (const CGlyphPoint& p : points)
        out.append(QJsonArray{p.x, p.y});
    return out;
}

// Gives 1 for an on-curve point and 0 for a control point, in the order of PointsJson, so that the
// same index means the same point in both arrays.
QJsonArray OnCurveJson(const std::vector<CGlyphPoint>& points)
{
    QJsonArray out;
    for (const CGlyphPoint& p : points)
        out.append(p.IsOnCurve() ? 1 : 0);
    return out;
}

QStringList TempFolderEntries()
{
    const QString folder = PrivateTempFolder();
    // An empty folder name has to be caught here: QDir takes an empty path as the working
    // directory, and the list would then show unrelated files.
    return folder.isEmpty() ? QStringList{} : QDir(folder).entryList({QStringLiteral("KV*")}, QDir::Files);
}

// The SVG font's glyph path as a stand-alone drawing: y flipped about the ascent.
QString WrapFontPath(const QString& base, const QString& d, int width, int ascent, int descent)
{
    const QString path = base + QStringLiteral("-fontpath.svg");
    // The matrix maps y to ascent - y. With ascent 880 and descent 144, the font's y = 880 lands
    // on row 0 and y = -144 on row 1024, the lower edge of the drawing.
    const QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                                        "<path transform=\"matrix(1 0 0 -1 0 %3)\" d=\"%4\"/></svg>")
                             .arg(width)
                             .arg(ascent + descent)
                             .arg(ascent)
                             .arg(d);
    WriteAll(path, text.toUtf8());
    return path;
}

// The tests that need the outside programs share this fixture. Its members exist before a test
// body runs, so TMPDIR already points at the private folder when the exporter makes its temporary
// font.
class WebFontExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(ToolsInstalled()) << "the outside checkers are not installed (scripts/setup.sh)";
    }
    // Records the messages the export shows. The exporter is never handed this object; the tests
    // read what arrived in m_messages or Texts().
    FakeHost host;
    // A temporary folder of this test alone: the tests that run beside it make
    // temporary files of their own.
    testfiles::ScopedEnv tmpdir{"TMPDIR", testenv::MakeTempDir(QStringLiteral("tmpdir"))};
};

} // namespace

// Exports one character in the default forms and compares each file with the source glyph or with
// the TrueType file. The order matters: values read from the font (ttf, os2, head, names) serve
// later as the expected values for the WOFF and the EOT.
TEST_F(WebFontExportTest, EveryFormPassesTheOutsideCheckers)
{
    // The em is 1024, already a power of two, and 880 + 144 fills it. Nothing is scaled, so the
    // points in the font can be compared directly with those of SampleGlyph().
    const auto source = SourceDocument(1024, 880, 144);
    const WebFontGlyph glyph{SampleGlyph(), 1000, 0x3042};
    const QString base = NewBase();
    CWebFontExport exporter;
    exporter.SetUserName(QStringLiteral("Tester"));
    ASSERT_TRUE(exporter.ExportOneCharWebFont(*source, glyph, base, WebFontOutputs{}));
    EXPECT_TRUE(host.m_messages.empty()) << host.Texts().join(u'|').toStdString();
    // Default outputs do not include the compressed SVG; it has to be asked for through the svgz
    // flag.
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".svgz")));

    std::string ots;
    EXPECT_EQ(Ots(base + QStringLiteral(".ttf"), &ots), 0) << ots;
    EXPECT_EQ(Ots(base + QStringLiteral(".woff"), &ots), 0) << ots;

    const QJsonObject check = CheckFiles(base, glyph.code);
    const QJsonObject ttf = check[QStringLiteral("ttf")].toObject();
    // Stops here if the checker gave nothing. Missing JSON keys read as 0 or an empty string, so
    // some of the later comparisons with zero would pass without a font.
    ASSERT_FALSE(ttf.isEmpty());
    // Three glyphs: the square, an empty glyph, the character mapped through (3,1).
    EXPECT_EQ(ttf[QStringLiteral("glyphOrder")].toArray().size(), 3);
    // The cmap key is platform, encoding and format, and the codes below it are decimal: 0x3042 is
    // 12354. The glyph is looked up by its place in the glyph order, not by a fixed name.
    EXPECT_EQ(ttf[QStringLiteral("cmap")][QStringLiteral("3,1,4")][QStringLiteral("12354")].toString(),
              ttf[QStringLiteral("glyphOrder")][2].toString());
    const QJsonObject g2 = ttf[QStringLiteral("glyphs")][2].toObject();
    EXPECT_EQ(g2[QStringLiteral("coords")].toArray(), PointsJson(glyph.points));
    EXPECT_EQ(g2[QStringLiteral("on")].toArray(), OnCurveJson(glyph.points));
    // Each entry is the index of a contour's last point, so 6 and 10 mean a contour of seven
    // points followed by one of four.
    EXPECT_EQ(g2[QStringLiteral("endPts")].toArray(), (QJsonArray{6, 10}));
    const QJsonObject g0 = ttf[QStringLiteral("glyphs")][0].toObject();
    // The square is 220 units wide and centred: (402 + 622) / 2 = 512 is half the em, and (258 +
    // 478) / 2 = 368 is midway between 880 and -144.
    EXPECT_EQ(g0[QStringLiteral("box")].toArray(), (QJsonArray{402, 258, 622, 478}));
    // Each pair is advance and left side bearing. The bearing equals the left edge of the outline,
    // so the first glyph's 402 has to follow its box above.
    EXPECT_EQ(ttf[QStringLiteral("hmtx")].toArray(),
              (QJsonArray{QJsonArray{1024, 402}, QJsonArray{512, 0}, QJsonArray{1000, 100}}));
    const QJsonObject head = ttf[QStringLiteral("head")].toObject();
    EXPECT_EQ(head[QStringLiteral("unitsPerEm")].toInt(), 1024);
    // Format 1 means four-byte offsets. Three glyphs need four of them, which gives the 16 bytes
    // expected for loca below.
    EXPECT_EQ(head[QStringLiteral("indexToLocFormat")].toInt(), 1);
    // The fourteen tables at their laid-out lengths.
    const QJsonObject tables = ttf[QStringLiteral("tables")].toObject();
    // Several lengths follow from the contents. cmap is 4 + 8 for header and record plus 32 for a
    // format 4 table of two segments. name is 6 + 32 x 12 = 390 for header and records, then eight
    // strings of 90 characters together, in two sets at one byte a character and two at two: 390 +
    // 180 + 360 = 930. A user name of another length changes this sum.
    const std::pair<const char*, int> lengths[] = {{"head", 54}, {"hhea", 36}, {"maxp", 32}, {"OS/2", 86},
                                                   {"hmtx", 12}, {"cmap", 44}, {"fpgm", 179}, {"prep", 642},
                                                   {"cvt ", 512}, {"loca", 16}, {"post", 32}, {"gasp", 12},
                                                   {"name", 390 + 2 * (6 + 13 + 7 + 13 + 13 + 12 + 13 + 13)
                                                                + 2 * 2 * (6 + 13 + 7 + 13 + 13 + 12 + 13 + 13)}};
    // The count is needed beside the loop, which looks up just the listed tags and would not
    // notice an extra table. The contents arrive as hexadecimal text, so the loop halves their
    // size to get bytes.
    EXPECT_EQ(tables.size(), 14);
    for (const auto& [tag, length] : lengths)
        EXPECT_EQ(tables[QLatin1String(tag)].toString().size() / 2, length) << tag;
    const QJsonObject os2 = ttf[QStringLiteral("os2")].toObject();
    EXPECT_EQ(os2[QStringLiteral("vendor")].toString(), QStringLiteral("KNVL"));
    // First and last are equal because the font maps a single character of the Basic Multilingual
    // Plane.
    EXPECT_EQ(os2[QStringLiteral("first")].toInt(), 0x3042);
    EXPECT_EQ(os2[QStringLiteral("last")].toInt(), 0x3042);
    EXPECT_EQ(os2[QStringLiteral("fsType")].toInt(), 8);
    // Bit 17 of the code page word stands for Japanese. The equal-looking 1 << 17 in the Unicode
    // ranges is something else: bit 49 falls into the second 32-bit word as 49 - 32 = 17.
    EXPECT_EQ(os2[QStringLiteral("codePage1")].toInt(), 1 << 17);
    // Hiragana is bit 49.
    EXPECT_EQ(os2[QStringLiteral("unicodeRange")].toArray(), (QJsonArray{0, 1 << 17, 0, 0}));
    const QJsonObject names = ttf[QStringLiteral("names")].toObject();
    EXPECT_EQ(names[QStringLiteral("3,1,1033,0")].toString(), QStringLiteral("Tester"));
    EXPECT_EQ(names[QStringLiteral("3,1,1033,1")].toString(), QStringLiteral("KanvelWebFont"));
    EXPECT_EQ(names[QStringLiteral("3,1,1041,5")].toString(), QStringLiteral("Version 1.00"));

    // FreeType reads the same outline, and its hinted load runs the font's programs.
    const QJsonObject ft = ttf[QStringLiteral("freetype")].toObject();
    EXPECT_EQ(ft[QStringLiteral("glyphIndex")].toInt(), 2);
    EXPECT_EQ(ft[QStringLiteral("points")].toArray(), PointsJson(glyph.points));
    EXPECT_EQ(ft[QStringLiteral("tags")].toArray(), OnCurveJson(glyph.points));
    EXPECT_EQ(ft[QStringLiteral("advance")].toInt(), 1000);
    // Only a floor for the amount of ink: it catches a glyph that comes out blank once the hinting
    // programs have run, without fixing the exact pixels.
    EXPECT_GT(ft[QStringLiteral("hintedInk")].toInt(), 100);

    // The WOFF decompresses to the TrueType file's tables, laid out as WOFF 1.0 asks.
    const QJsonObject woff = check[QStringLiteral("woff")].toObject();
    // Compares the bytes of every table, so the checksum adjustment in head has to be the same in
    // both files too.
    EXPECT_EQ(woff[QStringLiteral("tables")].toObject(), ttf[QStringLiteral("tables")].toObject());
    EXPECT_EQ(woff[QStringLiteral("flavor")].toString(), QStringLiteral("woff"));
    const QJsonObject layout = check[QStringLiteral("woffLayout")].toObject();
    EXPECT_EQ(layout[QStringLiteral("signature")].toString(), QStringLiteral("wOFF"));
    EXPECT_EQ(layout[QStringLiteral("length")].toInt(), layout[QStringLiteral("fileSize")].toInt());
    EXPECT_EQ(layout[QStringLiteral("numTables")].toInt(), 14);
    // This header field gives the size of the font after unpacking, which makes it equal to the
    // size of the .ttf on disk.
    EXPECT_EQ(layout[QStringLiteral("totalSfntSize")].toInt(), QFileInfo(base + QStringLiteral(".ttf")).size());
    EXPECT_EQ(layout[QStringLiteral("major")].toInt(), 1);
    EXPECT_EQ(layout[QStringLiteral("meta")].toArray(), (QJsonArray{0, 0, 0, 0, 0}));
    // WOFF keeps a table uncompressed when compression would not make it smaller, and marks that
    // by equal lengths. The loop collects both cases so that the test proves each of them occurs
    // in this font.
    bool storedAsIs = false, compressed = false;
    for (const QJsonValue e : layout[QStringLiteral("entries")].toArray()) {
        // Table data has to begin on a four-byte boundary, so a table whose stored length is not a
        // multiple of four needs padding after it.
        EXPECT_EQ(e[QStringLiteral("offset")].toInt() % 4, 0) << e[QStringLiteral("tag")].toString().toStdString();
        storedAsIs |= e[QStringLiteral("compLength")].toInt() == e[QStringLiteral("origLength")].toInt();
        compressed |= e[QStringLiteral("compLength")].toInt() < e[QStringLiteral("origLength")].toInt();
    }
    EXPECT_TRUE(storedAsIs);
    EXPECT_TRUE(compressed);

    // The EOT header as the published format reads it, and the font inside it.
    const QJsonObject eot = check[QStringLiteral("eot")].toObject();
    const QByteArray ttfBytes = ReadAll(base + QStringLiteral(".ttf"));
    EXPECT_EQ(eot[QStringLiteral("EOTSize")].toInt(), eot[QStringLiteral("FileSize")].toInt());
    EXPECT_EQ(eot[QStringLiteral("FontDataSize")].toInt(), ttfBytes.size());
    // The font data comes last, with nothing after it: its offset plus its size reaches exactly
    // the end of the file.
    EXPECT_EQ(eot[QStringLiteral("FontDataOffset")].toInt() + ttfBytes.size(), eot[QStringLiteral("FileSize")].toInt());
    EXPECT_EQ(eot[QStringLiteral("Version")].toInt(), 0x00020001);
    // With no flag set the embedded font is neither compressed nor XOR-encoded, which is why
    // FontData can be compared byte for byte with the .ttf further down.
    EXPECT_EQ(eot[QStringLiteral("Flags")].toInt(), 0);
    EXPECT_EQ(eot[QStringLiteral("MagicNumber")].toInt(), 0x504C);
    EXPECT_EQ(eot[QStringLiteral("Charset")].toInt(), 1);
    EXPECT_EQ(eot[QStringLiteral("Italic")].toInt(), 0);
    // Taken from the font's own OS/2 table and not written as a number, since the header must
    // agree with the font it carries.
    EXPECT_EQ(eot[QStringLiteral("Weight")].toInt(), os2[QStringLiteral("weight")].toInt());
    EXPECT_EQ(eot[QStringLiteral("fsType")].toInt(), 8);
    EXPECT_EQ(eot[QStringLiteral("FontPANOSE")].toArray(), (QJsonArray{2, 0, 6, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(eot[QStringLiteral("UnicodeRange")].toArray(), os2[QStringLiteral("unicodeRange")].toArray());
    EXPECT_EQ(eot[QStringLiteral("CodePageRange")].toArray(), (QJsonArray{1 << 17, 0}));
    // Read as a double because the value is an unsigned 32-bit number. toInt() returns 0 for a
    // value beyond the range of int, and two such zeros would compare equal.
    EXPECT_EQ(eot[QStringLiteral("CheckSumAdjustment")].toDouble(), head[QStringLiteral("checkSumAdjustment")].toDouble());
    EXPECT_EQ(eot[QStringLiteral("Reserved")].toArray(), (QJsonArray{0, 0, 0, 0}));
    EXPECT_EQ(eot[QStringLiteral("FamilyName")].toString(), names[QStringLiteral("3,1,1033,1")].toString());
    EXPECT_EQ(eot[QStringLiteral("StyleName")].toString(), QStringLiteral("Regular"));
    EXPECT_EQ(eot[QStringLiteral("VersionName")].toString(), QStringLiteral("Version 1.00"));
    EXPECT_EQ(eot[QStringLiteral("FullName")].toString(), QStringLiteral("KanvelWebFont"));
    EXPECT_EQ(eot[QStringLiteral("RootString")].toString(), QString());
    EXPECT_EQ(eot[QStringLiteral("FontData")].toString(), QString::fromLatin1(ttfBytes.toHex()));
    const QString embedded = base + QStringLiteral("-embedded.ttf");
    // The font is written out again from the bytes found in the EOT, so that ots-sanitize judges
    // what a reader of that file would extract.
    WriteAll(embedded, QByteArray::fromHex(eot[QStringLiteral("FontData")].toString().toLatin1()));
    EXPECT_EQ(Ots(embedded, &ots), 0) << ots;

    // The SVG font: well-formed, UTF-8, and its glyph draws what FreeType draws.
    const QByteArray svg = ReadAll(base + QStringLiteral(".svg"));
    // The SVG's first line ends with a carriage return and a line feed, and the check covers both.
    EXPECT_TRUE(svg.startsWith("<?xml version=\"1.0\" standalone=\"no\"?>\r\n<!DOCTYPE svg "));
    EXPECT_EQ(RunTool(QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--noout"), base + QStringLiteral(".svg")}).exitCode, 0);
    EXPECT_TRUE(svg.contains("<font-face units-per-em=\"1024\" ascent=\"880\" descent=\"144\" />"));
    EXPECT_TRUE(svg.contains("<glyph unicode=\"&#x3042;\" horiz-adv-x=\"1000\" d=\""));
    EXPECT_TRUE(svg.contains("Copyright:Tester"));
    const QString wrapped = WrapFontPath(base, PathAttribute(svg, QStringLiteral("glyph")), 1024, 880, 144);
    int w = 0, h = 0;
    // At a scale of 0.25 the 1024-unit drawing becomes 256 x 256 pixels. RenderSvg fills in w and
    // h, and the FreeType rendering below is made at that same size.
    const std::vector<bool> svgInk = RenderSvg(wrapped, 0.25, w, h);
    ASSERT_EQ(w, 256);
    ASSERT_EQ(h, 256);
    // The ascent of 880 is passed on so that FreeType's picture has its baseline where
    // WrapFontPath put it; a shift would lower the agreement.
    const Agreement a = Compare(svgInk, RenderWithFreeType(base + QStringLiteral(".ttf"), glyph.code, 0.25, w, h, 880));
    // The two rasterisers may differ at the edges, so a small share of differing pixels is
    // allowed.
    EXPECT_GE(a.share, 0.98);
    // Two blank pictures would agree completely. This floor of 5000 out of 256 x 256 = 65536
    // pixels makes sure that a glyph was drawn.
    EXPECT_GT(a.inkA, 5000u);

    // The sample page names the four files, EOT first.
    const QJsonObject page = check[QStringLiteral("html")].toObject();
    // Each entry is a URL and its format. The question mark belongs to the EOT's URL only: old
    // versions of Internet Explorer misread a src list with several entries, and the mark makes
    // them take the rest as a query.
    EXPECT_EQ(page[QStringLiteral("urls")].toArray(),
              (QJsonArray{QJsonArray{QStringLiteral("glyph.eot?"), QStringLiteral("eot")},
                          QJsonArray{QStringLiteral("glyph.woff"), QStringLiteral("woff")},
                          QJsonArray{QStringLiteral("glyph.ttf"), QStringLiteral("truetype")},
                          QJsonArray{QStringLiteral("glyph.svg"), QStringLiteral("svg")}}));
    EXPECT_EQ(page[QStringLiteral("character")].toString(), QString(QChar(0x3042)));

    // The temporary font is gone.
    EXPECT_TRUE(TempFolderEntries().isEmpty()) << TempFolderEntries().join(u' ').toStdString();
}

// Format 4 holds 16-bit codes, so 0x20B9F needs a format 12 table. The format 4 table is still
// present but maps only the codes 0 to 31, to the empty glyph.
TEST_F(WebFontExportTest, CodeAboveTheBmpMapsThroughFormat12)
{
    const auto source = SourceDocument(1024, 880, 144);
    const WebFontGlyph glyph{SampleGlyph(), 1024, 0x20B9F};
    const QString base = NewBase();
    CWebFontExport exporter;
    ASSERT_TRUE(exporter.ExportOneCharWebFont(*source, glyph, base, WebFontOutputs{}));
    std::string ots;
    EXPECT_EQ(Ots(base + QStringLiteral(".ttf"), &ots), 0) << ots;
    const QJsonObject check = CheckFiles(base, glyph.code);
    const QJsonObject ttf = check[QStringLiteral("ttf")].toObject();
    const QJsonArray order = ttf[QStringLiteral("glyphOrder")].toArray();
    const QJsonObject bmp = ttf[QStringLiteral("cmap")][QStringLiteral("3,1,4")].toObject();
    // The sum is 4 + 2 x 8 for header and two records, 16 + 33 x 8 = 280 for format 4 with a
    // segment for each of the 32 codes and the closing one, and 16 + 12 = 28 for format 12: 328
    // bytes.
    EXPECT_EQ(ttf[QStringLiteral("tables")][QStringLiteral("cmap")].toString().size() / 2, 328);
    EXPECT_EQ(bmp.size(), 32);
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(bmp[QString::number(c)].toString(), order[1].toString()) << c;
    const QJsonObject full = ttf[QStringLiteral("cmap")][QStringLiteral("3,10,12")].toObject();
    EXPECT_EQ(full.size(), 1);
    // The key is decimal again, here 134047. The character is the third glyph, as it is for a code
    // that format 4 can hold.
    EXPECT_EQ(full[QString::number(0x20B9F)].toString(), order[2].toString());
    // OS/2 has 16-bit fields for the first and last code, so they describe the format 4 table, 0
    // to 31, and not the exported character.
    EXPECT_EQ(ttf[QStringLiteral("os2")][QStringLiteral("first")].toInt(), 0);
    EXPECT_EQ(ttf[QStringLiteral("os2")][QStringLiteral("last")].toInt(), 31);
    EXPECT_EQ(ttf[QStringLiteral("freetype")][QStringLiteral("glyphIndex")].toInt(), 2);
    // CJK Unified Ideographs Extension B is bit 59 (with the CJK bits), never 57.
    EXPECT_EQ(ttf[QStringLiteral("os2")][QStringLiteral("unicodeRange")][1].toInt() & (1 << 25), 0);
    // The page writes the reference with capital hexadecimal digits and the SVG font with small
    // ones; both texts are fixed here.
    EXPECT_TRUE(ReadAll(base + QStringLiteral(".html")).contains("myFontClass\">&#x20B9F;</span>"));
    EXPECT_TRUE(ReadAll(base + QStringLiteral(".svg")).contains("<glyph unicode=\"&#x20b9f;\""));
}

// Checks the choice of the em by itself, then a font that has to be scaled, then one that must
// come through unchanged.
TEST_F(WebFontExportTest, EmsAreScaledToTheNearestPowerOfTwo)
{
    struct Case {
        uint16_t source, expected;
    };
    // The cases sit on both sides of each midpoint. 384 lies midway between 256 and 512 and goes
    // up, 383 goes down. Results stay within 256 and 4096, so 1 gives 256 and 65535 gives 4096.
    for (const Case c : {Case{1, 256}, Case{383, 256}, Case{384, 512}, Case{767, 512}, Case{768, 1024},
                         Case{1535, 1024}, Case{1536, 2048}, Case{3071, 2048}, Case{3072, 4096}, Case{65535, 4096}})
        EXPECT_EQ(WebFontUnitsPerEm(c.source), c.expected) << c.source;

    // A 2000-unit font: points and advance scaled to 2048 with halves away from zero,
    // ascent + descent kept equal to the em.
    const auto source = SourceDocument(2000, 1761, 239);
    // The factor is 2048 / 2000 = 1.024. 1999 becomes 2046.976 and so 2047, 1000 becomes 1024, and
    // -3 becomes -3.072 and so -3. The third point is off the curve and is scaled like the others.
    const std::vector<CGlyphPoint> points = Join({Contour({{-1, -3}, {1999, 0}, {1000, 1761, false}})});
    const QString base = NewBase();
    CWebFontExport exporter;
    WebFontOutputs only;
    // Leaves only the TrueType file, which is all this test reads.
    only.woff = only.eot = only.svg = only.sampleHtml = false;
    ASSERT_TRUE(exporter.ExportOneCharWebFont(*source, WebFontGlyph{points, 2000, 0x41}, base, only));
    const QJsonObject ttf = CheckFiles(base, 0x41)[QStringLiteral("ttf")].toObject();
    EXPECT_EQ(ttf[QStringLiteral("head")][QStringLiteral("unitsPerEm")].toInt(), 2048);
    const int ascent = ttf[QStringLiteral("hhea")][QStringLiteral("ascent")].toInt();
    const int descent = ttf[QStringLiteral("hhea")][QStringLiteral("descent")].toInt();
    EXPECT_EQ(ascent, 1803);   // 1761 x 1.024 = 1803.264
    // The descent in hhea is negative, so subtracting it adds its size: 1803 + 245 = 2048.
    EXPECT_EQ(ascent - descent, 2048);
    EXPECT_EQ(ttf[QStringLiteral("glyphs")][2][QStringLiteral("coords")].toArray(),
              (QJsonArray{QJsonArray{-1, -3}, QJsonArray{2047, 0}, QJsonArray{1024, 1803}}));
    // The bearing is the scaled left edge, -1, which shows that a negative value is kept.
    EXPECT_EQ(ttf[QStringLiteral("hmtx")][2].toArray(), (QJsonArray{2048, -1}));
    // The first glyph's square grows with the em: 402 at 1024 units is 804 at 2048.
    EXPECT_EQ(ttf[QStringLiteral("hmtx")][0].toArray(), (QJsonArray{2048, 804}));
    EXPECT_EQ(ttf[QStringLiteral("glyphs")][0][QStringLiteral("box")].toArray()[0].toInt(), 804);
    // post keeps the underline of the defaults, -96 and 48, at every em.
    EXPECT_EQ(ttf[QStringLiteral("tables")][QStringLiteral("post")].toString().mid(16, 8), QStringLiteral("ffa00030"));
    std::string ots;
    EXPECT_EQ(Ots(base + QStringLiteral(".ttf"), &ots), 0) << ots;

    // Sources at a power of two keep every point.
    const auto exact = SourceDocument(256, 220, 36);
    CWebFontExport small;
    // Builds the font in memory without an export, so no base path is needed. The scaled values
    // are then read from the exporter itself.
    ASSERT_NO_THROW(small.BuildFont(*exact, WebFontGlyph{SampleGlyph(), 300, 0x41}));
    EXPECT_EQ(small.UnitsPerEm(), 256);
    EXPECT_EQ(small.ScaledPoints(), SampleGlyph());
    EXPECT_EQ(small.ScaledAdvance(), 300);
}

// A character such as the space has no contours. Its glyph still has to be there, with its
// advance, and the sanitizer has to accept it in both formats.
TEST_F(WebFontExportTest, EmptyOutlineStillMakesAValidFont)
{
    const auto source = SourceDocument(1024, 880, 144);
    const QString base = NewBase();
    CWebFontExport exporter;
    ASSERT_TRUE(exporter.ExportOneCharWebFont(*source, WebFontGlyph{{}, 512, 0x20}, base, WebFontOutputs{}));
    std::string ots;
    EXPECT_EQ(Ots(base + QStringLiteral(".ttf"), &ots), 0) << ots;
    EXPECT_EQ(Ots(base + QStringLiteral(".woff"), &ots), 0) << ots;
    const QJsonObject ttf = CheckFiles(base, 0x20)[QStringLiteral("ttf")].toObject();
    EXPECT_EQ(ttf[QStringLiteral("glyphs")][2][QStringLiteral("contours")].toInt(), 0);
    // The path attribute stays in the element with an empty value; the advance is what the glyph
    // contributes.
    EXPECT_TRUE(ReadAll(base + QStringLiteral(".svg")).contains("horiz-adv-x=\"512\" d=\"\" />"));
}

// The refused codes are 0, the ends of both surrogate ranges, 0xFFFF, which format 4 uses for its
// closing segment, and values above 0x10FFFF. The second loop takes the nearest codes that are
// allowed, 0xFFFE among them.
TEST_F(WebFontExportTest, CodesNoFontCanMapAreRefusedBeforeAnythingIsWritten)
{
    const auto source = SourceDocument(1024, 880, 144);
    for (uint32_t code : {0u, 0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu, 0xFFFFu, 0x110000u, 0xFFFFFFFFu}) {
        // A host for each code, so that the comparison below sees the message of this round alone.
        FakeHost local;
        const QString base = NewBase();
        CWebFontExport exporter;
        EXPECT_FALSE(exporter.ExportOneCharWebFont(*source, WebFontGlyph{SampleGlyph(), 1000, code}, base,
                                                   WebFontOutputs{}));
        EXPECT_EQ(local.Texts(), QStringList{QStringLiteral("Unicodeの入力が不適当です。")}) << code;
        // The folder was made for this code only. An empty folder shows that the check comes
        // before the first file is opened.
        EXPECT_TRUE(QDir(QFileInfo(base).path()).isEmpty()) << code;
    }
    for (uint32_t code : {1u, 0xD7FFu, 0xE000u, 0xFFFEu, 0x10000u, 0x10FFFFu})
        EXPECT_TRUE(IsExportableUnicode(code)) << code;
}

// Three failures in turn: the disk fails while writing, one output cannot be opened, and the
// folder is missing. Each must give exactly one message and leave no temporary font.
TEST_F(WebFontExportTest, FailedWritesLeaveTheOldFilesAndNoTemporaryFont)
{
    const auto source = SourceDocument(1024, 880, 144);
    const QString base = NewBase();
    // An earlier export's files, which a failed one must not damage.
    for (const char* ext : {".woff", ".ttf", ".eot", ".svg", ".html"})
        WriteAll(base + QLatin1String(ext), QByteArray("old ") + ext);
    {
        // The fault lasts until the end of this block. The old files are written before it and
        // read after it, so only the export meets the failing disk.
        filefaults::FailingDisk disk({ENOSPC, 100});
        CWebFontExport exporter;
        EXPECT_FALSE(exporter.ExportOneCharWebFont(*source, WebFontGlyph{SampleGlyph(), 1000, 0x3042}, base,
                                                   WebFontOutputs{}));
    }
    // One message for five requested files: the export gives up at the first failure and does not
    // report the rest.
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("の書き込みに失敗しました。")))
        << host.m_messages[0].text.toStdString();
    for (const char* ext : {".woff", ".ttf", ".eot", ".svg", ".html"})
        EXPECT_EQ(ReadAll(base + QLatin1String(ext)), QByteArray("old ") + ext) << ext;
    // Hidden files are counted as well, so a partly written file left beside the five old ones
    // would show up under any name.
    EXPECT_EQ(QDir(QFileInfo(base).path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    EXPECT_TRUE(TempFolderEntries().isEmpty());

    // The EOT cannot be made (its name is a folder): the export stops there, reports
    // it, and the temporary font is removed all the same.
    host.m_messages.clear();
    const QString other = NewBase();
    ASSERT_TRUE(QDir().mkdir(other + QStringLiteral(".eot")));
    CWebFontExport exporter;
    EXPECT_FALSE(exporter.ExportOneCharWebFont(*source, WebFontGlyph{SampleGlyph(), 1000, 0x3042}, other,
                                               WebFontOutputs{}));
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("のオープンに失敗しました。")));
    // The .ttf is there and the .svg is not, which fixes the order: TrueType before EOT, SVG after
    // it. Files finished before the failure stay.
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral(".ttf")));
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral(".svg")));
    EXPECT_TRUE(TempFolderEntries().isEmpty());

    // A folder that does not exist: reported at the first file, nothing written.
    host.m_messages.clear();
    CWebFontExport third;
    EXPECT_FALSE(third.ExportOneCharWebFont(*source, WebFontGlyph{SampleGlyph(), 1000, 0x3042},
                                            NewBase() + QStringLiteral("/missing/glyph"), WebFontOutputs{}));
    EXPECT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(TempFolderEntries().isEmpty());
}

// The user name goes into the SVG's metadata and the file name into the page's URLs, and both hold
// characters that XML reserves. The exported character is itself an ampersand, 0x26.
TEST_F(WebFontExportTest, MarkupInNamesIsEscaped)
{
    const auto source = SourceDocument(1024, 880, 144);
    const QString name = QStringLiteral("a&b<c> \"d\" 字");
    const QString base = NewBase(name);
    CWebFontExport exporter;
    exporter.SetUserName(QStringLiteral("R&D <team> \"九\" 'x'"));
    ASSERT_TRUE(exporter.ExportOneCharWebFont(*source, WebFontGlyph{SampleGlyph(), 1000, 0x26}, base,
                                              WebFontOutputs{}));
    // The SVG font stays well-formed and carries the name as written.
    const ToolResult lint = RunTool(QStringLiteral("/usr/bin/xmllint"),
                                    {QStringLiteral("--xpath"), QStringLiteral("string(//*[local-name()='metadata'])"),
                                     base + QStringLiteral(".svg")});
    EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
    // The expected text has plain characters because XPath's string() gives the text after the
    // references are resolved. The trimming removes the line end that xmllint prints.
    EXPECT_EQ(QString::fromUtf8(lint.output).trimmed(), QStringLiteral("Copyright:R&D <team> \"九\" 'x'"));
    // The page's URLs name the files (percent-encoded); no markup of the name comes
    // through, and the character '&' is written as markup text.
    const QByteArray page = ReadAll(base + QStringLiteral(".html"));
    EXPECT_FALSE(page.contains("<c>"));
    const QJsonObject html = CheckFiles(base, 0x26)[QStringLiteral("html")].toObject();
    const QJsonArray urls = html[QStringLiteral("urls")].toArray();
    // Stops here when the count is wrong, since the entries are read by index below. Entry 0 is
    // the EOT, so 1 and 2 are the WOFF and the TrueType file.
    ASSERT_EQ(urls.size(), 4);
    EXPECT_EQ(QUrl::fromPercentEncoding(urls[1][0].toString().toUtf8()), name + QStringLiteral(".woff"));
    EXPECT_EQ(QUrl::fromPercentEncoding(urls[2][0].toString().toUtf8()), name + QStringLiteral(".ttf"));
    // The parser returns the character itself, while the next check looks at the raw bytes;
    // together they show that it was escaped once and not twice.
    EXPECT_EQ(html[QStringLiteral("character")].toString(), QStringLiteral("&"));
    EXPECT_TRUE(page.contains("myFontClass\">&amp;</span>"));
    // The page is well-formed XHTML, as its document type says.
    const ToolResult pageLint = RunTool(QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--noout"), base + QStringLiteral(".html")});
    EXPECT_EQ(pageLint.exitCode, 0) << pageLint.output.toStdString();
}

TEST_F(WebFontExportTest, SvgzGunzipsToTheSvgFont)
{
    const auto source = SourceDocument(1024, 880, 144);
    const QString plain = NewBase();
    const QString packed = NewBase();
    WebFontOutputs svgOnly;
    svgOnly.woff = svgOnly.eot = svgOnly.trueType = false;
    // Starts from the SVG choice, so svg stays on. The svgz flag does not add a file but changes
    // how the SVG is written, as the missing .svg below confirms.
    WebFontOutputs svgzOnly = svgOnly;
    svgzOnly.svgz = true;
    CWebFontExport a, b;
    // Both exports get the same time, so that the clock cannot make the two outputs differ.
    a.SetTimeStamp(0);
    b.SetTimeStamp(0);
    ASSERT_TRUE(a.ExportOneCharWebFont(*source, WebFontGlyph{SampleGlyph(), 1000, 0x3042}, plain, svgOnly));
    ASSERT_TRUE(b.ExportOneCharWebFont(*source, WebFontGlyph{SampleGlyph(), 1000, 0x3042}, packed, svgzOnly));
    EXPECT_FALSE(QFileInfo::exists(packed + QStringLiteral(".svg")));
    const QJsonObject check = CheckFiles(packed, 0x3042);
    EXPECT_EQ(QByteArray::fromHex(check[QStringLiteral("svgz")].toString().toLatin1()),
              ReadAll(plain + QStringLiteral(".svg")));
    // The page names the .svgz, with one blank fewer before its format.
    EXPECT_TRUE(ReadAll(packed + QStringLiteral(".html")).contains("url(\"glyph.svgz\") format('svg');\n}"));
    EXPECT_TRUE(ReadAll(plain + QStringLiteral(".html")).contains("url(\"glyph.svg\")  format('svg');\n}"));

    // A .svgz that cannot be made has its own message.
    const QString missing = NewBase() + QStringLiteral("/missing/glyph");
    CWebFontExport c;
    EXPECT_FALSE(c.ExportOneCharWebFont(*source, WebFontGlyph{SampleGlyph(), 1000, 0x3042}, missing, svgzOnly));
    // The whole list is compared, so this also shows that the two exports above reported nothing.
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("svgzファイル %1 のオープンに失敗しました。").arg(missing + QStringLiteral(".svgz"))});
}

// Calls the page builder with file names only. No file is made and no outside program runs, so the
// fixture is not needed.
TEST(WebFontSamplePage, ListsTheChosenFormatsInOrder)
{
    // The names are given as WOFF, EOT, TrueType, SVG, and an empty one leaves its format out.
    // Commas and the closing semicolon depend on which entries remain. 0x41 is written as the
    // plain letter.
    EXPECT_EQ(BuildWebFontSampleHtml(0x41, QStringLiteral("n.woff"), QString(), QStringLiteral("n.ttf"), QString()),
              QStringLiteral(
                  "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                  "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\" lang=\"ja\">\n<head>\n"
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
                  "<title>Webフォントのサンプル</title>\n"
                  "\n<style type=\"text/css\">\n@font-face {\n  font-family: \"myFont\";\n"
                  "  src: url(\"n.woff\") format('woff'),\n       url(\"n.ttf\")  format('truetype');\n"
                  "}\n.myFontClass {\n  font-family: \"myFont\";\n}\n</style>\n</head>\n\n<body>\n"
                  "<p>Webフォントの文字は「<span class=\"myFontClass\">A</span>」です。</p>\n</body>\n</html>\n"));
    // A character code page 932 lacks is written as a reference; EOT takes a "?".
    const QString page = BuildWebFontSampleHtml(0x00E9, QString(), QStringLiteral("n.eot"), QString(), QString());
    EXPECT_TRUE(page.contains(QStringLiteral("src: url(\"n.eot?\") format('eot');\n}")));
    EXPECT_TRUE(page.contains(QStringLiteral("myFontClass\">&#xE9;</span>")));
}
