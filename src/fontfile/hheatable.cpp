#include "fontfile/hheatable.h"

sfnt_hhea sfnt_hhea::Parse(BinaryReader in)
{
    in.need(kSize);
    sfnt_hhea h;
    h.version = in.u32();
    h.ascender = in.i16();
    h.descender = in.i16();
    h.lineGap = in.i16();
    h.advanceWidthMax = in.u16();
    h.minLeftSideBearing = in.i16();
    h.minRightSideBearing = in.i16();
    h.xMaxExtent = in.i16();
    h.caretSlopeRise = in.i16();
    h.caretSlopeRun = in.i16();
    h.caretOffset = in.i16();
    for (int16_t& r : h.reserved)
        r = in.i16();
    h.metricDataFormat = in.i16();
    h.numberOfHMetrics = in.u16();
    return h;
}

void sfnt_hhea::Serialize(BinaryWriter& out) const
{
    out.u32(version);
    out.i16(ascender);
    out.i16(descender);
    out.i16(lineGap);
    out.u16(advanceWidthMax);
    out.i16(minLeftSideBearing);
    out.i16(minRightSideBearing);
    out.i16(xMaxExtent);
    out.i16(caretSlopeRise);
    out.i16(caretSlopeRun);
    out.i16(caretOffset);
    for (int16_t r : reserved)
        out.i16(r);
    out.i16(metricDataFormat);
    out.u16(numberOfHMetrics);
}
