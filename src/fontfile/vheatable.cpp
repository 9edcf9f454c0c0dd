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
