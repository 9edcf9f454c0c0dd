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
