#pragma once
// vmtx: advance heights and top side bearings, laid out as hmtx.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <cstdint>
#include <vector>

struct sfnt_longVerMetric {
    uint16_t advanceHeight = 0;
    int16_t topSideBearing = 0;
};

struct sfnt_vmtx {
    std::vector<sfnt_longVerMetric> vMetrics;   // numOfLongVerMetrics pairs
    std::vector<int16_t> topSideBearings;       // numGlyphs - numOfLongVerMetrics; empty when not fewer

    // Throws FontFormatError as sfnt_hmtx::Parse does.
    static sfnt_vmtx Parse(BinaryReader table, uint16_t numOfLongVerMetrics, uint16_t numGlyphs);
    // Appends as sfnt_hmtx::Serialize does.
    void Serialize(BinaryWriter& out, uint16_t numOfLongVerMetrics, uint16_t numGlyphs) const;
};
