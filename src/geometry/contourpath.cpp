#include "geometry/contourpath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/numbers.h"

namespace {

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

bool ContourContainsCell(const std::vector<CGlyphPoint>& outline, int start, int end, int32_t x, int32_t y)
{
    KvPath path;
    BuildContourPolyDraw(outline, start, end, path);
    return PathContainsCell(path, KvFillRule::Winding, x, y);
}

namespace {

// A contour's segments as the TrueType rules draw them: a closed loop from its first
// on-curve point (or, without one, from the point implied between its last and first
// points), each off-curve point the control of a quadratic that ends at the next
// on-curve point or at the point implied halfway to the next off-curve one.
// Coordinates are doubled so that implied points stay whole numbers.
struct Doubled {
    int64_t x;
    int64_t y;
};

template <typename Line, typename Quad>
void ForEachSegment(const std::vector<CGlyphPoint>& outline, int start, int end, Line line, Quad quad)
{
    const int n = end - start + 1;
    const auto at = [&](int k) -> const CGlyphPoint& { return outline[size_t(start + k % n)]; };
    const auto doubled = [](const CGlyphPoint& p) { return Doubled{2 * int64_t(p.x), 2 * int64_t(p.y)}; };
    int first = 0;
    while (first < n && !at(first).IsOnCurve())
        ++first;
    if (first == n) {
        // Off-curve points only: a loop of quadratics through the implied points.
        Doubled pen{int64_t(at(n - 1).x) + at(0).x, int64_t(at(n - 1).y) + at(0).y};
        for (int k = 0; k < n; ++k) {
            const Doubled to{int64_t(at(k).x) + at(k + 1).x, int64_t(at(k).y) + at(k + 1).y};
            quad(pen, doubled(at(k)), to);
            pen = to;
        }
        return;
    }
    Doubled pen = doubled(at(first));
    for (int i = 1; i <= n; ++i) {
        const CGlyphPoint& q = at(first + i);
        if (q.IsOnCurve()) {
            const Doubled to = doubled(q);
            line(pen, to);
            pen = to;
            continue;
        }
        const CGlyphPoint& next = at(first + i + 1);
        const Doubled to = next.IsOnCurve() ? doubled(next) : Doubled{int64_t(q.x) + next.x, int64_t(q.y) + next.y};
        quad(pen, doubled(q), to);
        pen = to;
        if (next.IsOnCurve())
            ++i;
    }
}

int64_t Cross(Doubled a, Doubled b)
{
    return a.x * b.y - a.y * b.x;
}

// Six times the contour's signed area in doubled units (24 times in font units),
// exact: lines by the shoelace formula, quadratics with the two thirds of their
// control triangle that lie between the chord and the curve. Negative for a contour
// that runs clockwise (y up). Where a contour crosses itself, the sign is that of
// the sense that encloses the most area.
int64_t SignedArea6(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    int64_t sum = 0;
    ForEachSegment(
        outline, start, end, [&](Doubled a, Doubled b) { sum += 3 * Cross(a, b); },
        [&](Doubled a, Doubled c, Doubled b) { sum += Cross(a, b) + 2 * (Cross(a, c) + Cross(c, b)); });
    return sum;
}

struct DPoint {
    double x;
    double y;
};

// Flattened curves stray from the true curve by at most this many units.
constexpr double kFlatness = 1.0 / 16.0;
constexpr int kMaxChords = 1024;

// A contour as a closed polygon in font units, curves flattened finely, with its box.
struct FlatContour {
    std::vector<DPoint> points;   // the last one joins the first
    double minX = 0, minY = 0, maxX = 0, maxY = 0;

    bool BoxHolds(DPoint p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
};

FlatContour Flatten(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    FlatContour f;
    const auto add = [&f](double x, double y) { f.points.push_back({x / 2.0, y / 2.0}); };
    ForEachSegment(
        outline, start, end, [&](Doubled, Doubled b) { add(double(b.x), double(b.y)); },
        [&](Doubled a, Doubled c, Doubled b) {
            // The curve's distance from its chord is at most a quarter of a − 2c + b.
            const double dx = double(a.x - 2 * c.x + b.x) / 2.0, dy = double(a.y - 2 * c.y + b.y) / 2.0;
            const double bend = std::hypot(dx, dy) / 4.0;
            const int chords = std::clamp(int(std::ceil(std::sqrt(bend / kFlatness))), 1, kMaxChords);
            for (int k = 1; k <= chords; ++k) {
                const double t = double(k) / chords, u = 1.0 - t;
                add(u * u * double(a.x) + 2 * u * t * double(c.x) + t * t * double(b.x),
                    u * u * double(a.y) + 2 * u * t * double(c.y) + t * t * double(b.y));
            }
        });
    if (f.points.empty())
        return f;
    f.minX = f.maxX = f.points.front().x;
    f.minY = f.maxY = f.points.front().y;
    for (const DPoint& p : f.points) {
        f.minX = std::min(f.minX, p.x);
        f.maxX = std::max(f.maxX, p.x);
        f.minY = std::min(f.minY, p.y);
        f.maxY = std::max(f.maxY, p.y);
    }
    return f;
}

// The polygon's winding number around p (p not on its edges).
int WindingAt(const FlatContour& f, DPoint p)
{
    int winding = 0;
    const size_t n = f.points.size();
    for (size_t i = 0; i < n; ++i) {
        const DPoint a = f.points[i], b = f.points[(i + 1) % n];
        if ((a.y <= p.y) == (b.y <= p.y))
            continue;
        const double side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (b.y > a.y && side > 0)
            ++winding;
        else if (b.y < a.y && side < 0)
            --winding;
    }
    return winding;
}

double DistanceToEdges(const FlatContour& f, DPoint p, double within)
{
    double best = within * within;
    const size_t n = f.points.size();
    for (size_t i = 0; i < n; ++i) {
        const DPoint a = f.points[i], b = f.points[(i + 1) % n];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double len2 = ex * ex + ey * ey;
        double t = len2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = a.x + t * ex - p.x, dy = a.y + t * ey - p.y;
        best = std::min(best, dx * dx + dy * dy);
    }
    return std::sqrt(best);
}

// Where a contour is asked about: a point inside its own filled area (non-zero
// winding) as far from its edges as a few rows across it find, and the centre of a
// whole cell found the same way. Another contour that does not cross this one keeps
// its edges at least the clearance away from such a point, so it fills the point
// exactly when it holds this whole area or lies inside it: touching edges, shared
// points and points of one lying on the other's edges do not change the answer.
struct InnerPoint {
    bool found = false;   // false: the contour encloses no area
    DPoint point{0, 0};
    double clearance = 0;
    bool cellFound = false;
    int32_t cellX = 0, cellY = 0;   // cell (x, y): centre (x + 0.5, y + 0.5)
    double cellClearance = 0;
};

// Rows across a contour that are tried: evenly spaced, and at cell centres near them.
constexpr int kInnerRows = 16;
// Small polygons are also tried between each pair of neighbouring vertex heights,
// where thin areas lie.
constexpr size_t kVertexRowsUpTo = 64;

InnerPoint FindInnerPoint(const FlatContour& f)
{
    InnerPoint best;
    if (f.points.size() < 3 || f.maxY <= f.minY)
        return best;
    std::vector<double> rows;
    for (int k = 0; k < kInnerRows; ++k) {
        const double y = f.minY + (f.maxY - f.minY) * (k + 0.5) / kInnerRows;
        rows.push_back(y);
        rows.push_back(std::floor(y) + 0.5);
    }
    if (f.points.size() <= kVertexRowsUpTo) {
        std::vector<double> ys;
        for (const DPoint& p : f.points)
            ys.push_back(p.y);
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        for (size_t i = 0; i + 1 < ys.size(); ++i)
            rows.push_back((ys[i] + ys[i + 1]) / 2.0);
    }
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Crossing> crossings;
    const size_t n = f.points.size();
    for (const double y : rows) {
        if (y <= f.minY || y >= f.maxY)
            continue;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const DPoint a = f.points[i], b = f.points[(i + 1) % n];
            if ((a.y <= y) == (b.y <= y))
                continue;
            crossings.push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        const bool cellRow = y - std::floor(y) == 0.5;
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].dir;
            const double x0 = crossings[i].x, x1 = crossings[i + 1].x;
            if (winding == 0 || x1 <= x0)
                continue;
            // Half the run's length bounds the clearance of any point on it.
            const double half = (x1 - x0) / 2.0;
            if (half > best.clearance) {
                const DPoint p{(x0 + x1) / 2.0, y};
                const double c = DistanceToEdges(f, p, half);
                if (c > best.clearance) {
                    best.found = true;
                    best.point = p;
                    best.clearance = c;
                }
            }
            const double cx = std::floor((x0 + x1) / 2.0) + 0.5;
            if (cellRow && cx > x0 && cx < x1 && std::min(cx - x0, x1 - cx) > best.cellClearance) {
                const double c = DistanceToEdges(f, {cx, y}, std::min(cx - x0, x1 - cx));
                if (c > best.cellClearance) {
                    best.cellFound = true;
                    best.cellX = int32_t(std::floor(cx));
                    best.cellY = int32_t(std::floor(y));
                    best.cellClearance = c;
                }
            }
        }
    }
    return best;
}

// A cell centre this far from a contour's edges is inside any contour that does not
// cross it exactly when its area is, also where the row sweep below draws curves
// through the rounded control points of their cubic form.
constexpr double kSweepClearance = 1.5;
// Below this many contour pairs each pair is tested directly; above, all contours are
// swept together.
constexpr int64_t kDirectPairs = int64_t(1) << 20;
// How many contours are swept together.
constexpr size_t kSweepBatch = 2048;
// A larger contour that fills a contour's inner point holds it only when each of the
// contour's on-curve points lies in it or this close to its edges (a unit or two of
// a twist or a near tip).
constexpr double kNearEdge = 2.0;
// Where more containers than this fill an inner cell (per batch of the sweep), they
// are counted without asking each about the points.
constexpr size_t kPointsAskedUpTo = 64;

// The contour's path for the row sweep, starting where its TrueType loop starts, each
// quadratic as the equivalent cubic through rounded control points.
KvPath SweepPath(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    KvPath path;
    const auto at = [](double x, double y) { return KvPoint{int32_t(std::lround(x)), int32_t(std::lround(y))}; };
    bool first = true;
    const auto begin = [&](Doubled a) {
        if (first)
            path.Add(at(a.x / 2.0, a.y / 2.0), kPathMoveTo);
        first = false;
    };
    ForEachSegment(
        outline, start, end,
        [&](Doubled a, Doubled b) {
            begin(a);
            path.Add(at(b.x / 2.0, b.y / 2.0), kPathLineTo);
        },
        [&](Doubled a, Doubled c, Doubled b) {
            begin(a);
            path.Add(at((2.0 * c.x + a.x) / 6.0, (2.0 * c.y + a.y) / 6.0), kPathBezierTo);
            path.Add(at((2.0 * c.x + b.x) / 6.0, (2.0 * c.y + b.y) / 6.0), kPathBezierTo);
            path.Add(at(b.x / 2.0, b.y / 2.0), kPathBezierTo);
        });
    path.CloseFigure();
    return path;
}

// The nesting of contours (point ranges of an outline) among the outline's complete
// contours of more than one point (the containers). A container holds a contour when
// it is the larger of the two (by the area each encloses; of two as large, the one
// that comes first) and its filled area (non-zero winding) holds the contour's inner
// point, and each on-curve point of the contour lies in it or within kNearEdge of its
// edges. Where neither crosses the other, that is exactly when the contour's area lies
// inside the container's: a smaller one holding the point lies inside the contour
// instead, and the points of a contour inside another lie in it or on its edges. A
// contour that crosses a larger one far out of it, as overlapping strokes do, is not
// inside it. The parity of the count is the contour's nesting parity.
//
// A few contours are tested pair by pair against the flattened containers. Many are
// swept together in one pass over the rows (SweepPathCrossings), each container
// keeping its own winding number along the row, at the inner cell of each contour:
// the cost is then the rows the contours cross and the containers that wind around
// each inner cell, not every pair, as a drawing of tens of thousands of overlapping
// shapes needs. Contours too thin for an inner cell clear of their edges are tested
// pair by pair there too.
class ContourNesting {
public:
    // ranges: [start, end] of each contour asked about.
    ContourNesting(const std::vector<CGlyphPoint>& outline, const std::vector<std::pair<int, int>>& ranges)
        : m_outline(outline), m_ranges(ranges), m_counts(ranges.size(), 0), m_inner(ranges.size())
    {
        for (const auto& [s, e] : CompleteContours(outline)) {
            if (s != e)
                m_containers.push_back({s, e});
        }
        m_flat.reserve(m_containers.size());
        for (const auto& [s, e] : m_containers) {
            m_flat.push_back(Flatten(outline, s, e));
            m_size.push_back({Magnitude(SignedArea6(outline, s, e)), s});
        }
        std::vector<size_t> direct, swept;
        for (size_t r = 0; r < m_ranges.size(); ++r) {
            const auto [s, e] = m_ranges[r];
            const uint32_t self = ContainerAt(s);
            const FlatContour own = self != kNone ? FlatContour{} : Flatten(outline, s, e);
            m_inner[r] = FindInnerPoint(self != kNone ? m_flat[self] : own);
            if (!m_inner[r].found) {
                // No area: asked at its first point.
                const CGlyphPoint& p = outline[size_t(s)];
                m_inner[r].point = {double(p.x), double(p.y)};
            }
            m_self.push_back(self);
            m_rangeSize.push_back(self != kNone ? m_size[self] : Size{Magnitude(SignedArea6(outline, s, e)), s});
        }
        const bool sweep = int64_t(m_ranges.size()) * int64_t(m_containers.size()) > kDirectPairs;
        for (size_t r = 0; r < m_ranges.size(); ++r) {
            if (sweep && m_inner[r].cellFound && m_inner[r].cellClearance >= kSweepClearance)
                swept.push_back(r);
            else
                direct.push_back(r);
        }
        for (const size_t r : direct)
            m_counts[r] = CountDirect(r);
        if (!swept.empty())
            Sweep(swept);
    }

    int Parity(size_t range) const { return int(m_counts[range] % 2) + 1; }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    // A contour's size: its area, then its place (an earlier contour of the same area
    // counts as larger).
    struct Size {
        uint64_t area;
        int start;
        bool LargerThan(const Size& o) const { return area != o.area ? area > o.area : start < o.start; }
    };
    static uint64_t Magnitude(int64_t v) { return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v); }

    // The container that starts at the point index, the contour itself for a range
    // that starts there: it is not counted as holding itself.
    uint32_t ContainerAt(int start) const
    {
        const auto it = std::lower_bound(m_containers.begin(), m_containers.end(), start,
                                         [](const std::pair<int, int>& c, int s) { return c.first < s; });
        return it != m_containers.end() && it->first == start ? uint32_t(it - m_containers.begin()) : kNone;
    }

    bool MayHold(size_t container, size_t range) const
    {
        return container != m_self[range] && m_size[container].LargerThan(m_rangeSize[range]);
    }

    // Whether every on-curve point of the range lies in the container's filled area or
    // within kNearEdge of its edges: what keeps a contour that crosses a larger one far
    // out of it (an overlapping stroke) from counting as inside it because its inner
    // point lies in their overlap.
    bool PointsWithin(size_t container, size_t r) const
    {
        const FlatContour& f = m_flat[container];
        for (int i = m_ranges[r].first; i <= m_ranges[r].second; ++i) {
            const CGlyphPoint& q = m_outline[size_t(i)];
            if (!q.IsOnCurve())
                continue;
            const DPoint p{double(q.x), double(q.y)};
            if (p.x < f.minX - kNearEdge || p.x > f.maxX + kNearEdge || p.y < f.minY - kNearEdge
                || p.y > f.maxY + kNearEdge)
                return false;
            if (WindingAt(f, p) == 0 && DistanceToEdges(f, p, kNearEdge) >= kNearEdge)
                return false;
        }
        return true;
    }

    uint32_t CountDirect(size_t r) const
    {
        const DPoint p = m_inner[r].point;
        uint32_t count = 0;
        for (size_t c = 0; c < m_flat.size(); ++c) {
            if (MayHold(c, r) && m_flat[c].BoxHolds(p) && WindingAt(m_flat[c], p) != 0 && PointsWithin(c, r))
                ++count;
        }
        return count;
    }

    void Sweep(const std::vector<size_t>& swept)
    {
        struct Entry {
            int32_t y;
            int32_t x;
            uint32_t range;
        };
        std::vector<Entry> entries;
        for (const size_t r : swept)
            entries.push_back({m_inner[r].cellY, m_inner[r].cellX, uint32_t(r)});
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        std::vector<KvPath> paths;
        paths.reserve(m_containers.size());
        for (const auto& [s, e] : m_containers)
            paths.push_back(SweepPath(m_outline, s, e));
        // The containers are swept a batch at a time, the counts at the cells adding
        // up, so that what one row keeps at hand stays within the processor's nearer
        // caches however many contours lie over one another. Along a row each keeps its
        // winding number, and those whose number is not zero are listed (a leaving one's
        // place taken by the last).
        std::vector<int32_t> winding;
        std::vector<uint32_t> listed, place;
        std::vector<size_t> candidates;
        for (size_t from = 0; from < paths.size(); from += kSweepBatch) {
            const size_t count = std::min(kSweepBatch, paths.size() - from);
            winding.assign(count, 0);
            place.assign(count, 0);
            size_t next = 0;   // the first entry of a row not yet reached
            SweepPathCrossings(
                std::span<const KvPath>(paths).subspan(from, count),
                [&](int32_t row, const std::vector<KvPathCrossing>& crossings) {
                    while (next < entries.size() && entries[next].y < row)
                        ++next;
                    if (next == entries.size())
                        return true;
                    if (entries[next].y != row)
                        return false;
                    std::fill(winding.begin(), winding.end(), 0);
                    listed.clear();
                    size_t k = 0;
                    for (; next < entries.size() && entries[next].y == row; ++next) {
                        const Entry& at = entries[next];
                        for (; k < crossings.size() && crossings[k].column <= at.x; ++k) {
                            const uint32_t c = crossings[k].path;
                            const bool was = winding[c] != 0;
                            winding[c] += crossings[k].dir;
                            if (!was && winding[c] != 0) {
                                place[c] = uint32_t(listed.size());
                                listed.push_back(c);
                            } else if (was && winding[c] == 0) {
                                const uint32_t last = listed.back();
                                listed[place[c]] = last;
                                place[last] = place[c];
                                listed.pop_back();
                            }
                        }
                        candidates.clear();
                        for (const uint32_t c : listed) {
                            if (MayHold(from + c, at.range))
                                candidates.push_back(from + c);
                        }
                        // Under a heap of shapes the points are not asked of each.
                        uint32_t held = uint32_t(candidates.size());
                        if (candidates.size() <= kPointsAskedUpTo) {
                            held = 0;
                            for (const size_t c : candidates)
                                held += PointsWithin(c, at.range) ? 1 : 0;
                        }
                        m_counts[at.range] += held;
                    }
                    return false;
                });
        }
    }

    const std::vector<CGlyphPoint>& m_outline;
    const std::vector<std::pair<int, int>>& m_ranges;
    std::vector<uint32_t> m_counts;                  // per range: the containers that hold it
    std::vector<InnerPoint> m_inner;                 // per range
    std::vector<uint32_t> m_self;                    // per range: its own container, or kNone
    std::vector<Size> m_rangeSize;                   // per range
    std::vector<std::pair<int, int>> m_containers;   // complete contours of more than one point, in order
    std::vector<FlatContour> m_flat;                 // of each container
    std::vector<Size> m_size;                        // of each container
};

} // namespace

bool ContourHoldsPoint(const std::vector<CGlyphPoint>& outline, int start, int end, int32_t x, int32_t y)
{
    if (!ValidRange(outline, start, end))
        return false;
    constexpr double kOnEdge = 2 * kFlatness;   // the flattening's error and as much again
    const FlatContour f = Flatten(outline, start, end);
    const DPoint p{double(x), double(y)};
    if (f.points.empty() || p.x < f.minX - kOnEdge || p.x > f.maxX + kOnEdge || p.y < f.minY - kOnEdge
        || p.y > f.maxY + kOnEdge)
        return false;
    return DistanceToEdges(f, p, kOnEdge) < kOnEdge || WindingAt(f, p) != 0;
}

int GetContourNestingParity(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    if (!ValidRange(outline, start, end))
        return kNestingEven;
    const std::vector<std::pair<int, int>> range = {{start, end}};
    return ContourNesting(outline, range).Parity(0);
}

int GetContourOrientation(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    if (!ValidRange(outline, start, end))
        return kContourClockwise;
    return SignedArea6(outline, start, end) > 0 ? kContourCounterClockwise : kContourClockwise;
}

bool FixContourDirections(std::vector<CGlyphPoint>& outline)
{
    std::vector<CGlyphPoint> rebuilt;
    rebuilt.reserve(outline.size());
    // The contours the walk below closes, in its order: the complete ones of more
    // than one point.
    std::vector<std::pair<int, int>> contours = CompleteContours(outline);
    contours.erase(std::remove_if(contours.begin(), contours.end(), [](const auto& c) { return c.first == c.second; }),
                   contours.end());
    const ContourNesting nesting(outline, contours);
    size_t closed = 0;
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
        const size_t c = closed++;
        // A contour without a sense (no area, or as much area either way round) is kept.
        const int64_t area = SignedArea6(outline, s, i);
        const bool keep = area == 0 || nesting.Parity(c) == (area > 0 ? kContourCounterClockwise : kContourClockwise);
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
