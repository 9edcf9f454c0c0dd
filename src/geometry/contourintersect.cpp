#include "geometry/contourintersect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>

#include "geometry/quadsegment.h"
#include "geometry/segmentgrid.h"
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
    int at;                 // the point the walk had reached when it met the element
    bool closing;           // the closing segment of a contour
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
        visit(WalkElement{false, {outline[size_t(h)].x, outline[size_t(h)].y}, {}, {s.x, s.y}, starts[size_t(h)], h, true});
    };
    for (int h = first; h < n; ++h) {
        const CDBGlyphPoint& p = outline[size_t(h)];
        if (p.IsContourStart()) {
            pen = {p.x, p.y};
            continue;
        }
        if (p.IsOnCurve()) {
            if (h != first)
                visit(WalkElement{false, pen, {}, {p.x, p.y}, h, h, false});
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
        visit(WalkElement{true, pen, {p.x, p.y}, end, nextIndex, h, false});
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

// Every later element a walk from outline point `first` meets, in its order.
auto WalkFrom(const DBOutline& outline, const std::vector<int>& starts, int first, tagDBPOINT penStart)
{
    return [&outline, &starts, first, penStart](auto&& visit) {
        WalkLaterElements(outline, starts, first, penStart, visit);
    };
}

// The elements of a whole outline in the order of the walks over later elements, with
// a grid over them: the later elements that can meet a given one are found among
// those in the cells it passes, not by walking all of them. The walk from any point
// meets the elements of a tail of this list, the same elements in the same order, so
// testing only those of the tail that share a cell with the element gives the same
// crossings, found in the same order: an element that shares no cell comes nowhere
// near it, and the crossing tests find nothing between elements that far apart.
class LaterElementIndex {
public:
    LaterElementIndex(const DBOutline& outline, const std::vector<int>& starts)
    {
        if (outline.empty())
            return;
        WalkLaterElements(outline, starts, 0, {outline.front().x, outline.front().y},
                          [&](const WalkElement& e) { m_elements.push_back(e); });
        if (m_elements.empty())
            return;
        Box all = BoxOf(m_elements.front());
        for (const WalkElement& e : m_elements) {
            const Box b = BoxOf(e);
            all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1), std::max(all.y1, b.y1)};
        }
        m_grid = std::make_unique<SegmentGrid>(all.x0, all.y0, all.x1, all.y1, m_elements.size());
        m_grid->Fill(m_elements.size(), [&](size_t i, auto&& cell) { Cover(m_elements[i], cell); });
        m_seen.assign(m_elements.size(), UINT32_MAX);
    }

    // The elements a walk from outline point `first` meets that can come near the
    // element e (its own geometry), in the walk's order.
    auto Near(int first, const WalkElement& e)
    {
        // The walk meets the elements from the first it reaches at `first` on, except
        // the segment ending at `first` itself.
        size_t from = size_t(std::lower_bound(m_elements.begin(), m_elements.end(), first,
                                              [](const WalkElement& w, int at) { return w.at < at; })
                             - m_elements.begin());
        if (from < m_elements.size() && m_elements[from].at == first && !m_elements[from].curve
            && !m_elements[from].closing)
            ++from;
        m_near.clear();
        if (from < m_elements.size()) {
            ++m_asking;
            Cover(e, [&](int cell) {
                const std::span<const uint32_t> items = m_grid->Items(cell);
                for (auto it = std::lower_bound(items.begin(), items.end(), uint32_t(from)); it != items.end(); ++it) {
                    if (m_seen[*it] != m_asking) {
                        m_seen[*it] = m_asking;
                        m_near.push_back(*it);
                    }
                }
            });
            std::sort(m_near.begin(), m_near.end());
        }
        return [this](auto&& visit) {
            for (const uint32_t i : m_near)
                visit(m_elements[i]);
        };
    }

private:
    // Cells are filled this much wider than the elements: far beyond every tolerance of
    // the crossing tests.
    static constexpr double kCellSlack = 1e-3;
    static constexpr int kCurveParts = 8;   // a curve is listed by the hulls of its eighths

    static Box BoxOf(const WalkElement& e)
    {
        return e.curve ? Box::Of(e.p0.x, e.p0.y, e.c.x, e.c.y, e.p1.x, e.p1.y) : Box::Of(e.p0.x, e.p0.y, e.p1.x, e.p1.y);
    }

    template <typename Cell>
    void Cover(const WalkElement& e, Cell&& cell) const
    {
        if (!e.curve) {
            m_grid->CoverSegment(e.p0.x, e.p0.y, e.p1.x, e.p1.y, kCellSlack, cell);
            return;
        }
        const Quad q{e.p0.x, e.p0.y, e.c.x, e.c.y, e.p1.x, e.p1.y};
        for (int k = 0; k < kCurveParts; ++k) {
            const Box b = PartHull(q, double(k) / kCurveParts, double(k + 1) / kCurveParts);
            m_grid->CoverBox(b.x0, b.y0, b.x1, b.y1, kCellSlack, cell);
        }
    }

    std::vector<WalkElement> m_elements;   // in the walk's order
    std::unique_ptr<SegmentGrid> m_grid;
    std::vector<uint32_t> m_seen;          // per element: the last question that listed it
    uint32_t m_asking = 0;
    std::vector<uint32_t> m_near;
};

// Crossings of the segment P→Q with the elements `targets` hands over (a callable
// taking a visitor), appended to out ordered from P.
template <typename Targets>
void SegmentCrossings(double px, double py, double qx, double qy, Targets&& targets, CrossingList& out,
                      CrossingSerialCounter& serials)
{
    const size_t begin = out.size();
    const Box own = Box::Of(px, py, qx, qy);
    targets([&](const WalkElement& e) {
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

// Orders the crossings of one curve by their parameter on it, by exchanges as they
// have always been ordered: among crossings at one parameter the exchanges leave an
// order of their own. Where no two parameters are equal any sort gives that same
// order, so a curve crossed many times is sorted instead, and so is one crossed so
// many times at equal parameters that the exchanges would cost the square of that.
void OrderCurveCrossings(CrossingList& out, size_t begin)
{
    constexpr size_t kExchangeSortLimit = 32;
    constexpr size_t kTiedExchangeSortLimit = 4096;
    const auto first = out.begin() + std::ptrdiff_t(begin);
    const size_t count = out.size() - begin;
    auto byParameter = [](const CIntersectPoint& a, const CIntersectPoint& b) { return a.ownParam < b.ownParam; };
    if (count > kExchangeSortLimit) {
        CrossingList sorted(first, out.end());
        std::stable_sort(sorted.begin(), sorted.end(), byParameter);
        const bool tied = std::adjacent_find(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                              return !(a.ownParam < b.ownParam);
                          }) != sorted.end();
        if (!tied || count > kTiedExchangeSortLimit) {
            std::move(sorted.begin(), sorted.end(), first);
            return;
        }
    }
    for (size_t i = begin; i < out.size(); ++i) {
        for (size_t j = i + 1; j < out.size(); ++j) {
            if (out[j].ownParam < out[i].ownParam)
                std::swap(out[i], out[j]);
        }
    }
}

// Crossings of the curve P0, C, E with the elements `targets` hands over, appended to
// out ordered by parameter on the curve.
template <typename Targets>
void CurveCrossings(double p0x, double p0y, double cx, double cy, double ex, double ey, Targets&& targets,
                    CrossingList& out, CrossingSerialCounter& serials)
{
    const size_t begin = out.size();
    const Box own = Box::Of(p0x, p0y, cx, cy, ex, ey);
    std::vector<tagDBPOINT> pts;
    std::vector<double> tOwn, tOther;
    targets([&](const WalkElement& e) {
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
    OrderCurveCrossings(out, begin);
}

} // namespace

void CollectSegmentCrossings(double px, double py, double qx, double qy, int firstIndex, const DBOutline& outline,
                             CrossingList& out, CrossingSerialCounter& serials)
{
    if (firstIndex < 0 || firstIndex >= int(outline.size()))
        return;
    const std::vector<int> starts = ContourStarts(outline);
    const CDBGlyphPoint& first = outline[size_t(firstIndex)];
    SegmentCrossings(px, py, qx, qy, WalkFrom(outline, starts, firstIndex, {first.x, first.y}), out, serials);
}

void CollectCurveCrossings(double p0x, double p0y, double cx, double cy, double ex, double ey, int firstIndex,
                           const DBOutline& outline, CrossingList& out, CrossingSerialCounter& serials)
{
    if (firstIndex < 0 || firstIndex >= int(outline.size()))
        return;
    const std::vector<int> starts = ContourStarts(outline);
    CurveCrossings(p0x, p0y, cx, cy, ex, ey, WalkFrom(outline, starts, firstIndex, {ex, ey}), out, serials);
}

bool CollectContourCrossings(const DBOutline& outline, CrossingList& out, CrossingSerialCounter& serials)
{
    return CollectContourCrossingsUpTo(outline, out, serials, SIZE_MAX) == CrossingSearch::Found;
}

CrossingSearch CollectContourCrossingsUpTo(const DBOutline& outline, CrossingList& out,
                                           CrossingSerialCounter& serials, size_t maxCrossings)
{
    const std::vector<int> starts = ContourStarts(outline);
    LaterElementIndex later(outline, starts);
    const int n = int(outline.size());
    const size_t given = out.size();
    out.reserve(given + outline.size());
    size_t crossings = 0;
    auto pointRecord = [&](int i) {
        CIntersectPoint r(outline[size_t(i)]);
        r.sourceIndex = i;
        r.serial = serials.Next();
        out.push_back(r);
    };
    // The crossings of the element `e` (ending at point `first` − 1 or at `first`)
    // with the later elements; true when there were any.
    auto segment = [&](const WalkElement& e, int first) {
        const size_t before = out.size();
        if (first < n)
            SegmentCrossings(e.p0.x, e.p0.y, e.p1.x, e.p1.y, later.Near(first, e), out, serials);
        crossings += out.size() - before;
        return out.size() > before;
    };
    // The closing segment of an on-curve end point; its crossings take the end flag.
    auto closing = [&](int i) {
        const CDBGlyphPoint& p = outline[size_t(i)];
        const CDBGlyphPoint& s = outline[size_t(starts[size_t(i)])];
        const size_t ownRecord = out.size() - 1;
        if (segment(WalkElement{false, {p.x, p.y}, {}, {s.x, s.y}, 0, 0, true}, i + 1)) {
            out[ownRecord].flags &= uint16_t(~kPointContourEnd);
            out.back().flags |= kPointContourEnd;
        }
    };
    tagDBPOINT pen{0.0, 0.0};
    for (int i = 0; i < n && crossings <= maxCrossings; ++i) {
        const CDBGlyphPoint& p = outline[size_t(i)];
        if (p.IsContourStart()) {
            pointRecord(i);
            pen = {p.x, p.y};
            continue;
        }
        if (p.IsOnCurve()) {
            segment(WalkElement{false, pen, {}, {p.x, p.y}, 0, 0, false}, i);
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
        if (i + 1 < n) {
            const WalkElement own{true, pen, {p.x, p.y}, end, 0, 0, false};
            CurveCrossings(pen.x, pen.y, p.x, p.y, end.x, end.y, later.Near(i + 1, own), out, serials);
        }
        crossings += out.size() - before;
        if (out.size() > before && p.IsContourEnd()) {
            out[ownRecord].flags &= uint16_t(~kPointContourEnd);
            out.back().flags |= kPointContourEnd;
        }
        pen = end;
        if (!last && next.IsOnCurve() && !next.IsContourStart()) {
            ++i;
            pointRecord(i);
            if (next.IsContourEnd())
                closing(i);
        }
    }
    if (crossings > maxCrossings) {
        out.resize(given);
        out.shrink_to_fit();
        return CrossingSearch::TooMany;
    }
    return crossings > 0 ? CrossingSearch::Found : CrossingSearch::None;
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

// Crossing records of the first list by the element they were found against: (partner
// index, record index) pairs, ascending, so that an element's records come in list order.
using PartnerIndex = std::vector<std::pair<int32_t, uint32_t>>;

PartnerIndex IndexByPartner(const CrossingList& first)
{
    PartnerIndex index;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i].IsCrossing())
            index.emplace_back(first[i].partnerIndex, uint32_t(i));
    }
    std::sort(index.begin(), index.end());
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
    const auto found = std::equal_range(byPartner.begin(), byPartner.end(), std::pair<int32_t, uint32_t>(endIndex, 0),
                                        [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto it = found.first; it != found.second; ++it) {
        pending.push_back(PartnerCopy(first[it->second]));
        added = true;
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
    out.reserve(out.size() + first.size() + byPartner.size());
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
    // The records by serial, in list order within one serial.
    std::vector<std::pair<int32_t, uint32_t>> bySerial;
    bySerial.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        bySerial.emplace_back(list[i].serial, uint32_t(i));
    std::sort(bySerial.begin(), bySerial.end());
    for (size_t g = 0; g < bySerial.size();) {
        size_t end = g + 1;
        while (end < bySerial.size() && bySerial[end].first == bySerial[g].first)
            ++end;
        const int32_t firstOfSerial = int32_t(bySerial[g].second);
        const int32_t secondOfSerial = end - g > 1 ? int32_t(bySerial[g + 1].second) : -1;
        for (size_t k = g; k < end; ++k) {
            CIntersectPoint& r = list[bySerial[k].second];
            if (r.IsCrossing())
                r.partnerIndex = int32_t(bySerial[k].second) == firstOfSerial ? secondOfSerial : firstOfSerial;
        }
        g = end;
    }
}
