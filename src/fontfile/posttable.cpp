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
