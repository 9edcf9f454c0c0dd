#pragma once
// One outline point in font units. A glyph's outline is one array of points in
// contour order; contours are runs marked by the flags below. Plain C++ so the
// geometry can use it without Qt.

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

// Point flags.
inline constexpr uint16_t kPointOnCurve = 0x0001;       // clear: quadratic control point
inline constexpr uint16_t kPointContourStart = 0x0100;  // first point of a contour
inline constexpr uint16_t kPointContourEnd = 0x0200;    // last point; the next one for drawing is the start
inline constexpr uint16_t kPointSelected = 0x0400;      // selected in the edit view
inline constexpr uint16_t kPointIncomplete = 0x0800;    // not part of a complete contour (set only while writing)

// A plain value of six bytes: a glyph's points are copied, stored and moved as whole
// arrays, and a large font holds about a million of them.
class CGlyphPoint {
public:
    CGlyphPoint() = default;   // fields left unset, as the records they stand for
    CGlyphPoint(int16_t px, int16_t py, uint16_t pflags) : x(px), y(py), flags(pflags) {}
    // From 32-bit values: each keeps only its low 16 bits.
    CGlyphPoint(int32_t px, int32_t py, int32_t pflags)
        : x(int16_t(uint16_t(uint32_t(px)))), y(int16_t(uint16_t(uint32_t(py)))), flags(uint16_t(uint32_t(pflags)))
    {
    }

    bool IsOnCurve() const { return flags & kPointOnCurve; }
    bool IsContourStart() const { return flags & kPointContourStart; }
    bool IsContourEnd() const { return flags & kPointContourEnd; }
    bool IsSelected() const { return flags & kPointSelected; }

    friend bool operator==(const CGlyphPoint& a, const CGlyphPoint& b)
    {
        return a.x == b.x && a.y == b.y && a.flags == b.flags;
    }

    int16_t x;
    int16_t y;
    uint16_t flags;
};
static_assert(sizeof(CGlyphPoint) == 6 && std::is_trivially_copyable_v<CGlyphPoint>);

// The contour marks around the writing of an outline (on any point array; the
// document's view-state forms call these):
// Sets kPointIncomplete on every point outside a complete contour: points before
// a contour start, and a start with the points after it when another start or the
// end of the array comes before a contour end.
void MarkPointsOutsideContours(std::vector<CGlyphPoint>& points);
// The number of contours when every point lies in a complete contour (Mark-
// PointsOutsideContours would mark none); -1 otherwise.
int32_t CountContoursWhenComplete(std::span<const CGlyphPoint> points);
// Clears kPointIncomplete on every point.
void ClearOutsideContourMarks(std::vector<CGlyphPoint>& points);
// Contour starts without kPointIncomplete.
int32_t CountOutputContours(const std::vector<CGlyphPoint>& points);
// The box of the points without kPointIncomplete; false with all four 0 when there
// is no such point.
bool GetOutlineBounds(const std::vector<CGlyphPoint>& points, int16_t& xMin, int16_t& yMin, int16_t& xMax,
                      int16_t& yMax);
