/*
 * Ties the vertical metrics to the long-metrics routines of hmtx, adding only the lambdas that
 * fill or read one pair.
 */
#include "fontfile/vmtxtable.h"

#include "fontfile/hmtxtable.h"

sfnt_vmtx sfnt_vmtx::Parse(BinaryReader in, uint16_t numOfLongVerMetrics, uint16_t numGlyphs)
{
    sfnt_vmtx t;
    // The table stores neither count, so both must come from the caller. With 3 long metrics and 5
    // glyphs, 3 pairs are followed by 2 bearings.
    fontfile_detail::ParseLongMetrics(in, numOfLongVerMetrics, numGlyphs, t.vMetrics, t.topSideBearings,
                                      [](sfnt_longVerMetric& m, uint16_t advance, int16_t bearing) {
                                          m.advanceHeight = advance;
                                          m.topSideBearing = bearing;
                                      });
    return t;
}

void sfnt_vmtx::Serialize(BinaryWriter& out, uint16_t numOfLongVerMetrics, uint16_t numGlyphs) const
{
    fontfile_detail::SerializeLongMetrics(
        out, numOfLongVerMetrics, numGlyphs, vMetrics, topSideBearings,
        [](const sfnt_longVerMetric& m) { return std::pair(m.advanceHeight, m.topSideBearing); });
}
