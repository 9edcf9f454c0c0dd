#pragma once
// What the document keeps of the glyph read last, and the contour marks set on an
// outline before it is written. The reading itself is a part of CKanvelDoc
// (glyphread.cpp), because it works on the document's decoded tables.

#include "fontfile/glyftable.h"
#include "geometry/glyphpoint.h"

#include <cstdint>
#include <vector>

// The data of the simple glyph read last, besides its header (CKanvelDoc's
// m_lastGlyphHeader). Replaced by every read; valid until the next one.
struct KvGlyphScratch {
    std::vector<uint8_t> instructions;    // instructionLength bytes of the glyph's program
    std::vector<uint8_t> flags;           // one flag byte per point, repeats expanded
    std::vector<int16_t> xCoordinates;    // absolute, font units; contours rotated as the outline is
    std::vector<int16_t> yCoordinates;
    uint32_t pointDataBytes = 0;          // bytes the flags and coordinates took in the file

    uint16_t InstructionLength() const { return uint16_t(instructions.size()); }
};
