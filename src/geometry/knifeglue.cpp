/*
 * Cuts or joins contours where a straight line crosses them. CutOrJoinAlongLine drives the work:
 * ComputeCrossovers finds the crossings, which serve to correct the ends of the line;
 * InsertCrossingPoints copies the outline with the crossings as on-curve points flagged
 * kPointSelected; the flagged points are then taken in pairs, nearest to the line's start first.
 * IsPointInsideOutline tells whether the gap between a pair is black, and SplitContourAt or
 * JoinContoursAt rebuilds the contours through it. Search and insertion both walk the outline with
 * SegmentAt.
 */
#include "geometry/knifeglue.h"

#include <algorithm>
#include <cmath>

#include "geometry/contourintersect.h"
#include "geometry/quadsegment.h"
#include "platform/numbers.h"

namespace {

// Chords per curve for the crossing search, the splitting and the inside test, which share it so
// that they see the same polyline.
constexpr int kKnifeCurveChords = 100;

CDBPoint Mid(const CGlyphPoint& a, const CGlyphPoint& b)
{
    return {(double(a.x) + b.x) / 2.0, (double(a.y) + b.y) / 2.0};
}

CDBPoint At(const CGlyphPoint& p) { return {double(p.x), double(p.y)}; }

double Dist2(double ax, double ay, double bx, double by)
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// One segment of the walk shared by the crossing search and the insertion.
struct Segment {
    // A curve belongs to its control point. For on (0,0), off (50,100), off (100,100), on (150,0)
    // the walk gives None at the first point, then a curve ending at the implied (75,100), then
    // one starting there.
    enum Kind { None, Line, Curve } kind = None;
    int start = 0;    // the point the segment starts at (a curve's control point)
    int next = -1;    // the point after it in the contour
    int prev = -1;    // for a curve: the point before the control point
    CDBPoint p, c, q; // line: p → q; curve: p, control c, q
    // An implied end is the midpoint of two neighbouring control points. It has no index in the
    // array, so a crossing cannot be assigned to it.
    bool pImplied = false;
    bool qImplied = false;
};

// The segment starting at point i; Kind None for an on-curve point followed by an
// off-curve one. False when the walk ends here (the last point of an open contour).
bool SegmentAt(const std::vector<CGlyphPoint>& pts, int i, Segment& seg)
{
    seg = Segment();
    seg.start = i;
    seg.next = NextPointInContour(pts, i);
    if (seg.next < 0)
        return false;
    const CGlyphPoint& s = pts[size_t(i)];
    const CGlyphPoint& n = pts[size_t(seg.next)];
    if (s.IsOnCurve()) {
        if (n.IsOnCurve()) {
            seg.kind = Segment::Line;
            seg.p = At(s);
            seg.q = At(n);
        }
        return true;
    }
    seg.prev = PrevPointInContour(pts, i);
    if (seg.prev < 0)
        return false;
    const CGlyphPoint& pr = pts[size_t(seg.prev)];
    seg.kind = Segment::Curve;
    seg.c = At(s);
    seg.pImplied = !pr.IsOnCurve();
    seg.p = seg.pImplied ? Mid(pr, s) : At(pr);
    seg.qImplied = !n.IsOnCurve();
    seg.q = seg.qImplied ? Mid(s, n) : At(n);
    return true;
}

bool PointInTriangle(double px, double py, const CDBPoint& a, const CDBPoint& b, const CDBPoint& c)
{
    auto cross = [](double ox, double oy, double ax, double ay, double bx, double by) {
        return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
    };
    const double d1 = cross(a.x, a.y, b.x, b.y, px, py);
    const double d2 = cross(b.x, b.y, c.x, c.y, px, py);
    const double d3 = cross(c.x, c.y, a.x, a.y, px, py);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Whether the line can reach the curve: it crosses the control polygon or one of its
// ends lies in the control triangle.
bool LineMayCrossCurve(double x1, double y1, double x2, double y2, const Segment& seg)
{
    // The side from q to p needs no test: a line that meets the triangle there alone must end
    // inside it.
    tagDBPOINT x{};
    return IntersectSegmentsClosed(x1, y1, x2, y2, seg.p.x, seg.p.y, seg.c.x, seg.c.y, x)
           || IntersectSegmentsClosed(x1, y1, x2, y2, seg.c.x, seg.c.y, seg.q.x, seg.q.y, x)
           || PointInTriangle(x1, y1, seg.p, seg.c, seg.q) || PointInTriangle(x2, y2, seg.p, seg.c, seg.q);
}

// Crossings of the line with the chords of the curve, in order along it.
void CurveChordCrossings(double x1, double y1, double x2, double y2, const Segment& seg, bool collinear,
                         std::vector<tagDBPOINT>& hits, std::vector<double>* params)
{
    std::vector<tagDBPOINT> chords;
    FlattenQuadSegment(seg.p.x, seg.p.y, seg.c.x, seg.c.y, seg.q.x, seg.q.y, kKnifeCurveChords, chords);
    for (size_t i = 1; i < chords.size(); ++i) {
        const tagDBPOINT a = chords[i - 1], b = chords[i];
        tagDBPOINT x{}, x2b{};
        if (!IntersectSegments(a.x, a.y, b.x, b.y, x1, y1, x2, y2, x, x2b, collinear))
            continue;
        hits.push_back(x);
        if (params) {
            const double len = std::sqrt(Dist2(a.x, a.y, b.x, b.y));
            // A chord shorter than the tolerance gives ratio 1 instead of a division by nearly
            // zero. A hit halfway along chord 38 gives (37 + 0.5) / 100 = 0.375.
            const double ratio = len < kSamePointFontUnits ? 1.0 : std::min(1.0, std::sqrt(Dist2(a.x, a.y, x.x, x.y)) / len);
            params->push_back((double(i) - 1.0 + ratio) / kKnifeCurveChords);
        }
    }
}

void ClearFlags(std::vector<CGlyphPoint>& pts, uint16_t flags)
{
    for (CGlyphPoint& p : pts)
        p.flags = uint16_t(p.flags & ~flags);
}

int ContourStartOf(const std::vector<CGlyphPoint>& pts, int i)
{
    while (i > 0 && !pts[size_t(i)].IsContourStart())
        --i;
    return i;
}

// Looks at i itself first, so a point that is both start and end closes its own contour. A later
// start, or the end of the array, means that the contour is open.
int ContourEndOf(const std::vector<CGlyphPoint>& pts, int i)
{
    const int n = int(pts.size());
    for (int k = i; k < n; ++k) {
        if (pts[size_t(k)].IsContourEnd())
            return k;
        if (k > i && pts[size_t(k)].IsContourStart())
            return -1;
    }
    return -1;
}

void SortByDistance(std::vector<int>& indices, const std::vector<CGlyphPoint>& pts, double x, double y)
{
    // Exchange sort: each later entry that is strictly nearer moves into the place.
    for (size_t i = 0; i < indices.size(); ++i) {
        for (size_t j = i + 1; j < indices.size(); ++j) {
            const CGlyphPoint& a = pts[size_t(indices[i])];
            const CGlyphPoint& b = pts[size_t(indices[j])];
            if (Dist2(b.x, b.y, x, y) < Dist2(a.x, a.y, x, y))
                std::swap(indices[i], indices[j]);
        }
    }
}

} // namespace

bool KvSnapWindow::Contains(double x, double y, double px, double py) const
{
    // The window lies around the crossing, and a lower zoom widens it. For x 10, hx 3 and zoom 0.5
    // it runs from 10 - 6 = 4 up to but not including 10 + 8 = 18. A zoom of zero or less counts
    // as 1.
    const double z = zoom > 0 ? zoom : 1.0;
    int x0 = kvnum::Round(x - hx / z), x1 = kvnum::Round(x + (hx + 1) / z);
    int y0 = kvnum::Round(y - hy / z), y1 = kvnum::Round(y + (hy + 1) / z);
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    return px >= x0 && px < x1 && py >= y0 && py < y1;
}

int NextPointInContour(const std::vector<CGlyphPoint>& points, int index)
{
    const int n = int(points.size());
    if (index < 0 || index >= n)
        return -1;
    if (points[size_t(index)].IsContourEnd())
        return ContourStartOf(points, index);
    if (index + 1 >= n || points[size_t(index + 1)].IsContourStart())
        return -1;
    return index + 1;
}

int PrevPointInContour(const std::vector<CGlyphPoint>& points, int index)
{
    const int n = int(points.size());
    if (index < 0 || index >= n)
        return -1;
    if (points[size_t(index)].IsContourStart() || index == 0)
        return ContourEndOf(points, index);
    return index - 1;
}

void ComputeCrossovers(double x1, double y1, double x2, double y2, const std::vector<CGlyphPoint>& points,
                       const KvSnapWindow& snap, std::vector<CROSSOVERPOINTINFO>& out)
{
    Segment seg;
    for (int i = 0; i < int(points.size()); ++i) {
        // SegmentAt fails on an open contour, and whatever follows it is then not searched.
        // CutOrJoinAlongLine removes an open tail before it calls.
        if (!SegmentAt(points, i, seg))
            break;
        if (seg.kind == Segment::Line) {
            tagDBPOINT x{}, x2b{};
            if (!IntersectSegments(seg.p.x, seg.p.y, seg.q.x, seg.q.y, x1, y1, x2, y2, x, x2b, true))
                continue;
            if (snap.Contains(x.x, x.y, seg.p.x, seg.p.y))
                out.push_back({1, seg.p, i});
            else if (snap.Contains(x.x, x.y, seg.q.x, seg.q.y))
                out.push_back({1, seg.q, seg.next});
            else
                out.push_back({0, CDBPoint(x), i});
        } else if (seg.kind == Segment::Curve) {
            if (!LineMayCrossCurve(x1, y1, x2, y2, seg))
                continue;
            std::vector<tagDBPOINT> hits;
            CurveChordCrossings(x1, y1, x2, y2, seg, true, hits, nullptr);
            const CDBPoint pr(kvnum::Round(seg.p.x), kvnum::Round(seg.p.y));
            const CDBPoint qr(kvnum::Round(seg.q.x), kvnum::Round(seg.q.y));
            // A curve can give several hits, with a record for each. Snapping also asks for an
            // on-curve neighbour, because an implied end has no point to name.
            for (const tagDBPOINT& x : hits) {
                if (snap.Contains(x.x, x.y, pr.x, pr.y) && points[size_t(seg.prev)].IsOnCurve())
                    out.push_back({1, pr, seg.prev});
                else if (snap.Contains(x.x, x.y, qr.x, qr.y) && points[size_t(seg.next)].IsOnCurve())
                    out.push_back({1, qr, seg.next});
                else
                    out.push_back({0, CDBPoint(x), i});
            }
        }
    }
}

bool IsPointInsideOutline(double x, double y, double x2, double y2, const std::vector<CGlyphPoint>& points)
{
    // The second point only chooses the axis: the ray runs left or down from (x, y), along the
    // longer extent of the pair, and down on a tie. Its far end is the least int16_t value, which
    // no outline coordinate lies beyond.
    const bool horizontal = std::fabs(x - x2) > std::fabs(y - y2);
    const double farX = horizontal ? -32768.0 : x;
    const double farY = horizontal ? y : -32768.0;
    auto onRayLine = [&](const tagDBPOINT& p) {
        return horizontal ? SameCoordinate(p.y, y) : SameCoordinate(p.x, x);
    };
    auto side = [&](const tagDBPOINT& p) { return horizontal ? (p.y > y ? 1 : -1) : (p.x > x ? 1 : -1); };
    int winding = 0;
    const int n = int(points.size());
    int s = 0;
    while (s < n) {
        const int e = ContourEndOf(points, s);
        if (e < 0)
            break;   // an open contour is never evaluated
        std::vector<tagDBPOINT> poly;
        for (int k = s; k <= e; ++k) {
            const CGlyphPoint& p = points[size_t(k)];
            if (p.IsOnCurve()) {
                poly.push_back({double(p.x), double(p.y)});
                continue;
            }
            Segment seg;
            if (!SegmentAt(points, k, seg))
                break;
            std::vector<tagDBPOINT> flat;
            FlattenQuadSegment(seg.p.x, seg.p.y, seg.c.x, seg.c.y, seg.q.x, seg.q.y, kKnifeCurveChords, flat);
            // The first flattened point is the curve's start, which is in poly already or, when
            // the contour begins with a control point, arrives as its last point. An on-curve end
            // is added again by its own turn; the edge of no length is skipped below.
            poly.insert(poly.end(), flat.begin() + 1, flat.end());
        }
        if (!poly.empty())
            poly.push_back(poly.front());
        const int m = int(poly.size());
        for (int k = 0; k + 1 < m; ++k) {
            const tagDBPOINT a = poly[size_t(k)], b = poly[size_t(k + 1)];
            if (SamePoint(a, b))
                continue;
            // An edge along the ray's line has no single crossing. The edge that leaves the line
            // decides for the whole run, through the backward search below.
            if (onRayLine(a) && onRayLine(b))
                continue;
            if (onRayLine(a)) {
                // A vertex on the ray's line: it counts only when the outline passes
                // through the line there, not when it only touches it.
                int w = k;
                bool found = false;
                for (int steps = 0; steps < m; ++steps) {
                    w = w > 0 ? w - 1 : m - 2;   // the last point repeats the first
                    if (w == k)
                        break;
                    if (!onRayLine(poly[size_t(w)])) {
                        found = true;
                        break;
                    }
                }
                // With the ray at y 50, a previous vertex at 20 and b at 80 lie on opposite sides
                // and the crossing can count; with b at 30 the outline only touched the line and
                // turned back.
                if (!found || side(poly[size_t(w)]) == side(b))
                    continue;
            }
            tagDBPOINT hit{};
            if (IntersectSegmentsHalfOpen(a.x, a.y, b.x, b.y, x, y, farX, farY, hit))
                winding += CompareCrossingOrder(horizontal, a.x, a.y, b.x, b.y);
        }
        s = e + 1;
    }
    // Edges count by direction, so an outer contour and a hole running the other way cancel for a
    // point in the hole, while overlapping contours of one direction still leave a nonzero sum.
    return winding != 0;
}

bool SplitQuadAtLineCrossings(double x1, double y1, double x2, double y2, const CDBPoint& p0, const CDBPoint& p1,
                              const CDBPoint& p2, std::vector<CDBGlyphPoint>& out)
{
    Segment seg;
    seg.p = p0;
    seg.c = p1;
    seg.q = p2;
    std::vector<tagDBPOINT> hits;
    std::vector<double> params;
    CurveChordCrossings(x1, y1, x2, y2, seg, true, hits, &params);
    if (params.empty())
        return false;
    // The parameters refer to the whole curve, but a split is made in what remains of it, from a
    // by way of b to c. Crossings at 0.25 and 0.75 split first at 0.25, then at (0.75 - 0.25) / (1
    // - 0.25) = 0.667.
    CDBPoint a = p0, b = p1;
    const CDBPoint c = p2;
    double prevU = 0.0;
    for (double u : params) {
        // A repeated parameter, or one at an end of the curve, would give a piece of no length.
        // When all are skipped the result is still true, with p1 alone added to out.
        if (u <= prevU || u >= 1.0)
            continue;
        std::vector<tagDBPOINT> parts;
        SplitQuadSegmentAt(a.x, a.y, b.x, b.y, c.x, c.y, (u - prevU) / (1.0 - prevU), parts);
        // The first half is final and the second becomes the curve of the next round. Two
        // crossings yield control, crossing, control, crossing, control; p0 and p2 are left to the
        // caller.
        out.emplace_back(parts[1].x, parts[1].y, uint16_t(0));
        out.emplace_back(parts[2].x, parts[2].y, uint16_t(kPointOnCurve | kPointSelected));
        a = parts[2];
        b = parts[3];
        prevU = u;
    }
    out.emplace_back(b.x, b.y, uint16_t(0));
    return true;
}

namespace {

// Marks the start of the contour being copied to out as a crossing.
void MarkLastContourStart(std::vector<CGlyphPoint>& out)
{
    for (size_t k = out.size(); k-- > 0;) {
        if (out[k].IsContourStart()) {
            out[k].flags |= kPointSelected;
            return;
        }
    }
}

} // namespace

void InsertCrossingPoints(double x1, double y1, double x2, double y2, const std::vector<CGlyphPoint>& in,
                          const KvSnapWindow& snap, std::vector<CGlyphPoint>& out)
{
    auto withoutEnd = [](CGlyphPoint p) {
        p.flags = uint16_t(p.flags & ~kPointContourEnd);
        return p;
    };
    const double near = 2.0 * snap.hy;
    Segment seg;
    const int n = int(in.size());
    int crossedNext = -1;   // an on-curve point not copied yet that a crossing was taken for
    for (int i = 0; i < n; ++i) {
        if (!SegmentAt(in, i, seg))
            break;
        CGlyphPoint s = in[size_t(i)];
        if (i == crossedNext)
            s.flags |= kPointSelected;
        if (seg.kind == Segment::Line) {
            tagDBPOINT x{}, x2b{};
            if (!IntersectSegments(seg.p.x, seg.p.y, seg.q.x, seg.q.y, x1, y1, x2, y2, x, x2b, true)) {
                out.push_back(withoutEnd(s));
                continue;
            }
            if (snap.Contains(x.x, x.y, seg.p.x, seg.p.y)) {
                CGlyphPoint p = withoutEnd(s);
                p.flags |= kPointSelected;
                out.push_back(p);
            } else if (snap.Contains(x.x, x.y, seg.q.x, seg.q.y)) {
                out.push_back(withoutEnd(s));
                if (seg.next < i) {
                    MarkLastContourStart(out);   // the crossing is at the contour's start, copied already
                } else {
                    CGlyphPoint e = withoutEnd(in[size_t(seg.next)]);
                    e.flags |= kPointSelected;
                    out.push_back(e);
                    ++i;   // E is copied: its own segment is not looked at again
                }
            } else {
                out.push_back(withoutEnd(s));
                out.emplace_back(kvnum::Round(x.x), kvnum::Round(x.y), int32_t(kPointOnCurve | kPointSelected));
            }
            continue;
        }
        if (seg.kind == Segment::None) {
            out.push_back(withoutEnd(s));
            continue;
        }
        std::vector<CDBGlyphPoint> split;
        if (!SplitQuadAtLineCrossings(x1, y1, x2, y2, seg.p, seg.c, seg.q, split)) {
            out.push_back(withoutEnd(s));
            continue;
        }
        // Splitting changes the control points, so an end implied by them would move. Implied ends
        // of a split curve are therefore written as real on-curve points, and first remembers
        // where the replacement begins.
        const size_t first = out.size();
        if (seg.pImplied) {
            const CGlyphPoint p(kvnum::Truncate(seg.p.x), kvnum::Truncate(seg.p.y), int32_t(kPointOnCurve));
            // Two crossed curves that share an implied point give it once.
            const bool same = !out.empty() && out.back().IsOnCurve() && out.back().x == p.x && out.back().y == p.y
                              && !out.back().IsContourStart() && !s.IsContourStart();
            if (!same)
                out.push_back(p);
        }
        // The curve's start as the last point of out: the explicit point just written
        // for an implied start, or the on-curve point before the control point, copied
        // as the segment before (unless the contour begins at this control point, when
        // that point comes last in the contour and out ends in another one).
        const bool startIsLast = out.size() > first || (!s.IsContourStart() && !out.empty());
        // A crossing within reach of the curve's on-curve end is that point, as one
        // within reach of its start is: the crossing and the control point after it go,
        // and the end, when it is copied, is the crossing. The nearer end takes a
        // crossing within reach of both.
        size_t keep = split.size();
        const auto isCrossing = [](const CDBGlyphPoint& q) { return q.IsOnCurve(); };
        const auto lastCrossing = std::find_if(split.rbegin(), split.rend(), isCrossing);
        if (!seg.qImplied && lastCrossing != split.rend()) {
            const int qx = kvnum::Round(lastCrossing->x), qy = kvnum::Round(lastCrossing->y);
            const double toEnd = std::sqrt(Dist2(qx, qy, seg.q.x, seg.q.y));
            const bool firstCrossing = std::none_of(lastCrossing + 1, split.rend(), isCrossing);
            // The start competes only for the first crossing of the curve. For a later one, or
            // without a usable start, 1e9 lets a near end win.
            const double toStart = startIsLast && firstCrossing && out.back().IsOnCurve()
                                       ? std::sqrt(Dist2(qx, qy, out.back().x, out.back().y))
                                       : 1e9;
            if (toEnd <= near && toEnd < toStart) {
                // For control, crossing, control, crossing, control the last crossing has index 3
                // and four entries remain up to rend, so keep is 3: the last crossing and the
                // control after it are left out.
                keep = size_t(split.rend() - lastCrossing) - 1;
                if (seg.next < i)
                    MarkLastContourStart(out);   // the end is the contour's start, copied already
                else
                    crossedNext = seg.next;
            }
        }
        for (size_t k = 0; k < keep; ++k) {
            const CDBGlyphPoint& q = split[k];
            const int qx = kvnum::Round(q.x), qy = kvnum::Round(q.y);
            const double d = out.empty() ? 1e9 : std::sqrt(Dist2(qx, qy, out.back().x, out.back().y));
            if (q.IsOnCurve()) {
                // A crossing near the on-curve point just written flags that point instead of
                // adding another. The last condition keeps out the final point of the previous
                // contour, which ends out when this contour begins here.
                if (!out.empty() && out.back().IsOnCurve() && d <= near && (out.size() > first || startIsLast))
                    out.back().flags |= kPointSelected;
                else
                    out.emplace_back(qx, qy, int32_t(kPointOnCurve | kPointSelected));
            } else if (d > near) {
                // A control point within reach of the last point is left out, and the short piece
                // it shaped runs straight.
                out.emplace_back(qx, qy, int32_t(0));
            }
        }
        if (seg.qImplied)
            out.emplace_back(kvnum::Truncate(seg.q.x), kvnum::Truncate(seg.q.y), int32_t(kPointOnCurve));
        // A contour that began at this control point begins at what replaced it.
        if (s.IsContourStart() && first < out.size())
            out[first].flags |= kPointContourStart;
    }
    // Points may have been added behind a former end, so the ends are set anew from the starts:
    // with starts at 0 and 4 in nine points they go to 3 and 8.
    for (CGlyphPoint& p : out)
        p.flags = uint16_t(p.flags & ~kPointContourEnd);
    for (size_t k = 0; k < out.size(); ++k) {
        const bool last = k + 1 == out.size();
        if ((last && !out[k].IsContourStart()) || (!last && out[k + 1].IsContourStart()))
            out[k].flags |= kPointContourEnd;
    }
}

// Both cut points appear in both halves, which closes each of them along the cut. A contour 0 to 5
// with a = 1 and b = 4 becomes 0, 1, 4, 5 and 1, 2, 3, 4. The first half stays in place, the
// second follows it, and out grows by two points. A failure leaves out untouched.
bool SplitContourAt(const std::vector<CGlyphPoint>& in, std::vector<CGlyphPoint>& out, int a, int b)
{
    const int n = int(in.size());
    if (a < 0 || b <= a || b >= n)
        return false;
    for (int k = a; k < b; ++k) {
        if (in[size_t(k)].IsContourEnd())
            return false;
    }
    const int e = ContourEndOf(in, b);
    if (e < 0)
        return false;
    out.assign(in.begin(), in.begin() + a + 1);
    CGlyphPoint pb = in[size_t(b)];
    // When b was the contour's end nothing follows its copy, so the copy itself has to carry the
    // end flag.
    pb.flags = uint16_t((b == e ? kPointOnCurve | kPointContourEnd : kPointOnCurve) | (pb.flags & kPointSurgeryMark));
    out.push_back(pb);
    if (b != e)
        out.insert(out.end(), in.begin() + b + 1, in.begin() + e + 1);
    CGlyphPoint pa = in[size_t(a)];
    pa.flags = uint16_t(kPointOnCurve | kPointContourStart);
    out.push_back(pa);
    out.insert(out.end(), in.begin() + a + 1, in.begin() + b + 1);
    out.back().flags = uint16_t((out.back().flags | kPointOnCurve | kPointContourEnd) & ~kPointContourStart);
    out.insert(out.end(), in.begin() + e + 1, in.end());
    return true;
}

// Goes along the first contour to a, crosses to b, runs once round the second contour back to b,
// and returns to a. Contours 0 to 3 and 4 to 7 with a = 1 and b = 6 become 0, 1, 6, 7, 4, 5, 6, 1,
// 2, 3. The two passes between a and b run in opposite directions and close the bridge.
bool JoinContoursAt(const std::vector<CGlyphPoint>& in, std::vector<CGlyphPoint>& out, int a, int b)
{
    const int n = int(in.size());
    if (a < 0 || b <= a || b >= n)
        return false;
    const int sA = ContourStartOf(in, a), eA = ContourEndOf(in, a);
    const int sB = ContourStartOf(in, b), eB = ContourEndOf(in, b);
    if (sA == sB || eA < 0 || eB < 0)
        return false;
    auto plain = [](CGlyphPoint p, uint16_t clear) {
        p.flags = uint16_t(p.flags & ~clear);
        return p;
    };
    const uint16_t contourFlags = kPointContourStart | kPointContourEnd;
    out.assign(in.begin(), in.begin() + a + 1);
    out.back().flags = uint16_t(out.back().flags & ~kPointContourEnd);
    // Both a and b are written twice. The mark is taken off one copy of each, so that a crossing
    // cannot be listed twice.
    out.push_back(plain(in[size_t(b)], contourFlags | kPointSurgeryMark));
    for (int k = b + 1; k <= eB; ++k)
        out.push_back(plain(in[size_t(k)], contourFlags));
    for (int k = sB; k <= b; ++k)
        out.push_back(plain(in[size_t(k)], contourFlags));
    out.push_back(plain(in[size_t(a)], contourFlags | kPointSurgeryMark));
    for (int k = a + 1; k <= eA; ++k)
        out.push_back(plain(in[size_t(k)], contourFlags));
    out.back().flags |= kPointContourEnd;
    // The second contour has moved forward into the first. The contours that stood between them
    // follow here, then those behind both.
    out.insert(out.end(), in.begin() + eA + 1, in.begin() + sB);
    out.insert(out.end(), in.begin() + eB + 1, in.end());
    return true;
}

// The mode chooses which gaps are worked, black ones for the knife and white ones for the glue;
// whether a pair splits or joins follows from its contours. points is written only at the end, so
// a false return leaves the outline as it was.
bool CutOrJoinAlongLine(bool knife, double x1, double y1, double x2, double y2, std::vector<CGlyphPoint>& points,
                        const KvSnapWindow& snap)
{
    // A contour still open at the end of the outline takes no part: it is set aside
    // and put back after the closed contours.
    std::vector<CGlyphPoint> closed = points, openTail;
    if (!closed.empty() && !closed.back().IsContourEnd()) {
        const int s = ContourStartOf(closed, int(closed.size()) - 1);
        openTail.assign(closed.begin() + s, closed.end());
        closed.resize(size_t(s));
    }

    std::vector<CROSSOVERPOINTINFO> records;
    ComputeCrossovers(x1, y1, x2, y2, closed, snap, records);
    if (records.size() < 2)
        return false;
    // Ordered from the line's start, because the corrections below read the first two and the last
    // two records.
    for (size_t i = 0; i < records.size(); ++i) {
        for (size_t j = i + 1; j < records.size(); ++j) {
            if (Dist2(records[j].position.x, records[j].position.y, x1, y1)
                < Dist2(records[i].position.x, records[i].position.y, x1, y1))
                std::swap(records[i], records[j]);
        }
    }
    // The knife's line begins and ends in white area, the glue's in black.
    const bool s = IsPointInsideOutline(x1, y1, x2, y2, closed);
    // A knife line starting in black at x 50, with crossings at 100 and 200, starts at 150
    // instead. The crossing at 100 then no longer lies on the line, and pairing can begin with the
    // next black stretch.
    if (s == knife) {
        x1 = (records[0].position.x + records[1].position.x) / 2.0;
        y1 = (records[0].position.y + records[1].position.y) / 2.0;
    }
    const bool e = IsPointInsideOutline(x2, y2, x1, y1, closed);
    if (e == knife) {
        const size_t k = records.size();
        x2 = (records[k - 2].position.x + records[k - 1].position.x) / 2.0;
        y2 = (records[k - 2].position.y + records[k - 1].position.y) / 2.0;
    }

    // From here on the flag means a crossing, so a selection made earlier has to go. It is cleared
    // in the copy alone.
    ClearFlags(closed, kPointSelected);
    std::vector<CGlyphPoint> w;
    InsertCrossingPoints(x1, y1, x2, y2, closed, snap, w);
    auto marked = [&w](uint16_t flag) {
        std::vector<int> idx;
        for (int k = 0; k < int(w.size()); ++k) {
            if (w[size_t(k)].flags & flag)
                idx.push_back(k);
        }
        return idx;
    };
    if (marked(kPointSelected).size() < 2)
        return false;
    // kPointSurgeryMark now lists the crossings still to be handled. The list is kept in the
    // points themselves because splitting and joining shift the indices.
    ClearFlags(w, kPointSurgeryMark);
    for (CGlyphPoint& p : w) {
        if (p.flags & kPointSelected)
            p.flags |= kPointSurgeryMark;
    }
    bool changed = false;
    // The indices are collected anew for each pass, as the last one may have rebuilt w. A pass
    // clears at least the nearest mark, so the loop ends. If the gap has the wrong colour only i
    // is dropped, and j can open the next pair.
    for (std::vector<int> m = marked(kPointSurgeryMark); m.size() >= 2; m = marked(kPointSurgeryMark)) {
        SortByDistance(m, w, x1, y1);
        const int i = m[0], j = m[1];
        w[size_t(i)].flags = uint16_t(w[size_t(i)].flags & ~kPointSurgeryMark);
        const double mx = (double(w[size_t(i)].x) + w[size_t(j)].x) / 2.0;
        const double my = (double(w[size_t(i)].y) + w[size_t(j)].y) / 2.0;
        // Two crossings at one place on two contours are the two sides of an earlier
        // cut: a gap of no width, white to the glue and nothing to cut for the knife.
        const bool seam = w[size_t(i)].x == w[size_t(j)].x && w[size_t(i)].y == w[size_t(j)].y
                          && ContourStartOf(w, i) != ContourStartOf(w, j);
        const bool inside = seam ? false : IsPointInsideOutline(mx, my, x2, y2, w);
        if (inside != knife)
            continue;
        const int a = std::min(i, j), b = std::max(i, j);
        // Both marks are gone before the rebuild, so the copies it makes of the two points are not
        // taken up again; a pair that cannot be rebuilt is passed over.
        w[size_t(j)].flags = uint16_t(w[size_t(j)].flags & ~kPointSurgeryMark);
        bool oneContour = true;
        for (int k = a; k < b; ++k) {
            if (w[size_t(k)].IsContourEnd())
                oneContour = false;
        }
        std::vector<CGlyphPoint> result;
        if (oneContour ? SplitContourAt(w, result, a, b) : JoinContoursAt(w, result, a, b)) {
            w = std::move(result);
            changed = true;
        }
    }
    if (!changed)
        return false;
    // The working flags must not reach the caller, so a successful cut also ends the selection in
    // the closed contours. The open tail keeps its own flags.
    ClearFlags(w, kPointSurgeryMark | kPointSelected);
    w.insert(w.end(), openTail.begin(), openTail.end());
    points = std::move(w);
    return true;
}
