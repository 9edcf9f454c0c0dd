#pragma once
// The outline offset of the bold and slim filters: every outline point moves
// sideways from both of its neighbouring edges by a distance, chosen separately for
// x and y. Plain C++ and doubles; the two builds differ only in OffsetRules.

#include "plugins/filterplugin.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace boldslim {

struct PointD {
    double x = 0;
    double y = 0;
};

// Slopes closer than this count as parallel in the bold build: edges that are
// parallel but for floating-point noise would otherwise meet far away.
inline constexpr double kParallelSlopeTolerance = 1e-11;

// A moved vertex stays within this many offset distances of where it was, so a very
// acute corner grows a short spike rather than a needle.
inline constexpr int kMaxMoveInDistances = 3;

// What the bold and slim builds do differently in the geometry.
struct OffsetRules {
    // true: edges move to the left of the direction of travel, which is outwards
    // for the clockwise outer contours of a TrueType outline (bold); false: to the
    // right, inwards (slim).
    bool leftOfTravel = true;
    // true: only exactly equal slopes count as parallel (slim); false: slopes
    // within kParallelSlopeTolerance do (bold).
    bool exactParallelTest = false;
};
inline constexpr OffsetRules kBoldRules{true, false};
inline constexpr OffsetRules kSlimRules{false, true};

// The new place of vertex b when the edges a→b and b→c are both moved sideways by
// distance (font units, >= 0). Double precision; never NaN or infinite for finite
// input.
[[nodiscard]] PointD OffsetVertex(PointD a, PointD b, PointD c, double distance,
                                  const OffsetRules& rules);

// The contours rebuilt for the offset. Points before the first contour start are
// ignored. Within a contour a point equal (x and y) to the input point before it
// is dropped and the last kept point becomes on-curve; a last point equal to the
// contour's start is dropped; a contour left with fewer than 3 points is removed.
[[nodiscard]] std::vector<FLT_POINT> RebuildContours(const FLT_POINT* points, size_t count);

struct GlyphMetrics {
    uint16_t em = 0;      // units per em of the glyph's font
    int16_t ascent = 0;   // distance above the baseline, positive
    int16_t descent = 0;  // distance below the baseline, positive
    uint16_t advance = 0; // advance width
};

// The offset amounts, as stored in the settings: rates relative to unitsPerEm.
struct OffsetAmounts {
    int unitsPerEm = 1024; // > 0
    int rateX = 8;         // 0 .. unitsPerEm * 6 / 256
    int rateY = 8;
    bool keepSize = false; // rescale the result to the box it had before
};

// The offset distance in a glyph of the given em: em × rate / unitsPerEm,
// truncated. 0 when unitsPerEm is not positive.
[[nodiscard]] int OffsetDistance(uint16_t em, int rate, int unitsPerEm);

// The whole conversion: rebuilds the contours, moves every point (only the selected
// ones when any input point is selected) by the x and y distances, and with
// keepSize scales the moved points back towards the glyph's box. Coordinates are
// rounded half away from zero and clamped to 16 bits.
[[nodiscard]] std::vector<FLT_POINT> OffsetGlyph(const FLT_POINT* points, size_t count,
                                                 const GlyphMetrics& metrics,
                                                 const OffsetAmounts& amounts,
                                                 const OffsetRules& rules);

} // namespace boldslim
