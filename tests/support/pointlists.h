#pragma once
// Outlines written out in tests: points with their flags, one at a time or as a list,
// a square contour, and the text of an outline for comparisons whose failures show
// every point.

#include "geometry/glyphpoint.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace pointlists {

// Flag shorthands for the lists: contour start, contour end, on-curve.
inline constexpr uint16_t S = kPointContourStart;
inline constexpr uint16_t E = kPointContourEnd;
inline constexpr uint16_t O = kPointOnCurve;

struct P {
    int x, y;
    uint16_t flags;
};

inline std::vector<CGlyphPoint> Pts(std::initializer_list<P> list)
{
    std::vector<CGlyphPoint> points;
    for (const P& p : list)
        points.emplace_back(int16_t(p.x), int16_t(p.y), p.flags);
    return points;
}

// One point, for the tests that compute coordinates and flags as ints.
inline CGlyphPoint Pt(int x, int y, int flags)
{
    return CGlyphPoint(int32_t(x), int32_t(y), int32_t(flags));
}

// A closed contour of four on-curve points from (x0, y0) through (x0, y1) and
// (x1, y1) to (x1, y0): clockwise (y up) when (x0, y0) is the lower left corner.
// The extra flags go on every point.
inline std::vector<CGlyphPoint> Square(int x0, int y0, int x1, int y1, int extra = 0)
{
    return {Pt(x0, y0, S | O | extra), Pt(x0, y1, O | extra), Pt(x1, y1, O | extra), Pt(x1, y0, E | O | extra)};
}

// Two contours that cross each other bars² times: one runs `bars` times to and fro
// across a square of side 10·bars (along x, one unit higher each way), the other the
// same along y. With 720 bars they cross 518,400 times, in 2,880 points.
inline std::vector<CGlyphPoint> CrossingBars(int bars)
{
    std::vector<CGlyphPoint> points;
    const int side = 10 * bars;
    for (bool alongY : {false, true}) {
        const size_t first = points.size();
        for (int b = 0; b < bars; ++b) {
            const int from = b % 2 == 0 ? -5 : side + 5, to = b % 2 == 0 ? side + 5 : -5;
            for (const auto& [along, across] : {std::pair{from, 10 * b}, std::pair{to, 10 * b + 1}})
                points.push_back(alongY ? Pt(across, along, O) : Pt(along, across, O));
        }
        points[first].flags |= S;
        points.back().flags |= E;
    }
    return points;
}

// Three contours of curves drawn at random through a square of 200 units, crossing
// themselves and each other so closely that overlap removal cannot round its crossing
// points to whole units without changing the filled area: it refuses its result.
inline std::vector<CGlyphPoint> TangleTooFineForWholeUnits()
{
    struct P {
        int x, y, flags;
    };
    static constexpr P kPoints[] = {
        {106, 152, 0x101}, {96, 139, 0x0}, {152, 153, 0x0}, {93, 121, 0x1}, {109, 71, 0x1}, {185, 158, 0x0},
        {61, 67, 0x1}, {98, 16, 0x1}, {36, 59, 0x0}, {8, 154, 0x1}, {182, 124, 0x0}, {6, 197, 0x1}, {148, 154, 0x1},
        {159, 133, 0x0}, {58, 44, 0x0}, {37, 16, 0x0}, {76, 117, 0x0}, {75, 162, 0x1}, {156, 31, 0x0}, {179, 74, 0x1},
        {168, 181, 0x1}, {124, 195, 0x1}, {133, 68, 0x0}, {57, 117, 0x1}, {59, 127, 0x1}, {188, 193, 0x1},
        {124, 195, 0x1}, {152, 45, 0x1}, {2, 72, 0x1}, {54, 44, 0x1}, {23, 184, 0x1}, {88, 166, 0x1}, {135, 154, 0x1},
        {164, 193, 0x1}, {64, 6, 0x0}, {84, 164, 0x1}, {154, 143, 0x200}, {143, 51, 0x101}, {84, 81, 0x1},
        {157, 154, 0x1}, {197, 52, 0x1}, {120, 46, 0x1}, {61, 54, 0x0}, {84, 104, 0x1}, {191, 158, 0x0},
        {52, 5, 0x201}, {108, 95, 0x101}, {125, 42, 0x1}, {84, 61, 0x0}, {64, 62, 0x0}, {193, 142, 0x0},
        {83, 36, 0x1}, {173, 96, 0x1}, {162, 185, 0x0}, {17, 31, 0x0}, {177, 0, 0x1}, {108, 198, 0x1},
        {118, 162, 0x1}, {161, 172, 0x1}, {35, 18, 0x0}, {33, 99, 0x0}, {39, 194, 0x1}, {103, 29, 0x1},
        {157, 175, 0x1}, {150, 26, 0x1}, {168, 117, 0x0}, {6, 185, 0x1}, {155, 16, 0x1}, {157, 114, 0x0},
        {173, 51, 0x1}, {186, 172, 0x0}, {17, 149, 0x0}, {188, 154, 0x1}, {80, 66, 0x200},
    };
    std::vector<CGlyphPoint> points;
    for (const P& p : kPoints)
        points.emplace_back(int16_t(p.x), int16_t(p.y), uint16_t(p.flags));
    return points;
}

// The box of the on-curve points (min above max when there are none).
struct OnCurveBox {
    int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
};
inline OnCurveBox BoxOfOnCurvePoints(const std::vector<CGlyphPoint>& points)
{
    OnCurveBox box;
    for (const CGlyphPoint& p : points) {
        if (!p.IsOnCurve())
            continue;
        box.minX = std::min<int>(box.minX, p.x);
        box.maxX = std::max<int>(box.maxX, p.x);
        box.minY = std::min<int>(box.minY, p.y);
        box.maxY = std::max<int>(box.maxY, p.y);
    }
    return box;
}

// "(x,y,SEo*) " per point: contour start, end, on-curve, selected.
inline std::string Show(const std::vector<CGlyphPoint>& points)
{
    std::string s;
    for (const CGlyphPoint& p : points) {
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ",";
        if (p.IsContourStart())
            s += "S";
        if (p.IsContourEnd())
            s += "E";
        if (p.IsOnCurve())
            s += "o";
        if (p.flags & kPointSelected)
            s += "*";
        s += ") ";
    }
    return s;
}

} // namespace pointlists
