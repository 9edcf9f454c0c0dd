#pragma once
// The glyph programs the program writes when hinting is on. Straight vertical and
// horizontal edges of the outline are found, each edge that starts a black stem is
// paired with the nearest edge that ends it (at most 127 units away), and every stem
// group becomes one CALL of the default font program (functions 0 to 19): the stem's
// first edge is rounded to the grid, the far edge is linked to it at the control value
// of the stem's width in font units (entries 1 to 127, scaled by the default prep),
// and the other edges on either line are aligned. x stems first, then y stems, then
// every untouched point is interpolated.
//
// The programs are only meaningful with the default fpgm, prep and cvt
// (defaulttables.h); a font with hinting tables of its own must get none.

#include "fontfile/maxptable.h"
#include "geometry/glyphpoint.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// A pass whose pushed values outnumber this contributes nothing.
inline constexpr size_t kMaxHintStackValues = 6144;

// One straight edge between two consecutive points of a contour. For a vertical edge
// x is its position and (y, otherEnd) its span; for a horizontal edge y is its
// position and (x, otherEnd) its span.
struct GLYPHINST {
    int32_t firstPoint = 0;            // index in the outline of the edge's first point
    int32_t secondPoint = 0;           // the following point (the contour start for the closing edge)
    int16_t x = 0;
    int16_t y = 0;
    int16_t otherEnd = 0;
    int32_t done = 0;                  // taken into another edge's group
};

// The edges of one pass: rising (vertical edges going up, horizontal edges going right)
// and falling (the opposite). horizontal selects the second pass.
struct HintEdges {
    std::vector<GLYPHINST> rising;
    std::vector<GLYPHINST> falling;
};
[[nodiscard]] HintEdges CollectHintEdges(const std::vector<CGlyphPoint>& outline, bool horizontal);

// The two passes: vertical edges (x stems), then horizontal edges (y stems).
inline HintEdges CollectHintPointsFirstPass(const std::vector<CGlyphPoint>& outline)
{
    return CollectHintEdges(outline, false);
}
inline HintEdges CollectHintPointsSecondPass(const std::vector<CGlyphPoint>& outline)
{
    return CollectHintEdges(outline, true);
}

// One pass turned into stack values (function number first, then its arguments, per
// CALL) and its CALL bytes. pointNumber maps outline indices to point numbers in the
// written glyph.
struct HintPass {
    std::vector<uint16_t> values;
    std::vector<uint8_t> calls;
};
[[nodiscard]] HintPass GenerateHintPass(HintEdges edges, bool horizontal, std::span<const int32_t> pointNumber);
inline HintPass GenerateHintsFirstPass(HintEdges edges, std::span<const int32_t> pointNumber)
{
    return GenerateHintPass(std::move(edges), false, pointNumber);
}
inline HintPass GenerateHintsSecondPass(HintEdges edges, std::span<const int32_t> pointNumber)
{
    return GenerateHintPass(std::move(edges), true, pointNumber);
}

// Appends a pass: its values pushed last to first in runs of bytes or words, then its
// CALLs. Nothing when it has more than kMaxHintStackValues values, or a value a word
// push cannot carry (above 32767: pushed words are signed). Returns whether it was
// appended.
bool MakeGlyphInstruction_Instruction(std::vector<uint8_t>& program, const HintPass& pass);

// The glyph program of an outline (points outside complete contours do not count and
// are not numbered, as the glyph writer leaves them out), and the deepest interpreter
// stack it needs. Empty (depth 0) when the program would be 65536 bytes or longer.
struct GlyphProgram {
    std::vector<uint8_t> bytes;
    uint16_t maxStackDepth = 0;
};
[[nodiscard]] GlyphProgram GenerateGlyphProgram(const std::vector<CGlyphPoint>& outline);

// Whether a font's fpgm, prep and cvt tables (their bytes as stored, padding aside)
// are exactly the defaults the glyph programs rely on.
[[nodiscard]] bool AreDefaultHintingTables(std::span<const uint8_t> fpgm, std::span<const uint8_t> prep,
                                           std::span<const uint8_t> cvt);

// Raises maxp's limits so that the default font program, the default prep and glyph
// programs needing stackDepth values run: at least 20 function definitions, one zone,
// and a stack for the deepest of them. Never lowers a limit; nothing for a version-0.5
// maxp (no such limits).
void CoverDefaultHintingInMaxp(sfnt_maxp& maxp, uint16_t stackDepth);
