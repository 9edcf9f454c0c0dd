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

// kNestingEven or kNestingOdd: how many other contours hold every on-curve point of
// this one (a contour without on-curve points counts as inside every other). One-point
// contours have no area and hold nothing. Where each of its points lies in more than
// 64 others, the fewest holding any one of its points are counted: the same number
// whenever no other contour crosses it, and found for all contours of an outline in
// time linear in the rows they cross, however many lie over one another.
int GetContourNestingParity(const std::vector<CGlyphPoint>& outline, int start, int end);

// kContourClockwise or kContourCounterClockwise: whether the contour, drawn inside a
// clockwise frame around the whole coordinate range, leaves a hole in it.
int GetContourOrientation(const std::vector<CGlyphPoint>& outline, int start, int end);

// Reverses every contour whose sense does not match its nesting parity (even:
// clockwise, odd: counter-clockwise), keeping its first point first. Points that do
// not form a complete contour (one-point contours, open runs while drawing) are
// carried over unchanged in place. True when any contour was reversed.
bool FixContourDirections(std::vector<CGlyphPoint>& outline);

// Sorts contour start indices: fewer points first, then start point nearer the
// origin; equal keys keep their order.
void SortContourStarts(const std::vector<CGlyphPoint>& outline, std::vector<uint16_t>& starts);

// The order of SortContourStarts: negative, zero or positive.
int CompareContourStarts(const std::vector<CGlyphPoint>& outline, uint16_t a, uint16_t b);
