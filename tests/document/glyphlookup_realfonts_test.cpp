// The lookups on real fonts, checked against independent readers of the same file:
// Debian's IPA fonts with FreeType for every code point and variation sequence of the
// cmap and fontTools (glyphlookup_oracle.py beside this file) for the vertical
// substitutes and the horizontal and vertical metrics; Shift-JIS cmaps written by
// fontTools (glyphlookup_makefont.py) with FreeType.

#include "testenv.h"

#include "document/kanveldoc.h"
#include "platform/bytefile.h"
#include "require.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Absolute path, so the interpreter run does not depend on PATH. The tests that need it check that
// it exists before they start a process.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Each path is one parameter of the suite. They stay plain C strings because FreeType opens the
// file by this same pointer.
const char* const kFonts[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf",
};

// Runs the script with the font path as its argument and parses its standard output as one JSON
// object. On a timeout (120 s), a crash or a non-zero exit code it records a failure without
// ending the calling test and returns an empty object, so the caller has to check for an empty
// result before using it.
QJsonObject RunOracle(const QString& path)
{
    QProcess p;
    p.start(kPython, {testenv::SourceDir() + QStringLiteral("/tests/document/glyphlookup_oracle.py"), path});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "fontTools failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // Output that is not valid JSON also ends up as an empty object, which the caller's check for
    // emptiness catches.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// FreeType's glyph index (0 = none) against the document's (0xFFFF = none).
uint16_t AsFreeType(uint16_t glyph)
{
    // Only the document's value is converted. A document result of 0 also compares equal to
    // FreeType's "none", so the two are not told apart here.
    return glyph == kNoGlyph ? 0 : glyph;
}

// Loads one font twice, into the document and into FreeType, which opens the path itself and
// shares none of the document's parsing. GoogleTest builds a new fixture for each test, so a test
// may change m_doc or the face's charmap without affecting the others.
class RealFontLookup : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_path = QString::fromLatin1(GetParam());
        KV_REQUIRE(QFileInfo::exists(m_path)) << "not installed: " << GetParam();
        m_bytes = ReadWholeFile(m_path);
        // The reader only views the bytes. They live in a member declared before m_doc, so they
        // outlast both the reader and the document.
        const BinaryReader file(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(m_bytes.constData()),
                                                         size_t(m_bytes.size())));
        // Success is an empty string. The lookup data can be derived only once the tables have
        // been read.
        ASSERT_EQ(m_doc.ReadFontImage(file, 0, false), QString());
        // What opening a font derives from the tables.
        ASSERT_TRUE(m_doc.DeriveLookupData());

        ASSERT_EQ(FT_Init_FreeType(&m_library), 0);
        ASSERT_EQ(FT_New_Face(m_library, GetParam(), 0, &m_face), 0);
        ASSERT_EQ(FT_Select_Charmap(m_face, FT_ENCODING_UNICODE), 0);
    }

    void TearDown() override
    {
        // TearDown also runs when an assertion stopped SetUp early, so either handle may still be
        // null. The face goes first, because closing the library destroys the faces it still owns.
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }

    QString m_path;
    QByteArray m_bytes;
    CKanvelDoc m_doc;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

TEST_P(RealFontLookup, FontIsClassifiedAsAJapaneseUnicodeFont)
{
    EXPECT_EQ(m_doc.m_nFontKind, 0);
    EXPECT_EQ(m_doc.m_nNativeCodeType, kCodeTypeUnicode);
    EXPECT_EQ(m_doc.m_bCmap4InnerEndCode, 0);
    EXPECT_EQ(m_doc.m_bSymbolCmapEmpty, 0);
    EXPECT_FALSE(m_doc.HasEUDCStyleOS2Header());
    // A last code this high is beyond the 16-bit codes of format 4, so it must come from the
    // format 12 subtable.
    EXPECT_GE(m_doc.m_nLastCode, 0x20000);

    // These fonts substitute only the characters that change in vertical text (U+3042
    // does not), so their own substitutes decide which characters have vertical forms.
    EXPECT_FALSE(m_doc.IsFullJapaneseFont());
    // U+3001 and Shift-JIS 0x8141 are the same character, so both code types have to give the same
    // answer.
    EXPECT_TRUE(m_doc.HasVerticalForm(0x3001, kCodeTypeUnicode, 0));
    EXPECT_TRUE(m_doc.HasVerticalForm(0x8141, kCodeTypeShiftJIS, 0));
    EXPECT_FALSE(m_doc.HasVerticalForm(0x3042, kCodeTypeUnicode, 0));
    CWordArray codes;
    m_doc.GetVerticalFormCodesUnicode(codes);
    // The binary search that follows is only valid on a sorted list.
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_TRUE(std::binary_search(codes.begin(), codes.end(), 0x3041));
    // The search starts after the code given: from 0x3040 the next one is 0x3041.
    EXPECT_EQ(m_doc.GetNextVerticalFormCode(0x3040, kCodeTypeUnicode, 0), 0x3041u);
}

TEST_P(RealFontLookup, EveryCodePointFindsTheGlyphFreeTypeFinds)
{
    // The font's Unicode cmap as FreeType chose it (format 12 in these fonts).
    int mapped = 0;
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const FT_UInt expected = FT_Get_Char_Index(m_face, cp);
        const uint16_t glyph = m_doc.FindGlyphIndex(cp, 0, kCodeTypeUnicode, false);
        // Stops at the first difference, so that a broken lookup does not report over a million
        // failures.
        ASSERT_EQ(AsFreeType(glyph), expected) << std::hex << "U+" << cp;
        mapped += expected != 0;
    }
    // Without a minimum count, the loop would also pass if both sides mapped nothing.
    EXPECT_GT(mapped, 10000);

    // The format-4 subtable alone, against FreeType's (3,1) charmap.
    FT_CharMap format4 = nullptr;
    for (int i = 0; i < m_face->num_charmaps; ++i) {
        FT_CharMap cm = m_face->charmaps[i];
        if (cm->platform_id == 3 && cm->encoding_id == 1)
            format4 = cm;
    }
    ASSERT_NE(format4, nullptr);
    ASSERT_EQ(FT_Set_Charmap(m_face, format4), 0);
    // Format 12 takes precedence in FindGlyphIndex, so hiding it is what sends the lookup to
    // format 4. The face was switched to the matching charmap just before, so both sides read the
    // same subtable.
    m_doc.m_cmap.hasFormat12 = false;
    for (uint32_t cp = 0; cp <= 0xFFFF; ++cp)
        ASSERT_EQ(AsFreeType(m_doc.FindGlyphIndex(cp, 0, kCodeTypeUnicode, false)), FT_Get_Char_Index(m_face, cp))
            << std::hex << "U+" << cp;
    // Codes above 16 bits must not be cut to their low half: 0x20B9F would otherwise be looked up
    // as 0x0B9F.
    for (uint32_t cp : {0x10000u, 0x20B9Fu})
        EXPECT_EQ(m_doc.FindGlyphIndex(cp, 0, kCodeTypeUnicode, false), kNoGlyph);
    m_doc.m_cmap.hasFormat12 = true;
}

TEST_P(RealFontLookup, EveryVariationSequenceFindsTheGlyphFreeTypeFinds)
{
    if (!m_doc.m_cmap.hasFormat14)
        GTEST_SKIP() << "no variation sequences";
    int sequences = 0;
    for (const sfnt_cmap_Format14_VarSelectorRecords& r : m_doc.m_cmap.format14.records) {
        std::vector<uint32_t> bases;
        for (const auto& range : r.defaultUVS) {
            // additionalCount is the number of codes after the first, so the end is inclusive:
            // start 0x845B with count 0 is one base.
            for (uint32_t cp = range.startUnicodeValue; cp <= range.startUnicodeValue + range.additionalCount; ++cp)
                bases.push_back(cp);
        }
        for (const auto& m : r.nonDefaultUVS)
            bases.push_back(m.unicodeValue);
        for (uint32_t base : bases) {
            // For a default sequence FreeType returns the base character's ordinary glyph, and for
            // a non-default one the glyph listed for it, so one comparison serves both kinds of
            // base.
            const FT_UInt expected = FT_Face_GetCharVariantIndex(m_face, base, r.varSelector);
            ASSERT_NE(expected, 0u) << std::hex << base << ' ' << r.varSelector;
            EXPECT_EQ(AsFreeType(m_doc.FindGlyphIndex(base, r.varSelector, kCodeTypeUnicode, false)), expected)
                << std::hex << "U+" << base << " U+" << r.varSelector;
            ++sequences;
        }
        // A sequence the font does not define: no glyph for either.
        EXPECT_EQ(FT_Face_GetCharVariantIndex(m_face, 0x41, r.varSelector), 0u);
        // FreeType is asked first to confirm that 'A' has no sequence with this selector. The
        // document must then report no glyph and not fall back to the plain glyph of 'A'.
        EXPECT_EQ(m_doc.FindGlyphIndex(0x41, r.varSelector, kCodeTypeUnicode, false), kNoGlyph);
    }
    EXPECT_GT(sequences, 400);
    // The listed sequences are a subset: bases with one sequence stay out of the list.
    size_t listed = 0;
    for (const CUnicodeIVS& e : m_doc.m_arrUnicodeIVS) {
        EXPECT_GE(e.m_arrSelectors.size(), 2u);
        listed += e.m_arrSelectors.size();
    }
    EXPECT_GT(listed, 0u);
    EXPECT_LT(listed, size_t(sequences));
}

TEST_P(RealFontLookup, VerticalSubstitutesAndMetricsMatchFontTools)
{
    KV_REQUIRE(QFileInfo::exists(kPython)) << "no " << kPython.toStdString();
    const QJsonObject oracle = RunOracle(m_path);
    ASSERT_FALSE(oracle.isEmpty());
    const uint16_t numGlyphs = m_doc.m_maxp.numGlyphs;
    ASSERT_EQ(oracle[QStringLiteral("numGlyphs")].toInt(), numGlyphs);

    std::map<uint16_t, uint16_t> vert;
    // Each entry is a pair: the glyph, then its vertical substitute.
    for (const QJsonValue& v : oracle[QStringLiteral("vert")].toArray())
        vert[uint16_t(v.toArray()[0].toInt())] = uint16_t(v.toArray()[1].toInt());
    ASSERT_FALSE(vert.empty());
    for (uint32_t g = 0; g < numGlyphs; ++g) {
        const auto it = vert.find(uint16_t(g));
        // Glyphs absent from the oracle's list are checked too: they must give kNoGlyph, not
        // themselves.
        ASSERT_EQ(m_doc.GetVerticalGlyph(uint16_t(g)), it == vert.end() ? kNoGlyph : it->second) << g;
        ASSERT_EQ(m_doc.HasVerticalGlyph(uint16_t(g)), it != vert.end()) << g;
    }

    const QJsonArray hmtx = oracle[QStringLiteral("hmtx")].toArray();
    const QJsonArray vmtx = oracle[QStringLiteral("vmtx")].toArray();
    // The loop below indexes both arrays by glyph, so each needs an entry for every glyph. An
    // entry holds the advance first, then the side bearing.
    ASSERT_EQ(hmtx.size(), numGlyphs);
    ASSERT_EQ(vmtx.size(), numGlyphs);
    for (uint32_t g = 0; g < numGlyphs; ++g) {
        const uint16_t glyph = uint16_t(g);
        ASSERT_EQ(m_doc.GetAdvanceWidth(glyph), hmtx[g].toArray()[0].toInt()) << g;
        ASSERT_EQ(m_doc.GetLeftSideBearing(glyph), hmtx[g].toArray()[1].toInt()) << g;
        ASSERT_EQ(m_doc.GetAdvanceHeight(glyph), vmtx[g].toArray()[0].toInt()) << g;
        ASSERT_EQ(m_doc.GetTopSideBearing(glyph), vmtx[g].toArray()[1].toInt()) << g;
    }
}

TEST_P(RealFontLookup, ReverseMapLeadsBackToEachGlyph)
{
    ASSERT_EQ(m_doc.m_arrGlyphToCode.size(), m_doc.m_maxp.numGlyphs);
    int withCode = 0;
    for (uint32_t g = 0; g < m_doc.m_maxp.numGlyphs; ++g) {
        const uint32_t code = m_doc.GetCodeOfGlyph(uint16_t(g));
        // 0 means that no code is recorded for the glyph, which is allowed. The count below makes
        // sure that not too many are skipped.
        if (code == 0)
            continue;
        ++withCode;
        const uint16_t direct = m_doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
        const uint16_t vertical = m_doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, true);
        // The recorded code may belong to a glyph reached only as a vertical substitute. The plain
        // lookup then gives the upright glyph, and only the vertical lookup leads back to g.
        ASSERT_TRUE(direct == g || vertical == g) << g << " U+" << std::hex << code;
    }
    EXPECT_GT(withCode, 10000);
    EXPECT_EQ(m_doc.GetCodeOfGlyph(m_doc.FindGlyphIndex(0x3042, 0, kCodeTypeUnicode, false)), 0x3042u);
    // A vertical form no code reaches directly maps back to its character.
    EXPECT_EQ(m_doc.GetCodeOfGlyph(m_doc.FindGlyphIndex(0x3041, 0, kCodeTypeUnicode, true)), 0x3041u);
}

// Shift-JIS cmaps, (3,2) format 2 and format 4, written by fontTools
// (glyphlookup_makefont.py) and read by the document and by FreeType.
TEST(ShiftJISCmapLookup, FormatsTwoAndFourFindTheGlyphsFreeTypeFinds)
{
    KV_REQUIRE(QFileInfo::exists(kPython)) << "no " << kPython.toStdString();
    const QString dir = testenv::MakeTempDir();
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // The library is shared by both rounds, while the font file, document and face are made anew
    // for each format.
    for (int format : {2, 4}) {
        SCOPED_TRACE(format);
        const QString path = dir + QStringLiteral("/sjis%1.ttf").arg(format);
        QProcess p;
        p.start(kPython, {testenv::SourceDir() + QStringLiteral("/tests/document/glyphlookup_makefont.py"), path,
                          QString::number(format)});
        ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();

        const QByteArray bytes = ReadWholeFile(path);
        const BinaryReader file(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        CKanvelDoc doc;
        ASSERT_EQ(doc.ReadFontImage(file, 0, false), QString());
        // Makes sure the subtable under test was really read in the format asked for, since the
        // lookups alone would not show which format answered.
        ASSERT_EQ(format == 2 ? doc.m_cmap.hasFormat2 : doc.m_cmap.hasFormat4, true);
        ASSERT_TRUE(doc.DeriveLookupData());
        EXPECT_EQ(doc.m_nNativeCodeType, kCodeTypeShiftJIS);

        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.toLocal8Bit().constData(), 0, &face), 0);
        // Selects the Shift-JIS charmap, so FreeType takes the same raw codes as the document does
        // below.
        ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_SJIS), 0);
        int mapped = 0;
        // Covers one-byte codes and every two-byte combination, including lead and trail bytes
        // that form no character.
        for (uint32_t code = 0; code <= 0xFFFF; ++code) {
            const FT_UInt expected = FT_Get_Char_Index(face, code);
            ASSERT_EQ(AsFreeType(doc.FindGlyphIndex(code, 0, kCodeTypeShiftJIS, false)), expected) << std::hex << code;
            mapped += expected != 0;
        }
        FT_Done_Face(face);
        EXPECT_GT(mapped, 1000);

        // Unicode codes reach the same glyphs through their Shift-JIS codes, and the
        // reverse map gives every glyph of a character its Unicode value.
        EXPECT_EQ(doc.FindGlyphIndex(0x3042, 0, kCodeTypeUnicode, false),
                  doc.FindGlyphIndex(0x82A0, 0, kCodeTypeShiftJIS, false));
        // The half-width katakana U+FF71 is the single byte 0xB1 in Shift-JIS, so this covers the
        // one-byte path where the pair above covers the two-byte one.
        EXPECT_EQ(doc.FindGlyphIndex(0xFF71, 0, kCodeTypeUnicode, false),
                  doc.FindGlyphIndex(0xB1, 0, kCodeTypeShiftJIS, false));
        for (uint16_t g = 1; g < doc.m_maxp.numGlyphs; ++g) {
            const uint32_t u = doc.GetCodeOfGlyph(g);
            if (u != 0) {
                // Stricter than the check on the installed fonts: the code must lead back to this
                // very glyph by the plain lookup, with no vertical alternative.
                ASSERT_EQ(doc.FindGlyphIndex(u, 0, kCodeTypeUnicode, false), g) << g;
            }
        }
        EXPECT_EQ(doc.GetCodeOfGlyph(doc.FindGlyphIndex(0x82A0, 0, kCodeTypeShiftJIS, false)), 0x3042u);
    }
    FT_Done_FreeType(library);
}

INSTANTIATE_TEST_SUITE_P(IpaFonts, RealFontLookup, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The file's base name becomes the test's suffix, here ipag and
                             // ipaexg. GoogleTest needs these to be unique and made of letters,
                             // digits and underscores, so a font added to the list needs a file
                             // name that fits.
                             return QFileInfo(QString::fromLatin1(info.param)).baseName().toStdString();
                         });

} // namespace
