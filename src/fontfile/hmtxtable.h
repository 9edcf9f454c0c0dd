#pragma once
// hmtx: advance widths and left side bearings. The first numberOfHMetrics glyphs
// have a long metric; the glyphs after them share the last advance and keep only a
// side bearing.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"
#include "platform/largebuffer.h"

#include <cstdint>
#include <utility>
#include <vector>

struct sfnt_longHorMetric {
    uint16_t advanceWidth = 0;
    int16_t lsb = 0;
};

struct sfnt_hmtx {
    std::vector<sfnt_longHorMetric> hMetrics;   // numberOfHMetrics pairs
    std::vector<int16_t> leftSideBearings;      // numGlyphs - numberOfHMetrics; empty when not fewer

    // Throws FontFormatError when the table does not hold the pairs and the trailing
    // side bearings, or when a font with glyphs has no long metric at all (every
    // glyph's advance would be undefined).
    static sfnt_hmtx Parse(BinaryReader table, uint16_t numberOfHMetrics, uint16_t numGlyphs);
    // Appends numberOfHMetrics pairs and, when numberOfHMetrics < numGlyphs, the
    // numGlyphs - numberOfHMetrics trailing side bearings. Arrays holding fewer than
    // that raise InvalidArgumentException.
    void Serialize(BinaryWriter& out, uint16_t numberOfHMetrics, uint16_t numGlyphs) const;
};

namespace fontfile_detail {

// The layout hmtx and vmtx share: count (advance, bearing) pairs, then, when count is
// below numGlyphs, numGlyphs - count further bearings.
template <class Metric, class Fill>
void ParseLongMetrics(BinaryReader& in, uint16_t count, uint16_t numGlyphs, std::vector<Metric>& pairs,
                      std::vector<int16_t>& trailing, Fill fill)
{
    if (count == 0 && numGlyphs > 0)
        in.fail(QStringLiteral("no long metric for %1 glyphs").arg(numGlyphs));
    const size_t trailingCount = count < numGlyphs ? size_t(numGlyphs - count) : 0;
    if (size_t(count) > in.remaining() / 4 || trailingCount > (in.remaining() - size_t(count) * 4) / 2)
        in.fail(QStringLiteral("%1 metrics and %2 side bearings run past the end").arg(count).arg(trailingCount));
    ResizeOnPresentPages(pairs, count);
    for (Metric& m : pairs) {
        const uint16_t advance = in.u16();
        fill(m, advance, in.i16());
    }
    trailing = in.i16Array(trailingCount);
}

// The writing counterpart of ParseLongMetrics.
template <class Metric, class Get>
void SerializeLongMetrics(BinaryWriter& out, uint16_t count, uint16_t numGlyphs, const std::vector<Metric>& pairs,
                          const std::vector<int16_t>& trailing, Get get)
{
    const size_t trailingCount = count < numGlyphs ? size_t(numGlyphs - count) : 0;
    if (pairs.size() < count || trailing.size() < trailingCount)
        throw InvalidArgumentException(QStringLiteral("メトリックス（hmtx・vmtx）の組が %1 個、サイドベアリングが %2 個しかなく、%3 個と %4 個を書き込めません。")
                                           .arg(pairs.size())
                                           .arg(trailing.size())
                                           .arg(count)
                                           .arg(trailingCount));
    for (size_t i = 0; i < count; ++i) {
        const auto [advance, bearing] = get(pairs[i]);
        out.u16(advance);
        out.i16(bearing);
    }
    for (size_t i = 0; i < trailingCount; ++i)
        out.i16(trailing[i]);
}

} // namespace fontfile_detail
