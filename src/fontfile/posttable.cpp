#include "fontfile/posttable.h"

sfnt_post sfnt_post::Parse(BinaryReader in)
{
    in.need(kSize);
    sfnt_post p;
    p.version = in.u32();
    p.italicAngle = in.u32();
    p.underlinePosition = in.i16();
    p.underlineThickness = in.i16();
    p.isFixedPitch = in.u32();
    p.minMemType42 = in.u32();
    p.maxMemType42 = in.u32();
    p.minMemType1 = in.u32();
    p.maxMemType1 = in.u32();
    return p;
}

void sfnt_post::Serialize(BinaryWriter& out) const
{
    out.u32(version);
    out.u32(italicAngle);
    out.i16(underlinePosition);
    out.i16(underlineThickness);
    out.u32(isFixedPitch);
    out.u32(minMemType42);
    out.u32(maxMemType42);
    out.u32(minMemType1);
    out.u32(maxMemType1);
}
