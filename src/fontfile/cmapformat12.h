#pragma once
// cmap format 12: sequential groups over the whole Unicode range.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <cstdint>
#include <vector>

struct sfnt_cmap_Format12_Group {
    uint32_t startCharCode = 0;
    uint32_t endCharCode = 0;
    uint32_t startGlyphID = 0;         // glyph of startCharCode; the next codes take the next glyphs
};

struct sfnt_cmap_Format12 {
    uint16_t format = 12;
    uint16_t reserved = 0;
    uint32_t length = 0;
    uint32_t language = 0;
    uint32_t numGroups = 0;
    std::vector<sfnt_cmap_Format12_Group> groups;

    static constexpr uint16_t kNoGlyph = 0xFFFF;

    // subtable runs from the subtable's start to the end of cmap. Throws
    // FontFormatError when the groups do not fit.
    static sfnt_cmap_Format12 Parse(BinaryReader subtable);
    // Appends the subtable with every held group; length and numGroups are written
    // for the groups held.
    void Serialize(BinaryWriter& out) const;

    // The glyph of code through the groups, kNoGlyph when no group covers it. The
    // groups are searched by halving on their start codes (sorted in valid fonts), and
    // the group found and its two neighbours are tried; a glyph id that comes out as
    // 0xFFFF in 16 bits counts as none. No groups: kNoGlyph.
    uint16_t Lookup(uint32_t code) const;
};
