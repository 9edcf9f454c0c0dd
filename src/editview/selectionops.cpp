/*
 * Sets, clears and counts the selected flag in a glyph's point array, and estimates stroke widths
 * from the selection. Contours lie one after another in the flat array, marked off by start and
 * end flags, and the walks below depend on that order. The touching tests hand each hit to
 * SelectContourOfPoint, while the wholly-inside tests share one template that takes the test as a
 * predicate. The estimate flattens contours to polygons, scans them by rows, swaps the axes and
 * scans again. Nothing is kept between calls.
 */
#include "editview/selectionops.h"

#include "document/contourops.h"
#include "editview/toolgeometry.h"
#include "geometry/region.h"
#include "platform/checkedarray.h"

#include <algorithm>
#include <cmath>

namespace {

void Select(CGlyphPoint& p) { p.flags |= kPointSelected; }
// The last point of the contour starting at s: its end point, or the array's last
// point when no end flag follows (a contour still being drawn).
int ContourLast(const std::vector<CGlyphPoint>& points, int s)
{
    const int e = FindContourEnd(points, s);
    return e < 0 ? int(points.size()) - 1 : e;
}

// Selecting and unselecting share this walk, so both reach exactly the same points.
void SetCurveAroundPoint(std::vector<CGlyphPoint>& points, int i, bool select)
{
    CheckIndex(i, points.size());
    auto apply = [&](int k) {
        if (select)
            points[size_t(k)].flags |= kPointSelected;
        else
            points[size_t(k)].flags &= uint16_t(~kPointSelected);
    };
    apply(i);
    // Back to the on-curve point the curve starts from (the click may be on it).
    for (int k = i; k >= 0; --k) {
        // Point i is applied a second time here, which is harmless because apply sets or clears
        // the flag and does not toggle it.
        apply(k);
        if (points[size_t(k)].IsOnCurve() || points[size_t(k)].IsContourStart())
            break;
    }
    // When i is the contour's end, a forward walk would run into the next contour, so it is
    // skipped and the start is taken instead.
    bool wrapToStart = points[size_t(i)].IsContourEnd();
    if (!wrapToStart) {
        for (int k = i + 1; k < int(points.size()); ++k) {
            apply(k);
            // Tested before the end flag: an on-curve end point closes the curve by itself, and
            // the start is added only after an off-curve end. With contour 0 to 5, on-curve at 0
            // and 3, a click on 4 takes 4, 3, 5 and then 0.
            if (points[size_t(k)].IsOnCurve())
                break;
            if (points[size_t(k)].IsContourEnd()) {
                wrapToStart = true;
                break;
            }
        }
    }
    if (wrapToStart)
        apply(FindContourStart(points, i));
}

// Runs of filled cells (longer than 2) along the rows 0, 2, 4 ... of the polygons,
// whose coordinates are already shifted to start at 4.
std::vector<int32_t> FilledRuns(const std::vector<std::vector<std::pair<double, double>>>& polygons, int32_t rows)
{
    // One place where a polygon edge meets the scan line; dir is +1 for an edge going up in y and
    // -1 for one going down.
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<int32_t> runs;
    std::vector<Crossing> crossings;
    for (int32_t row = 0; row < rows; row += 2) {
        // Rows are sampled at the centre of their cells. The shift to 4 leaves rows 0 and 2 empty.
        const double yc = row + 0.5;
        crossings.clear();
        for (const auto& poly : polygons) {
            for (size_t k = 0; k < poly.size(); ++k) {
                const auto [x0, y0] = poly[k];
                const auto [x1, y1] = poly[(k + 1) % poly.size()];
                // Half-open at the upper end, so an edge chain passing through a vertex on the
                // line counts once. A level edge matches neither case, which also keeps y1 - y0 in
                // the division from being zero.
                if ((y0 <= yc && yc < y1) || (y1 <= yc && yc < y0))
                    crossings.push_back({x0 + (yc - y0) * (x1 - x0) / (y1 - y0), y1 > y0 ? 1 : -1});
            }
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        // Non-zero winding: a run lasts from leaving 0 to returning to 0. Overlapping contours of
        // one direction (0, 1, 2, 1, 0) give one run; a hole of the opposite direction (0, 1, 0,
        // 1, 0) splits it in two.
        int winding = 0;
        double spanStart = 0;
        for (const Crossing& c : crossings) {
            const int before = winding;
            winding += c.dir;
            if (before == 0 && winding != 0) {
                spanStart = c.x;
            } else if (before != 0 && winding == 0) {
                // Cells whose centre lies in [spanStart, c.x).
                const int32_t cells = int32_t(std::ceil(c.x - 0.5) - std::ceil(spanStart - 0.5));
                // A span from 4.0 to 10.0 gives ceil(9.5) - ceil(3.5) = 10 - 4 = 6 cells.
                if (cells > 2)
                    runs.push_back(cells);
            }
        }
    }
    return runs;
}

// Taken by value, as the sort must not disturb the caller's list. An even count yields the upper
// of the two middle runs: 3, 5, 7, 9 gives 7.
int32_t Median(std::vector<int32_t> runs)
{
    if (runs.empty())
        return 0;
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

bool KvBand::Contains(int32_t x, int32_t y) const
{
    // The corners may come in any order: left 10 and right 4 cover x from 4 to 9. A band without
    // width or height contains nothing.
    const int32_t l = std::min(left, right), r = std::max(left, right);
    const int32_t b = std::min(bottom, top), t = std::max(bottom, top);
    return x >= l && x < r && y >= b && y < t;
}

namespace KvSelectionOps {

bool SelectAll(std::vector<CGlyphPoint>& points)
{
    bool changed = false;
    for (CGlyphPoint& p : points) {
        // The old flag has to be read before Select overwrites it.
        changed |= !p.IsSelected();
        Select(p);
    }
    return changed;
}

bool SelectNone(std::vector<CGlyphPoint>& points)
{
    bool changed = false;
    for (CGlyphPoint& p : points) {
        changed |= p.IsSelected();
        p.flags &= uint16_t(~kPointSelected);
    }
    return changed;
}

bool InvertSelection(std::vector<CGlyphPoint>& points)
{
    for (CGlyphPoint& p : points)
        p.flags ^= kPointSelected;
    return !points.empty();
}

bool HasSelectedPoints(const std::vector<CGlyphPoint>& points)
{
    return std::ranges::any_of(points, &CGlyphPoint::IsSelected);
}

int CountSelectedPoints(const std::vector<CGlyphPoint>& points)
{
    return int(std::ranges::count_if(points, &CGlyphPoint::IsSelected));
}

void SelectContourOfPoint(std::vector<CGlyphPoint>& points, int i)
{
    CheckIndex(i, points.size());
    for (int k = i; k >= 0; --k) {
        Select(points[size_t(k)]);
        if (points[size_t(k)].IsContourStart())
            break;
    }
    // The test looks at the point before k, so the end point itself is still selected and the walk
    // stops after it. If i is the end, nothing follows.
    for (int k = i + 1; k < int(points.size()) && !points[size_t(k - 1)].IsContourEnd(); ++k)
        Select(points[size_t(k)]);
}

void SelectCurveAroundPoint(std::vector<CGlyphPoint>& points, int i)
{
    SetCurveAroundPoint(points, i, true);
}

void UnselectCurveAroundPoint(std::vector<CGlyphPoint>& points, int i)
{
    SetCurveAroundPoint(points, i, false);
}

void SelectRangeInContour(std::vector<CGlyphPoint>& points, int p, bool longerWay)
{
    CheckIndex(p, points.size());
    const int s = FindContourStart(points, p);
    const int e = ContourLast(points, s);
    const int n = e - s + 1;
    // The contour's other points in walking order, backward and forward from p.
    auto back = [&](int k) { return s + ((p - s - k) % n + n) % n; };
    // In a contour 10 to 15 with p = 11, fwd(1) is 12, back(1) is 10 and back(2) wraps to 15. back
    // needs the extra + n because % keeps the sign of a negative left side.
    auto fwd = [&](int k) { return s + (p - s + k) % n; };
    // Counts the unselected points between p and the first selected one in the given direction. k
    // stops short of n, so the walk never comes back to p.
    auto count = [&](auto at, bool& found) {
        int unselected = 0;
        for (int k = 1; k < n; ++k) {
            if (points[size_t(at(k))].IsSelected()) {
                found = true;
                break;
            }
            ++unselected;
        }
        return unselected;
    };
    bool foundBack = false, foundFwd = false;
    const int nBack = count(back, foundBack);
    const int nFwd = count(fwd, foundFwd);
    if (!foundBack && !foundFwd) {
        Select(points[size_t(p)]);
        return;
    }
    // With 2 unselected points behind and 3 ahead the fill goes back, or forward with longerWay. A
    // tie goes forward, and back with longerWay.
    const bool forward = (nBack >= nFwd) != longerWay;
    Select(points[size_t(p)]);
    for (int k = 1; k < n; ++k) {
        CGlyphPoint& q = points[size_t(forward ? fwd(k) : back(k))];
        // Stops at the first point already selected, so the earlier selection is joined and not
        // run over.
        if (q.IsSelected())
            break;
        Select(q);
    }
}

void SelectContoursNestedIn(std::vector<CGlyphPoint>& points, int s, int e)
{
    CheckIndex(s, points.size());
    CheckIndex(e, points.size());
    for (int i = 0; i < int(points.size());) {
        if (!points[size_t(i)].IsContourStart()) {
            ++i;
            continue;
        }
        const int f = FindContourEnd(points, i);
        // A contour without an end is still being drawn; it cannot be tested, and the search stops
        // there.
        if (f < 0)
            break;
        if (i != s && IsContourInsideContour(points, s, e, i, f)) {
            for (int k = i; k <= f; ++k)
                Select(points[size_t(k)]);
        }
        i = f + 1;
    }
}

bool SelectPointsInBand(std::vector<CGlyphPoint>& points, const KvBand& band)
{
    bool any = false;
    for (CGlyphPoint& p : points) {
        if (band.Contains(p.x, p.y)) {
            Select(p);
            any = true;
        }
    }
    return any;
}

bool SelectContoursTouchingBand(std::vector<CGlyphPoint>& points, const KvBand& band)
{
    bool any = false;
    for (int i = 0; i < int(points.size()); ++i) {
        if (band.Contains(points[size_t(i)].x, points[size_t(i)].y)) {
            // A contour with several points in the band is selected again for each of them, which
            // changes nothing further.
            SelectContourOfPoint(points, i);
            any = true;
        }
    }
    return any;
}

namespace {

// The predicate sees the stored points, control points included, and not the curve between them.
// The result is true when a contour qualifies, even if it was selected already.
template <typename Inside>
bool SelectContoursWhollyInside(std::vector<CGlyphPoint>& points, Inside inside)
{
    bool any = false;
    for (int s = 0; s < int(points.size()); ++s) {
        if (!points[size_t(s)].IsContourStart())
            continue;
        const int e = FindContourEnd(points, s);
        if (e < 0)
            break;
        bool all = true;
        for (int k = s; k <= e && all; ++k)
            all = inside(points[size_t(k)]);
        if (all) {
            for (int k = s; k <= e; ++k)
                Select(points[size_t(k)]);
            any = true;
        }
        // Together with the loop's ++s this goes on at the point after the contour.
        s = e;
    }
    return any;
}

} // namespace

bool SelectContoursInsideBand(std::vector<CGlyphPoint>& points, const KvBand& band)
{
    return SelectContoursWhollyInside(points, [&](const CGlyphPoint& p) { return band.Contains(p.x, p.y); });
}

bool SelectContoursTouchingRegion(std::vector<CGlyphPoint>& points, const KvRegion& region)
{
    bool any = false;
    for (int i = 0; i < int(points.size()); ++i) {
        if (region.Contains(points[size_t(i)].x, points[size_t(i)].y)) {
            SelectContourOfPoint(points, i);
            any = true;
        }
    }
    return any;
}

bool SelectContoursInsideRegion(std::vector<CGlyphPoint>& points, const KvRegion& region)
{
    return SelectContoursWhollyInside(points, [&](const CGlyphPoint& p) { return region.Contains(p.x, p.y); });
}

std::pair<int32_t, int32_t> EstimateStrokeWidth(const std::vector<CGlyphPoint>& points)
{
    // The wholly selected contours, each flattened to a polygon (eight chords per
    // curve: the estimate is a median of many runs and needs no more).
    constexpr int kChordsPerCurve = 8;
    std::vector<std::vector<std::pair<double, double>>> polygons;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int s = 0; s < int(points.size()); ++s) {
        const CGlyphPoint& first = points[size_t(s)];
        if (!first.IsContourStart() || !first.IsSelected())
            continue;
        const int e = FindContourEnd(points, s);
        if (e < 0)
            break;
        bool all = true;
        for (int k = s; k <= e && all; ++k)
            all = points[size_t(k)].IsSelected();
        if (!all) {
            s = e;
            continue;
        }
        const int n = e - s + 1;
        // Wraps at both ends, so the first point's predecessor is the contour's last point.
        auto at = [&](int k) -> const CGlyphPoint& { return points[size_t(s + (k % n + n) % n)]; };
        auto mid = [](const CGlyphPoint& a, const CGlyphPoint& b) {
            return std::pair<double, double>((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
        };
        std::vector<std::pair<double, double>> poly;
        for (int k = 0; k < n; ++k) {
            const CGlyphPoint& p = at(k);
            minX = std::min<int32_t>(minX, p.x);
            maxX = std::max<int32_t>(maxX, p.x);
            minY = std::min<int32_t>(minY, p.y);
            maxY = std::max<int32_t>(maxY, p.y);
            if (p.IsOnCurve()) {
                poly.emplace_back(p.x, p.y);
                continue;
            }
            const CGlyphPoint& prev = at(k - 1);
            const CGlyphPoint& next = at(k + 1);
            // Off-curve points are controls of quadratic curves. Between two of them in a row an
            // on-curve point is implied halfway: controls (0, 0) and (10, 20) meet at (5, 10).
            const auto a = prev.IsOnCurve() ? std::pair<double, double>(prev.x, prev.y) : mid(prev, p);
            const auto b = next.IsOnCurve() ? std::pair<double, double>(next.x, next.y) : mid(p, next);
            // Just the inner points of the curve are added. Its start is already in the polygon or
            // comes from the previous point's turn.
            for (int j = 1; j < kChordsPerCurve; ++j) {
                const double t = double(j) / kChordsPerCurve, u = 1 - t;
                poly.emplace_back(u * u * a.first + 2 * u * t * p.x + t * t * b.first,
                                  u * u * a.second + 2 * u * t * p.y + t * t * b.second);
            }
            // An on-curve next point adds itself in its own turn; an implied one has to be added
            // here.
            if (!next.IsOnCurve())
                poly.push_back(b);
        }
        polygons.push_back(std::move(poly));
        s = e;
    }
    if (polygons.empty())
        return {0, 0};
    // A margin of 4 on each side: x from 100 to 160 becomes 4 to 64 in a width of 68.
    const int32_t width = maxX - minX + 8, height = maxY - minY + 8;
    for (auto& poly : polygons) {
        for (auto& [x, y] : poly) {
            x += 4 - minX;
            y += 4 - minY;
        }
    }
    const int32_t horizontal = Median(FilledRuns(polygons, height));
    for (auto& poly : polygons) {
        // Swapping x and y turns columns into rows for the same scan, now with the width as the
        // row count. It also reverses the winding, which does not matter to a test against 0.
        for (auto& [x, y] : poly)
            std::swap(x, y);
    }
    const int32_t vertical = Median(FilledRuns(polygons, width));
    return {horizontal, vertical};
}

} // namespace KvSelectionOps
