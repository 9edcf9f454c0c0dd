// The document's glyph writing: one edited glyph into glyf, and the font metrics
// measured glyph by glyph (as a save lays glyf out, or over a finished glyf).

#include "document/fontkind.h"
#include "document/fontmetricswalk.h"
#include "document/kanveldoc.h"
#include "fontfile/glyftable.h"
#include "platform/checkedarray.h"
#include "platform/binarywriter.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <limits>
#include <optional>

// ---------------------------------------------------------------------------
// The document's glyph writer and metrics

std::vector<uint8_t> CKanvelDoc::GlyphInstructions(int32_t viewIndex)
{
    return GlyphInstructions(At(m_arrViewData, viewIndex).m_charData.m_arrPoints);
}

// Encodes the view's outline and writes it over glyf at glyphOffset, a byte offset from the start
// of that table. Returns the number of bytes written, with no padding added here; 0 means nothing
// was written and the file position did not move.
int32_t CKanvelDoc::WriteGlyph(int32_t viewIndex, ByteFile& file, uint32_t glyphOffset, int16_t dx, int16_t dy,
                               int16_t& xMin, int16_t& yMin, int16_t& xMax, int16_t& yMax)
{
    const CViewData& view = At(m_arrViewData, viewIndex);
    const std::vector<uint8_t> instructions = m_prefs.bAddHint ? GlyphInstructions(viewIndex) : std::vector<uint8_t>{};
    const EncodedGlyph glyph = EncodeSimpleGlyph(view.m_charData.m_arrPoints, instructions, dx, dy);
    // The box is handed out before the empty check, so the caller's four values are set even when
    // 0 is returned.
    xMin = glyph.xMin;
    yMin = glyph.yMin;
    xMax = glyph.xMax;
    yMax = glyph.yMax;
    if (glyph.bytes.empty())
        return 0;
    // The table's directory offset must already be the one the file is laid out by. Both parts are
    // widened first, so the sum cannot wrap at 32 bits.
    file.Seek(int64_t(TableRecord(kSlotGlyf).offset) + int64_t(glyphOffset), ByteFile::begin);
    file.Write(glyph.bytes.data(), glyph.bytes.size());
    return int32_t(glyph.bytes.size());
}

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
int16_t ClampToInt16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Negative values become 0, and 70000 becomes 65535 rather than 4464.
uint16_t ClampToUInt16(int64_t v)
{
    return uint16_t(std::clamp<int64_t>(v, 0, std::numeric_limits<uint16_t>::max()));
}

// The macStyle of a subfamily name: bold 1, italic 2.
uint16_t MacStyleOfSubfamily(const QString& subfamily)
{
    // The match is exact, case included; any other name gives 0.
    if (subfamily == QLatin1String("Bold Italic"))
        return 3;
    if (subfamily == QLatin1String("Italic"))
        return 2;
    if (subfamily == QLatin1String("Bold"))
        return 1;
    return 0;
}

} // namespace

FontMetricsWalk::FontMetricsWalk(const CKanvelDoc& doc) : m_doc(doc), m_vertical(doc.HasTable(kSlotVhea)) {}

// Folds one glyph into the running extremes. Its bearings and advances come from the document, so
// those must be current for this glyph before the call. The order of calls does not matter.
void FontMetricsWalk::Add(uint16_t glyphIndex, const SimpleGlyphSummary& glyph)
{
    const auto [numberOfContours, xMin, yMin, xMax, yMax, lastEndPoint, instructionLength] = glyph;
    ++m_counted;
    // End points are numbered from 0, so a last end point of 43 means 44 points.
    m_maxPoints = std::max<int64_t>(m_maxPoints, int64_t(lastEndPoint) + 1);
    m_maxContours = std::max<int64_t>(m_maxContours, numberOfContours);
    m_maxInstructions = std::max<int64_t>(m_maxInstructions, instructionLength);

    // Widened because a box from -32768 to 32767 is 65535 wide, too much for 16 bits.
    const int64_t width = int64_t(xMax) - xMin;
    const int64_t advance = m_doc.GetAdvanceWidth(glyphIndex);
    const int64_t lsb = m_doc.GetLeftSideBearing(glyphIndex);
    m_advanceWidthMax = std::max(m_advanceWidthMax, advance);
    m_minLsb = std::min(m_minLsb, lsb);
    // With advance 1000, left bearing 50 and width 980 this is -30: the glyph reaches past its
    // advance. The extent below is then 1030.
    m_minRsb = std::min(m_minRsb, advance - lsb - width);
    m_xMaxExtent = std::max(m_xMaxExtent, lsb + width);
    if (m_vertical) {
        const int64_t height = int64_t(yMax) - yMin;
        const int64_t advanceHeight = m_doc.GetAdvanceHeight(glyphIndex);
        const int64_t tsb = m_doc.GetTopSideBearing(glyphIndex);
        m_advanceHeightMax = std::max(m_advanceHeightMax, advanceHeight);
        m_minTsb = std::min(m_minTsb, tsb);
        m_minBsb = std::min(m_minBsb, advanceHeight - tsb - height);
        m_yMaxExtent = std::max(m_yMaxExtent, tsb + height);
    }
    m_boxXMin = std::min<int64_t>(m_boxXMin, xMin);
    m_boxYMin = std::min<int64_t>(m_boxYMin, yMin);
    m_boxXMax = std::max<int64_t>(m_boxXMax, xMax);
    m_boxYMax = std::max<int64_t>(m_boxYMax, yMax);
}

// Writes the results into the document's tables in memory, leaving their other fields as they
// were. Works on copies of the extremes, since the walk itself stays unchanged.
void FontMetricsWalk::Apply(CKanvelDoc& doc, bool eudcMode) const
{
    int64_t minLsb = m_minLsb, minRsb = m_minRsb, xMaxExtent = m_xMaxExtent;
    int64_t minTsb = m_minTsb, minBsb = m_minBsb, yMaxExtent = m_yMaxExtent;
    int64_t boxXMin = m_boxXMin, boxYMin = m_boxYMin, boxXMax = m_boxXMax, boxYMax = m_boxYMax;
    if (m_counted == 0) {
        // Nothing measured: every extreme is 0 rather than the starting values.
        minLsb = minRsb = xMaxExtent = minTsb = minBsb = yMaxExtent = 0;
        boxXMin = boxYMin = boxXMax = boxYMax = 0;
    }

    doc.m_maxp.maxPoints = ClampToUInt16(m_maxPoints);
    doc.m_maxp.maxContours = ClampToUInt16(m_maxContours);
    doc.m_maxp.maxSizeOfInstructions = ClampToUInt16(m_maxInstructions);
    doc.m_hhea.advanceWidthMax = ClampToUInt16(m_advanceWidthMax);
    doc.m_hhea.minLeftSideBearing = ClampToInt16(minLsb);
    doc.m_hhea.minRightSideBearing = ClampToInt16(minRsb);
    doc.m_hhea.xMaxExtent = ClampToInt16(xMaxExtent);
    if (m_vertical) {
        doc.m_vhea.advanceHeightMax = ClampToUInt16(m_advanceHeightMax);
        doc.m_vhea.minTopSideBearing = ClampToInt16(minTsb);
        doc.m_vhea.minBottomSideBearing = ClampToInt16(minBsb);
        doc.m_vhea.yMaxExtent = ClampToInt16(yMaxExtent);
    }

    const int64_t em = doc.m_head.unitsPerEm;
    // Only the horizontal bounds are fixed to the em here; yMin and yMax still come from the
    // glyphs.
    if (eudcMode) {
        doc.m_head.xMin = 0;
        doc.m_head.xMax = ClampToInt16(em);
    } else if (doc.m_nFontKind == kFontKindJapanese) {
        // A Japanese font's box covers the em square widened by what the glyphs reach
        // above the ascender and below the descender.
        doc.m_head.xMin = ClampToInt16(std::min<int64_t>(boxXMin, 0));
        // With em 1000, ascender 880, descender -120 and glyphs from -200 to 900, this is 1000 +
        // 80 + 20 = 1100. Glyphs within both limits add nothing.
        const int64_t spread = em + std::max<int64_t>(0, doc.m_hhea.descender - boxYMin)
                               + std::max<int64_t>(0, boxYMax - doc.m_hhea.ascender);
        doc.m_head.xMax = ClampToInt16(std::max(boxXMax, spread));
    } else {
        doc.m_head.xMin = ClampToInt16(boxXMin);
        doc.m_head.xMax = ClampToInt16(boxXMax);
    }
    doc.m_head.yMin = ClampToInt16(boxYMin);
    doc.m_head.yMax = ClampToInt16(boxYMax);
    // Replaces the whole field, so any other style bits are cleared.
    doc.m_head.macStyle = MacStyleOfSubfamily(doc.m_strNames[kNameSubfamily]);
}

void CKanvelDoc::RecalcFontMetrics(const BinaryReader& glyf, bool eudcMode)
{
    FontMetricsWalk walk(*this);
    // The short loca format stores offsets halved: an entry of 150 means byte 300.
    const uint64_t unit = m_head.indexToLocFormat == 0 ? 2 : 1;
    // Each glyph needs its own entry and the next one, so 81 offsets serve 80 glyphs even if maxp
    // claims 100. The test for an empty loca keeps the unsigned subtraction from wrapping.
    const size_t glyphs = std::min<size_t>(m_maxp.numGlyphs, m_loca.offsets.size() > 0 ? m_loca.offsets.size() - 1 : 0);
    for (size_t g = 0; g < glyphs; ++g) {
        if (m_loca.offsets[g] == m_loca.offsets[g + 1])
            continue;   // no outline
        // Composite and empty glyphs, and records outside glyf, count for nothing.
        if (const std::optional<SimpleGlyphSummary> summary =
                ReadSimpleGlyphSummary(glyf, uint64_t(m_loca.offsets[g]) * unit))
            walk.Add(uint16_t(g), *summary);
    }
    // Runs even if no glyph was counted, so stale metrics are replaced.
    walk.Apply(*this, eudcMode);
}
