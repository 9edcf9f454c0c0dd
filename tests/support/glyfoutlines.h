#pragma once
// Outlines for the glyf tests, written point by point with the editor's flags.

#include "geometry/glyphpoint.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace glyfoutline {

struct P {
    int x, y;
    bool on = true;
};

// Points of one closed contour with the editor's flags: start (and on-curve) on the
// first point, end on the last.
inline std::vector<CGlyphPoint> Contour(const std::vector<P>& pts)
{
    std::vector<CGlyphPoint> out;
    for (size_t i = 0; i < pts.size(); ++i) {
        uint16_t flags = pts[i].on ? kPointOnCurve : 0;
        if (i == 0)
            flags |= kPointContourStart;
        if (i + 1 == pts.size())
            flags |= kPointContourEnd;
        out.emplace_back(int16_t(pts[i].x), int16_t(pts[i].y), flags);
    }
    return out;
}

// Appends one closed contour of on-curve points given in units of a 1024 em, scaled
// to em (as given with the default).
inline void AddContour(std::vector<CGlyphPoint>& outline, const std::vector<std::pair<int, int>>& xy, int em = 1024)
{
    for (size_t i = 0; i < xy.size(); ++i) {
        uint16_t flags = kPointOnCurve;
        if (i == 0)
            flags |= kPointContourStart;
        if (i + 1 == xy.size())
            flags |= kPointContourEnd;
        outline.emplace_back(int16_t(xy[i].first * em / 1024), int16_t(xy[i].second * em / 1024), flags);
    }
}

inline std::vector<CGlyphPoint> Join(std::initializer_list<std::vector<CGlyphPoint>> contours)
{
    std::vector<CGlyphPoint> out;
    for (const auto& c : contours)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

} // namespace glyfoutline
