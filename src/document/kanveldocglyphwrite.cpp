// The document's glyph writing: one edited glyph into glyf, and the font metrics
// recomputed from glyf before a save.

#include "document/fontkind.h"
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

int32_t CKanvelDoc::WriteGlyph(int32_t viewIndex, ByteFile& file, uint32_t glyphOffset, int16_t dx, int16_t dy,
                               int16_t& xMin, int16_t& yMin, int16_t& xMax, int16_t& yMax)
{
    const CViewData& view = At(m_arrViewData, viewIndex);
    const std::vector<uint8_t> instructions = m_prefs.bAddHint ? GlyphInstructions(viewIndex) : std::vector<uint8_t>{};
    const EncodedGlyph glyph = EncodeSimpleGlyph(view.m_charData.m_arrPoints, instructions, dx, dy);
    xMin = glyph.xMin;
    yMin = glyph.yMin;
    xMax = glyph.xMax;
    yMax = glyph.yMax;
    if (glyph.bytes.empty())
        return 0;
    file.Seek(int64_t(TableRecord(kSlotGlyf).offset) + int64_t(glyphOffset), ByteFile::begin);
    file.Write(glyph.bytes.data(), glyph.bytes.size());
    return int32_t(glyph.bytes.size());
}

namespace {

int16_t ClampToInt16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

uint16_t ClampToUInt16(int64_t v)
{
    return uint16_t(std::clamp<int64_t>(v, 0, std::numeric_limits<uint16_t>::max()));
}

// The macStyle of a subfamily name: bold 1, italic 2.
uint16_t MacStyleOfSubfamily(const QString& subfamily)
{
    if (subfamily == QLatin1String("Bold Italic"))
        return 3;
    if (subfamily == QLatin1String("Italic"))
        return 2;
    if (subfamily == QLatin1String("Bold"))
        return 1;
    return 0;
}

} // namespace

void CKanvelDoc::RecalcFontMetrics(const BinaryReader& glyf, bool eudcMode)
{
    // Extremes over the counted glyphs; they mean something only when counted > 0.
    int64_t maxPoints = 0, maxContours = 0, maxInstructions = 0;
    int64_t advanceWidthMax = 0, minLsb = INT64_MAX, minRsb = INT64_MAX, xMaxExtent = INT64_MIN;
    int64_t advanceHeightMax = 0, minTsb = INT64_MAX, minBsb = INT64_MAX, yMaxExtent = INT64_MIN;
    int64_t boxXMin = INT64_MAX, boxYMin = INT64_MAX, boxXMax = INT64_MIN, boxYMax = INT64_MIN;
    size_t counted = 0;
    const bool vertical = HasTable(kSlotVhea);
    const uint64_t unit = m_head.indexToLocFormat == 0 ? 2 : 1;
    const size_t glyphs = std::min<size_t>(m_maxp.numGlyphs, m_loca.offsets.size() > 0 ? m_loca.offsets.size() - 1 : 0);

    for (size_t g = 0; g < glyphs; ++g) {
        if (m_loca.offsets[g] == m_loca.offsets[g + 1])
            continue;   // no outline
        // Composite and empty glyphs, and records outside glyf, count for nothing.
        const std::optional<SimpleGlyphSummary> summary = ReadSimpleGlyphSummary(glyf, uint64_t(m_loca.offsets[g]) * unit);
        if (!summary)
            continue;
        const auto [numberOfContours, xMin, yMin, xMax, yMax, lastEndPoint, instructionLength] = *summary;

        ++counted;
        maxPoints = std::max<int64_t>(maxPoints, int64_t(lastEndPoint) + 1);
        maxContours = std::max<int64_t>(maxContours, numberOfContours);
        maxInstructions = std::max<int64_t>(maxInstructions, instructionLength);

        const int64_t width = int64_t(xMax) - xMin;
        const int64_t advance = GetAdvanceWidth(uint16_t(g));
        const int64_t lsb = GetLeftSideBearing(uint16_t(g));
        advanceWidthMax = std::max(advanceWidthMax, advance);
        minLsb = std::min(minLsb, lsb);
        minRsb = std::min(minRsb, advance - lsb - width);
        xMaxExtent = std::max(xMaxExtent, lsb + width);
        if (vertical) {
            const int64_t height = int64_t(yMax) - yMin;
            const int64_t advanceHeight = GetAdvanceHeight(uint16_t(g));
            const int64_t tsb = GetTopSideBearing(uint16_t(g));
            advanceHeightMax = std::max(advanceHeightMax, advanceHeight);
            minTsb = std::min(minTsb, tsb);
            minBsb = std::min(minBsb, advanceHeight - tsb - height);
            yMaxExtent = std::max(yMaxExtent, tsb + height);
        }
        boxXMin = std::min<int64_t>(boxXMin, xMin);
        boxYMin = std::min<int64_t>(boxYMin, yMin);
        boxXMax = std::max<int64_t>(boxXMax, xMax);
        boxYMax = std::max<int64_t>(boxYMax, yMax);
    }
    if (counted == 0) {
        // Nothing measured: every extreme is 0 rather than the starting values.
        minLsb = minRsb = xMaxExtent = minTsb = minBsb = yMaxExtent = 0;
        boxXMin = boxYMin = boxXMax = boxYMax = 0;
    }

    m_maxp.maxPoints = ClampToUInt16(maxPoints);
    m_maxp.maxContours = ClampToUInt16(maxContours);
    m_maxp.maxSizeOfInstructions = ClampToUInt16(maxInstructions);
    m_hhea.advanceWidthMax = ClampToUInt16(advanceWidthMax);
    m_hhea.minLeftSideBearing = ClampToInt16(minLsb);
    m_hhea.minRightSideBearing = ClampToInt16(minRsb);
    m_hhea.xMaxExtent = ClampToInt16(xMaxExtent);
    if (vertical) {
        m_vhea.advanceHeightMax = ClampToUInt16(advanceHeightMax);
        m_vhea.minTopSideBearing = ClampToInt16(minTsb);
        m_vhea.minBottomSideBearing = ClampToInt16(minBsb);
        m_vhea.yMaxExtent = ClampToInt16(yMaxExtent);
    }

    const int64_t em = m_head.unitsPerEm;
    if (eudcMode) {
        m_head.xMin = 0;
        m_head.xMax = ClampToInt16(em);
    } else if (m_nFontKind == kFontKindJapanese) {
        // A Japanese font's box covers the em square widened by what the glyphs reach
        // above the ascender and below the descender.
        m_head.xMin = ClampToInt16(std::min<int64_t>(boxXMin, 0));
        const int64_t spread = em + std::max<int64_t>(0, m_hhea.descender - boxYMin) + std::max<int64_t>(0, boxYMax - m_hhea.ascender);
        m_head.xMax = ClampToInt16(std::max(boxXMax, spread));
    } else {
        m_head.xMin = ClampToInt16(boxXMin);
        m_head.xMax = ClampToInt16(boxXMax);
    }
    m_head.yMin = ClampToInt16(boxYMin);
    m_head.yMax = ClampToInt16(boxYMax);
    m_head.macStyle = MacStyleOfSubfamily(m_strNames[kNameSubfamily]);
}
