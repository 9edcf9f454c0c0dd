#pragma once
// Helpers of the command tests: outlines written as contours of points, the checks of
// a well-formed outline; the edit window the commands are given is FakeActiveEdit.

#include "document/kanveldoc.h"
#include "editview/selectiontransform.h"
#include "fakeactiveedit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace commandtest {

inline constexpr uint16_t kOn = kPointOnCurve;
inline constexpr uint16_t kSel = kPointSelected;

struct P {
    int x, y;
    uint16_t flags = kOn;
};

// Contours from lists of points; the start and end flags are added (the last contour
// left open when asked).
inline std::vector<CGlyphPoint> Glyph(std::initializer_list<std::initializer_list<P>> contours,
                                      bool lastOpen = false)
{
    std::vector<CGlyphPoint> points;
    size_t c = 0;
    for (const auto& contour : contours) {
        ++c;
        size_t i = 0;
        for (const P& p : contour) {
            uint16_t f = p.flags;
            if (i == 0)
                f |= kPointContourStart;
            if (i + 1 == contour.size() && !(lastOpen && c == contours.size()))
                f |= kPointContourEnd;
            points.emplace_back(int16_t(p.x), int16_t(p.y), f);
            ++i;
        }
    }
    return points;
}

inline void SelectAll(std::vector<CGlyphPoint>& points)
{
    for (CGlyphPoint& p : points)
        p.flags |= kSel;
}

// Every contour: a start flag on its first point only, an end flag on its last only,
// at least three points. Fatal, so that a loop over many outlines can stop at the
// first broken one.
inline void ExpectWellFormed(const std::vector<CGlyphPoint>& points)
{
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(points[i].IsContourStart(), i == first) << "point " << i;
        if (points[i].IsContourEnd()) {
            ASSERT_GE(i - first + 1, 3u) << "contour at " << first;
            first = i + 1;
        }
    }
    ASSERT_EQ(first, points.size()) << "the last contour has no end";
}

} // namespace commandtest
