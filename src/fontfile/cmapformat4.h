#pragma once
// cmap format 4: segment mapping of the Basic Multilingual Plane.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <cstdint>
#include <vector>

struct sfnt_cmap_Format4 {
    uint16_t format = 4;
    uint16_t length = 0;
    uint16_t language = 0;
    uint16_t segCountX2 = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
    uint16_t reservedPad = 0;
    std::vector<uint16_t> endCode;     // segCount each
    std::vector<uint16_t> startCode;
    std::vector<uint16_t> idDelta;     // added modulo 65536
    // idRangeOffset (segCount words) immediately followed by glyphIdArray, so that an
    // idRangeOffset resolves against this one buffer as the format prescribes: the
    // glyph id of code c in segment i is word i + idRangeOffset[i] / 2 + (c - startCode[i]).
    std::vector<uint16_t> idRangeOffsetAndGlyphIdArray;

    size_t SegCount() const { return segCountX2 / 2; }

    // subtable runs from the subtable's start to the end of cmap. distanceToNext is the
    // distance in bytes to the next subtable (or to the end of cmap), taken as 16 bits:
    // the glyph ids are read up to whichever of the length field and that distance
    // reaches further, and never past the end of cmap, so a length field that
    // undercounts still gives the glyph ids before the next subtable. Throws
    // FontFormatError when the segment arrays do not fit.
    static sfnt_cmap_Format4 Parse(BinaryReader subtable, uint16_t distanceToNext);

    // Appends the subtable with every held word of idRangeOffset and glyphIdArray.
    // The length written counts those bytes (so a subtable whose length field
    // undercounted its glyph ids is written with the length it needs); search
    // fields, language and pad are written as held. Segment arrays shorter than
    // segCount, or a subtable past 65535 bytes, raise InvalidArgumentException.
    void Serialize(BinaryWriter& out) const;
};
