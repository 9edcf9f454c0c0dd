/*
 * Copies the fixed header between bytes and struct through its field list.
 */
#include "fontfile/posttable.h"

static_assert(RequiredSize(sfnt_post{}) == sfnt_post::kSize);

sfnt_post sfnt_post::Parse(BinaryReader in)
{
    return ReadFieldList<sfnt_post>(in);
}

void sfnt_post::Serialize(BinaryWriter& out) const
{
    WriteFieldList(out, *this);
}
