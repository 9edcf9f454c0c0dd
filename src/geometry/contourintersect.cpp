#include "geometry/contourintersect.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "geometry/quadsegment.h"
#include "geometry/tolerances.h"

namespace {

// Box screens: wider than any tolerance of the tests they guard, so that a pair they
// skip could not have given a crossing.
constexpr double kScreenSlack = 1e-5;
static_assert(kScreenSlack > kNearPointFontUnits);
// A crossing of two curves this close to an end they share is only that end met
// again, not a crossing.
constexpr double kSharedEndFontUnits = 1e-5;

constexpr int kScreenChords = 20;
constexpr int kSearchChords = 1000;

// Within tol of each other in x and in y, for the tolerances of one test alone.
inline bool Near(double ax, double ay, double bx, double by, double tol)
{
    return std::fabs(ax - bx) < tol && std::fabs(ay - by) < tol;
}

inline bool Near(const tagDBPOINT& a, const tagDBPOINT& b, double tol)
{
    return Near(a.x, a.y, b.x, b.y, tol);
}

struct Box {
    double x0, y0, x1, y1;

    static Box Of(double ax, double ay, double bx, double by)
    {
        return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    }
    static Box Of(double ax, double ay, double bx, double by, double cx, double cy)
    {
        return {std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}), std::max({ay, by, cy})};
    }
    bool Meets(const Box& o, double slack) const
    {
        return x0 - slack <= o.x1 && o.x0 - slack <= x1 && y0 - slack <= o.y1 && o.y0 - slack <= y1;
    }
};

// The general construction shared by the three segment tests: exact, the crossing
// within kSamePointFontUnits of both segments' boxes.
int GeneralIntersection(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                        bool excludeEnds, tagDBPOINT& x)
{
    const double den = (bx - ax) * (dy - cy) - (by - ay) * (dx - cx);
    if (std::fabs(den) < kParallelSegmentsCrossProduct)
        return 0;
    const double s = ((cx - ax) * (dy - cy) + (ay - cy) * (dx - cx)) / den;
    const double px = ax + s * (bx - ax);
    const double py = ay + s * (by - ay);
    if (excludeEnds && SamePoint(px, py, bx, by))
        return 0;
    constexpr double tol = kSamePointFontUnits;
    const Box ab = Box::Of(ax, ay, bx, by);
    const Box cd = Box::Of(cx, cy, dx, dy);
    if (!(ab.x0 - tol <= px && px <= ab.x1 + tol && ab.y0 - tol <= py && py <= ab.y1 + tol))
        return 0;
    if (!(cd.x0 - tol <= px && px <= cd.x1 + tol && cd.y0 - tol <= py && py <= cd.y1 + tol))
        return 0;
    if (excludeEnds && SamePoint(px, py, dx, dy))
        return 0;
    x = {px, py};
    return 1;
}

} // namespace

int IntersectSegments(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                      tagDBPOINT& x, tagDBPOINT& x2, bool collinear)
{
    if (!collinear)
        return GeneralIntersection(ax, ay, bx, by, cx, cy, dx, dy, true, x);

    x2 = {kNoSecondPoint, kNoSecondPoint};
    if (SamePoint(ax, ay, cx, cy) && SamePoint(bx, by, dx, dy)) {
        x = {ax, ay};
        return 1;
    }
    const bool vertical = SameCoordinate(bx, ax) && SameCoordinate(cx, ax) && SameCoordinate(dx, ax);
    const bool horizontal = SameCoordinate(by, ay) && SameCoordinate(cy, ay) && SameCoordinate(dy, ay);
    bool oneLine = vertical || horizontal;
    if (!oneLine && std::fabs(ax - bx) >= kSamePointFontUnits && std::fabs(cx - dx) >= kSamePointFontUnits) {
        const double slope = (by - ay) / (bx - ax);
        oneLine = std::fabs(cy - (ay + (cx - ax) * slope)) < kNearPointFontUnits
                  && std::fabs(dy - (ay + (dx - ax) * slope)) < kNearPointFontUnits;
    }
    if (!oneLine)
        return GeneralIntersection(ax, ay, bx, by, cx, cy, dx, dy, true, x);
    if (vertical && (SameCoordinate(by, ay) || SameCoordinate(dy, cy)))
        return 0;

    // Extents along x for a horizontal line, along y otherwise; closed ranges.
    const bool alongX = horizontal && !vertical;
    auto coord = [alongX](double px, double py) { return alongX ? px : py; };
    auto within = [&](double v, double e0, double e1) { return std::min(e0, e1) <= v && v <= std::max(e0, e1); };
    const double va = coord(ax, ay), vb = coord(bx, by), vc = coord(cx, cy), vd = coord(dx, dy);

    bool touchingEnd = false;
    if (within(va, vc, vd)) {
        if (NearPoint(ax, ay, bx, by) || NearPoint(ax, ay, dx, dy)) {
            touchingEnd = true;
        } else {
            x = {ax, ay};
            if (within(vc, va, vb) && !NearPoint(cx, cy, bx, by) && !NearPoint(cx, cy, dx, dy))
                x2 = {cx, cy};
            return 1;
        }
    }
    if (!within(vc, va, vb))
        return 0;
    if (touchingEnd || NearPoint(cx, cy, bx, by) || NearPoint(cx, cy, dx, dy))
        return 0;
    x = {cx, cy};
    return 1;
}

bool IntersectSegmentsHalfOpen(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                               double dy, tagDBPOINT& x)
{
    return GeneralIntersection(ax, ay, bx, by, cx, cy, dx, dy, true, x) == 1;
}

bool IntersectSegmentsClosed(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                             double dy, tagDBPOINT& x)
{
    return GeneralIntersection(ax, ay, bx, by, cx, cy, dx, dy, false, x) == 1;
}

int CompareCrossingOrder(bool yAxis, double px, double py, double qx, double qy)
{
    if (yAxis)
        return py > qy ? 1 : (py < qy ? -1 : 0);
    return px < qx ? 1 : (px > qx ? -1 : 0);
}

namespace {

struct Quad {
    double x0, y0, x1, y1, x2, y2;
    Box Hull() const { return Box::Of(x0, y0, x1, y1, x2, y2); }
};

// Crossings of curve y with the chord a→b, skipping chords that cannot reach it. Only
// crossings inside the chord's box (widened by 1e-7) count, and every point of the
// curve lies in its control points' hull, so a chord outside that hull has none.
int ChordCrossings(const Quad& y, const Box& yHull, const tagDBPOINT& a, const tagDBPOINT& b, double t[2],
                   tagDBPOINT p[2])
{
    if (!Box::Of(a.x, a.y, b.x, b.y).Meets(yHull, kScreenSlack))
        return 0;
    return IntersectQuadWithSegment(y.x0, y.y0, y.x1, y.y1, y.x2, y.y2, a.x, a.y, b.x, b.y, t[0], p[0].x, p[0].y,
                                    t[1], p[1].x, p[1].y);
}

bool MayCross(const Quad& x, const Quad& y)
{
    std::vector<tagDBPOINT> chords;
    FlattenQuadSegment(x.x0, x.y0, x.x1, x.y1, x.x2, x.y2, kScreenChords, chords);
    const Box yHull = y.Hull();
    for (size_t i = 1; i < chords.size(); ++i) {
        double t[2];
        tagDBPOINT p[2];
        if (ChordCrossings(y, yHull, chords[i - 1], chords[i], t, p) > 0)
            return true;
    }
    return false;
}

// Point i of curve q flattened into n chords, exactly as FlattenQuadSegment gives it.
tagDBPOINT ChordPoint(const Quad& q, int i, int n)
{
    if (i <= 0)
        return {q.x0, q.y0};
    if (i >= n)
        return {q.x2, q.y2};
    tagDBPOINT p;
    QuadPointAt(q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, double(i) / n, p.x, p.y);
    return p;
}

// Box of the part of curve q between parameters t0 and t1: the hull of that part's
// own control points, which holds every point of the part.
Box PartHull(const Quad& q, double t0, double t1)
{
    tagDBPOINT a, b;
    QuadPointAt(q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, t0, a.x, a.y);
    QuadPointAt(q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, t1, b.x, b.y);
    // The tangent at t0 scaled to the part: P'(t0)·(t1 − t0)/2.
    const double h = (t1 - t0) / 2.0;
    const double cx = a.x + h * (2.0 * (q.x1 - q.x0) + 2.0 * (q.x0 - 2.0 * q.x1 + q.x2) * t0);
    const double cy = a.y + h * (2.0 * (q.y1 - q.y0) + 2.0 * (q.y0 - 2.0 * q.y1 + q.y2) * t0);
    return Box::Of(a.x, a.y, cx, cy, b.x, b.y);
}

void ByChords(const Quad& x, const Quad& y, std::vector<tagDBPOINT>& points, std::vector<double>& paramsX,
              std::vector<double>& paramsY)
{
    // The chords are visited in blocks. Every crossing lies on Y, inside the hull of
    // one of Y's parts, so a block of X whose hull meets none of those part hulls has
    // no crossing and is skipped whole, and inside a block so is a chord that meets
    // none of the part hulls its block meets.
    constexpr int kBlock = 25;
    constexpr int kParts = 8;
    const Box yHull = y.Hull();
    const Box xHull = x.Hull();
    Box yParts[kParts];
    int partCount = 0;
    for (int k = 0; k < kParts; ++k) {
        const Box part = PartHull(y, double(k) / kParts, double(k + 1) / kParts);
        if (part.Meets(xHull, kScreenSlack))
            yParts[partCount++] = part;
    }
    tagDBPOINT previous[2];
    int previousCount = 0;
    for (int block = 0; block < kSearchChords; block += kBlock) {
        const int last = std::min(block + kBlock, kSearchChords);
        const Box blockHull = PartHull(x, double(block) / kSearchChords, double(last) / kSearchChords);
        Box near[kParts];
        int nearCount = 0;
        for (int k = 0; k < partCount; ++k) {
            if (blockHull.Meets(yParts[k], kScreenSlack))
                near[nearCount++] = yParts[k];
        }
        if (nearCount == 0) {
            previousCount = 0;
            continue;
        }
        tagDBPOINT b = ChordPoint(x, block, kSearchChords);
        for (int i = block + 1; i <= last; ++i) {
            const tagDBPOINT a = b;
            b = ChordPoint(x, i, kSearchChords);
            const Box chordBox = Box::Of(a.x, a.y, b.x, b.y);
            bool reaches = false;
            for (int k = 0; k < nearCount && !reaches; ++k)
                reaches = chordBox.Meets(near[k], kScreenSlack);
            double t[2];
            tagDBPOINT p[2];
            const int n = reaches ? ChordCrossings(y, yHull, a, b, t, p) : 0;
            for (int k = 0; k < n; ++k) {
                bool repeated = false;
                for (int m = 0; m < previousCount; ++m)
                    repeated = repeated || Near(p[k], previous[m], 2e-7);
                if (repeated)
                    continue;
                const double chord = std::hypot(b.x - a.x, b.y - a.y);
                const double along = chord > 0.0 ? std::min(1.0, std::hypot(p[k].x - a.x, p[k].y - a.y) / chord) : 0.0;
                points.push_back(p[k]);
                paramsX.push_back(((i - 1) + along) / kSearchChords);
                paramsY.push_back(t[k]);
            }
            previousCount = n;
            for (int k = 0; k < n; ++k)
                previous[k] = p[k];
        }
    }
}

struct CurveCrossing {
    tagDBPOINT point;
    double onX;
    double onY;
};

} // namespace

bool QuadCurvesMayCross(double x0, double y0, double x1, double y1, double x2, double y2, double y0x,
                        double y0y, double y1x, double y1y, double y2x, double y2y)
{
    return MayCross({x0, y0, x1, y1, x2, y2}, {y0x, y0y, y1x, y1y, y2x, y2y});
}

void IntersectQuadCurveByChords(double x0, double y0, double x1, double y1, double x2, double y2, double y0x,
                                double y0y, double y1x, double y1y, double y2x, double y2y,
                                std::vector<tagDBPOINT>& points, std::vector<double>& paramsX,
                                std::vector<double>& paramsY)
{
    ByChords({x0, y0, x1, y1, x2, y2}, {y0x, y0y, y1x, y1y, y2x, y2y}, points, paramsX, paramsY);
}

void IntersectQuadCurves(double x0, double y0, double x1, double y1, double x2, double y2, double y0x,
                         double y0y, double y1x, double y1y, double y2x, double y2y,
                         std::vector<tagDBPOINT>& points, std::vector<double>& paramsX,
                         std::vector<double>& paramsY)
{
    const Quad qx{x0, y0, x1, y1, x2, y2};
    const Quad qy{y0x, y0y, y1x, y1y, y2x, y2y};
    if (SamePoint(x1, y1, y1x, y1y)) {
        if (SamePoint(x0, y0, y0x, y0y) && SamePoint(x2, y2, y2x, y2y)) {
            points.push_back({x0, y0});
            paramsX.push_back(0.0);
            paramsY.push_back(0.0);
            return;
        }
        if (SamePoint(x0, y0, y2x, y2y) && SamePoint(x2, y2, y0x, y0y))
            return;
    }
    if (!qx.Hull().Meets(qy.Hull(), kScreenSlack))
        return;
    if (!MayCross(qx, qy) && !MayCross(qy, qx))
        return;

    auto collect = [&](const Quad& a, const Quad& b, bool swapped) {
        std::vector<tagDBPOINT> pts;
        std::vector<double> ta, tb;
        ByChords(a, b, pts, ta, tb);
        std::vector<CurveCrossing> list;
        for (size_t i = 0; i < pts.size(); ++i) {
            if (NearPoint(pts[i].x, pts[i].y, y2x, y2y) || NearPoint(pts[i].x, pts[i].y, x2, y2))
                continue;
            list.push_back(swapped ? CurveCrossing{pts[i], tb[i], ta[i]} : CurveCrossing{pts[i], ta[i], tb[i]});
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const CurveCrossing& l, const CurveCrossing& r) { return l.onX < r.onX; });
        return list;
    };
    const std::vector<CurveCrossing> fromX = collect(qx, qy, false);
    const std::vector<CurveCrossing> fromY = collect(qy, qx, true);

    if (fromX.size() != fromY.size()) {
        for (const CurveCrossing& c : fromX.size() > fromY.size() ? fromX : fromY) {
            points.push_back(c.point);
            paramsX.push_back(c.onX);
            paramsY.push_back(c.onY);
        }
        return;
    }
    // Both searches found the same crossings: average them, each being exact on one
    // curve and a chord's width off the other.
    for (size_t i = 0; i < fromX.size(); ++i) {
        points.push_back({(fromX[i].point.x + fromY[i].point.x) / 2.0, (fromX[i].point.y + fromY[i].point.y) / 2.0});
        paramsX.push_back((fromX[i].onX + fromY[i].onX) / 2.0);
        paramsY.push_back((fromX[i].onY + fromY[i].onY) / 2.0);
    }
}

namespace {

// Index of the contour start of every outline point: the last point at or before it
// with the start flag (0 when none).
std::vector<int> ContourStarts(const DBOutline& outline)
{
    std::vector<int> starts(outline.size(), 0);
    int current = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        if (outline[i].IsContourStart())
            current = int(i);
        starts[i] = current;
    }
    return starts;
}

// The element seen by the walks over later elements.
struct WalkElement {
    bool curve;
    tagDBPOINT p0, c, p1;   // c unused for segments
    int endIndex;           // the index naming the element (partner index of its crossings)
};

// Walks the elements of the outline from point first to the end, the pen starting at
// penStart: every segment ending at an on-curve point other than `first` and other
// than a contour start, every curve, and the closing segment of every contour whose
// last point is on-curve.
template <typename Visit>
void WalkLaterElements(const DBOutline& outline, const std::vector<int>& starts, int first, tagDBPOINT penStart,
                       Visit&& visit)
{
    const int n = int(outline.size());
    tagDBPOINT pen = penStart;
    auto closing = [&](int h) {
        const CDBGlyphPoint& s = outline[size_t(starts[size_t(h)])];
        visit(WalkElement{false, {outline[size_t(h)].x, outline[size_t(h)].y}, {}, {s.x, s.y}, starts[size_t(h)]});
    };
    for (int h = first; h < n; ++h) {
        const CDBGlyphPoint& p = outline[size_t(h)];
        if (p.IsContourStart()) {
            pen = {p.x, p.y};
            continue;
        }
        if (p.IsOnCurve()) {
            if (h != first)
                visit(WalkElement{false, pen, {}, {p.x, p.y}, h});
            if (p.IsContourEnd())
                closing(h);
            pen = {p.x, p.y};
            continue;
        }
        const bool last = p.IsContourEnd() || h + 1 >= n;
        const int nextIndex = last ? starts[size_t(h)] : h + 1;
        const CDBGlyphPoint& next = outline[size_t(nextIndex)];
        const tagDBPOINT end = next.IsOnCurve() ? tagDBPOINT{next.x, next.y}
                                                : tagDBPOINT{(p.x + next.x) / 2.0, (p.y + next.y) / 2.0};
        visit(WalkElement{true, pen, {p.x, p.y}, end, nextIndex});
        pen = end;
        if (!last && next.IsOnCurve() && !next.IsContourStart()) {
            ++h;   // the curve's end point: no segment ends there
            if (next.IsContourEnd())
                closing(h);
        }
    }
}

CIntersectPoint NewCrossing(double x, double y, int32_t kind, int partner, CrossingSerialCounter& serials)
{
    CIntersectPoint r(x, y, kPointOnCurve);
    r.kind = kind;
    r.partnerIndex = partner;
    r.serial = serials.Next();
    return r;
}

} // namespace

namespace {

void SegmentCrossings(double px, double py, double qx, double qy, int firstIndex, const DBOutline& outline,
                      const std::vector<int>& starts, CrossingList& out, CrossingSerialCounter& serials)
{
    if (firstIndex < 0 || firstIndex >= int(outline.size()))
        return;
    const size_t begin = out.size();
    const Box own = Box::Of(px, py, qx, qy);
    const CDBGlyphPoint& first = outline[size_t(firstIndex)];
    WalkLaterElements(outline, starts, firstIndex, {first.x, first.y}, [&](const WalkElement& e) {
        if (!e.curve) {
            if (!own.Meets(Box::Of(e.p0.x, e.p0.y, e.p1.x, e.p1.y), kScreenSlack))
                return;
            tagDBPOINT x{}, x2{};
            if (IntersectSegments(px, py, qx, qy, e.p0.x, e.p0.y, e.p1.x, e.p1.y, x, x2, true) == 0)
                return;
            out.push_back(NewCrossing(x.x, x.y, kCrossingRecord, e.endIndex, serials));
            if (x2.x != kNoSecondPoint || x2.y != kNoSecondPoint)
                out.push_back(NewCrossing(x2.x, x2.y, kCrossingRecord, e.endIndex, serials));
            return;
        }
        if (!own.Meets(Box::Of(e.p0.x, e.p0.y, e.c.x, e.c.y, e.p1.x, e.p1.y), kScreenSlack))
            return;
        double t[2];
        tagDBPOINT c[2];
        const int n = IntersectQuadWithSegment(e.p0.x, e.p0.y, e.c.x, e.c.y, e.p1.x, e.p1.y, px, py, qx, qy, t[0],
                                               c[0].x, c[0].y, t[1], c[1].x, c[1].y);
        for (int k = 0; k < n; ++k) {
            if (NearPoint(c[k], e.p1) || NearPoint(c[k].x, c[k].y, qx, qy))
                continue;
            CIntersectPoint r = NewCrossing(c[k].x, c[k].y, kCrossingRecord | kCrossingOtherCurve, e.endIndex, serials);
            r.otherParam = t[k];
            out.push_back(r);
        }
    });
    for (size_t i = begin; i < out.size(); ++i) {
        const double dx = out[i].x - px, dy = out[i].y - py;
        out[i].distanceKey = dx * dx + dy * dy;
    }
    std::stable_sort(out.begin() + std::ptrdiff_t(begin), out.end(),
                     [](const CIntersectPoint& a, const CIntersectPoint& b) { return a.distanceKey < b.distanceKey; });
}

void CurveCrossings(double p0x, double p0y, double cx, double cy, double ex, double ey, int firstIndex,
                    const DBOutline& outline, const std::vector<int>& starts, CrossingList& out,
                    CrossingSerialCounter& serials)
{
    if (firstIndex < 0 || firstIndex >= int(outline.size()))
        return;
    const size_t begin = out.size();
    const Box own = Box::Of(p0x, p0y, cx, cy, ex, ey);
    std::vector<tagDBPOINT> pts;
    std::vector<double> tOwn, tOther;
    WalkLaterElements(outline, starts, firstIndex, {ex, ey}, [&](const WalkElement& e) {
        if (!e.curve) {
            if (!own.Meets(Box::Of(e.p0.x, e.p0.y, e.p1.x, e.p1.y), kScreenSlack))
                return;
            double t[2];
            tagDBPOINT c[2];
            const int n = IntersectQuadWithSegment(p0x, p0y, cx, cy, ex, ey, e.p0.x, e.p0.y, e.p1.x, e.p1.y, t[0],
                                                   c[0].x, c[0].y, t[1], c[1].x, c[1].y);
            for (int k = 0; k < n; ++k) {
                if (NearPoint(c[k].x, c[k].y, ex, ey) || NearPoint(c[k], e.p1))
                    continue;
                CIntersectPoint r = NewCrossing(c[k].x, c[k].y, kCrossingRecord | kCrossingOwnCurve, e.endIndex, serials);
                r.ownParam = t[k];
                out.push_back(r);
            }
            return;
        }
        if (!own.Meets(Box::Of(e.p0.x, e.p0.y, e.c.x, e.c.y, e.p1.x, e.p1.y), kScreenSlack))
            return;
        pts.clear();
        tOwn.clear();
        tOther.clear();
        IntersectQuadCurves(p0x, p0y, cx, cy, ex, ey, e.p0.x, e.p0.y, e.c.x, e.c.y, e.p1.x, e.p1.y, pts, tOwn, tOther);
        // Crossings where the two curves only meet at a shared end are no crossings.
        const bool endIsOtherStart = SamePoint(ex, ey, e.p0.x, e.p0.y);
        const bool endIsOtherEnd = SamePoint(ex, ey, e.p1.x, e.p1.y);
        const bool otherEndIsStart = SamePoint(e.p1.x, e.p1.y, p0x, p0y);
        for (size_t k = 0; k < pts.size(); ++k) {
            const double p = tOwn[k], q = tOther[k];
            if (Near(pts[k].x, pts[k].y, ex, ey, kSharedEndFontUnits) && (endIsOtherStart || endIsOtherEnd))
                continue;
            if (Near(pts[k], e.p1, kSharedEndFontUnits) && (otherEndIsStart || endIsOtherEnd))
                continue;
            if (endIsOtherStart && p >= 0.998 && q <= 0.002)
                continue;
            if (!endIsOtherStart && endIsOtherEnd && p >= 0.998 && q >= 0.998)
                continue;
            if (!endIsOtherStart && !endIsOtherEnd && otherEndIsStart && q >= 0.998 && p <= 0.002)
                continue;
            CIntersectPoint r = NewCrossing(pts[k].x, pts[k].y, kCrossingRecord | kCrossingOwnCurve | kCrossingOtherCurve,
                                            e.endIndex, serials);
            r.ownParam = p;
            r.otherParam = q;
            out.push_back(r);
        }
    });
    // Exchange sort by own parameter, as the records have always been ordered.
    for (size_t i = begin; i < out.size(); ++i) {
        for (size_t j = i + 1; j < out.size(); ++j) {
            if (out[j].ownParam < out[i].ownParam)
                std::swap(out[i], out[j]);
        }
    }
}

} // namespace

void CollectSegmentCrossings(double px, double py, double qx, double qy, int firstIndex, const DBOutline& outline,
                             CrossingList& out, CrossingSerialCounter& serials)
{
    SegmentCrossings(px, py, qx, qy, firstIndex, outline, ContourStarts(outline), out, serials);
}

void CollectCurveCrossings(double p0x, double p0y, double cx, double cy, double ex, double ey, int firstIndex,
                           const DBOutline& outline, CrossingList& out, CrossingSerialCounter& serials)
{
    CurveCrossings(p0x, p0y, cx, cy, ex, ey, firstIndex, outline, ContourStarts(outline), out, serials);
}

bool CollectContourCrossings(const DBOutline& outline, CrossingList& out, CrossingSerialCounter& serials)
{
    const std::vector<int> starts = ContourStarts(outline);
    const int n = int(outline.size());
    bool found = false;
    auto pointRecord = [&](int i) {
        CIntersectPoint r(outline[size_t(i)]);
        r.sourceIndex = i;
        r.serial = serials.Next();
        out.push_back(r);
    };
    // The closing segment of an on-curve end point; its crossings take the end flag.
    auto closing = [&](int i) {
        const CDBGlyphPoint& p = outline[size_t(i)];
        const CDBGlyphPoint& s = outline[size_t(starts[size_t(i)])];
        const size_t before = out.size();
        const size_t ownRecord = before - 1;
        SegmentCrossings(p.x, p.y, s.x, s.y, i + 1, outline, starts, out, serials);
        if (out.size() > before) {
            found = true;
            out[ownRecord].flags &= uint16_t(~kPointContourEnd);
            out.back().flags |= kPointContourEnd;
        }
    };
    tagDBPOINT pen{0.0, 0.0};
    for (int i = 0; i < n; ++i) {
        const CDBGlyphPoint& p = outline[size_t(i)];
        if (p.IsContourStart()) {
            pointRecord(i);
            pen = {p.x, p.y};
            continue;
        }
        if (p.IsOnCurve()) {
            const size_t before = out.size();
            SegmentCrossings(pen.x, pen.y, p.x, p.y, i, outline, starts, out, serials);
            found = found || out.size() > before;
            pointRecord(i);
            if (p.IsContourEnd())
                closing(i);
            pen = {p.x, p.y};
            continue;
        }
        pointRecord(i);
        const size_t ownRecord = out.size() - 1;
        const bool last = p.IsContourEnd() || i + 1 >= n;
        const int nextIndex = last ? starts[size_t(i)] : i + 1;
        const CDBGlyphPoint& next = outline[size_t(nextIndex)];
        const tagDBPOINT end = next.IsOnCurve() ? tagDBPOINT{next.x, next.y}
                                                : tagDBPOINT{(p.x + next.x) / 2.0, (p.y + next.y) / 2.0};
        const size_t before = out.size();
        CurveCrossings(pen.x, pen.y, p.x, p.y, end.x, end.y, i + 1, outline, starts, out, serials);
        if (out.size() > before) {
            found = true;
            if (p.IsContourEnd()) {
                out[ownRecord].flags &= uint16_t(~kPointContourEnd);
                out.back().flags |= kPointContourEnd;
            }
        }
        pen = end;
        if (!last && next.IsOnCurve() && !next.IsContourStart()) {
            ++i;
            pointRecord(i);
            if (next.IsContourEnd())
                closing(i);
        }
    }
    return found;
}

void SortCrossingsByDistance(const CrossingList& records, CrossingList& out, double px, double py)
{
    std::vector<std::pair<double, size_t>> keys;
    keys.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const double dx = records[i].x - px, dy = records[i].y - py;
        keys.emplace_back(dx * dx + dy * dy, i);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& k : keys)
        out.push_back(records[k.second]);
}

void SortCrossingsByParameter(const CrossingList& records, CrossingList& out)
{
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return records[a].ownParam < records[b].ownParam; });
    for (size_t i : order)
        out.push_back(records[i]);
}

namespace {

// Crossing records of the first list by the element they were found against.
using PartnerIndex = std::unordered_map<int32_t, std::vector<size_t>>;

PartnerIndex IndexByPartner(const CrossingList& first)
{
    PartnerIndex index;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i].IsCrossing())
            index[first[i].partnerIndex].push_back(i);
    }
    return index;
}

CIntersectPoint PartnerCopy(const CIntersectPoint& r)
{
    CIntersectPoint c = r;
    c.flags &= uint16_t(~(kPointContourStart | kPointContourEnd));
    const int32_t own = c.kind & kCrossingOwnCurve, other = c.kind & kCrossingOtherCurve;
    c.kind = (c.kind & ~(kCrossingOwnCurve | kCrossingOtherCurve)) | (own ? kCrossingOtherCurve : 0)
             | (other ? kCrossingOwnCurve : 0);
    std::swap(c.ownParam, c.otherParam);
    c.sourceIndex = -1;
    c.partnerIndex = -1;
    return c;
}

void MergeElement(const CrossingList& first, const PartnerIndex& byPartner, int endIndex, CrossingList& pending,
                  const DBOutline& outline, bool curve, CrossingList& out)
{
    bool added = false;
    if (const auto it = byPartner.find(endIndex); it != byPartner.end()) {
        for (size_t i : it->second) {
            pending.push_back(PartnerCopy(first[i]));
            added = true;
        }
    }
    if (added) {
        if (curve) {
            SortCrossingsByParameter(pending, out);
        } else if (endIndex >= 0 && endIndex < int(outline.size())) {
            SortCrossingsByDistance(pending, out, outline[size_t(endIndex)].x, outline[size_t(endIndex)].y);
        } else {
            out.insert(out.end(), pending.begin(), pending.end());
        }
    } else {
        out.insert(out.end(), pending.begin(), pending.end());
    }
    pending.clear();
}

} // namespace

void MergeElementCrossings(const CrossingList& first, int endIndex, CrossingList& pending,
                           const DBOutline& outline, bool curve, CrossingList& out)
{
    MergeElement(first, IndexByPartner(first), endIndex, pending, outline, curve, out);
}

void InsertCrossingsIntoContours(const CrossingList& first, const DBOutline& outline, CrossingList& out)
{
    const PartnerIndex byPartner = IndexByPartner(first);
    CrossingList pending;
    int contourStartSource = -1;
    bool previousOffCurve = false;
    for (const CIntersectPoint& r : first) {
        const bool end = r.IsContourEnd();
        if (r.IsContourStart() && !r.IsCrossing()) {
            out.push_back(r);
            contourStartSource = r.sourceIndex;
            previousOffCurve = !r.IsOnCurve();
        } else if (r.IsCrossing()) {
            CIntersectPoint c = r;
            c.flags &= uint16_t(~kPointContourEnd);
            pending.push_back(c);
        } else {
            MergeElement(first, byPartner, r.sourceIndex, pending, outline, previousOffCurve, out);
            CIntersectPoint c = r;
            c.flags &= uint16_t(~kPointContourEnd);
            out.push_back(c);
            previousOffCurve = !r.IsOnCurve();
        }
        if (end) {
            // The closing element ends at the contour's start point.
            MergeElement(first, byPartner, contourStartSource, pending, outline, previousOffCurve, out);
            if (!out.empty())
                out.back().flags |= kPointContourEnd;
        }
    }
    // A list without a final end flag: its last pending crossings are not dropped.
    out.insert(out.end(), pending.begin(), pending.end());
}

void LinkCrossingPartners(CrossingList& list)
{
    std::unordered_map<int32_t, std::vector<int32_t>> bySerial;
    for (size_t i = 0; i < list.size(); ++i)
        bySerial[list[i].serial].push_back(int32_t(i));
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].IsCrossing())
            continue;
        int32_t partner = -1;
        for (int32_t j : bySerial[list[i].serial]) {
            if (j != int32_t(i)) {
                partner = j;
                break;
            }
        }
        list[i].partnerIndex = partner;
    }
}
