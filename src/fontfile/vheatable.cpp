/*
 * Reads and writes the 36-byte vertical header through its one field list.
 */
#include "fontfile/vheatable.h"

static_assert(RequiredSize(sfnt_vhea{}) == sfnt_vhea::kSize);

sfnt_vhea sfnt_vhea::Parse(BinaryReader in)
{
    return ReadFieldList<sfnt_vhea>(in);
}

void sfnt_vhea::Serialize(BinaryWriter& out) const
{
    WriteFieldList(out, *this);
}
