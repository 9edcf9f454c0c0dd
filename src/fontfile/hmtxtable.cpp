/*
 * Ties the metric layout shared with vmtx to hmtx's own pair type: the lambdas only store or fetch
 * an advance and a bearing, while the templates count and check.
 */
#include "fontfile/hmtxtable.h"

sfnt_hmtx sfnt_hmtx::Parse(BinaryReader in, uint16_t numberOfHMetrics, uint16_t numGlyphs)
{
    sfnt_hmtx t;
    // For 3 long metrics and 5 glyphs: 3 pairs, then 2 bearings, 16 bytes.
    fontfile_detail::ParseLongMetrics(in, numberOfHMetrics, numGlyphs, t.hMetrics, t.leftSideBearings,
                                      [](sfnt_longHorMetric& m, uint16_t advance, int16_t bearing) {
                                          m.advanceWidth = advance;
                                          m.lsb = bearing;
                                      });
    return t;
}

void sfnt_hmtx::Serialize(BinaryWriter& out, uint16_t numberOfHMetrics, uint16_t numGlyphs) const
{
    fontfile_detail::SerializeLongMetrics(out, numberOfHMetrics, numGlyphs, hMetrics, leftSideBearings,
                                          [](const sfnt_longHorMetric& m) { return std::pair(m.advanceWidth, m.lsb); });
}
