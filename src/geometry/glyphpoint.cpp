/*
 * Tells from the start and end flags alone which points belong to complete contours, and measures
 * an outline without the rest. MarkPointsOutsideContours leaves its result in the points as
 * kPointIncomplete; CountOutputContours and GetOutlineBounds read that flag, so they belong
 * between it and ClearOutsideContourMarks. CountContoursWhenComplete needs no marks and changes
 * nothing.
 */
#include "geometry/glyphpoint.h"

#include <algorithm>

void MarkPointsOutsideContours(std::vector<CGlyphPoint>& points)
{
    const size_t n = points.size();
    size_t i = 0;
    while (i < n) {
        if (!points[i].IsContourStart()) {
            points[i].flags |= kPointIncomplete;
            ++i;
            continue;
        }
        // The search begins behind the start, so an end flag on the start itself is not seen and a
        // contour of one point followed by another start is incomplete.
        size_t k = i + 1;
        while (k < n && !points[k].IsContourStart() && !points[k].IsContourEnd())
            ++k;
        if (k < n && !points[k].IsContourStart()) {
            i = k + 1;   // a complete contour
            continue;
        }
        // With starts at 0 and 3 and no end between, this marks 0 to 2 and leaves i at 3, where
        // the second start gets its own search.
        for (; i < k; ++i)
            points[i].flags |= kPointIncomplete;
    }
}

int32_t CountContoursWhenComplete(std::span<const CGlyphPoint> points)
{
    // The walk of MarkPointsOutsideContours, stopping at the first point it would mark.
    const size_t n = points.size();
    int32_t contours = 0;
    size_t i = 0;
    while (i < n) {
        if (!points[i].IsContourStart())
            return -1;
        size_t k = i + 1;
        while (k < n && !points[k].IsContourStart() && !points[k].IsContourEnd())
            ++k;
        if (k == n || points[k].IsContourStart())
            return -1;
        ++contours;
        i = k + 1;
    }
    return contours;
}

void ClearOutsideContourMarks(std::vector<CGlyphPoint>& points)
{
    for (CGlyphPoint& p : points)
        p.flags &= uint16_t(~kPointIncomplete);
}

int32_t CountOutputContours(const std::vector<CGlyphPoint>& points)
{
    return int32_t(std::count_if(points.begin(), points.end(), [](const CGlyphPoint& p) {
        return p.IsContourStart() && !(p.flags & kPointIncomplete);
    }));
}

bool GetOutlineBounds(const std::vector<CGlyphPoint>& points, int16_t& xMin, int16_t& yMin, int16_t& xMax,
                      int16_t& yMax)
{
    int16_t x0 = INT16_MAX, y0 = INT16_MAX, x1 = INT16_MIN, y1 = INT16_MIN;
    bool any = false;
    for (const CGlyphPoint& p : points) {
        if (p.flags & kPointIncomplete)
            continue;
        any = true;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    if (!any) {
        xMin = yMin = xMax = yMax = 0;
        return false;
    }
    xMin = x0;
    yMin = y0;
    xMax = x1;
    yMax = y1;
    return true;
}
