// The document's glyph writing: an edited glyph encoded into glyf at its offset,
// and the font-wide extremes recomputed from glyf before a save.

#include "glyfoutlines.h"
#include "testfontbuilder.h"

#include "document/kanveldoc.h"
#include "fontfile/glyftable.h"
#include "platform/bytefile.h"

#include <gtest/gtest.h>

namespace {

using glyfoutline::Contour;
using glyfoutline::Join;
using testfont::Bytes;
using testfont::Tag;

// A font whose glyphs 1.. are the given glyph records (long loca).
Bytes FontWithGlyphs(const std::vector<std::vector<uint8_t>>& glyphs)
{
    // Glyph 0 is added here as an empty glyph, so the first record given becomes glyph 1. loca
    // needs numGlyphs + 1 offsets, since a glyph's length is the next offset minus its own: two
    // records give 0, 0, end of the first, end of the second.
    const uint16_t numGlyphs = uint16_t(glyphs.size() + 1);
    std::vector<testfont::Table> tables = testfont::MinimalFont(numGlyphs);
    BinaryWriter glyf, loca;
    loca.u32(0);
    loca.u32(0);   // glyph 0 empty
    for (const auto& g : glyphs) {
        glyf.bytes(g);
        loca.u32(uint32_t(glyf.size()));
    }
    testfont::SetTable(tables, Tag("glyf"), glyf.release());
    testfont::SetTable(tables, Tag("loca"), loca.release());
    // The offsets above are 32-bit, so head has to announce the long format or they would be read
    // as pairs of short ones.
    testfont::SetTable(tables, Tag("head"), testfont::Head(1));
    return testfont::BuildSfnt(tables);
}

// ---------------------------------------------------------------------------
// Writing one glyph

TEST(DocumentGlyphWrite, WritesAtTheGlyphOffsetAndKeepsTheOutline)
{
    const std::vector<uint8_t> first = EncodeSimpleGlyph(Contour({{0, 0}, {10, 0}, {10, 10}}), {}, 0, 0).bytes;
    // The same record twice puts glyph 2 at offset first.size(), so the write below has a target
    // that is not the start of glyf.
    const Bytes font = FontWithGlyphs({first, first});
    CKanvelDoc doc;
    ASSERT_EQ(doc.ReadFontImage(BinaryReader(font), 0, false), QString());
    doc.m_arrViewData[0].m_charData.m_arrPoints = Contour({{1, 2}, {300, 2}, {300, 400}});
    const std::vector<CGlyphPoint> before = doc.m_arrViewData[0].m_charData.m_arrPoints;

    MemoryFile file(testfont::ToQByteArray(font));
    int16_t xMin, yMin, xMax, yMax;
    // The offset counts from the start of glyf, not of the file. The shift (7, -2) goes into the
    // encoded bytes and the returned box only: x 1..300 becomes 8..307 and y 2..400 becomes
    // 0..398, while the stored points stay as they were.
    const int32_t written = doc.WriteGlyph(0, file, uint32_t(first.size()), 7, -2, xMin, yMin, xMax, yMax);
    const std::vector<uint8_t> expected = EncodeSimpleGlyph(before, {}, 7, -2).bytes;
    EXPECT_EQ(written, int32_t(expected.size()));
    EXPECT_EQ(doc.m_arrViewData[0].m_charData.m_arrPoints, before);
    EXPECT_EQ(xMin, 8);
    EXPECT_EQ(yMin, 0);
    EXPECT_EQ(xMax, 307);
    EXPECT_EQ(yMax, 398);
    const size_t at = doc.TableRecord(kSlotGlyf).offset + first.size();
    const std::span<const uint8_t> bytes = file.Data().subspan(at, expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);

    // No complete contour: nothing written, a zero box.
    doc.m_arrViewData[0].m_charData.m_arrPoints.back().flags &= uint16_t(~kPointContourEnd);
    // The box variables still hold 8, 0, 307 and 398 from the first call, so the zeros show that
    // they are set even when nothing is written.
    EXPECT_EQ(doc.WriteGlyph(0, file, 0, 0, 0, xMin, yMin, xMax, yMax), 0);
    EXPECT_EQ(xMin | yMin | xMax | yMax, 0);
    EXPECT_THROW(doc.WriteGlyph(5, file, 0, 0, 0, xMin, yMin, xMax, yMax), InvalidArgumentException);
}

// ---------------------------------------------------------------------------
// Font-wide extremes

class RecalcMetrics : public testing::Test {
protected:
    // Glyph 1: box (10, -20)..(110, 80); glyph 2: box (-30, 0)..(470, 900); glyph 3 empty.
    void Load(int fontKind)
    {
        // Load has to run before Glyf() or a recalculation, because it fills both members.
        const std::vector<uint8_t> a = EncodeSimpleGlyph(Contour({{10, -20}, {110, -20}, {110, 80}}), {}, 0, 0).bytes;
        // Six points, two contours and nine instruction bytes, so the maxp maxima come from this
        // glyph. The second contour lies within the first one's box and does not widen it.
        const std::vector<uint8_t> b =
            EncodeSimpleGlyph(Join({Contour({{-30, 0}, {470, 0}, {470, 900}}), Contour({{0, 10}, {5, 10}, {5, 15}})}),
                              std::vector<uint8_t>(9, 0xB0), 0, 0)
                .bytes;
        m_font = FontWithGlyphs({a, b, {}});
        ASSERT_EQ(m_doc.ReadFontImage(BinaryReader(m_font), 0, false), QString());
        m_doc.m_nFontKind = fontKind;
        // Advances 501 and 502 with lsb 10 and -30 for glyphs 1 and 2.
        m_doc.m_hmtx.hMetrics[1].lsb = 10;
        m_doc.m_hmtx.hMetrics[2].lsb = -30;
    }
    BinaryReader Glyf() const { return TableBytes(BinaryReader(m_font), m_doc.TableRecord(kSlotGlyf)); }

    Bytes m_font;
    CKanvelDoc m_doc;
};

TEST_F(RecalcMetrics, ExtremesComeFromTheSimpleGlyphs)
{
    Load(1);
    m_doc.m_strNames[kNameSubfamily] = QStringLiteral("Bold Italic");
    // Glyph 1 has a right side bearing of 501 - (10 + 100) = 391 and an extent of 110; glyph 2 has
    // 502 - (-30 + 500) = 32 and 470, so glyph 2 decides both.
    m_doc.RecalcFontMetrics(Glyf(), false);
    EXPECT_EQ(m_doc.m_maxp.maxPoints, 6);
    EXPECT_EQ(m_doc.m_maxp.maxContours, 2);
    EXPECT_EQ(m_doc.m_maxp.maxSizeOfInstructions, 9);
    EXPECT_EQ(m_doc.m_hhea.advanceWidthMax, 502);
    EXPECT_EQ(m_doc.m_hhea.minLeftSideBearing, -30);
    EXPECT_EQ(m_doc.m_hhea.minRightSideBearing, 502 + 30 - 500);   // glyph 2
    EXPECT_EQ(m_doc.m_hhea.xMaxExtent, -30 + 500);
    EXPECT_EQ(m_doc.m_head.xMin, -30);
    EXPECT_EQ(m_doc.m_head.yMin, -20);
    EXPECT_EQ(m_doc.m_head.xMax, 470);
    EXPECT_EQ(m_doc.m_head.yMax, 900);
    EXPECT_EQ(m_doc.m_head.macStyle, 3);
}

TEST_F(RecalcMetrics, JapaneseAndGaijiBoxesSpanTheEm)
{
    Load(0);
    // em 1000, ascender 880, descender -120: the glyphs stay inside, so xMax is the em.
    m_doc.RecalcFontMetrics(Glyf(), false);
    EXPECT_EQ(m_doc.m_head.xMin, -30);
    // With font kind 1 xMax was the outlines' 470. Here the em is the base, and the overshoot of
    // 900 - 880 = 20 is added.
    EXPECT_EQ(m_doc.m_head.xMax, 1000 + 20);   // glyph 2 reaches 20 above the ascender
    // With the flag set, x is the bare em although glyph 2 starts at -30 and passes the ascender;
    // yMin still comes from glyph 1.
    m_doc.RecalcFontMetrics(Glyf(), true);
    EXPECT_EQ(m_doc.m_head.xMin, 0);
    EXPECT_EQ(m_doc.m_head.xMax, 1000);
    EXPECT_EQ(m_doc.m_head.yMin, -20);
}

TEST_F(RecalcMetrics, NoGlyphCountedGivesZerosNotSentinels)
{
    Load(1);
    m_doc.m_loca.offsets.assign(m_doc.m_loca.offsets.size(), 0);   // every glyph empty
    m_doc.m_strNames[kNameSubfamily] = QStringLiteral("bold");
    m_doc.RecalcFontMetrics(Glyf(), false);
    EXPECT_EQ(m_doc.m_maxp.maxPoints, 0);
    EXPECT_EQ(m_doc.m_hhea.minLeftSideBearing, 0);
    EXPECT_EQ(m_doc.m_hhea.minRightSideBearing, 0);
    EXPECT_EQ(m_doc.m_hhea.xMaxExtent, 0);
    EXPECT_EQ(m_doc.m_head.xMin, 0);
    EXPECT_EQ(m_doc.m_head.yMin, 0);
    EXPECT_EQ(m_doc.m_head.xMax, 0);
    EXPECT_EQ(m_doc.m_head.yMax, 0);
    EXPECT_EQ(m_doc.m_head.macStyle, 0);   // case matters
}

TEST_F(RecalcMetrics, GlyphsOutsideGlyfAreNotCounted)
{
    Load(1);
    // This entry is also the end of glyph 1, whose length now runs far past glyf too. Glyph 1 is
    // counted all the same, as its 3 points and its yMax of 80 show.
    m_doc.m_loca.offsets[2] = 0x7FFFFFF0;   // glyph 2 starts far beyond glyf
    m_doc.RecalcFontMetrics(Glyf(), false);
    EXPECT_EQ(m_doc.m_maxp.maxPoints, 3);   // only glyph 1 counted
    EXPECT_EQ(m_doc.m_maxp.maxContours, 1);
    EXPECT_EQ(m_doc.m_head.yMax, 80);
}

} // namespace
