#include "fontfile/maxptable.h"

sfnt_maxp sfnt_maxp::Parse(BinaryReader in)
{
    in.need(kShortSize);
    sfnt_maxp m;
    m.version = in.u32();
    m.numGlyphs = in.u16();
    if (in.remaining() < kSize - kShortSize)
        return m;
    m.maxPoints = in.u16();
    m.maxContours = in.u16();
    m.maxCompositePoints = in.u16();
    m.maxCompositeContours = in.u16();
    m.maxZones = in.u16();
    m.maxTwilightPoints = in.u16();
    m.maxStorage = in.u16();
    m.maxFunctionDefs = in.u16();
    m.maxInstructionDefs = in.u16();
    m.maxStackElements = in.u16();
    m.maxSizeOfInstructions = in.u16();
    m.maxComponentElements = in.u16();
    m.maxComponentDepth = in.u16();
    return m;
}

void sfnt_maxp::Serialize(BinaryWriter& out) const
{
    out.u32(version);
    out.u16(numGlyphs);
    if (version == kVersion05)
        return;
    out.u16(maxPoints);
    out.u16(maxContours);
    out.u16(maxCompositePoints);
    out.u16(maxCompositeContours);
    out.u16(maxZones);
    out.u16(maxTwilightPoints);
    out.u16(maxStorage);
    out.u16(maxFunctionDefs);
    out.u16(maxInstructionDefs);
    out.u16(maxStackElements);
    out.u16(maxSizeOfInstructions);
    out.u16(maxComponentElements);
    out.u16(maxComponentDepth);
}
