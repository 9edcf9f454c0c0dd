#include "fontfile/maxptable.h"

namespace {

constexpr sfnt_maxp OfVersion(uint32_t version)
{
    sfnt_maxp m;
    m.version = version;
    return m;
}

} // namespace

static_assert(RequiredSize(sfnt_maxp{}) == sfnt_maxp::kShortSize);
static_assert(WrittenSize(OfVersion(0x00010000)) == sfnt_maxp::kSize);
static_assert(WrittenSize(OfVersion(sfnt_maxp::kVersion05)) == sfnt_maxp::kShortSize);

sfnt_maxp sfnt_maxp::Parse(BinaryReader in)
{
    return ReadFieldList<sfnt_maxp>(in);
}

void sfnt_maxp::Serialize(BinaryWriter& out) const
{
    WriteFieldList(out, *this);
}
