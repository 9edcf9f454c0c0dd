#pragma once
// Contours of an integer glyph outline as drawing paths and filled regions; their
// nesting and sense, and turning every contour of an outline into the TrueType
// direction: outer contours clockwise, holes counter-clockwise (font units, y up).
//
// A contour is addressed by the indices of its first and last points, both
// inclusive. Regions follow KvRegion's cell rules with font units as cells.

#include <cstdint>
#include <vector>

#include "geometry/glyphpoint.h"
#include "geometry/region.h"

// Nesting parity: inside an even number (zero included) or an odd number of the
// outline's other contours.
inline constexpr int kNestingEven = 1;
inline constexpr int kNestingOdd = 2;
// Orientation: clockwise (also a contour without area) or counter-clockwise.
inline constexpr int kContourClockwise = 1;
inline constexpr int kContourCounterClockwise = 2;

// Appends the contour's path: on-curve points as moves and lines, each quadratic as
// the equivalent cubic (control points by the two-thirds rule, rounded half away
// from zero); the last point closes the figure.
void BuildContourPolyDraw(const std::vector<CGlyphPoint>& outline, int start, int end, KvPath& path);

// The contour's filled area by the non-zero winding rule.
KvRegion CreateContourRegion(const std::vector<CGlyphPoint>& outline, int start, int end);
// Whether cell (x, y) lies in that area: the answer of CreateContourRegion(...).Contains
// without filling the contour's other rows.
bool ContourContainsCell(const std::vector<CGlyphPoint>& outline, int start, int end, int32_t x, int32_t y);

// Whether the point lies in the contour's filled area (non-zero winding, curves
// flattened finely) or on its edges (within an eighth of a unit): a point on any
// edge of the contour, right and top ones included, counts as held.
bool ContourHoldsPoint(const std::vector<CGlyphPoint>& outline, int start, int end, int32_t x, int32_t y);

// kNestingEven or kNestingOdd: how many of the outline's other contours hold the area
// this one encloses. A larger contour (by area; of two as large, the earlier) holds it
// when it fills (non-zero winding) a point inside this one's area, away from its edges
// (curves flattened finely, not cells), and this one's on-curve points lie in it or
// within two units of its edges: where no contour crosses it, contours that only
// touch it, share points with it or have points on its edges count as they enclose,
// and contours inside it do not count. A contour without area is asked at its first
// point. One-point contours have no area and hold nothing. Many contours are answered
// together in one pass over the rows they cross.
int GetContourNestingParity(const std::vector<CGlyphPoint>& outline, int start, int end);

// kContourClockwise or kContourCounterClockwise: the sign of the contour's signed area
// (exact, curves included), so that a contour crossing itself by a unit or two has
// the sense of its bulk; a contour without area is clockwise.
int GetContourOrientation(const std::vector<CGlyphPoint>& outline, int start, int end);

// Reverses every contour whose sense does not match its nesting parity (even:
// clockwise, odd: counter-clockwise), keeping its first point first; a contour whose
// signed area is zero (none, or as much either way round) is kept as it is. Where no contour crosses another or itself, the
// outline then fills by the non-zero rule what it filled by the even-odd rule. Points
// that do not form a complete contour (one-point contours, open runs while drawing)
// are carried over unchanged in place. True when any contour was reversed.
bool FixContourDirections(std::vector<CGlyphPoint>& outline);

// Sorts contour start indices: fewer points first, then start point nearer the
// origin; equal keys keep their order.
void SortContourStarts(const std::vector<CGlyphPoint>& outline, std::vector<uint16_t>& starts);

// The order of SortContourStarts: negative, zero or positive.
int CompareContourStarts(const std::vector<CGlyphPoint>& outline, uint16_t a, uint16_t b);
