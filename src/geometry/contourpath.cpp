#include "geometry/contourpath.h"

#include <algorithm>

#include "platform/numbers.h"

namespace {

// The reference frame around the whole 16-bit coordinate range, clockwise in font units.
constexpr int32_t kFrameLow = -32768;
constexpr int32_t kFrameHigh = 32767;

void AddFrame(KvPath& path)
{
    path.MoveTo(kFrameLow, kFrameLow);
    path.MoveTo(kFrameLow, kFrameLow);
    path.LineTo(kFrameLow, kFrameHigh);
    path.LineTo(kFrameHigh, kFrameHigh);
    path.LineTo(kFrameHigh, kFrameLow);
    path.LineTo(kFrameLow, kFrameLow);
}

bool ValidRange(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    return start >= 0 && start <= end && end < int(outline.size());
}

// Complete contours [start, end] of an outline: runs from a start flag to the next end
// flag, one-point contours included.
std::vector<std::pair<int, int>> CompleteContours(const std::vector<CGlyphPoint>& outline)
{
    std::vector<std::pair<int, int>> contours;
    int start = -1;
    for (int i = 0; i < int(outline.size()); ++i) {
        if (outline[size_t(i)].IsContourStart())
            start = i;
        if (outline[size_t(i)].IsContourEnd() && start >= 0) {
            contours.emplace_back(start, i);
            start = -1;
        }
    }
    return contours;
}

} // namespace

void BuildContourPolyDraw(const std::vector<CGlyphPoint>& outline, int start, int end, KvPath& path)
{
    if (!ValidRange(outline, start, end))
        return;
    double penX = 0.0, penY = 0.0;
    for (int i = start; i <= end; ++i) {
        const CGlyphPoint& p = outline[size_t(i)];
        if (p.IsOnCurve()) {
            uint8_t type = kPathLineTo;
            if (p.IsContourEnd())
                type = kPathLineTo | kPathCloseFigure;
            else if (p.IsContourStart())
                type = kPathMoveTo;
            path.Add({p.x, p.y}, type);
            penX = p.x;
            penY = p.y;
            continue;
        }
        const CGlyphPoint& n = outline[size_t(p.IsContourEnd() || i == end ? start : i + 1)];
        const double ex = n.IsOnCurve() ? n.x : (p.x + n.x) / 2.0;
        const double ey = n.IsOnCurve() ? n.y : (p.y + n.y) / 2.0;
        auto at = [](double x, double y) { return KvPoint{kvnum::RoundToInt16(x), kvnum::RoundToInt16(y)}; };
        path.Add(at((2.0 * p.x + penX) / 3.0, (2.0 * p.y + penY) / 3.0), kPathBezierTo);
        path.Add(at((2.0 * p.x + ex) / 3.0, (2.0 * p.y + ey) / 3.0), kPathBezierTo);
        path.Add(at(ex, ey), p.IsContourEnd() ? uint8_t(kPathBezierTo | kPathCloseFigure) : kPathBezierTo);
        penX = ex;
        penY = ey;
    }
}

KvRegion CreateContourRegion(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    KvPath path;
    BuildContourPolyDraw(outline, start, end, path);
    return KvRegion::FromPath(path, KvFillRule::Winding);
}

int GetContourNestingParity(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    if (!ValidRange(outline, start, end))
        return kNestingEven;
    int containers = 0;
    for (const auto& [s, e] : CompleteContours(outline)) {
        if (s == start || s == e)
            continue;
        KvPath path;
        BuildContourPolyDraw(outline, s, e, path);
        bool inside = true;
        for (int i = start; i <= end && inside; ++i) {
            const CGlyphPoint& p = outline[size_t(i)];
            if (p.IsOnCurve())
                inside = PathContainsCell(path, KvFillRule::Winding, p.x, p.y);
        }
        containers += inside ? 1 : 0;
    }
    return containers % 2 + 1;
}

int GetContourOrientation(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    if (!ValidRange(outline, start, end))
        return kContourClockwise;
    KvPath contour;
    BuildContourPolyDraw(outline, start, end, contour);
    KvPath withContour, frameOnly;
    AddFrame(withContour);
    AddFrame(frameOnly);
    withContour.points.insert(withContour.points.end(), contour.points.begin(), contour.points.end());
    withContour.types.insert(withContour.types.end(), contour.types.begin(), contour.types.end());
    // Only the rows the contour reaches can differ between the two fills.
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (const KvPoint& p : contour.points) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    if (lo > hi)
        return kContourClockwise;
    const KvRegion r1 = KvRegion::FromPath(withContour, KvFillRule::Winding, lo - 1, hi + 1);
    const KvRegion r2 = KvRegion::FromPath(frameOnly, KvFillRule::Winding, lo - 1, hi + 1);
    // The same area: the contour only doubled the frame's winding, so it runs the
    // frame's way. Anything else is a hole cut into the frame.
    return r1.Xored(r2).IsEmpty() ? kContourClockwise : kContourCounterClockwise;
}

bool FixContourDirections(std::vector<CGlyphPoint>& outline)
{
    std::vector<CGlyphPoint> rebuilt;
    rebuilt.reserve(outline.size());
    bool reversed = false;
    int pending = -1;   // index of a start flag whose contour is not closed yet
    auto flushPending = [&](int upTo) {
        if (pending < 0)
            return;
        for (int k = pending; k < upTo; ++k)
            rebuilt.push_back(outline[size_t(k)]);
        pending = -1;
    };
    for (int i = 0; i < int(outline.size()); ++i) {
        const CGlyphPoint& p = outline[size_t(i)];
        if (p.IsContourStart()) {
            flushPending(i);   // an earlier start that never got its end
            if (p.IsContourEnd()) {
                rebuilt.push_back(p);   // a one-point contour: nothing to turn
                continue;
            }
            pending = i;
            continue;
        }
        if (pending < 0) {
            rebuilt.push_back(p);   // not part of a complete contour
            continue;
        }
        if (!p.IsContourEnd())
            continue;
        const int s = pending;
        pending = -1;
        const bool keep = GetContourNestingParity(outline, s, i) == GetContourOrientation(outline, s, i);
        rebuilt.push_back(outline[size_t(s)]);
        if (keep) {
            for (int k = s + 1; k <= i; ++k)
                rebuilt.push_back(outline[size_t(k)]);
            continue;
        }
        for (int k = i; k > s; --k) {
            CGlyphPoint q = outline[size_t(k)];
            q.flags &= uint16_t(~kPointContourEnd);
            rebuilt.push_back(q);
        }
        rebuilt.back().flags |= kPointContourEnd;
        reversed = true;
    }
    flushPending(int(outline.size()));
    outline.swap(rebuilt);
    return reversed;
}

namespace {

int ContourSize(const std::vector<CGlyphPoint>& outline, uint16_t start)
{
    int size = 0;
    for (size_t i = start; i < outline.size(); ++i) {
        ++size;
        if (outline[i].IsContourEnd())
            break;
    }
    return size;
}

int64_t SquaredDistanceFromOrigin(const std::vector<CGlyphPoint>& outline, uint16_t start)
{
    if (start >= outline.size())
        return 0;
    const int64_t x = outline[start].x, y = outline[start].y;
    return x * x + y * y;   // 64 bits: (−32768)² twice does not fit in 32
}

} // namespace

int CompareContourStarts(const std::vector<CGlyphPoint>& outline, uint16_t a, uint16_t b)
{
    const int sa = ContourSize(outline, a), sb = ContourSize(outline, b);
    if (sa != sb)
        return sa - sb;
    const int64_t da = SquaredDistanceFromOrigin(outline, a), db = SquaredDistanceFromOrigin(outline, b);
    return da < db ? -1 : (da > db ? 1 : 0);
}

void SortContourStarts(const std::vector<CGlyphPoint>& outline, std::vector<uint16_t>& starts)
{
    std::stable_sort(starts.begin(), starts.end(),
                     [&](uint16_t a, uint16_t b) { return CompareContourStarts(outline, a, b) < 0; });
}
