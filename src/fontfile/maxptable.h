#pragma once
// maxp: the glyph count and the limits of the TrueType interpreter. The version 1.0
// layout is kept whatever the version says.

#include "fontfile/fieldlist.h"

#include <cstdint>

struct sfnt_maxp {
    uint32_t version = 0;              // 0x00010000 (0x00005000 has only numGlyphs)
    uint16_t numGlyphs = 0;
    uint16_t maxPoints = 0;
    uint16_t maxContours = 0;
    uint16_t maxCompositePoints = 0;
    uint16_t maxCompositeContours = 0;
    uint16_t maxZones = 0;
    uint16_t maxTwilightPoints = 0;
    uint16_t maxStorage = 0;
    uint16_t maxFunctionDefs = 0;
    uint16_t maxInstructionDefs = 0;
    uint16_t maxStackElements = 0;
    uint16_t maxSizeOfInstructions = 0;
    uint16_t maxComponentElements = 0;
    uint16_t maxComponentDepth = 0;

    // Version 0.5 (the maxp of fonts without TrueType outlines) has only version
    // and numGlyphs.
    static constexpr uint32_t kVersion05 = 0x00005000;

    // The stored fields in file order (see fieldlist.h).
    template <class Fields, class Self>
    static constexpr void ListFields(Fields& f, Self& t)
    {
        f(t.version, t.numGlyphs);
        // Version 1.0 onwards: the limits.
        f.IfStored(t.version != kVersion05, t.maxPoints, t.maxContours, t.maxCompositePoints,
                   t.maxCompositeContours, t.maxZones, t.maxTwilightPoints, t.maxStorage, t.maxFunctionDefs,
                   t.maxInstructionDefs, t.maxStackElements, t.maxSizeOfInstructions, t.maxComponentElements,
                   t.maxComponentDepth);
    }

    static constexpr size_t kShortSize = 6;   // version and numGlyphs
    static constexpr size_t kSize = 32;
    // Reads version and all 14 limits whatever the version says: a TrueType font
    // needs them. A table of fewer than 32 bytes throws FontFormatError.
    static sfnt_maxp Parse(BinaryReader table);
    // Appends version and the 14 fields of the version 1.0 layout (32 bytes); a
    // version 0.5 table gets its 6 bytes only, so that the rewrite of such a table
    // never runs into the table behind it.
    void Serialize(BinaryWriter& out) const;
};
