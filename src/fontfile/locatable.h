#pragma once
// loca: where each glyph lies in glyf.

#include "platform/binaryreader.h"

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
};
