#pragma once
// mort: the old Apple glyph metamorphosis table, as written by Japanese font tools
// for vertical forms: a fixed 76-byte header (one chain, one non-contextual
// substitution subtable) followed by a lookup of (glyph, vertical glyph) pairs.
// Only that layout is understood; the header is kept as read so that it can be
// written back.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <array>
#include <cstdint>
#include <vector>

struct sfnt_mort_Pair {
    uint16_t glyph = 0;
    uint16_t vertGlyph = 0;            // the glyph's vertical form
};

struct sfnt_mort {
    // The 76-byte header in the program's own split: 14 u32, one u16, two u32 and five
    // u16. The five u16 are the lookup's binary-search header (unitSize, nUnits,
    // searchRange, entrySelector, rangeShift); nUnits is the number of pairs.
    std::array<uint32_t, 14> header32{};
    uint16_t header16 = 0;
    std::array<uint32_t, 2> header32b{};
    std::array<uint16_t, 5> binSrchHeader{};
    std::vector<sfnt_mort_Pair> pairs;

    static constexpr size_t kHeaderSize = 76;
    // More pairs than this are kept sorted by glyph and searched by halving.
    static constexpr size_t kLinearSearchLimit = 9999;

    uint16_t PairCount() const { return binSrchHeader[1]; }
    // Throws FontFormatError when the header or the announced pairs do not fit.
    static sfnt_mort Parse(BinaryReader table);
    // Appends the 76-byte header as held and the pairs. Pairs held in a number other
    // than the header's count raise InvalidArgumentException (the table would not
    // read back).
    void Serialize(BinaryWriter& out) const;
};
