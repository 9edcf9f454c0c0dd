#pragma once
// The font-wide extremes that follow from the glyphs (maxp's largest glyph, the hhea
// and vhea extremes, the head box), measured one simple glyph at a time. A save
// measures each glyph as it lays glyf out, from what the encoder has just written
// or from the header of a glyph it keeps, so that nothing is read back afterwards;
// RecalcFontMetrics walks a finished glyf with the same measure.

#include "fontfile/glyftable.h"

#include <cstddef>
#include <cstdint>

class CKanvelDoc;

class FontMetricsWalk {
public:
    // The side bearings and advances are the document's at the time each glyph is added.
    explicit FontMetricsWalk(const CKanvelDoc& doc);

    // One simple glyph with contours, by its stored fields.
    void Add(uint16_t glyphIndex, const SimpleGlyphSummary& glyph);
    // The extremes into maxp, hhea, vhea (when the font has it) and head's box; every
    // extreme 0 when no glyph was added. In EUDC mode the box spans 0 to unitsPerEm
    // horizontally; a Japanese font's spans the em widened by what the glyphs reach
    // above the ascender and below the descender. head.macStyle follows the subfamily.
    void Apply(CKanvelDoc& doc, bool eudcMode) const;

private:
    const CKanvelDoc& m_doc;
    bool m_vertical = false;
    size_t m_counted = 0;
    int64_t m_maxPoints = 0, m_maxContours = 0, m_maxInstructions = 0;
    int64_t m_advanceWidthMax = 0, m_minLsb = INT64_MAX, m_minRsb = INT64_MAX, m_xMaxExtent = INT64_MIN;
    int64_t m_advanceHeightMax = 0, m_minTsb = INT64_MAX, m_minBsb = INT64_MAX, m_yMaxExtent = INT64_MIN;
    int64_t m_boxXMin = INT64_MAX, m_boxYMin = INT64_MAX, m_boxXMax = INT64_MIN, m_boxYMax = INT64_MIN;
};
