/*
 * Reads and writes head through the one field list sfnt_head declares.
 */
#include "fontfile/headtable.h"

#include "fontfile/fontnumbers.h"

static_assert(RequiredSize(sfnt_head{}) == sfnt_head::kSize);

sfnt_head sfnt_head::Parse(BinaryReader in)
{
    return ReadFieldList<sfnt_head>(in);
}

double sfnt_head::FontRevisionValue() const
{
    // The signed cast matters: 0xFFFF8000 gives -0.5.
    return FixedToDouble(int32_t(fontRevision));
}

void sfnt_head::Serialize(BinaryWriter& out) const
{
    WriteFieldList(out, *this);
}
