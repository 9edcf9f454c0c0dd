/*
 * Moves the table between bytes and struct through the shared field list, whose sizes are checked
 * at compile time. Parse asks for the full layout, while Serialize lets the version decide between
 * 6 and 32 bytes.
 */
#include "fontfile/maxptable.h"

namespace {

constexpr sfnt_maxp OfVersion(uint32_t version)
{
    sfnt_maxp m;
    m.version = version;
    return m;
}

} // namespace

// Version 0 is not 0.5, yet only 6 bytes are required: fields under IfStored are optional to the
// reader, so Parse checks for kSize itself.
static_assert(RequiredSize(sfnt_maxp{}) == sfnt_maxp::kShortSize);
static_assert(WrittenSize(OfVersion(0x00010000)) == sfnt_maxp::kSize);
static_assert(WrittenSize(OfVersion(sfnt_maxp::kVersion05)) == sfnt_maxp::kShortSize);

sfnt_maxp sfnt_maxp::Parse(BinaryReader in)
{
    if (in.size() < kSize)
        in.fail(QStringLiteral("maxp needs %1 bytes, the table has %2").arg(kSize).arg(in.size()));
    sfnt_maxp m = ReadFieldList<sfnt_maxp>(in);
    if (m.version == kVersion05) {
        // The limits are stored all the same; a version-0.5 label does not hide them.
        in.seek(kShortSize);
        // This list must stay in file order.
        for (uint16_t* limit : {&m.maxPoints, &m.maxContours, &m.maxCompositePoints, &m.maxCompositeContours,
                                &m.maxZones, &m.maxTwilightPoints, &m.maxStorage, &m.maxFunctionDefs,
                                &m.maxInstructionDefs, &m.maxStackElements, &m.maxSizeOfInstructions,
                                &m.maxComponentElements, &m.maxComponentDepth})
            *limit = in.u16();
    }
    return m;
}

void sfnt_maxp::Serialize(BinaryWriter& out) const
{
    WriteFieldList(out, *this);
}
