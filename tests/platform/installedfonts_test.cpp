// Installed fonts: the list the font configuration gives (checked against fc-list),
// outlines and advances read through FreeType (checked against fontTools on Debian's
// IPA fonts), family enumeration and the font-request and measuring rules.

#include "fifoprobe.h"
#include "installedfontoracle.h"

#include "platform/installedfonts.h"
#include "require.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using namespace installedfontoracle;

// Compares what the library says about installed fonts with independent sources: fc-list for the
// list of files, and the Oracle helper for glyph numbers, outlines and metrics. A face is opened
// from a file path and face index, a character is mapped to a glyph number, and that number then
// gives the outline and advance. Other tests cover the refusal of entries that are not regular
// files, the reuse of the vertical forms, the conversion of point sizes and the check whether a
// path lies in a font folder. Results depend on the fonts of the machine.
TEST(InstalledFonts, TrueTypeListMatchesFcList)
{
    QProcess fcList;
    // The tab between path and index lets paths contain blanks; each line has to split into
    // exactly two parts.
    fcList.start(QStringLiteral("fc-list"),
                 {QStringLiteral("--format"), QStringLiteral("%{file}\t%{index}\n"), QStringLiteral(":fontformat=TrueType")});
    KV_REQUIRE(fcList.waitForStarted()) << "fc-list missing";
    ASSERT_TRUE(fcList.waitForFinished(60000));
    ASSERT_EQ(fcList.exitCode(), 0);
    // A set, because the two sources may list the fonts in different orders. The face index is
    // part of the key, as one collection file can hold several faces.
    std::set<std::pair<QString, int>> expected;
    for (const QString& line : QString::fromUtf8(fcList.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        expected.emplace(parts[0], parts[1].toInt());
    }
    // Without this check, two empty lists would count as a match.
    ASSERT_FALSE(expected.empty());

    std::set<std::pair<QString, int>> listed;
    for (const KvInstalledFontFile& f : ListInstalledFontFiles()) {
        if (f.format == KvFontFormat::TrueType)
            listed.emplace(f.filePath, f.faceIndex);
    }
    EXPECT_EQ(listed, expected);
}

TEST(InstalledFonts, RecordsCarryFormatNamesAndLanguages)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic));
    // The checks in the loop run only for a matching entry, so without this flag a list lacking
    // the font would pass unnoticed.
    bool found = false;
    for (const KvInstalledFontFile& f : ListInstalledFontFiles()) {
        if (f.filePath == kIpaGothic) {
            found = true;
            EXPECT_EQ(f.format, KvFontFormat::TrueType);
            EXPECT_TRUE(f.supportsJapanese);
            EXPECT_TRUE(f.familyNames.contains(QStringLiteral("IPAGothic")));
        }
        // Checked only where this font is installed. A .ttc name alone does not make a font
        // TrueType, so the format cannot be taken from the ending.
        if (f.filePath.endsWith(QLatin1String("NotoSansCJK-Regular.ttc"))) {
            EXPECT_EQ(f.format, KvFontFormat::PostScriptOpenType);
        }
    }
    EXPECT_TRUE(found);

    std::vector<KvFontFamilyRecord> trueType, all;
    EnumFontFamilyNames(trueType, true, false, false);
    EnumFontFamilyNames(all, true, true, true);
    EXPECT_LE(trueType.size(), all.size());
    std::set<QString> faces;
    for (const KvFontFamilyRecord& r : trueType)
        EXPECT_TRUE(faces.insert(r.faceName).second) << "family listed twice: " << r.faceName.toStdString();
    // IPA Gothic's Japanese family name is the face name, and its charset Shift-JIS.
    const auto ipa = std::find_if(trueType.begin(), trueType.end(), [](const KvFontFamilyRecord& r) {
        return r.faceName == QStringLiteral("IPAゴシック");
    });
    ASSERT_NE(ipa, trueType.end());
    EXPECT_EQ(ipa->charSet, kFontCharsetShiftJis);
    EXPECT_TRUE(ipa->otherNames.contains(QStringLiteral("IPAGothic")));

    // The English name is found although the family is listed under its Japanese face name, so the
    // lookup has to consider the other names too.
    EXPECT_TRUE(IsFontFamilyInstalled(QStringLiteral("IPAGothic")));
    EXPECT_FALSE(IsFontFamilyInstalled(QStringLiteral("No Such Family Anywhere")));
    EXPECT_FALSE(IsFontFamilyInstalled(QString()));
}

TEST(InstalledFonts, OutlineEqualsFontToolsGlyf)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic) && QFileInfo::exists(kPython));
    const auto face = KvFontFace::Open({kIpaGothic, 0});
    ASSERT_TRUE(face);
    // The hiragana あ, the kanji 漢 and the Latin A.
    for (uint32_t code : {0x3042u, 0x6F22u, 0x41u}) {
        SCOPED_TRACE(code);
        const QJsonObject expected = Oracle(kIpaGothic, code);
        const uint32_t glyph = face->GlyphOfChar(code);
        EXPECT_EQ(int(glyph), expected[QStringLiteral("glyph")].toInt());
        const auto outline = face->Outline(glyph);
        ASSERT_TRUE(outline.has_value());
        QJsonArray coordinates, onCurve, ends;
        for (const KvOutlinePoint& p : outline->points) {
            // Points are compared unscaled, in the font's own units, so the match has to be exact.
            coordinates.append(QJsonArray{p.x, p.y});
            onCurve.append(p.kind == KvOutlinePoint::OnCurve ? 1 : 0);
            // TrueType outlines have quadratic curves only; a cubic point would mean that the
            // outline had been converted.
            EXPECT_NE(p.kind, KvOutlinePoint::Cubic);
        }
        // Each entry is the index of the last point of a contour, the same convention as endPts in
        // the glyf table.
        for (uint16_t e : outline->contourEnds)
            ends.append(e);
        EXPECT_EQ(coordinates, expected[QStringLiteral("coordinates")].toArray());
        EXPECT_EQ(onCurve, expected[QStringLiteral("onCurve")].toArray());
        EXPECT_EQ(ends, expected[QStringLiteral("endPts")].toArray());
        EXPECT_EQ(outline->advanceWidth, expected[QStringLiteral("advance")].toInt());
        EXPECT_EQ(face->AdvanceWidth(glyph), expected[QStringLiteral("advance")].toInt());
    }
    EXPECT_EQ(face->UnitsPerEm(), 2048);
    // Glyph numbers in a TrueType font have 16 bits, so this one cannot exist and has to give no
    // outline instead of an empty one.
    EXPECT_FALSE(face->Outline(0xFFFFFF).has_value());
}

// A face is read through the one opener: a pipe or a folder where its file should
// be is refused at once, never waited on.
TEST(InstalledFonts, AFaceWhoseFileIsNoFileIsRefusedAtOnce)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("facefile"));
    const QString pipe = dir + QStringLiteral("/pipe.ttf");
    ASSERT_TRUE(fifoprobe::MakeFifo(pipe));
    // Opening a pipe for reading normally blocks until a writer appears, so the call runs inside a
    // probe for waiting. The face starts out null in each round, so one round cannot hide the
    // result of the other.
    for (const QString& path : {pipe, dir}) {
        std::unique_ptr<KvFontFace> face;
        EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(pipe, [&] { face = KvFontFace::Open({path, 0}); }));
        EXPECT_FALSE(face) << path.toStdString();
    }
}

TEST(InstalledFonts, VerticalFormsAreReadOnceAndKeptWithTheFace)
{
    KV_REQUIRE(QFileInfo::exists(kIpaexGothic));
    const auto face = KvFontFace::Open({kIpaexGothic, 0});
    ASSERT_TRUE(face);
    int reads = 0;
    size_t gsubSize = 0;
    // Stands in for the real table reader: it counts its calls and returns a fixed map, so a
    // second read would show in the count.
    const auto read = [&](const std::vector<uint8_t>& gsub) {
        ++reads;
        gsubSize = gsub.size();
        return KvFontFace::GlyphMap{{5, 6}};
    };
    EXPECT_EQ(face->VerticalForms(read), (KvFontFace::GlyphMap{{5, 6}}));
    // The same reader is passed again, but the answer has to come from the map kept in the face.
    EXPECT_EQ(face->VerticalForms(read), (KvFontFace::GlyphMap{{5, 6}}));
    EXPECT_EQ(reads, 1);
    EXPECT_GT(gsubSize, 10u);   // the table's bytes, header and lists
}

TEST(InstalledFonts, ScaledFontRequest)
{
    // 0.2 points at 96 dpi are 0.27 pixels, which would round to 0. The height is held at one
    // pixel, because 0 asks for a default size in a Windows font request.
    const KvLogFont tiny = CreateScaledFont(96, QStringLiteral("IPAGothic"), kFontCharsetShiftJis, 0.2, false, false,
                                            false, 0);
    EXPECT_EQ(tiny.lfHeight, -1);
    // 10.5 * 96 / 72 = 14 pixels, stored as a negative number. The three true flags show up as
    // weight 700, italic and an escapement of 2700, which is 270 degrees in tenths of a degree.
    const KvLogFont f = CreateScaledFont(96, QStringLiteral("IPAGothic"), kFontCharsetShiftJis, 10.5, true, true, true, 5);
    EXPECT_EQ(f.lfHeight, -14);
    EXPECT_EQ(f.lfEscapement, 2700);
    EXPECT_EQ(f.lfWeight, 700);
    EXPECT_EQ(f.lfItalic, 1);
    EXPECT_EQ(f.lfOutPrecision, 2);
    EXPECT_EQ(f.lfClipPrecision, 1);
    EXPECT_EQ(f.lfQuality, 5);
    EXPECT_EQ(f.lfCharSet, kFontCharsetShiftJis);
    EXPECT_EQ(f.lfFaceName, QStringLiteral("IPAGothic"));
    // 12 * 144 / 72 = 24, so the height follows the resolution passed in.
    EXPECT_EQ(CreateScaledFont(144, QString(), 0, 12, false, false, false, 0).lfHeight, -24);
}

TEST(InstalledFonts, MeasureCharScaledInTenThousandthsOfAPoint)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic) && QFileInfo::exists(kPython));
    const auto ref = MatchInstalledFont(QStringLiteral("IPAGothic"));
    ASSERT_TRUE(ref.has_value());
    // The expected numbers are read from this file, so the comparison means something only if the
    // family name leads to it as well.
    ASSERT_EQ(ref->filePath, kIpaGothic);
    const QJsonObject expected = Oracle(kIpaGothic, 0x41);
    const double em = expected[QStringLiteral("unitsPerEm")].toDouble();
    // Font units divided by the em give a share of the 12 point size, and 72 points make an inch,
    // so the results are ten-thousandths of an inch. A full em gives 1666.67, rounded to 1667.
    const auto scaled = [em](double v) { return int32_t(std::floor(v / em * 12.0 / 72.0 * 10000.0 + 0.5)); };

    const KvCharMeasure m = MeasureCharScaled(QStringLiteral("IPAGothic"), kFontCharsetShiftJis, U'A', 12.0, 100);
    // The em size stays in font units, unlike the other values, which are scaled.
    EXPECT_EQ(m.emSize, int(em));
    EXPECT_EQ(m.width, scaled(expected[QStringLiteral("advance")].toDouble()));
    EXPECT_EQ(m.ascent, scaled(expected[QStringLiteral("winAscent")].toDouble()));
    EXPECT_EQ(m.descent, scaled(expected[QStringLiteral("winDescent")].toDouble()));
    // The height is rounded once, after adding, so it can differ by one from the sum of the
    // rounded parts: two parts of 833.33 round to 833 each, but together to 1667.
    EXPECT_EQ(m.height, scaled(expected[QStringLiteral("winAscent")].toDouble()
                               + expected[QStringLiteral("winDescent")].toDouble()));

    // A tab has no width here, whatever advance the font may give it.
    EXPECT_EQ(MeasureCharScaled(QStringLiteral("IPAGothic"), 0, U'\t', 12.0, 100).width, 0);
    // The last argument is a percentage of the width: 50 halves the advance, and this happens
    // before rounding.
    const KvCharMeasure condensed = MeasureCharScaled(QStringLiteral("IPAGothic"), 0, U'A', 12.0, 50);
    EXPECT_EQ(condensed.width, scaled(expected[QStringLiteral("advance")].toDouble() * 0.5));
}

// Opening a font skips the installed-font list for a file outside the font folders:
// every listed file must count as inside, a link elsewhere to an installed file too
// (it resolves into them), a copy elsewhere not.
TEST(InstalledFonts, EveryListedFileLiesInAFontFolderAndACopyElsewhereDoesNot)
{
    const std::vector<KvInstalledFontFile> listed = ListInstalledFontFiles();
    ASSERT_FALSE(listed.empty());
    for (const KvInstalledFontFile& f : listed)
        EXPECT_TRUE(IsInFontFolder(f.filePath)) << f.filePath.toStdString();

    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("ipag.ttf"));
    const QString link = dir.filePath(QStringLiteral("link.ttf"));
    // The copy has the same bytes as the installed font, so only its place can make the answer
    // differ.
    ASSERT_TRUE(QFile::copy(kIpaGothic, copy));
    ASSERT_TRUE(QFile::link(kIpaGothic, link));
    struct Case {
        const char* what;
        QString path;
        bool inside;
    };
    // The paths have to be resolved before they are compared, for the step back and for the link.
    // The match must also end at a folder boundary: /usr/share/fontsx begins with the same
    // characters as /usr/share/fonts but is another folder.
    const Case cases[] = {
        {"the installed file", kIpaGothic, true},
        {"spelled with a step back", QFileInfo(kIpaGothic).absolutePath() + QStringLiteral("/../ipafont-gothic/ipag.ttf"), true},
        {"a link to it from elsewhere", link, true},
        {"a copy elsewhere", copy, false},
        {"a folder beside the fonts", QStringLiteral("/usr/share/fontsx/ipag.ttf"), false},
        {"no path", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsInFontFolder(c.path), c.inside) << c.path.toStdString();
    }
}

} // namespace
