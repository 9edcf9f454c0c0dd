#pragma once
// What the document keeps of the glyph read last, and the contour marks set on an
// outline before it is written. The reading itself is a part of CKanvelDoc
// (glyphread.cpp), because it works on the document's decoded tables.

#include "document/glyphpoint.h"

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

// Flags of a stored simple glyph's points.
inline constexpr uint8_t kGlyfOnCurve = 0x01;
inline constexpr uint8_t kGlyfXShort = 0x02;          // x is one unsigned byte
inline constexpr uint8_t kGlyfYShort = 0x04;
inline constexpr uint8_t kGlyfRepeat = 0x08;          // the next byte repeats this flag
inline constexpr uint8_t kGlyfXSameOrPositive = 0x10;
inline constexpr uint8_t kGlyfYSameOrPositive = 0x20;

// Flags of a composite glyph's component records.
inline constexpr uint16_t kComponentArgsAreWords = 0x0001;
inline constexpr uint16_t kComponentHaveScale = 0x0008;
inline constexpr uint16_t kComponentMoreComponents = 0x0020;
inline constexpr uint16_t kComponentHaveXYScale = 0x0040;
inline constexpr uint16_t kComponentHaveTwoByTwo = 0x0080;
inline constexpr uint16_t kComponentHaveInstructions = 0x0100;

// A glyph of the editor never holds more points than a glyf record can count
// (endPtsOfContours are 16-bit): a composite whose components would add up to more
// is read up to the last component that fits.
inline constexpr size_t kMaxGlyphPoints = 0xFFFF;

// The contour marks around the writing of an outline (on any point array; the
// document's view-state forms call these):
// Sets kPointIncomplete on every point outside a complete contour: points before
// a contour start, and a start with the points after it when another start or the
// end of the array comes before a contour end.
void MarkPointsOutsideContours(std::vector<CGlyphPoint>& points);
// Clears kPointIncomplete on every point.
void ClearOutsideContourMarks(std::vector<CGlyphPoint>& points);
// Contour starts without kPointIncomplete.
int32_t CountOutputContours(const std::vector<CGlyphPoint>& points);
// The box of the points without kPointIncomplete; false with all four 0 when there
// is no such point.
bool GetOutlineBounds(const std::vector<CGlyphPoint>& points, int16_t& xMin, int16_t& yMin, int16_t& xMax,
                      int16_t& yMax);
