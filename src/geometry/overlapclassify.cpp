#include "geometry/overlapclassify.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/quadsegment.h"
#include "geometry/tolerances.h"

namespace {

// Rays end here: coordinates below it are outside every outline the program makes.
constexpr double kRayEnd = -30000.0;
// Curves become this many chords for the inside test and the classification samples.
constexpr int kCurveChords = 40;
// Sample points of a curve's chords for its class.
constexpr std::array<int, 5> kCurveSamples = {4, 12, 20, 28, 36};
// How far beside an element its sides are probed.
constexpr double kSideOffset = 1e-5;
// Edge screens of the ray test: wider than the tests' own kSamePointFontUnits.
constexpr double kEdgeSlack = 1e-9;
static_assert(kEdgeSlack > kSamePointFontUnits);
constexpr int kBuckets = 256;

// Contour bounds of every record of a list.
struct ContourTable {
    std::vector<int> start, end;

    explicit ContourTable(const CrossingList& list)
    {
        const int n = int(list.size());
        start.assign(size_t(n), 0);
        end.assign(size_t(n), n - 1);
        int s = 0;
        for (int i = 0; i < n; ++i) {
            if (list[size_t(i)].IsContourStart())
                s = i;
            start[size_t(i)] = s;
        }
        int e = n - 1;
        for (int i = n - 1; i >= 0; --i) {
            if (list[size_t(i)].IsContourEnd())
                e = i;
            end[size_t(i)] = e;
        }
    }
    int Next(int i) const { return i == end[size_t(i)] ? start[size_t(i)] : i + 1; }
    int Previous(int i) const { return i == start[size_t(i)] ? end[size_t(i)] : i - 1; }
};

// The class occurring strictly more often than every other, else kSideNone.
int32_t Majority(const std::array<int, 4>& counts)
{
    for (int c = 0; c < 4; ++c) {
        bool wins = true;
        for (int o = 0; o < 4; ++o)
            wins = wins && (o == c || counts[size_t(c)] > counts[size_t(o)]);
        if (wins)
            return c;
    }
    return kSideNone;
}

int32_t SideClass(bool left, bool right)
{
    if (left && right)
        return kSideBoth;
    if (left)
        return kSideLeft;
    return right ? kSideRight : kSideNone;
}

} // namespace

int FindRecordContourStart(const CrossingList& list, int index)
{
    for (int i = std::min(index, int(list.size()) - 1); i >= 0; --i) {
        if (list[size_t(i)].IsContourStart())
            return i;
    }
    return 0;
}

int FindRecordContourEnd(const CrossingList& list, int index)
{
    for (int i = std::max(index, 0); i < int(list.size()); ++i) {
        if (list[size_t(i)].IsContourEnd())
            return i;
    }
    return int(list.size()) - 1;
}

// ---------------------------------------------------------------------------
// Inside test

struct NonZeroInsideTester::Data {
    struct EdgeRef {
        uint32_t polygon;
        uint32_t index;   // edge from vertex index to index + 1
        double x0, y0, x1, y1;   // its box
    };
    std::vector<std::vector<tagDBPOINT>> polygons;   // closed: the last vertex repeats the first
    std::vector<EdgeRef> edges;
    // Edges by the column (downward rays) and by the row (leftward rays) they cover.
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Edge numbers of bucket b are items[first[b]] up to items[first[b + 1]].
    struct Buckets {
        std::vector<uint32_t> first;
        std::vector<uint32_t> items;
    };
    Buckets byColumn, byRow;

    // What the edge adds to the winding number of (x, y) through its ray.
    int EdgeWinding(const EdgeRef& ref, double x, double y, bool leftwards) const;

    int Bucket(double v, double lo, double hi) const
    {
        if (!(hi > lo))
            return 0;
        const double f = (v - lo) / (hi - lo) * kBuckets;
        return std::clamp(int(f), 0, kBuckets - 1);
    }
};

NonZeroInsideTester::NonZeroInsideTester(const CrossingList& list) : m_data(std::make_unique<Data>())
{
    Data& d = *m_data;
    const ContourTable contours(list);
    const int n = int(list.size());
    std::vector<tagDBPOINT> chords;
    for (int s = 0; s < n;) {
        const int e = contours.end[size_t(s)];
        std::vector<tagDBPOINT> poly;
        const CIntersectPoint& first = list[size_t(s)];
        tagDBPOINT startPoint{first.x, first.y};
        if (!first.IsOnCurve()) {
            const CIntersectPoint& last = list[size_t(e)];
            startPoint = last.IsOnCurve() ? tagDBPOINT{last.x, last.y}
                                          : tagDBPOINT{(last.x + first.x) / 2.0, (last.y + first.y) / 2.0};
        }
        poly.push_back(startPoint);
        for (int i = s; i <= e; ++i) {
            const CIntersectPoint& r = list[size_t(i)];
            if (r.IsOnCurve()) {
                if (i != s)
                    poly.push_back({r.x, r.y});
                continue;
            }
            const tagDBPOINT pen = poly.back();
            const CIntersectPoint& next = list[size_t(contours.Next(i))];
            const tagDBPOINT end = next.IsOnCurve() ? tagDBPOINT{next.x, next.y}
                                                    : tagDBPOINT{(r.x + next.x) / 2.0, (r.y + next.y) / 2.0};
            FlattenQuadSegment(pen.x, pen.y, r.x, r.y, end.x, end.y, kCurveChords, chords);
            poly.insert(poly.end(), chords.begin() + 1, chords.end());
        }
        poly.push_back(startPoint);
        d.polygons.push_back(std::move(poly));
        s = e + 1;
    }

    size_t edgeCount = 0;
    for (const std::vector<tagDBPOINT>& poly : d.polygons)
        edgeCount += poly.size();
    d.edges.reserve(edgeCount);
    bool any = false;
    for (uint32_t p = 0; p < d.polygons.size(); ++p) {
        const std::vector<tagDBPOINT>& poly = d.polygons[p];
        for (uint32_t k = 0; k + 1 < poly.size(); ++k) {
            const tagDBPOINT& a = poly[k];
            const tagDBPOINT& b = poly[k + 1];
            Data::EdgeRef ref{p, k, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            d.edges.push_back(ref);
            if (!any) {
                d.minX = ref.x0, d.maxX = ref.x1, d.minY = ref.y0, d.maxY = ref.y1;
                any = true;
            } else {
                d.minX = std::min(d.minX, ref.x0), d.maxX = std::max(d.maxX, ref.x1);
                d.minY = std::min(d.minY, ref.y0), d.maxY = std::max(d.maxY, ref.y1);
            }
        }
    }
    // Each edge goes into every bucket its box (widened by the screen slack) covers;
    // within a bucket the edges are ordered by their lowest coordinate along the ray's
    // line, so that a ray stops looking at the first edge beyond its own start.
    auto fill = [&](Data::Buckets& buckets, auto range, auto along) {
        buckets.first.assign(kBuckets + 1, 0);
        for (const Data::EdgeRef& e : d.edges) {
            const auto [lo, hi] = range(e);
            for (int b = lo; b <= hi; ++b)
                ++buckets.first[size_t(b) + 1];
        }
        for (int b = 0; b < kBuckets; ++b)
            buckets.first[size_t(b) + 1] += buckets.first[size_t(b)];
        buckets.items.resize(buckets.first.back());
        // Placing the edges in order fills every bucket in order.
        std::vector<std::pair<double, uint32_t>> order(d.edges.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = {along(d.edges[i]), i};
        std::sort(order.begin(), order.end());
        std::vector<uint32_t> cursor(buckets.first.begin(), buckets.first.end() - 1);
        for (const auto& [key, i] : order) {
            const auto [lo, hi] = range(d.edges[i]);
            for (int b = lo; b <= hi; ++b)
                buckets.items[cursor[size_t(b)]++] = i;
        }
    };
    fill(
        d.byColumn,
        [&](const Data::EdgeRef& e) {
            return std::pair{d.Bucket(e.x0 - kEdgeSlack, d.minX, d.maxX), d.Bucket(e.x1 + kEdgeSlack, d.minX, d.maxX)};
        },
        [](const Data::EdgeRef& e) { return e.y0; });
    fill(
        d.byRow,
        [&](const Data::EdgeRef& e) {
            return std::pair{d.Bucket(e.y0 - kEdgeSlack, d.minY, d.maxY), d.Bucket(e.y1 + kEdgeSlack, d.minY, d.maxY)};
        },
        [](const Data::EdgeRef& e) { return e.x0; });
}

NonZeroInsideTester::~NonZeroInsideTester() = default;

int NonZeroInsideTester::Data::EdgeWinding(const EdgeRef& ref, double x, double y, bool leftwards) const
{
    // The edge must reach the ray's line; the caller has made sure that it reaches the
    // ray's stretch of it.
    if (leftwards ? (ref.y0 > y + kEdgeSlack || ref.y1 < y - kEdgeSlack)
                  : (ref.x0 > x + kEdgeSlack || ref.x1 < x - kEdgeSlack))
        return 0;
    const double across = leftwards ? y : x;
    auto acrossOf = [leftwards](const tagDBPOINT& p) { return leftwards ? p.y : p.x; };
    const std::vector<tagDBPOINT>& poly = polygons[ref.polygon];
    const tagDBPOINT& a = poly[ref.index];
    const tagDBPOINT& b = poly[ref.index + 1];
    if (SamePoint(a.x, a.y, b.x, b.y))
        return 0;
    const bool aOnLine = SameCoordinate(acrossOf(a), across);
    const bool bOnLine = SameCoordinate(acrossOf(b), across);
    if (aOnLine && bOnLine)
        return 0;   // the edge runs along the ray's line
    if (aOnLine) {
        // The path arrives on the ray's line and leaves it here: a crossing only
        // when it leaves to the other side than it came from.
        const int m = int(poly.size()) - 1;   // distinct vertices
        int k = int(ref.index);
        int steps = 0;
        bool found = false;
        double side = 0.0;
        while (steps < m) {
            k = (k - 1 + m) % m;
            ++steps;
            const double v = acrossOf(poly[size_t(k)]) - across;
            if (std::fabs(v) >= kSamePointFontUnits) {
                side = v;
                found = true;
                break;
            }
        }
        if (!found)
            return 0;
        const double endSide = acrossOf(b) - across;
        if ((side > 0) == (endSide > 0))
            return 0;
    }
    tagDBPOINT hit{};
    if (!IntersectSegmentsHalfOpen(x, y, leftwards ? kRayEnd : x, leftwards ? y : kRayEnd, a.x, a.y, b.x, b.y, hit))
        return 0;
    return CompareCrossingOrder(leftwards, a.x, a.y, b.x, b.y);
}

bool NonZeroInsideTester::IsInside(double x, double y, bool leftwards) const
{
    const Data& d = *m_data;
    if (d.edges.empty())
        return false;
    const Data::Buckets& buckets = leftwards ? d.byRow : d.byColumn;
    const double lo = leftwards ? d.minY : d.minX, hi = leftwards ? d.maxY : d.maxX;
    const double across = leftwards ? y : x;
    if (across < lo - kEdgeSlack || across > hi + kEdgeSlack)
        return false;
    const int bucket = d.Bucket(across, lo, hi);
    // Edges beyond the ray's start along its line (the bucket is in that order) reach
    // no part of the ray.
    const double reach = leftwards ? x : y;
    int winding = 0;
    for (uint32_t k = buckets.first[size_t(bucket)]; k < buckets.first[size_t(bucket) + 1]; ++k) {
        const Data::EdgeRef& ref = d.edges[buckets.items[k]];
        if ((leftwards ? ref.x0 : ref.y0) > reach + kEdgeSlack)
            break;
        winding += d.EdgeWinding(ref, x, y, leftwards);
    }
    return winding != 0;
}

bool IsInsideOutlineNonZero(double x, double y, bool leftwards, const CrossingList& list)
{
    return NonZeroInsideTester(list).IsInside(x, y, leftwards);
}

// ---------------------------------------------------------------------------
// Side classes

int32_t ClassifySidesAtPoint(double ax, double ay, double bx, double by, double length, double distance,
                             const NonZeroInsideTester& inside)
{
    const double dx = bx - ax, dy = by - ay;
    const double g = std::min(kSideOffset, length / 20.0);
    const double baseX = ax + dx * distance / length;
    const double baseY = ay + dy * distance / length;
    const bool leftwards = !(std::fabs(dx) > std::fabs(dy));
    const bool right = inside.IsInside(baseX + g * dy / length, baseY - g * dx / length, leftwards);
    const bool left = inside.IsInside(baseX - g * dy / length, baseY + g * dx / length, leftwards);
    return SideClass(left, right);
}

int32_t ClassifySidesAtDirection(double x, double y, double dx, double dy, const NonZeroInsideTester& inside)
{
    const double length = std::hypot(dx, dy);
    const bool leftwards = !(std::fabs(dx) > std::fabs(dy));
    const bool right = inside.IsInside(x + kSideOffset * dy / length, y - kSideOffset * dx / length, leftwards);
    const bool left = inside.IsInside(x - kSideOffset * dy / length, y + kSideOffset * dx / length, leftwards);
    return SideClass(left, right);
}

int32_t ClassifySegmentSides(double ax, double ay, double bx, double by, const NonZeroInsideTester& inside)
{
    const double length = std::hypot(bx - ax, by - ay);
    if (length < kSamePointFontUnits)
        return kSideBoth;
    std::array<int, 4> counts{};
    for (double f : {0.25, 0.5, 0.75})
        ++counts[size_t(ClassifySidesAtPoint(ax, ay, bx, by, length, length * f, inside))];
    return Majority(counts);
}

void ClassifyContourElements(CrossingList& list)
{
    const NonZeroInsideTester inside(list);
    const ContourTable contours(list);
    const int n = int(list.size());
    for (CIntersectPoint& r : list) {
        r.sideClass = kSideNone;
        r.kind &= ~kRecordInheritsClass;
    }
    std::vector<tagDBPOINT> chords;
    for (int i = 0; i < n; ++i) {
        CIntersectPoint& r = list[size_t(i)];
        const int s = contours.start[size_t(i)];
        const int e = contours.end[size_t(i)];
        if (r.IsOnCurve()) {
            if (!r.IsContourStart() && i > s) {
                const CIntersectPoint& prev = list[size_t(i) - 1];
                if (!prev.IsOnCurve() || SamePoint(prev, r))
                    r.kind |= kRecordInheritsClass;
                else
                    r.sideClass = ClassifySegmentSides(prev.x, prev.y, r.x, r.y, inside);
            }
        } else {
            const CIntersectPoint& prev = list[size_t(contours.Previous(i))];
            const CIntersectPoint& next = list[size_t(contours.Next(i))];
            const tagDBPOINT pen = prev.IsOnCurve() ? tagDBPOINT{prev.x, prev.y}
                                                    : tagDBPOINT{(prev.x + r.x) / 2.0, (prev.y + r.y) / 2.0};
            const tagDBPOINT end = next.IsOnCurve() ? tagDBPOINT{next.x, next.y}
                                                    : tagDBPOINT{(r.x + next.x) / 2.0, (r.y + next.y) / 2.0};
            if (SamePoint(pen.x, pen.y, r.x, r.y) && SamePoint(end.x, end.y, r.x, r.y)) {
                r.kind |= kRecordInheritsClass;
            } else {
                FlattenQuadSegment(pen.x, pen.y, r.x, r.y, end.x, end.y, kCurveChords, chords);
                std::array<int, 4> counts{};
                int counted = 0;
                for (int k : kCurveSamples) {
                    const double dx = chords[size_t(k) + 1].x - chords[size_t(k) - 1].x;
                    const double dy = chords[size_t(k) + 1].y - chords[size_t(k) - 1].y;
                    if (!(std::fabs(dx) > kNearPointFontUnits || std::fabs(dy) > kNearPointFontUnits))
                        continue;
                    ++counts[size_t(ClassifySidesAtDirection(chords[size_t(k)].x, chords[size_t(k)].y, dx, dy, inside))];
                    ++counted;
                }
                if (counted == 0)
                    r.kind |= kRecordInheritsClass;
                else
                    r.sideClass = Majority(counts);
            }
        }
        if (i == e && r.IsContourEnd()) {
            CIntersectPoint& start = list[size_t(s)];
            if (!r.IsOnCurve() || SamePoint(r, start))
                start.kind |= kRecordInheritsClass;
            else
                start.sideClass = ClassifySegmentSides(r.x, r.y, start.x, start.y, inside);
        }
    }
    // Records without an element of their own take the class of the nearest record
    // before them in their contour that has one.
    for (int i = 0; i < n; ++i) {
        CIntersectPoint& r = list[size_t(i)];
        if (!(r.kind & kRecordInheritsClass))
            continue;
        int k = i;
        for (int steps = 0; steps < n; ++steps) {
            k = contours.Previous(k);
            if (k == i)
                break;
            if (!(list[size_t(k)].kind & kRecordInheritsClass)) {
                r.sideClass = list[size_t(k)].sideClass;
                break;
            }
        }
    }
}

void SmoothElementClasses(CrossingList& list)
{
    const ContourTable contours(list);
    const int n = int(list.size());
    // A lone "both sides" record between two ordinary neighbours is noise.
    for (int i = 0; i < n; ++i) {
        CIntersectPoint& r = list[size_t(i)];
        if (r.sideClass != kSideBoth)
            continue;
        const CIntersectPoint& prev = list[size_t(contours.Previous(i))];
        const CIntersectPoint& next = list[size_t(contours.Next(i))];
        if (prev.sideClass != kSideBoth && next.sideClass != kSideBoth && !prev.IsCrossing() && !next.IsCrossing())
            r.sideClass = prev.sideClass;
    }

    // Between two crossings an element cannot change sides: each stretch takes one class.
    int32_t remembered = kSideNone;
    for (int s = 0; s < n;) {
        const int e = contours.end[size_t(s)];
        std::vector<int> crossings;
        for (int i = s; i <= e; ++i) {
            if (list[size_t(i)].IsCrossing())
                crossings.push_back(i);
        }
        if (!crossings.empty()) {
            // Each run: the records after one crossing up to and including the next.
            std::vector<std::vector<int>> runs;
            const bool startIsCrossing = crossings.front() == s;
            if (!startIsCrossing) {
                std::vector<int> wrap;
                for (int i = crossings.back() + 1; i <= e; ++i)
                    wrap.push_back(i);
                for (int i = s; i <= crossings.front(); ++i)
                    wrap.push_back(i);
                runs.push_back(std::move(wrap));
            }
            for (size_t c = 0; c + 1 < crossings.size(); ++c) {
                std::vector<int> run;
                for (int i = crossings[c] + 1; i <= crossings[c + 1]; ++i)
                    run.push_back(i);
                runs.push_back(std::move(run));
            }
            for (const std::vector<int>& run : runs) {
                int q = 0, k = 0, l = 0;
                for (int i : run) {
                    const int32_t c = list[size_t(i)].sideClass;
                    q += c == kSideRight;
                    k += c == kSideLeft;
                    l += c == kSideBoth;
                }
                int32_t chosen = -1;   // −1: the run stays as it is
                if (q > k && q > l) {
                    if (k != 0 || l != 0)
                        chosen = kSideRight;
                } else if (k > q && k > l) {
                    if (q != 0 || l != 0)
                        chosen = kSideLeft;
                } else if (q != 0 || k != 0) {
                    chosen = kSideBoth;
                }
                if (chosen < 0) {
                    remembered = list[size_t(run.back())].sideClass;
                    continue;
                }
                // Two neighbouring stretches of one contour rarely have the same
                // sides: a repeat is taken as a misjudged stretch.
                if (remembered == kSideRight && chosen == kSideRight)
                    chosen = l >= k ? kSideBoth : kSideLeft;
                else if (remembered == kSideLeft && chosen == kSideLeft)
                    chosen = l < q ? kSideRight : kSideBoth;
                else if (remembered == kSideBoth && chosen == kSideBoth)
                    chosen = q < k ? kSideLeft : kSideRight;
                for (int i : run)
                    list[size_t(i)].sideClass = chosen;
                remembered = chosen;
            }
        }
        s = e + 1;
    }
}

// ---------------------------------------------------------------------------
// Rejoining

OverlapRejoiner::OverlapRejoiner(CrossingList& list) : m_list(list)
{
    const ContourTable contours(list);
    m_contourStart = contours.start;
    m_contourEnd = contours.end;
    m_visitedFrom.assign(list.size(), {});
}

int OverlapRejoiner::Next(int i) const
{
    return i == m_contourEnd[size_t(i)] ? m_contourStart[size_t(i)] : i + 1;
}

int OverlapRejoiner::Previous(int i) const
{
    return i == m_contourStart[size_t(i)] ? m_contourEnd[size_t(i)] : i - 1;
}

int OverlapRejoiner::Partner(int i) const
{
    if (i < 0 || !m_list[size_t(i)].IsCrossing())
        return -1;
    const int p = m_list[size_t(i)].partnerIndex;
    return (p >= 0 && p < int(m_list.size())) ? p : -1;
}

bool OverlapRejoiner::IsStartOrPartnerOfStart(int i) const
{
    return i >= 0 && m_start >= 0 && (i == m_start || Partner(i) == m_start);
}

bool OverlapRejoiner::IsStepUnvisited(int from, int to) const
{
    auto visited = [&](int f, int t) {
        if (f < 0 || t < 0)
            return false;
        const std::vector<int32_t>& tos = m_visitedFrom[size_t(f)];
        return std::find(tos.begin(), tos.end(), t) != tos.end();
    };
    if (visited(from, to))
        return false;
    const int pf = Partner(from), pt = Partner(to);
    if (pf >= 0) {
        if (visited(pf, to))
            return false;
        if (pt >= 0 && (visited(from, pt) || visited(pf, pt)))
            return false;
    } else if (pt >= 0 && visited(from, pt)) {
        return false;
    }
    return true;
}

bool OverlapRejoiner::Accept(int from, int to) const
{
    if (to < 0)
        return false;
    const bool used = m_list[size_t(to)].kind & kRecordUsed;
    return (!used && IsStepUnvisited(from, to)) || IsStartOrPartnerOfStart(to);
}

int OverlapRejoiner::StepFromRecord(int a)
{
    // Forwards along a kept element after a, else backwards along the element ending
    // at a. When the forward step is refused (its piece walked already), the backward
    // one is still tried: where a forward and a backward piece meet at a crossing, as
    // around a hole that crosses an outer contour, the walk goes on there.
    const int next = Next(a);
    if (m_list[size_t(next)].sideClass == kSideRight) {
        if (Accept(a, next))
            return next;
        const int p = Partner(next);
        if (p >= 0 && Accept(a, p))
            return p;
    }
    if (m_list[size_t(a)].sideClass != kSideLeft)
        return -1;
    const int prev = Previous(a);
    if (Accept(a, prev))
        return prev;
    const int p = Partner(prev);
    if (p < 0)
        return -1;
    if (!(m_list[size_t(p)].kind & kRecordUsed) && IsStepUnvisited(a, p))
        return p;
    return IsStartOrPartnerOfStart(p) ? p : -1;
}

std::vector<int> OverlapRejoiner::RecordsAtSamePlace(int current) const
{
    std::vector<int> candidates;
    auto add = [&](int i) {
        if (i >= 0 && std::find(candidates.begin(), candidates.end(), i) == candidates.end())
            candidates.push_back(i);
    };
    // The records at the same place in the same contour, after and before i.
    auto addCoincident = [&](int i) {
        const CIntersectPoint& at = m_list[size_t(i)];
        for (int j = Next(i); j != i && SamePoint(m_list[size_t(j)], at); j = Next(j))
            add(j);
        for (int j = Previous(i); j != i && SamePoint(m_list[size_t(j)], at); j = Previous(j))
            add(j);
    };
    add(current);
    addCoincident(current);
    const std::vector<int> local = candidates;
    for (int c : local) {
        const int p = Partner(c);
        if (p < 0)
            continue;
        const size_t before = candidates.size();
        add(p);
        addCoincident(p);
        const size_t after = candidates.size();
        for (size_t k = before; k < after; ++k)
            add(Partner(candidates[k]));
    }
    return candidates;
}

int OverlapRejoiner::FindNextRecord(int current)
{
    if (m_lensEnd >= 0) {
        if (current != m_lensEnd)
            return Next(current);   // on along the lens to its far crossing
        m_lensEnd = -1;
    }
    const std::vector<int> here = RecordsAtSamePlace(current);
    for (int c : here) {
        const int r = StepFromRecord(c);
        if (r >= 0)
            return r;
    }
    // Where two contours run almost on top of each other between two crossings, both
    // sides of both pieces test as filled, and no kept piece leaves the crossing. The
    // two pieces are one border there: the walk follows the first across.
    for (int c : here) {
        const int end = ThinLensEnd(c);
        if (end >= 0) {
            m_lensEnd = end;
            return Next(c);
        }
    }
    return -1;
}

int OverlapRejoiner::ThinLensEnd(int c)
{
    // Both pieces are short runs of "both sides filled" records between the same two
    // crossings, and the walk can go on from the far one.
    constexpr int kMaxLensRecords = 16;
    auto runToCrossing = [&](int from, bool forwards) {
        int y = from;
        for (int steps = 0; steps < kMaxLensRecords; ++steps) {
            y = forwards ? Next(y) : Previous(y);
            // Walking backwards, the class of the piece ending at a record sits on the
            // record after it.
            const int classed = forwards ? y : Next(y);
            if (y == from || m_list[size_t(classed)].sideClass != kSideBoth)
                return -1;
            if (m_list[size_t(y)].IsCrossing())
                return y;
        }
        return -1;
    };
    const int pc = Partner(c);
    if (pc < 0)
        return -1;
    const int y = runToCrossing(c, true);
    if (y < 0 || (m_list[size_t(y)].kind & kRecordUsed))
        return -1;
    const int py = Partner(y);
    if (py < 0 || (runToCrossing(pc, true) != py && runToCrossing(pc, false) != py))
        return -1;
    for (int g : RecordsAtSamePlace(y)) {
        if (StepFromRecord(g) >= 0)
            return y;
    }
    return -1;
}

bool OverlapRejoiner::Qualifies(int i, bool partnerNextCounts) const
{
    const int32_t c = m_list[size_t(i)].sideClass;
    if (c == kSideLeft)
        return true;
    if (c != kSideRight)
        return false;
    if (m_list[size_t(Next(i))].sideClass == kSideRight)
        return true;
    const int p = Partner(i);
    return partnerNextCounts && p >= 0 && m_list[size_t(Next(p))].sideClass == kSideRight;
}

int OverlapRejoiner::FindRejoinStart()
{
    const int n = int(m_list.size());
    while (m_phase <= 3) {
        for (int i = m_resumeAt; i < n; ++i) {
            CIntersectPoint& r = m_list[size_t(i)];
            if (r.kind & (kRecordUsed | kRecordTried))
                continue;
            if (m_phase == 1 && (!r.IsContourStart() || r.IsCrossing()))
                continue;
            if (m_phase == 2 && (!r.IsOnCurve() || r.IsCrossing()))
                continue;
            if (m_phase == 3 && !r.IsOnCurve())
                continue;
            if (r.sideClass == kSideBoth)
                continue;
            r.kind |= kRecordTried;
            if (Qualifies(i, m_phase == 3)) {
                m_resumeAt = i;
                m_start = i;
                return i;
            }
        }
        ++m_phase;
        m_resumeAt = 0;
    }
    return -1;
}

void OverlapRejoiner::Run(std::vector<CDBGlyphPoint>& out)
{
    m_start = -1;
    m_phase = 1;
    m_resumeAt = 0;
    for (auto& v : m_visitedFrom)
        v.clear();
    // Every step marks a record or its partner used, so a walk is never longer than
    // twice the list; the bound only guards against a broken partner table.
    const size_t maxSteps = 2 * m_list.size() + 2;
    // What the current walk has marked: a walk that ends in a dead end gives it all
    // back, so that the kept pieces it passed over stay free for the walks after it
    // (else a hole whose border such a walk crossed would be lost with it).
    struct Taken {
        int record;
        int stepFrom;   // −1 for a used mark, else the step stepFrom → record
    };
    std::vector<Taken> taken;
    auto giveBack = [&]() {
        for (const Taken& t : taken) {
            if (t.stepFrom < 0) {
                m_list[size_t(t.record)].kind &= ~kRecordUsed;
                continue;
            }
            std::vector<int32_t>& tos = m_visitedFrom[size_t(t.stepFrom)];
            if (const auto it = std::find(tos.begin(), tos.end(), t.record); it != tos.end())
                tos.erase(it);
        }
    };
    for (;;) {
        const int start = FindRejoinStart();
        if (start < 0)
            return;
        const size_t begin = out.size();
        CIntersectPoint& s = m_list[size_t(start)];
        out.emplace_back(s.x, s.y, uint16_t(kPointOnCurve | kPointContourStart));
        s.kind |= kRecordUsed;
        taken.assign(1, {start, -1});
        m_lensEnd = -1;
        int current = start;
        bool kept = false;
        for (size_t step = 0; step < maxSteps; ++step) {
            const int next = FindNextRecord(current);
            if (next < 0)
                break;   // a dead end: the contour is dropped
            if (IsStartOrPartnerOfStart(next)) {
                out.back().flags |= kPointContourEnd;
                kept = out.size() - begin > 2;   // one or two points enclose nothing
                break;
            }
            CIntersectPoint& r = m_list[size_t(next)];
            out.emplace_back(r.x, r.y, uint16_t(r.flags & ~(kPointContourStart | kPointContourEnd)));
            if (r.kind & kRecordUsed) {
                const int p = Partner(next);
                if (p < 0 || (m_list[size_t(p)].kind & kRecordUsed))
                    break;   // a second pass over a used piece: dropped
                m_list[size_t(p)].kind |= kRecordUsed;
                taken.push_back({p, -1});
            } else {
                r.kind |= kRecordUsed;
                taken.push_back({next, -1});
            }
            if (current != next) {
                m_visitedFrom[size_t(current)].push_back(next);
                taken.push_back({next, current});
            }
            current = next;
        }
        if (!kept) {
            out.resize(begin);
            giveBack();
        }
    }
}

void RejoinKeptPieces(CrossingList& list, std::vector<CDBGlyphPoint>& out)
{
    OverlapRejoiner(list).Run(out);
}
