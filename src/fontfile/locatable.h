#pragma once
// loca: where each glyph lies in glyf.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <cstdint>
#include <vector>

struct sfnt_loca {
    // numGlyphs + 1 entries as stored: byte offsets in the long format, half the byte
    // offset in the short format (not doubled here; the glyph lookup doubles them).
    std::vector<uint32_t> offsets;
    bool longFormat = false;           // head.indexToLocFormat != 0

    // Reads numGlyphs + 1 entries; throws FontFormatError when the table does not hold
    // them (bytes after them are ignored).
    static sfnt_loca Parse(BinaryReader table, bool longFormat, uint16_t numGlyphs);
    // Appends numGlyphs + 1 entries, 4 bytes each in the long format and 2 bytes
    // (the held half-offsets) in the short one. Fewer entries held, or a short-format
    // entry above 0xFFFF (a glyf grown past what 16-bit half-offsets reach), raise
    // InvalidArgumentException.
    void Serialize(BinaryWriter& out, bool longEntries, uint16_t numGlyphs) const;
};
