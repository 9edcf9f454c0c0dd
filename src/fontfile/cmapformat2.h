#pragma once
// cmap format 2: high-byte mapping through subheaders, for double-byte encodings
// such as Shift-JIS.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <array>
#include <cstdint>
#include <vector>

struct sfnt_cmap_Format2_SubHeader {
    uint16_t firstCode = 0;
    uint16_t entryCount = 0;
    uint16_t idDelta = 0;              // stored as read; added modulo 65536
    uint16_t idRangeOffset = 0;        // bytes from this field to the first glyph id of the run
};

struct sfnt_cmap_Format2 {
    uint16_t format = 2;
    uint16_t length = 0;
    uint16_t language = 0;
    std::array<uint16_t, 256> subHeaderKeys{};   // subheader index × 8, by high byte
    std::vector<sfnt_cmap_Format2_SubHeader> subHeaders;   // (largest key / 8) + 1 of them
    // The whole subtable again as length / 2 words, through which idRangeOffset is
    // resolved (a word position is 3 + 256 + 4 × subheader + 3 + idRangeOffset / 2 + index).
    std::vector<uint16_t> words;

    // subtable runs from the subtable's start to the end of cmap. Throws
    // FontFormatError when the keys or the subheaders do not fit; the whole-subtable
    // copy stops at the end of cmap when the length field claims more.
    static sfnt_cmap_Format2 Parse(BinaryReader subtable);
    // Appends format, length, language, the keys, every subheader and then the
    // glyph-index words held behind the subheaders (from the whole-subtable copy);
    // the length written counts exactly those bytes.
    void Serialize(BinaryWriter& out) const;
};
