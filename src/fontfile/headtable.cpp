#include "fontfile/headtable.h"

#include "document/kanveldocuty.h"

sfnt_head sfnt_head::Parse(BinaryReader in)
{
    in.need(kSize);
    sfnt_head h;
    h.version = in.u32();
    h.fontRevision = in.u32();
    h.checkSumAdjustment = in.u32();
    h.magicNumber = in.u32();
    h.flags = in.u16();
    h.unitsPerEm = in.u16();
    h.created = in.i64();
    h.modified = in.i64();
    h.xMin = in.i16();
    h.yMin = in.i16();
    h.xMax = in.i16();
    h.yMax = in.i16();
    h.macStyle = in.u16();
    h.lowestRecPPEM = in.u16();
    h.fontDirectionHint = in.i16();
    h.indexToLocFormat = in.i16();
    h.glyphDataFormat = in.i16();
    return h;
}

double sfnt_head::FontRevisionValue() const
{
    return FixedToDouble(int32_t(fontRevision));
}
