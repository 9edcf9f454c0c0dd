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
