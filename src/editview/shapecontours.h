#pragma once
// The contours of the rectangle and ellipse tools: four on-curve corners, or twelve
// points of an ellipse (on-curve at the side midpoints, two control points in each
// quarter), appended as one closed contour to a glyph's point array.
//
// Direction: clockwise (y up) is an outer contour, counter-clockwise a hole. When the
// user chose a winding on a direction palette, that choice holds; otherwise the shape
// winds as a hole when an odd number of the glyph's complete contours hold all four
// of its test points, so a shape drawn inside an outline cuts it, and one drawn inside
// that outline's hole fills it again.
//
// Plain C++ over the point array: no view, no widgets.

#include "geometry/glyphpoint.h"
#include "geometry/region.h"

#include <array>
#include <cstdint>
#include <vector>

// Style bits of the rectangle and ellipse styles.
inline constexpr int32_t kShapeStyleCounterClockwise = 1;
inline constexpr int32_t kShapeStyleSquare = 2;       // square or circle
inline constexpr int32_t kShapeStyleFromCentre = 4;

// The rectangle of two corners given in any order.
struct KvShapeBox {
    int32_t xmin, ymin, xmax, ymax;
    static KvShapeBox FromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
};

// The points that must all lie inside a contour for the shape to count as inside it:
// the four corners of a rectangle, the four side midpoints of an ellipse.
std::array<KvPoint, 4> RectangleTestPoints(const KvShapeBox& box);
std::array<KvPoint, 4> EllipseTestPoints(const KvShapeBox& box);

// How many complete contours of the outline (a start point through the next end
// point; an unfinished last contour is not one) hold every test point in their
// filled area (non-zero winding) or on their edges.
int CountContoursHolding(const std::vector<CGlyphPoint>& points, const std::array<KvPoint, 4>& testPoints);

// The winding of a new shape: the palette's choice when one was made (style bit 1),
// else counter-clockwise exactly when an odd number of contours hold the test points.
bool IsShapeCounterClockwise(const std::vector<CGlyphPoint>& points, bool directionChosen, int32_t style,
                             const std::array<KvPoint, 4>& testPoints);

// Appends the four corners: clockwise (xmin, ymin), (xmin, ymax), (xmax, ymax),
// (xmax, ymin); counter-clockwise (xmin, ymin), (xmax, ymin), (xmax, ymax),
// (xmin, ymax); the first carries the start flag, the last the end flag.
void AppendRectangleContour(std::vector<CGlyphPoint>& points, const KvShapeBox& box, bool counterClockwise);
// Appends the twelve points of the inscribed ellipse, starting on-curve at the middle
// of the left side and ending with an off-curve point.
void AppendEllipseContour(std::vector<CGlyphPoint>& points, const KvShapeBox& box, bool counterClockwise);
