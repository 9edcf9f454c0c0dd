#include "editview/shapecontours.h"

#include "geometry/contourpath.h"
#include "platform/numbers.h"

#include <algorithm>

using kvnum::Round;

namespace {

// tan 22.5°: the control points of an eighth of a circle lie this far (relative to
// the radius) from the on-curve points.
constexpr double kTan22_5 = 0.414213562373;

} // namespace

KvShapeBox KvShapeBox::FromCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

std::array<KvPoint, 4> RectangleTestPoints(const KvShapeBox& b)
{
    return {KvPoint{b.xmin, b.ymin}, KvPoint{b.xmax, b.ymin}, KvPoint{b.xmax, b.ymax}, KvPoint{b.xmin, b.ymax}};
}

std::array<KvPoint, 4> EllipseTestPoints(const KvShapeBox& b)
{
    const int32_t xm = (b.xmin + b.xmax) / 2, ym = (b.ymin + b.ymax) / 2;
    return {KvPoint{b.xmin, ym}, KvPoint{xm, b.ymin}, KvPoint{b.xmax, ym}, KvPoint{xm, b.ymax}};
}

int CountContoursHolding(const std::vector<CGlyphPoint>& points, const std::array<KvPoint, 4>& testPoints)
{
    int count = 0;
    const int n = int(points.size());
    int i = 0;
    while (i < n) {
        if (!points[size_t(i)].IsContourStart()) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && !points[size_t(end)].IsContourEnd() && (end == i || !points[size_t(end)].IsContourStart()))
            ++end;
        if (end >= n || !points[size_t(end)].IsContourEnd()) {
            // Another start, or the end of the array, before an end point: not a
            // complete contour.
            i = end > i ? end : i + 1;
            continue;
        }
        // A test point on the contour's edge counts as held, on its right and top
        // edges as on the others: a shape drawn inside an outline up to its edge or
        // corner is a hole in it, whichever edge it reaches.
        const bool holdsAll = std::all_of(testPoints.begin(), testPoints.end(), [&](const KvPoint& p) {
            return ContourHoldsPoint(points, i, end, p.x, p.y);
        });
        if (holdsAll)
            ++count;
        i = end + 1;
    }
    return count;
}

bool IsShapeCounterClockwise(const std::vector<CGlyphPoint>& points, bool directionChosen, int32_t style,
                             const std::array<KvPoint, 4>& testPoints)
{
    if (directionChosen)
        return (style & kShapeStyleCounterClockwise) != 0;
    return CountContoursHolding(points, testPoints) % 2 == 1;
}

void AppendRectangleContour(std::vector<CGlyphPoint>& points, const KvShapeBox& b, bool counterClockwise)
{
    auto add = [&](int32_t x, int32_t y, int32_t flags) { points.emplace_back(x, y, flags); };
    add(b.xmin, b.ymin, kPointContourStart | kPointOnCurve);
    if (counterClockwise) {
        add(b.xmax, b.ymin, kPointOnCurve);
        add(b.xmax, b.ymax, kPointOnCurve);
        add(b.xmin, b.ymax, kPointContourEnd | kPointOnCurve);
    } else {
        add(b.xmin, b.ymax, kPointOnCurve);
        add(b.xmax, b.ymax, kPointOnCurve);
        add(b.xmax, b.ymin, kPointContourEnd | kPointOnCurve);
    }
}

void AppendEllipseContour(std::vector<CGlyphPoint>& points, const KvShapeBox& b, bool counterClockwise)
{
    const int32_t xm = (b.xmin + b.xmax) / 2, ym = (b.ymin + b.ymax) / 2;
    const int32_t rx = Round((double(b.xmax) - b.xmin) * kTan22_5 * 0.5);
    const int32_t ry = Round((double(b.ymax) - b.ymin) * kTan22_5 * 0.5);
    auto add = [&](int32_t x, int32_t y, int32_t flags) { points.emplace_back(x, y, flags); };
    // One quarter after the other from the left side's middle; counter-clockwise runs
    // through the bottom first, clockwise through the top.
    const int32_t s = counterClockwise ? -1 : 1;
    const int32_t yNear = counterClockwise ? b.ymin : b.ymax;
    const int32_t yFar = counterClockwise ? b.ymax : b.ymin;
    add(b.xmin, ym, kPointContourStart | kPointOnCurve);
    add(b.xmin, ym + s * ry, 0);
    add(xm - rx, yNear, 0);
    add(xm, yNear, kPointOnCurve);
    add(xm + rx, yNear, 0);
    add(b.xmax, ym + s * ry, 0);
    add(b.xmax, ym, kPointOnCurve);
    add(b.xmax, ym - s * ry, 0);
    add(xm + rx, yFar, 0);
    add(xm, yFar, kPointOnCurve);
    add(xm - rx, yFar, 0);
    add(b.xmin, ym - s * ry, kPointContourEnd);
}
