#pragma once
// Rounding one sharp corner of an outline: an on-curve point between two on-curve
// neighbours is replaced by a circular arc of a chosen radius, written as a short
// quadratic B-spline: an on-curve point where the arc leaves each neighbouring
// segment and one to five off-curve points between them. Core layer: no widgets.

#include "geometry/glyphpoint.h"

#include <vector>

// The neighbours of a point within its contour (the contour's end before its start,
// its start after its end); -1 for a neighbour that does not exist.
void GetContourNeighbours(const std::vector<CGlyphPoint>& points, int index, int& previous, int& next);

// Whether the point is a corner that can be rounded: both neighbours exist, the three
// points are on-curve and the point lies on neither neighbour.
bool CanRoundCorner(const std::vector<CGlyphPoint>& points, int index);

enum class KvRoundResult {
    NotACorner,   // the point cannot be rounded (CanRoundCorner); nothing changed
    Straight,     // the edges are parallel: no arc touches both; nothing changed
    Rounded,
};

// The radius starts as asked and shrinks to the largest arc that fits the shorter
// edge; an arc ending on a neighbour takes that neighbour's place. The new points are
// not selected; the corner's start or end flag passes to the arc's first or last
// point. InvalidArgumentException for an index outside the array.
KvRoundResult RoundCorner(std::vector<CGlyphPoint>& points, int index, int radius);
