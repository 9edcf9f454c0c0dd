/*
 * Turns one closed contour of an outline into an open path by dropping the segment or point that a
 * line crosses. The outline-level function picks the contour through the nearest crossing, copies
 * it out, has it opened in a separate array and then splices the result in behind the remaining
 * contours. The contour-level step looks for the crossing again on that copy and either cuts a
 * straight segment between its ends or hands a point index to the removal step. The outline is
 * replaced only after all of this succeeds, so a false result leaves it unchanged.
 */
#include "geometry/contouropen.h"

#include <algorithm>

#include "geometry/contourintersect.h"
#include "geometry/quadsegment.h"
#include "platform/numbers.h"

namespace {

constexpr uint16_t kContourFlags = kPointContourStart | kPointContourEnd;

// Position in the path, not the source flags, decides the contour flags. firstOfPath is the size
// out had before the path began, so a path can be appended behind points already there.
void AppendPathPoint(std::vector<CGlyphPoint>& out, size_t firstOfPath, CGlyphPoint p)
{
    p.flags = out.size() == firstOfPath ? uint16_t(kPointOnCurve | kPointContourStart)
                                        : uint16_t(p.flags & ~kContourFlags);
    out.push_back(p);
}

} // namespace

bool OpenContourAtPoint(const std::vector<CGlyphPoint>& contour, int n, std::vector<CGlyphPoint>& out)
{
    // An empty contour gives last = -1, so every n is refused below.
    const int last = int(contour.size()) - 1;
    if (n < 0 || n > last)
        return false;
    const size_t first = out.size();
    auto appendFrom = [&](int from, int to) {
        // Read once per range: if the first range already added points, leading off-curve points
        // of the second are kept, because they continue a curve across the array's end.
        bool started = out.size() > first;
        for (int k = from; k <= to; ++k) {
            const CGlyphPoint& p = contour[size_t(k)];
            if (!started && !p.IsOnCurve())
                continue;   // the curve piece that touched the removed point goes with it
            started = true;
            AppendPathPoint(out, first, p);
        }
    };
    // The path starts behind the removed point and wraps round to the one before it. With on-curve
    // 0, 2, 4 and off-curve 1, 3, removing 2 drops 3, appends 4, steps m back over 1 and appends
    // 0, leaving 4, 0.
    if (n > 0) {
        appendFrom(n + 1, last);
        int m = n - 1;
        while (m >= 0 && !contour[size_t(m)].IsOnCurve())
            --m;
        if (m >= 0)
            appendFrom(0, m);
    } else {
        // With point 0 removed the rest is already in order, so no wrap is needed; m stops at 1 to
        // keep the removed point out.
        int m = last;
        while (m >= 1 && !contour[size_t(m)].IsOnCurve())
            --m;
        if (m >= 1)
            appendFrom(1, m);
    }
    // Nothing left of the contour: the caller keeps the outline as it was.
    return out.size() > first;
}

bool OpenContourAtCrossing(int x1, int y1, int x2, int y2, const std::vector<CGlyphPoint>& c, const KvSnapWindow& snap,
                           std::vector<CGlyphPoint>& out)
{
    const int n = int(c.size());
    for (int i = 0; i < n; ++i) {
        const int next = NextPointInContour(c, i);
        if (next < 0)
            return false;   // a contour without end flag cannot be walked
        const CGlyphPoint& s = c[size_t(i)];
        const CGlyphPoint& e = c[size_t(next)];
        if (s.IsOnCurve() && e.IsOnCurve()) {
            tagDBPOINT x{}, x2b{};
            if (!IntersectSegments(s.x, s.y, e.x, e.y, x1, y1, x2, y2, x, x2b, true))
                continue;
            // The start is tested first, so it is the point removed when both ends lie in the snap
            // window.
            if (snap.Contains(x.x, x.y, s.x, s.y))
                return OpenContourAtPoint(c, i, out);
            if (snap.Contains(x.x, x.y, e.x, e.y))
                return OpenContourAtPoint(c, next, out);
            // Cut between i and next: the path runs from next round to i.
            const size_t first = out.size();
            // No point is lost here, only the segment from i to next. With four points and a cut
            // between 1 and 2 the path is 2, 3, 0, 1.
            for (int k = next; k <= n - 1; ++k)
                AppendPathPoint(out, first, c[size_t(k)]);
            for (int k = 0; k < next; ++k)
                AppendPathPoint(out, first, c[size_t(k)]);
            return true;
        }
        // A curve is handled when the loop reaches its off-curve point, so its on-curve start is
        // passed over.
        if (s.IsOnCurve())
            continue;
        const int prev = PrevPointInContour(c, i);
        if (prev < 0)
            return false;
        const CGlyphPoint& pr = c[size_t(prev)];
        // Between two off-curve points the curve ends at their midpoint. Halving as double keeps
        // fractions: 3 and 4 give 3.5.
        const double px = pr.IsOnCurve() ? pr.x : (double(pr.x) + s.x) / 2.0;
        const double py = pr.IsOnCurve() ? pr.y : (double(pr.y) + s.y) / 2.0;
        const double qx = e.IsOnCurve() ? e.x : (double(e.x) + s.x) / 2.0;
        const double qy = e.IsOnCurve() ? e.y : (double(e.y) + s.y) / 2.0;
        std::vector<tagDBPOINT> chords;
        FlattenQuadSegment(px, py, s.x, s.y, qx, qy, 100, chords);
        for (size_t k = 1; k < chords.size(); ++k) {
            tagDBPOINT x{}, x2b{};
            if (!IntersectSegments(chords[k - 1].x, chords[k - 1].y, chords[k].x, chords[k].y, x1, y1, x2, y2, x, x2b,
                                   true))
                continue;
            const double prx = kvnum::Round(px), pry = kvnum::Round(py);
            const double qrx = kvnum::Round(qx), qry = kvnum::Round(qy);
            // Only an on-curve end can be removed; an implied midpoint has no index in the
            // contour.
            if (snap.Contains(x.x, x.y, prx, pry) && pr.IsOnCurve())
                return OpenContourAtPoint(c, prev, out);
            if (snap.Contains(x.x, x.y, qrx, qry) && e.IsOnCurve())
                return OpenContourAtPoint(c, next, out);
            // Removing the control point drops the whole curve piece, along with any off-curve
            // neighbours up to the nearest on-curve points.
            return OpenContourAtPoint(c, i, out);
        }
    }
    return false;
}

bool FindNearestCrossover(int x1, int y1, int x2, int y2, const std::vector<CGlyphPoint>& points,
                          const KvSnapWindow& snap, CROSSOVERPOINTINFO& nearest)
{
    std::vector<CROSSOVERPOINTINFO> records;
    ComputeCrossovers(x1, y1, x2, y2, points, snap, records);
    if (records.empty())
        return false;
    // Squared distances order the same way as distances, so no root is needed.
    auto d2 = [&](const CROSSOVERPOINTINFO& r) {
        return (r.position.x - x1) * (r.position.x - x1) + (r.position.y - y1) * (r.position.y - y1);
    };
    nearest = records.front();
    for (const CROSSOVERPOINTINFO& r : records) {
        // The strict comparison keeps the earlier record when two are equally near.
        if (d2(r) < d2(nearest))
            nearest = r;
    }
    return true;
}

bool OpenContourAlongLine(int x1, int y1, int x2, int y2, std::vector<CGlyphPoint>& points, const KvSnapWindow& snap)
{
    // One open path at a time: while the outline ends in one, nothing more is opened.
    if (!points.empty() && !points.back().IsContourEnd())
        return false;
    CROSSOVERPOINTINFO hit;
    if (!FindNearestCrossover(x1, y1, x2, y2, points, snap, hit))
        return false;
    const int n = int(points.size());
    const int g = hit.pointIndex;
    if (g < 0 || g >= n)
        return false;
    int s = g;
    while (s > 0 && !points[size_t(s)].IsContourStart())
        --s;
    int e = g;
    while (e < n && !points[size_t(e)].IsContourEnd())
        ++e;
    if (e >= n)
        return false;   // the crossed contour is the open path itself
    // The copy is indexed from 0 and holds exactly one contour, as the opening functions expect.
    const std::vector<CGlyphPoint> contour(points.begin() + s, points.begin() + e + 1);
    std::vector<CGlyphPoint> path;
    if (!OpenContourAtCrossing(x1, y1, x2, y2, contour, snap, path))
        return false;
    std::vector<CGlyphPoint> rest;
    rest.reserve(points.size());
    rest.insert(rest.end(), points.begin(), points.begin() + s);
    rest.insert(rest.end(), points.begin() + e + 1, points.end());
    // The path must go last: the check at the top recognises an open path by the outline's final
    // point lacking an end flag.
    rest.insert(rest.end(), path.begin(), path.end());
    points = std::move(rest);
    return true;
}
