#pragma once
// Contour offset for the stroke-weight tool: every point of the chosen contours moves
// outwards or inwards by separate horizontal and vertical distances, taken from the
// shifted lines of the two control-polygon edges that meet at it; the result can be
// mapped back into the bounding box the contours had before, so that only the weight
// changes and not the size.
//
// Outlines are integer CGlyphPoint arrays with the contour flags; a contour runs from a
// point with kPointContourStart to the next with kPointContourEnd and counts as
// selected when every one of its points carries kPointSelected. A positive distance
// moves a point to the left of the direction of travel: clockwise outer contours grow
// and counter-clockwise holes shrink, so the stroke gets heavier. Results are rounded
// half away from zero into 16 bits. Stateless; plain C++.

#include <cstdint>
#include <vector>

#include "geometry/glyphpoint.h"

// One offset request, as the stroke-weight tool sends it (it sets all four flags).
struct ContourOffsetRequest {
    std::vector<CGlyphPoint>* outline = nullptr;   // changed in place
    int32_t xOffsetFontUnits = 0;   // horizontal distance; positive: left of the direction of travel
    int32_t yOffsetFontUnits = 0;   // vertical distance, same sense
    int32_t keepWidth = 0;          // with keepBox: map x back into the old box
    int32_t keepHeight = 0;         // with keepBox: map y back into the old box
    int32_t keepBox = 0;            // measure the offset contours' box before and after, and map back
    int32_t selectedOnly = 0;       // offset only selected contours (0: every contour)
};

// Offsets the qualifying contours (selected ones, or all when selectedOnly is 0);
// others, and points after the last contour end, are kept as they are. Returns 1 when
// at least one contour was taken up (even when both distances are 0), else 0. With
// keepBox, the box of the qualifying contours before the offset is restored in the
// directions keepWidth and keepHeight ask for.
int OffsetSelectedContours(ContourOffsetRequest request);

// Appends the offset contour first..last (indices into outline, both inclusive) to
// out. Repeated consecutive points are dropped first (a dropped point makes the point
// kept before it on-curve); returns 0 and appends nothing when both distances are 0 or
// fewer than three distinct points remain, else 1.
int OffsetContour(const std::vector<CGlyphPoint>& outline, int32_t xOffsetFontUnits, int32_t yOffsetFontUnits,
                  int first, int last, std::vector<CGlyphPoint>& out);

// Appends one offset point per point of the cleaned contour (its neighbours taken
// cyclically); on-curve and off-curve points alike, as vertices of the control
// polygon. Flags are kept.
void OffsetContourPoint(const std::vector<CGlyphPoint>& contour, int32_t xOffsetFontUnits,
                        int32_t yOffsetFontUnits, std::vector<CGlyphPoint>& out);

// The two edges that meet at a corner c (p→c and c→n) and their lines shifted by a
// distance d to the left of each edge's direction of travel (a negative d shifts to the
// right). An edge of zero length takes the direction 0. Differences are taken in 32
// bits, so coordinates at both ends of the 16-bit range do not wrap.
struct KvShiftedCornerEdges {
    int32_t dx1 = 0, dy1 = 0;   // p→c
    int32_t dx2 = 0, dy2 = 0;   // c→n
    double ax = 0, ay = 0;      // p moved onto edge 1's shifted line
    double bx = 0, by = 0;      // c moved onto edge 2's shifted line
};
KvShiftedCornerEdges ShiftCornerEdges(const CGlyphPoint& p, const CGlyphPoint& c, const CGlyphPoint& n, double d);

// The corner c between the edges p→c and c→n moved by distance d to the left of both
// edges: the crossing of the two shifted lines, or the shifted c of the second edge
// when the edges are parallel. A sharp corner would send the crossing far away, so each
// coordinate stays within 3·|d| (plus the fraction the integer test allows) of the
// second edge's shifted c.
void OffsetCorner(const CGlyphPoint& p, const CGlyphPoint& c, const CGlyphPoint& n, double d, double& outX,
                  double& outY);

// Box of every point of the qualifying contours (selected ones, or all when
// selectedOnly is 0; only contours closed by an end flag). With no qualifying contour
// the minimums stay at INT32_MAX and the maximums at INT32_MIN.
void GetSelectionBoundingBox(const std::vector<CGlyphPoint>& outline, int32_t& minX, int32_t& maxX,
                             int32_t& minY, int32_t& maxY, int32_t selectedOnly);

// Maps the qualifying contours from the new box onto the old one: in x when scaleX is
// set, in y when scaleY is set. A new box narrower than 1e-6 in a direction keeps the
// scale 1 there.
void ScaleContourToBox(std::vector<CGlyphPoint>& outline, int32_t oldMinX, int32_t oldMaxX, int32_t oldMinY,
                       int32_t oldMaxY, int32_t newMinX, int32_t newMaxX, int32_t newMinY, int32_t newMaxY,
                       int32_t scaleX, int32_t scaleY, int32_t selectedOnly);
