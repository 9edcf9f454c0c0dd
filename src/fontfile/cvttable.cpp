/*
 * Turns the remaining bytes into signed words and writes them back in order.
 */
#include "fontfile/cvttable.h"

sfnt_cvt sfnt_cvt::Parse(BinaryReader in)
{
    sfnt_cvt t;
    t.values = in.i16Array(in.remaining() / 2);
    return t;
}

void sfnt_cvt::Serialize(BinaryWriter& out) const
{
    for (int16_t v : values)
        out.i16(v);
}
