#pragma once
// Outlines written out in tests: a list of points with their flags, and the text of
// an outline for comparisons whose failures show every point.

#include "geometry/glyphpoint.h"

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
