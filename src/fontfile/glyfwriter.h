#pragma once
// Encoding an outline as a simple TrueType glyph: the header with the box, the end
// points, the instructions, the packed flags and the x and y deltas.

#include "geometry/glyphpoint.h"

#include <cstdint>
#include <span>
#include <vector>

// The box of the written points (after the shift); all 0 without contours.
struct GlyphBox {
    int16_t xMin = 0;
    int16_t yMin = 0;
    int16_t xMax = 0;
    int16_t yMax = 0;

    bool IsEmpty() const { return xMin == 0 && yMin == 0 && xMax == 0 && yMax == 0; }
};

struct EncodedGlyph : GlyphBox {
    std::vector<uint8_t> bytes;        // the glyph record, zero-padded to a multiple of 4; empty without contours
};

class BinaryWriter;

// Longest run of one flag that a single repeat count byte covers.
inline constexpr int kMaxFlagRepeat = 255;

// Encodes the complete contours of an outline (points in contour order with the
// contour start and end flags; points outside a complete contour are left out, as
// MarkPointsOutsideContours finds them), shifted by (dx, dy). The outline itself
// is not changed. Flags carry on-curve, the short-vector and same-or-positive bits,
// and runs of one flag are packed with repeat counts of at most 255. Each
// coordinate is a delta from the previous point (the first from 0): 0 takes no
// byte, -255..255 one byte, anything else two.
//
// Raises InvalidArgumentException for what the format cannot hold: more than
// 65535 points or 32767 contours, more than 65535 instruction bytes, a point
// shifted off the 16-bit range, or two neighbouring points more than 32767 units
// apart (a 16-bit delta would wrap, and readers that do not wrap would place the
// point elsewhere).
[[nodiscard]] EncodedGlyph EncodeSimpleGlyph(const std::vector<CGlyphPoint>& outline,
                                             std::span<const uint8_t> instructions, int16_t dx, int16_t dy);

// The packed flag bytes of a sequence of point flags: the repeat bit (0x08) and a
// count follow a flag whose next flags are equal, up to 255 repeats per count.
[[nodiscard]] std::vector<uint8_t> PackGlyphFlags(std::span<const uint8_t> flags);
// The same, written at the end of out.
void AppendPackedGlyphFlags(BinaryWriter& out, std::span<const uint8_t> flags);

// EncodeSimpleGlyph written at the end of out (nothing for an outline without
// contours; on an exception out may hold part of the glyph), for writers that lay
// many glyphs out one after another. Returns the box.
GlyphBox AppendSimpleGlyph(BinaryWriter& out, const std::vector<CGlyphPoint>& outline,
                           std::span<const uint8_t> instructions, int16_t dx, int16_t dy);
