#pragma once
// gasp: which sizes are grid-fitted and anti-aliased.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <cstdint>
#include <vector>

struct sfnt_gaspRange {
    uint16_t rangeMaxPPEM = 0;         // upper end of the size range, pixels per em (0xFFFF: all larger)
    uint16_t rangeGaspBehavior = 0;    // bit 0 grid-fit, bit 1 grey-scale (version 1: bits 2 and 3 too)
};

struct sfnt_gasp {
    uint16_t version = 0;
    uint16_t numRanges = 0;
    std::vector<sfnt_gaspRange> ranges;

    // Throws FontFormatError when the ranges do not fit in the table.
    static sfnt_gasp Parse(BinaryReader table);
    // Appends version, numRanges and numRanges ranges; fewer held raise
    // InvalidArgumentException.
    void Serialize(BinaryWriter& out) const;
};
