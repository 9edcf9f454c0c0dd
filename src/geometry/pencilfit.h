#pragma once
// The freehand pencils: a stroke of pointer positions fitted into a chain of on-curve
// and off-curve points, and the thick pencil's outline built around such a chain as
// the centre line of a pen stroke (flat caps, mitred joins limited to twice the half
// width, overlap removal, then thinning of points that lie too close together).
// Plain C++.

#include <cstdint>
#include <vector>

#include "geometry/glyphpoint.h"

// A pointer position of a stroke, in 32 bits so that a stroke at high zoom far from
// the origin never wraps.
struct KvStrokePoint {
    int32_t x;
    int32_t y;
    friend bool operator==(const KvStrokePoint&, const KvStrokePoint&) = default;
};

// The stroke (logical pixels) fitted by the freehand curve fitter and brought to font
// units: each fitted point at round(x / zoom), round(y / zoom), with its fitted
// on-curve flag and the fitter's start and end flags. The fit works relative to the
// stroke's corner, so the stroke's position does not limit it. Empty for an empty
// stroke.
std::vector<CGlyphPoint> FitStrokeToFontPoints(const std::vector<KvStrokePoint>& stroke, double zoom);

// The thick pencil's half width in font units: the pen size index's width per 1024 em
// units (8, 12, 20, 32, 48, 64, 96; 32 for any other index), scaled to unitsPerEm and
// at least 1.
int32_t ThickPenHalfWidth(int penIndex, int32_t unitsPerEm);

// The outline of a pen stroke of half width a along the centre line; false (out
// untouched) when fewer than three points remain once the hooks at its ends are
// trimmed. unitsPerEm sets the thinning distance ((u × 6) >> 10).
bool FitFreehandStroke(const std::vector<CGlyphPoint>& line, std::vector<CGlyphPoint>& out, int32_t a,
                       int32_t unitsPerEm);

// Removes points closer than d to the point kept before them (and contour ends within
// d of their contour's start), then contours left with fewer than three points.
void ThinOutContourPoints(std::vector<CGlyphPoint>& points, int32_t d);
