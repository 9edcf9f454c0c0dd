#pragma once
// Operations on an outline held as one array of CGlyphPoint: contour limits, on-curve
// points inserted at curve extrema, contours rotated to begin at a chosen point,
// degenerate, small and duplicate points and contours removed, the exact bounding box,
// and the preparation of two outlines for point-by-point interpolation.
//
// A contour runs from a point with kPointContourStart to the next point with
// kPointContourEnd; for curve purposes the point after a contour's end is its start.
// Contours are quadratic TrueType contours: between two consecutive off-curve points
// lies an implied on-curve point at their midpoint. Coordinates are signed 16-bit font
// units; computations run in doubles and results are rounded half away from zero.
// Core layer: no widgets.

#include <cstdint>
#include <vector>

#include "geometry/glyphpoint.h"
#include "geometry/bmppoint.h"
#include "geometry/dbpoint.h"

// Axis arguments of CurveExtremePoint.
inline constexpr int kAxisX = 0;
inline constexpr int kAxisY = 1;

// Where RotateContoursToExtremePoint starts each contour: the on-curve point with the
// least y (then least x), the greatest y (then least x), the least x (then least y) or
// the greatest x (then least y).
inline constexpr int kRotateToBottom = 0;
inline constexpr int kRotateToTop = 1;
inline constexpr int kRotateToLeft = 2;
inline constexpr int kRotateToRight = 3;

// First index at or after index whose point carries the end flag; -1 when none.
int FindContourEnd(const std::vector<CGlyphPoint>& points, int index);
// Last index at or before index whose point carries the start flag; 0 when none.
int FindContourStart(const std::vector<CGlyphPoint>& points, int index);
// FindContourStart of the last point (0 for an empty outline).
int FindLastContourStart(const std::vector<CGlyphPoint>& points);

// Inserts an on-curve point on the curve through the off-curve point at index, at
// parameter t of that curve (the quadratic from the previous on-curve or implied
// point, through the point, to the next on-curve or implied point); implied end points
// of the curve become real on-curve points first, the control point is replaced by the
// two halves' control points (each left out when it rounds onto its end point), and
// duplicate on-curve points of the contour are removed afterwards. Returns false when
// the point is the last of the array without an end flag, is on-curve or starts its
// contour. Raises InvalidArgumentException for an index outside the array or for the
// first point of an array that does not start a contour.
bool AddOnCurvePointAtParameter(std::vector<CGlyphPoint>& points, int index, double t);

// The extreme-point tool: around the point or segment hit (hitIndex), between the
// on-curve points before and after it, takes the off-curve point that is extreme in x
// or y and nearest to the click (font units), and inserts an on-curve point at its
// curve's extremum nearest to the click. True when a point was inserted.
bool AddExtremePointsNearClick(std::vector<CGlyphPoint>& points, double clickX, double clickY, int hitIndex);

// Inserts an on-curve point at the leftmost (rightmost, bottom, top) extremum of the
// contour holding index, when that extremum lies on a curve. True when inserted.
bool AddLeftExtremePoint(std::vector<CGlyphPoint>& points, int index);
bool AddRightExtremePoint(std::vector<CGlyphPoint>& points, int index);
bool AddBottomExtremePoint(std::vector<CGlyphPoint>& points, int index);
bool AddTopExtremePoint(std::vector<CGlyphPoint>& points, int index);
// The same for the topmost extremum of the whole outline.
bool AddGlyphTopExtremePoint(std::vector<CGlyphPoint>& points);

// When index is a contour start: rotates the contour to begin at its first on-curve
// point after the start. Returns the new index of the old start point, or index when
// nothing moved.
int StartContourAtOnCurvePoint(std::vector<CGlyphPoint>& points, int index);
// Rotates every contour whose start point is selected to begin at its first on-curve
// point after the start that is not selected. True when any contour was rotated.
bool MoveSelectedContourStarts(std::vector<CGlyphPoint>& points);

// Removes every two-point contour (a start point directly followed by its end point).
// True when any was removed.
bool RemoveTinyContours(std::vector<CGlyphPoint>& points);
// Removes every contour whose polygon area (ContourPolygonArea) is at most the
// threshold, in square font units. True when any was removed.
bool RemoveShortContours(std::vector<CGlyphPoint>& points, double threshold);
bool RemoveShortContoursBmp(std::vector<CBmpPoint>& points, double threshold);
// Area of the polygon through the contour's points first..last (on-curve and off-curve
// alike). Raises InvalidArgumentException for indices outside the array.
double ContourPolygonArea(const std::vector<CGlyphPoint>& points, int first, int last);
double ContourPolygonAreaBmp(const std::vector<CBmpPoint>& points, int first, int last);

// Removes on-curve points between two off-curve points that their implied midpoint
// would replace (within one unit), keeping contour starts and ends and every point on
// its contour's extreme x or y. True when any was removed.
bool RemoveImpliedOnCurvePoints(std::vector<CGlyphPoint>& points);

// Removes the duplicate on-curve points of the contour first..last: an on-curve point
// at the position of the next on-curve point, and a closing point at the start's
// position, moving the end flag as needed. A contour that would keep fewer than three
// points is removed whole. True when points were removed. Raises
// InvalidArgumentException for indices outside the array.
bool DeleteDuplicateOnCurvePoints(std::vector<CGlyphPoint>& points, int first, int last);

// Exact bounding box of the outline's curves (on-curve points and the extrema of the
// curves whose control points lie outside them). False for an empty outline.
bool CalcOutlineBounds(const std::vector<CGlyphPoint>& points, CDBPoint& minPoint, CDBPoint& maxPoint);

// The point of the curve through the off-curve point at index where it is extreme
// along the axis (kAxisX or kAxisY); a curve monotonic along the axis gives its end
// nearest that extremum. The point itself when it is on-curve or has no curve.
// Raises InvalidArgumentException for an index outside the array.
CDBPoint CurveExtremePoint(const std::vector<CGlyphPoint>& points, int index, int axis);

// Rotates the contour first..last to begin at newFirst: the contour passes the same
// points in the same order, the start flag on newFirst and the end flag on the last
// point.
void RotateContour(std::vector<CGlyphPoint>& points, int first, int last, int newFirst);

// Appends every contour to out, rotated to begin at its extreme on-curve point of the
// mode (kRotateTo...), with the contour flags moved to the new first and last points.
// A contour without on-curve points, every contour for a mode outside 0..3, and points
// after the last contour end are appended as they are.
void RotateContoursToExtremePoint(const std::vector<CGlyphPoint>& points, std::vector<CGlyphPoint>& out,
                                  int mode);

// Appends the contours to out, fewest points first, then start point nearer the origin
// (equal keys keep their order); points after the last contour end follow as they are.
void SortContoursBySize(const std::vector<CGlyphPoint>& points, std::vector<CGlyphPoint>& out);
