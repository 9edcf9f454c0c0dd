#include "fontfile/vheatable.h"

sfnt_vhea sfnt_vhea::Parse(BinaryReader in)
{
    in.need(kSize);
    sfnt_vhea v;
    v.version = in.u32();
    v.vertTypoAscender = in.i16();
    v.vertTypoDescender = in.i16();
    v.vertTypoLineGap = in.i16();
    v.advanceHeightMax = in.u16();
    v.minTopSideBearing = in.i16();
    v.minBottomSideBearing = in.i16();
    v.yMaxExtent = in.i16();
    v.caretSlopeRise = in.i16();
    v.caretSlopeRun = in.i16();
    v.caretOffset = in.i16();
    for (int16_t& r : v.reserved)
        r = in.i16();
    v.metricDataFormat = in.i16();
    v.numOfLongVerMetrics = in.u16();
    return v;
}

void sfnt_vhea::Serialize(BinaryWriter& out) const
{
    out.u32(version);
    out.i16(vertTypoAscender);
    out.i16(vertTypoDescender);
    out.i16(vertTypoLineGap);
    out.u16(advanceHeightMax);
    out.i16(minTopSideBearing);
    out.i16(minBottomSideBearing);
    out.i16(yMaxExtent);
    out.i16(caretSlopeRise);
    out.i16(caretSlopeRun);
    out.i16(caretOffset);
    for (int16_t r : reserved)
        out.i16(r);
    out.i16(metricDataFormat);
    out.u16(numOfLongVerMetrics);
}
