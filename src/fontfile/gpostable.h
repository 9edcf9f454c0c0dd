#pragma once
// GPOS as the program would build it: the common layout lists (the same record as
// GSUB's) and one mark-to-base positioning subtable of format 1 with one mark
// class. No part of the program fills it yet; the writer exists for the fonts the
// program builds from scratch.

#include "fontfile/gsubtable.h"
#include "platform/binarywriter.h"

#include <cstdint>
#include <vector>

// A glyph with its anchor point, font units.
struct LMT_AnchorGlyph {
    uint16_t glyph = 0;
    int16_t x = 0;
    int16_t y = 0;
};

// The mark-to-base subtable: its six header fields as held (offsets from the start
// of the subtable, which the builder computes for the layout the writer produces:
// header, mark coverage, base coverage, MarkArray, BaseArray), then the marks and
// the bases in coverage order.
struct LMT_MarkBasePos {
    uint16_t posFormat = 1;
    uint16_t markCoverageOffset = 0;
    uint16_t baseCoverageOffset = 0;
    uint16_t classCount = 1;
    uint16_t markArrayOffset = 0;
    uint16_t baseArrayOffset = 0;
    std::vector<LMT_AnchorGlyph> marks;
    std::vector<LMT_AnchorGlyph> bases;
};

// Appends the GPOS table: the header (major and minor version from the record's
// 32-bit version, the three list offsets where the lists land), the three lists
// (as LMT_LayoutTable writes them), then the mark-to-base subtable: its header,
// both coverages (format 1), the MarkArray (class 0 and one anchor per mark) and
// the BaseArray (one anchor per base), every anchor of format 1.
void SerializeGpos(const LMT_LayoutTable& lists, const LMT_MarkBasePos& markBase, BinaryWriter& out);
