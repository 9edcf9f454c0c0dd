#pragma once
// vhea: the vertical header, the same shape as hhea with vertical meanings.

#include "fontfile/fieldlist.h"

#include <array>
#include <cstdint>

struct sfnt_vhea {
    uint32_t version = 0;              // 0x00010000 or 0x00011000
    int16_t vertTypoAscender = 0;      // half the advance height in CJK fonts
    int16_t vertTypoDescender = 0;
    int16_t vertTypoLineGap = 0;
    uint16_t advanceHeightMax = 0;
    int16_t minTopSideBearing = 0;
    int16_t minBottomSideBearing = 0;
    int16_t yMaxExtent = 0;
    int16_t caretSlopeRise = 0;
    int16_t caretSlopeRun = 0;
    int16_t caretOffset = 0;
    std::array<int16_t, 4> reserved{};
    int16_t metricDataFormat = 0;
    uint16_t numOfLongVerMetrics = 0;  // long (advance height, top side bearing) pairs in vmtx

    // The stored fields in file order (see fieldlist.h).
    template <class Fields, class Self>
    static constexpr void ListFields(Fields& f, Self& t)
    {
        f(t.version, t.vertTypoAscender, t.vertTypoDescender, t.vertTypoLineGap, t.advanceHeightMax,
          t.minTopSideBearing, t.minBottomSideBearing, t.yMaxExtent, t.caretSlopeRise, t.caretSlopeRun,
          t.caretOffset, t.reserved, t.metricDataFormat, t.numOfLongVerMetrics);
    }

    static constexpr size_t kSize = 36;
    // Throws FontFormatError when the table is shorter than 36 bytes.
    static sfnt_vhea Parse(BinaryReader table);
    // Appends the 36 bytes as held.
    void Serialize(BinaryWriter& out) const;
};
