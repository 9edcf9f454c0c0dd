#pragma once
// Helpers of the shape tests: a contour's points as plain values, so that a failed
// comparison prints every point, and the signed area that tells its winding.

#include "geometry/glyphpoint.h"

#include <cstddef>
#include <cstdint>
#include <ios>
#include <ostream>
#include <vector>

namespace shapetest {

struct PlainPoint {
    int x, y;
    uint16_t flags;
    friend bool operator==(const PlainPoint&, const PlainPoint&) = default;
};

inline void PrintTo(const PlainPoint& p, std::ostream* os)
{
    *os << "(" << p.x << "," << p.y << " 0x" << std::hex << p.flags << ")";
}

// The points from index from on.
inline std::vector<PlainPoint> Plain(const std::vector<CGlyphPoint>& points, size_t from = 0)
{
    std::vector<PlainPoint> out;
    for (size_t i = from; i < points.size(); ++i)
        out.push_back({points[i].x, points[i].y, points[i].flags});
    return out;
}

// Twice the signed area of the polygon through the points from..to (y up): negative
// for a clockwise contour.
inline long long SignedArea2(const std::vector<CGlyphPoint>& points, size_t from, size_t to)
{
    long long a = 0;
    for (size_t i = from; i <= to; ++i) {
        const CGlyphPoint& p = points[i];
        const CGlyphPoint& q = points[i == to ? from : i + 1];
        a += (long long)p.x * q.y - (long long)q.x * p.y;
    }
    return a;
}

} // namespace shapetest
