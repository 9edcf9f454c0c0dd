#pragma once
// hhea: the horizontal header (line metrics and the number of long metrics in hmtx).

#include "fontfile/fieldlist.h"

#include <array>
#include <cstdint>

struct sfnt_hhea {
    uint32_t version = 0;              // 0x00010000
    int16_t ascender = 0;
    int16_t descender = 0;             // negative below the baseline
    int16_t lineGap = 0;
    uint16_t advanceWidthMax = 0;
    int16_t minLeftSideBearing = 0;
    int16_t minRightSideBearing = 0;
    int16_t xMaxExtent = 0;
    int16_t caretSlopeRise = 0;
    int16_t caretSlopeRun = 0;
    int16_t caretOffset = 0;
    std::array<int16_t, 4> reserved{};
    int16_t metricDataFormat = 0;
    uint16_t numberOfHMetrics = 0;     // long (advance, lsb) pairs at the start of hmtx

    // The stored fields in file order (see fieldlist.h).
    template <class Fields, class Self>
    static constexpr void ListFields(Fields& f, Self& t)
    {
        f(t.version, t.ascender, t.descender, t.lineGap, t.advanceWidthMax, t.minLeftSideBearing,
          t.minRightSideBearing, t.xMaxExtent, t.caretSlopeRise, t.caretSlopeRun, t.caretOffset, t.reserved,
          t.metricDataFormat, t.numberOfHMetrics);
    }

    static constexpr size_t kSize = 36;
    // Throws FontFormatError when the table is shorter than 36 bytes.
    static sfnt_hhea Parse(BinaryReader table);
    // Appends the 36 bytes as held.
    void Serialize(BinaryWriter& out) const;
};
