#pragma once
// Selection operations on a glyph's points: whole outline (all, none, inverted), one
// contour, the curve through a point, a Shift-click range inside a contour, the points
// or contours inside a rubber band or a lasso region, contours nested in a contour,
// and the estimate of the stroke width of the wholly selected contours.
//
// Plain: they change only the selected flag (kPointSelected) of the points they are
// given. Committing the numeric table, recomputing the selection box and repainting
// are the caller's (the edit view's members of the same names do it). A point index
// outside the array raises InvalidArgumentException.

#include "geometry/glyphpoint.h"

#include <cstdint>
#include <utility>
#include <vector>

class KvRegion;

// A rubber band in font units, as the two corners the drag wrote (any order).
struct KvBand {
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int32_t top = 0;

    bool HasExtent() const { return left != right && bottom != top; }
    // Inside the normalised rectangle; the edges at the larger x and y are outside.
    bool Contains(int32_t x, int32_t y) const;
};

namespace KvSelectionOps {

// --- The whole outline ---
// Each returns whether any flag changed.
bool SelectAll(std::vector<CGlyphPoint>& points);
bool SelectNone(std::vector<CGlyphPoint>& points);
bool InvertSelection(std::vector<CGlyphPoint>& points);
bool HasSelectedPoints(const std::vector<CGlyphPoint>& points);
int CountSelectedPoints(const std::vector<CGlyphPoint>& points);

// --- Contours and curves ---
// The contour of point i: back to the contour start, forward to the contour end.
void SelectContourOfPoint(std::vector<CGlyphPoint>& points, int i);
// Point i and the points back and forward to the nearest on-curve point on each side
// (with the contour's start when the walk passes the contour's end off-curve).
void SelectCurveAroundPoint(std::vector<CGlyphPoint>& points, int i);
void UnselectCurveAroundPoint(std::vector<CGlyphPoint>& points, int i);
// Shift-click on point p: fills from p towards the existing selection of p's contour,
// the shorter way round (forward on a tie), or the longer way with longerWay (Ctrl).
// With no other selected point in the contour, only p is selected.
void SelectRangeInContour(std::vector<CGlyphPoint>& points, int p, bool longerWay);
// Every contour other than s..e that lies inside the contour s..e.
void SelectContoursNestedIn(std::vector<CGlyphPoint>& points, int s, int e);

// --- Bands and regions: true when anything was selected ---
bool SelectPointsInBand(std::vector<CGlyphPoint>& points, const KvBand& band);
bool SelectContoursTouchingBand(std::vector<CGlyphPoint>& points, const KvBand& band);
// Contours whose every point lies in the band (a contour without an end point never).
bool SelectContoursInsideBand(std::vector<CGlyphPoint>& points, const KvBand& band);
bool SelectContoursTouchingRegion(std::vector<CGlyphPoint>& points, const KvRegion& region);
bool SelectContoursInsideRegion(std::vector<CGlyphPoint>& points, const KvRegion& region);

// --- Stroke width ---
// Median horizontal and vertical run of filled cells over every second row and column
// of the wholly selected contours filled together (runs of 2 or less are ignored).
// (0, 0) when no contour is wholly selected; 0 for a direction without runs.
std::pair<int32_t, int32_t> EstimateStrokeWidth(const std::vector<CGlyphPoint>& points);

} // namespace KvSelectionOps
