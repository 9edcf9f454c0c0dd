#pragma once
// cmap format 2: high-byte mapping through subheaders, for double-byte encodings
// such as Shift-JIS.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <algorithm>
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

    static constexpr uint16_t kNoGlyph = 0xFFFF;

    // subtable runs from the subtable's start to the end of cmap. Throws
    // FontFormatError when the keys or the subheaders do not fit; the whole-subtable
    // copy stops at the end of cmap when the length field claims more.
    static sfnt_cmap_Format2 Parse(BinaryReader subtable);
    // Appends format, length, language, the keys, every subheader and then the
    // glyph-index words held behind the subheaders (from the whole-subtable copy);
    // the length written counts exactly those bytes.
    void Serialize(BinaryWriter& out) const;

    // The glyph of a code of one or two bytes: the high byte chooses the subheader
    // (subheader 0 serves the one-byte codes only), whose run the low byte indexes.
    // kNoGlyph for a code above 0xFFFF, a low byte outside the run, a subheader that
    // does not exist, a glyph id of 0, and a glyph id position outside the subtable
    // (a damaged idRangeOffset).
    uint16_t Lookup(uint32_t code) const;

    // Calls visit(code, glyph) for every code of a subheader's run that the lookup
    // reaches (low bytes past 0xFF are unreachable), by high byte; glyph as Lookup
    // gives it.
    template <typename Visit>
    void ForEachMapping(Visit&& visit) const
    {
        for (uint32_t high = 0; high < 256; ++high) {
            const size_t k = subHeaderKeys[high] / 8;
            if ((k == 0 && high != 0) || k >= subHeaders.size())
                continue;
            const sfnt_cmap_Format2_SubHeader& sh = subHeaders[k];
            const uint32_t last = std::min<uint32_t>(uint32_t(sh.firstCode) + sh.entryCount, 0x100);
            for (uint32_t low = sh.firstCode; low < last; ++low) {
                const uint32_t code = high << 8 | low;
                visit(code, Lookup(code));
            }
        }
    }
};
