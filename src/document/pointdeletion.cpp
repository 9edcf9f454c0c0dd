#include "document/pointdeletion.h"

#include "document/contourops.h"
#include "platform/exceptions.h"

#include <algorithm>

namespace {

// The contours as the commands see them: a run from a point to the next point with
// the end flag, or to the last point when the glyph ends while a contour is drawn.
// Calls visit(first, last) for each run in order.
template <typename Visit>
void ForEachContour(const std::vector<CGlyphPoint>& points, Visit visit)
{
    const size_t n = points.size();
    size_t first = 0;
    while (first < n) {
        size_t last = first;
        while (last + 1 < n && !points[last].IsContourEnd())
            ++last;
        visit(first, last);
        first = last + 1;
    }
}

}   // namespace

bool IsOutlineClosed(const std::vector<CGlyphPoint>& points)
{
    return points.empty() || points.back().IsContourEnd();
}

bool HasFullySelectedContour(const std::vector<CGlyphPoint>& points)
{
    bool found = false;
    bool openSelected = false;
    ForEachContour(points, [&](size_t first, size_t last) {
        if (found || openSelected)
            return;
        const auto begin = points.begin() + ptrdiff_t(first), end = points.begin() + ptrdiff_t(last) + 1;
        if (!points[last].IsContourEnd()) {
            // A contour still being drawn is never a whole contour.
            openSelected = std::ranges::any_of(begin, end, &CGlyphPoint::IsSelected);
            return;
        }
        found = std::ranges::all_of(begin, end, &CGlyphPoint::IsSelected);
    });
    return found;
}

bool DeleteSelectedPoints(std::vector<CGlyphPoint>& points)
{
    if (!std::ranges::any_of(points.begin(), points.end(), &CGlyphPoint::IsSelected))
        return false;
    MoveSelectedContourStarts(points);
    // One pass that keeps, per contour, what deleting its selected points one at a
    // time from the last to the first would keep: the start and end flags pass to the
    // nearest remaining points, and once a contour is down to three points the next
    // deletion takes all of it. So a contour survives exactly when at least three of
    // its points are unselected.
    std::vector<CGlyphPoint> kept;
    kept.reserve(points.size());
    ForEachContour(points, [&](size_t first, size_t last) {
        const size_t total = last - first + 1;
        const size_t selected = size_t(std::ranges::count_if(points.begin() + ptrdiff_t(first),
                                                             points.begin() + ptrdiff_t(last) + 1,
                                                             &CGlyphPoint::IsSelected));
        if (selected == 0) {
            kept.insert(kept.end(), points.begin() + ptrdiff_t(first), points.begin() + ptrdiff_t(last) + 1);
            return;
        }
        if (total - selected < 3)
            return;   // the contour goes whole
        const size_t from = kept.size();
        for (size_t i = first; i <= last; ++i) {
            if (!points[i].IsSelected())
                kept.push_back(points[i]);
        }
        const CGlyphPoint& start = points[first];
        const CGlyphPoint& end = points[last];
        if (start.IsSelected() && start.IsContourStart())
            kept[from].flags |= uint16_t(kPointContourStart | kPointOnCurve);
        if (end.IsSelected() && end.IsContourEnd())
            kept.back().flags |= kPointContourEnd;
    });
    points.swap(kept);
    return true;
}

bool DeleteContoursWithSelection(std::vector<CGlyphPoint>& points)
{
    std::vector<CGlyphPoint> kept;
    kept.reserve(points.size());
    bool removed = false;
    ForEachContour(points, [&](size_t first, size_t last) {
        const auto begin = points.begin() + ptrdiff_t(first), end = points.begin() + ptrdiff_t(last) + 1;
        if (std::ranges::any_of(begin, end, &CGlyphPoint::IsSelected))
            removed = true;
        else
            kept.insert(kept.end(), begin, end);
    });
    if (removed)
        points.swap(kept);
    return removed;
}

void DeletePointAt(std::vector<CGlyphPoint>& points, int index)
{
    if (index < 0 || size_t(index) >= points.size())
        throw InvalidArgumentException();
    int first = index;   // the point itself when no start flag precedes it
    for (int i = index; i >= 0; --i) {
        if (points[size_t(i)].IsContourStart()) {
            first = i;
            break;
        }
    }
    int last = int(points.size()) - 1;
    for (int i = index; i < int(points.size()); ++i) {
        if (points[size_t(i)].IsContourEnd()) {
            last = i;
            break;
        }
    }
    if (last - first < 3) {
        points.erase(points.begin() + first, points.begin() + last + 1);
        return;
    }
    // A start point gives its place to the next on-curve point first, so that the
    // contour keeps an on-curve start where it has one.
    const int at = StartContourAtOnCurvePoint(points, index);
    CGlyphPoint& p = points[size_t(at)];
    if (p.IsContourStart() && size_t(at) + 1 < points.size())
        points[size_t(at) + 1].flags |= uint16_t(kPointContourStart | kPointOnCurve);
    if (p.IsContourEnd() && at > 0)
        points[size_t(at) - 1].flags |= kPointContourEnd;
    points.erase(points.begin() + at);
}
