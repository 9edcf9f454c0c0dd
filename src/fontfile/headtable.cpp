#include "fontfile/headtable.h"

#include "fontfile/fontnumbers.h"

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

void sfnt_head::Serialize(BinaryWriter& out) const
{
    out.u32(version);
    out.u32(fontRevision);
    out.u32(checkSumAdjustment);
    out.u32(magicNumber);
    out.u16(flags);
    out.u16(unitsPerEm);
    out.i64(created);
    out.i64(modified);
    out.i16(xMin);
    out.i16(yMin);
    out.i16(xMax);
    out.i16(yMax);
    out.u16(macStyle);
    out.u16(lowestRecPPEM);
    out.i16(fontDirectionHint);
    out.i16(indexToLocFormat);
    out.i16(glyphDataFormat);
}
