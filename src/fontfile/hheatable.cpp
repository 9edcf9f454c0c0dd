/*
 * Reads and writes hhea through one field list, which fixes the order.
 */
#include "fontfile/hheatable.h"

static_assert(RequiredSize(sfnt_hhea{}) == sfnt_hhea::kSize);

sfnt_hhea sfnt_hhea::Parse(BinaryReader in)
{
    return ReadFieldList<sfnt_hhea>(in);
}

void sfnt_hhea::Serialize(BinaryWriter& out) const
{
    WriteFieldList(out, *this);
}
