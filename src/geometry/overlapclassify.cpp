#include "geometry/overlapclassify.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/quadsegment.h"
#include "geometry/segmentgrid.h"
#include "geometry/tolerances.h"

namespace {

// Curves become this many chords for the inside test and the classification samples.
constexpr int kCurveChords = 40;
// Sample points of a curve's chords for its class.
constexpr std::array<int, 5> kCurveSamples = {4, 12, 20, 28, 36};
// How far beside an element its sides are probed.
constexpr double kSideOffset = 1e-5;
// Edge screens of the winding count: wider than the tests' own kSamePointFontUnits.
constexpr double kEdgeSlack = 1e-9;
static_assert(kEdgeSlack > kSamePointFontUnits);
// Edges are listed in every cell they pass within this distance: far wider than the
// rounding of the crossing tests, so that no edge a stretch in the cell can cross is
// missing from the cell's list.
constexpr double kCellSlack = 1e-6;
static_assert(kCellSlack > kEdgeSlack);
constexpr size_t kCellsPerEdge = 4;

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
//
// The winding number of a point is counted along a short path instead of a ray across
// the whole outline: from the point along the ray's direction to a grid line of its
// cell, along that grid line to the cell's corner, and from there the corner's own
// winding number, found once for all corners by walking up every column line from
// below the outline. Only the edges of the point's cell are looked at, so a question
// costs the same for an outline of a hundred edges and one of a million, where a ray
// down through a tangle of self-crossing contours meets thousands of them. The first
// stretch runs from the point in the ray's direction, as a ray would, so that the
// element beside it is crossed as squarely as by that ray.

struct NonZeroInsideTester::Data {
    // The polygons one after another, each closed (its last vertex repeats its first):
    // polygon p is vertices[start[p]] .. vertices[start[p + 1] − 1]. Edge i runs from
    // vertex i to vertex i + 1 (the last vertex of a polygon starts none); the grid
    // lists edges by that number.
    std::vector<tagDBPOINT> vertices;
    std::vector<uint32_t> start;
    std::unique_ptr<SegmentGrid> grid;
    std::vector<int32_t> corners;   // winding number at each corner of the grid, row by row

    int32_t& Corner(int column, int row) { return corners[size_t(row) * size_t(grid->Columns() + 1) + size_t(column)]; }
    int32_t Corner(int column, int row) const
    {
        return corners[size_t(row) * size_t(grid->Columns() + 1) + size_t(column)];
    }

    // What edge i adds to the winding number at P through the stretch P→R, which
    // runs down (leftwards false) or left from P; R itself is not part of it.
    int EdgeWinding(uint32_t i, double px, double py, double rx, double ry, bool leftwards) const;
    // The sum of that over the edges of a cell, for a stretch inside the cell.
    int StretchWinding(int cell, double px, double py, double rx, double ry, bool leftwards) const
    {
        int winding = 0;
        for (const uint32_t e : grid->Items(cell))
            winding += EdgeWinding(e, px, py, rx, ry, leftwards);
        return winding;
    }
};

NonZeroInsideTester::NonZeroInsideTester(const CrossingList& list) : m_data(std::make_unique<Data>())
{
    Data& d = *m_data;
    const ContourTable contours(list);
    const int n = int(list.size());
    std::vector<tagDBPOINT>& poly = d.vertices;
    poly.reserve(list.size() + 16);
    std::vector<tagDBPOINT> chords;
    for (int s = 0; s < n;) {
        const int e = contours.end[size_t(s)];
        d.start.push_back(uint32_t(poly.size()));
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
        s = e + 1;
    }
    d.start.push_back(uint32_t(poly.size()));
    if (poly.empty())
        return;
    double minX = poly.front().x, maxX = minX, minY = poly.front().y, maxY = minY;
    for (const tagDBPOINT& v : poly) {
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    const size_t edges = poly.size() - (d.start.size() - 1);
    // A few cells per edge: the edges of one cell are then few wherever the outline is
    // evenly spread, even where the questions gather (beside the edges, around the
    // crossings), and a long edge passes only the cells along it.
    d.grid = std::make_unique<SegmentGrid>(minX, minY, maxX, maxY, kCellsPerEdge * edges);
    SegmentGrid& grid = *d.grid;
    size_t polygon = 0;   // of vertex i: the vertices come in order, twice
    grid.Fill(poly.size(), [&](size_t i, auto&& cell) {
        if (i == 0)
            polygon = 0;
        while (d.start[polygon + 1] <= i)
            ++polygon;
        if (i + 1 < d.start[polygon + 1])
            grid.CoverSegment(poly[i].x, poly[i].y, poly[i + 1].x, poly[i + 1].y, kCellSlack, cell);
    });
    // The corners of the lowest line lie below every edge; each corner above takes the
    // edges crossing the column line between it and the corner below.
    const int columns = grid.Columns(), rows = grid.Rows();
    d.corners.assign(size_t(columns + 1) * size_t(rows + 1), 0);
    for (int i = 0; i <= columns; ++i) {
        const double x = grid.ColumnLine(i);
        const int column = std::min(i, columns - 1);
        for (int j = 1; j <= rows; ++j) {
            d.Corner(i, j) = d.Corner(i, j - 1)
                             + d.StretchWinding(grid.Cell(column, j - 1), x, grid.RowLine(j), x, grid.RowLine(j - 1), false);
        }
    }
}

NonZeroInsideTester::~NonZeroInsideTester() = default;

int NonZeroInsideTester::Data::EdgeWinding(uint32_t i, double px, double py, double rx, double ry,
                                           bool leftwards) const
{
    const tagDBPOINT& a = vertices[i];
    const tagDBPOINT& b = vertices[i + 1];
    // The edge must reach the stretch's line and its extent along it.
    const double across = leftwards ? py : px;
    auto acrossOf = [leftwards](const tagDBPOINT& p) { return leftwards ? p.y : p.x; };
    auto alongOf = [leftwards](const tagDBPOINT& p) { return leftwards ? p.x : p.y; };
    if (std::min(acrossOf(a), acrossOf(b)) > across + kEdgeSlack || std::max(acrossOf(a), acrossOf(b)) < across - kEdgeSlack)
        return 0;
    const double from = leftwards ? px : py, to = leftwards ? rx : ry;   // from > to
    if (std::min(alongOf(a), alongOf(b)) > from + kEdgeSlack || std::max(alongOf(a), alongOf(b)) < to - kEdgeSlack)
        return 0;
    if (SamePoint(a.x, a.y, b.x, b.y))
        return 0;
    const bool aOnLine = SameCoordinate(acrossOf(a), across);
    const bool bOnLine = SameCoordinate(acrossOf(b), across);
    if (aOnLine && bOnLine)
        return 0;   // the edge runs along the stretch's line
    if (aOnLine) {
        // The path arrives on the stretch's line and leaves it here: a crossing only
        // when it leaves to the other side than it came from.
        const auto polygon = std::upper_bound(start.begin(), start.end(), i) - 1;
        const tagDBPOINT* poly = vertices.data() + *polygon;
        const int m = int(polygon[1] - polygon[0]) - 1;   // distinct vertices
        int k = int(i - *polygon);
        int steps = 0;
        bool found = false;
        double side = 0.0;
        while (steps < m) {
            k = (k - 1 + m) % m;
            ++steps;
            const double v = acrossOf(poly[k]) - across;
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
    if (!IntersectSegmentsHalfOpen(px, py, rx, ry, a.x, a.y, b.x, b.y, hit))
        return 0;
    return CompareCrossingOrder(leftwards, a.x, a.y, b.x, b.y);
}

bool NonZeroInsideTester::IsInside(double x, double y, bool leftwards) const
{
    const Data& d = *m_data;
    // Outside the box of all edges the winding number is 0.
    if (!d.grid || !d.grid->Holds(x, y))
        return false;
    const SegmentGrid& grid = *d.grid;
    const int column = grid.ColumnOf(x), row = grid.RowOf(y);
    const int cell = grid.Cell(column, row);
    const double cx = grid.ColumnLine(column), cy = grid.RowLine(row);
    int winding = d.Corner(column, row);
    if (leftwards) {
        winding += d.StretchWinding(cell, x, y, cx, y, true);
        winding += d.StretchWinding(cell, cx, y, cx, cy, false);
    } else {
        winding += d.StretchWinding(cell, x, y, x, cy, false);
        winding += d.StretchWinding(cell, x, cy, cx, cy, true);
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
    // before them in their contour that has one: contour by contour, going round once
    // from the last record that has one.
    for (int s = 0; s < n;) {
        const int e = contours.end[size_t(s)];
        int from = e;
        while (from >= s && (list[size_t(from)].kind & kRecordInheritsClass))
            --from;
        if (from >= s) {
            int32_t carried = list[size_t(from)].sideClass;
            for (int k = contours.Next(from); k != from; k = contours.Next(k)) {
                CIntersectPoint& r = list[size_t(k)];
                if (r.kind & kRecordInheritsClass)
                    r.sideClass = carried;
                else
                    carried = r.sideClass;
            }
        }
        s = e + 1;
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
    // A run is one or two ranges of records: the stretch after one crossing up to and
    // including the next, or the stretch after the contour's last crossing joined
    // with the one from its start to its first crossing.
    struct Run {
        int from0, to0, from1, to1;   // [from0, to0] then [from1, to1]; empty when from > to
    };
    auto forEach = [&](const Run& run, auto&& f) {
        for (int i = run.from0; i <= run.to0; ++i)
            f(list[size_t(i)]);
        for (int i = run.from1; i <= run.to1; ++i)
            f(list[size_t(i)]);
    };
    int32_t remembered = kSideNone;
    std::vector<int> crossings;
    std::vector<Run> runs;
    for (int s = 0; s < n;) {
        const int e = contours.end[size_t(s)];
        crossings.clear();
        for (int i = s; i <= e; ++i) {
            if (list[size_t(i)].IsCrossing())
                crossings.push_back(i);
        }
        runs.clear();
        if (!crossings.empty()) {
            if (crossings.front() != s)
                runs.push_back({crossings.back() + 1, e, s, crossings.front()});
            for (size_t c = 0; c + 1 < crossings.size(); ++c)
                runs.push_back({crossings[c] + 1, crossings[c + 1], 1, 0});
        }
        for (const Run& run : runs) {
            int q = 0, k = 0, l = 0;
            const CIntersectPoint* last = nullptr;
            forEach(run, [&](const CIntersectPoint& r) {
                q += r.sideClass == kSideRight;
                k += r.sideClass == kSideLeft;
                l += r.sideClass == kSideBoth;
                last = &r;
            });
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
                remembered = last->sideClass;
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
            forEach(run, [&](CIntersectPoint& r) { r.sideClass = chosen; });
            remembered = chosen;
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
    m_newestStep.assign(list.size(), -1);
}

void OverlapRejoiner::NoteRead(ReadKind kind, int record) const
{
    if (m_noting && record >= 0)
        m_reads.push_back({m_iteration, int32_t(record), kind});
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
    NoteRead(ReadKind::Start, i);
    return i >= 0 && m_start >= 0 && (i == m_start || Partner(i) == m_start);
}

bool OverlapRejoiner::IsStepUnvisited(int from, int to) const
{
    auto visited = [&](int f, int t) {
        if (f < 0 || t < 0)
            return false;
        NoteRead(ReadKind::Visited, f);
        for (int32_t k = m_newestStep[size_t(f)]; k >= 0; k = m_steps[size_t(k)].older) {
            if (m_steps[size_t(k)].to == t)
                return true;
        }
        return false;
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
    NoteRead(ReadKind::Used, to);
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
    NoteRead(ReadKind::Used, p);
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
    if (y < 0)
        return -1;
    NoteRead(ReadKind::Used, y);
    if (m_list[size_t(y)].kind & kRecordUsed)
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

namespace {

// A walk that ends in a dead end gives back all it marked, and the walks after it
// often run into the records it passed: from there on they would read the same state,
// take the same steps and end in the same dead end, and a long stretch of kept pieces
// ending nowhere would be walked again by every walk reaching it. The memo keeps the
// last such walk: its records in order and what it read at each step. A later walk
// standing on one of those records (having marked it itself on arriving, not crossing
// a thin lens) repeats the rest of the memo's walk when nothing the memo's walk read
// from there on differs for it: no mark the memo's walk had made before that record,
// no mark the later walk has made so far, and neither start nor its partner is
// asked about. That walk ends there as it would have at the dead end: with nothing
// kept and all given back. A walk that keeps its contour and marks a record the memo's
// walk read makes the memo stale.
struct DeadEndMemo {
    bool valid = false;
    std::vector<int32_t> place;      // per record: its first place on the walk, −1 none
    std::vector<uint8_t> repeats;    // per place: the walk from there depends only on the later reads
    std::vector<int32_t> lastRead;   // per record: the last step that read its used mark or its steps
    std::vector<int32_t> lastAsked;  // per record: the last step that asked whether it (or its partner) is the start
    std::vector<int32_t> touched;    // the records whose entries are set
    int32_t steps = 0;               // the places on the walk

    explicit DeadEndMemo(size_t n) : place(n, -1), lastRead(n, -1), lastAsked(n, -1) {}
    void Clear()
    {
        for (const int32_t r : touched) {
            place[size_t(r)] = -1;
            lastRead[size_t(r)] = -1;
            lastAsked[size_t(r)] = -1;
        }
        touched.clear();
        valid = false;
    }
};

} // namespace

void OverlapRejoiner::Run(std::vector<CDBGlyphPoint>& out)
{
    m_start = -1;
    m_phase = 1;
    m_resumeAt = 0;
    m_steps.clear();
    std::fill(m_newestStep.begin(), m_newestStep.end(), -1);
    const size_t n = m_list.size();
    // Every step marks a record or its partner used, so a walk is never longer than
    // twice the list; the bound only guards against a broken partner table.
    const size_t maxSteps = 2 * n + 2;
    // What the current walk has marked: a walk that ends in a dead end gives it all
    // back, so that the kept pieces it passed over stay free for the walks after it
    // (else a hole whose border such a walk crossed would be lost with it).
    struct Taken {
        int record;
        int32_t step;   // the step that marked it, −1 for the start
    };
    std::vector<Taken> taken;
    std::vector<int> path;           // the records the walk stood on, in order
    std::vector<uint8_t> pathClean;  // per place: marked on arriving, not crossing a lens
    std::vector<int32_t> stepAt;     // the step of each of the walk's visited steps
    size_t firstStep = 0;            // the walk's first step in m_steps
    auto giveBack = [&]() {
        for (const Taken& t : taken)
            m_list[size_t(t.record)].kind &= ~kRecordUsed;
        while (m_steps.size() > firstStep) {
            const Step& st = m_steps.back();
            m_newestStep[size_t(st.from)] = st.older;
            m_steps.pop_back();
        }
    };
    DeadEndMemo memo(n);
    // Makes the walk just given back the memo.
    auto remember = [&]() {
        memo.Clear();
        memo.valid = true;
        const int places = int(path.size());
        memo.steps = places;
        for (int i = places - 1; i >= 0; --i) {
            memo.place[size_t(path[size_t(i)])] = i;   // the first place wins
            memo.touched.push_back(path[size_t(i)]);
        }
        std::vector<int32_t> lastUsedRead, lastStepsRead;   // of the marked records
        for (const Read& r : m_reads) {
            memo.touched.push_back(r.record);
            if (r.kind != ReadKind::Start) {
                memo.lastRead[size_t(r.record)] = std::max(memo.lastRead[size_t(r.record)], r.iteration);
                continue;
            }
            for (const int c : {int(r.record), Partner(r.record)}) {
                if (c >= 0) {
                    memo.touched.push_back(c);
                    memo.lastAsked[size_t(c)] = std::max(memo.lastAsked[size_t(c)], r.iteration);
                }
            }
        }
        // blocked: a walk from that place on would read a mark made before it.
        std::vector<int32_t> blocked(size_t(places) + 1, 0);
        auto block = [&](int from, int to) {
            from = std::max(from, 1);
            to = std::min(to, places - 1);
            if (from <= to) {
                ++blocked[size_t(from)];
                --blocked[size_t(to) + 1];
            }
        };
        // A record marked on arriving at a place is marked by a walk standing there too.
        for (const Taken& t : taken)
            block(t.step + 2, memo.lastRead[size_t(t.record)]);
        for (const int32_t k : stepAt)
            block(k + 1, memo.lastRead[size_t(path[size_t(k)])]);
        // The memo's own start: asked about, it was the start.
        block(1, memo.lastAsked[size_t(path.front())]);
        memo.repeats.assign(size_t(places), 0);
        int32_t running = 0;
        for (int i = 0; i < places; ++i) {
            running += blocked[size_t(i)];
            memo.repeats[size_t(i)] = uint8_t(running == 0 && pathClean[size_t(i)]
                                              && memo.place[size_t(path[size_t(i)])] == i);
        }
    };
    for (;;) {
        const int start = FindRejoinStart();
        if (start < 0)
            break;
        const size_t begin = out.size();
        CIntersectPoint& s = m_list[size_t(start)];
        out.emplace_back(s.x, s.y, uint16_t(kPointOnCurve | kPointContourStart));
        s.kind |= kRecordUsed;
        taken.assign(1, {start, -1});
        firstStep = m_steps.size();
        path.assign(1, start);
        pathClean.assign(1, 1);
        stepAt.clear();
        m_reads.clear();
        m_noting = true;
        m_lensEnd = -1;
        // The latest step at which the memo's walk read a mark this walk has made,
        // but for the mark on the record it stands on.
        int32_t marksRead = -1, markHere = memo.valid ? memo.lastRead[size_t(start)] : -1;
        int current = start;
        bool kept = false;
        bool deadEnd = false;
        bool repeated = false;
        for (size_t step = 0; step < maxSteps; ++step) {
            m_iteration = int32_t(step);
            if (memo.valid && m_lensEnd < 0 && pathClean.back()) {
                const int32_t at = memo.place[size_t(current)];
                if (at > 0 && memo.repeats[size_t(at)] && marksRead < at && memo.lastAsked[size_t(start)] < at
                    && step + size_t(memo.steps - at) < maxSteps) {
                    repeated = true;   // the rest is the memo's walk: into its dead end
                    break;
                }
            }
            marksRead = std::max(marksRead, markHere);
            const bool inLens = m_lensEnd >= 0;
            const int next = FindNextRecord(current);
            if (inLens)
                pathClean.back() = 0;
            if (next < 0) {
                deadEnd = true;
                break;   // a dead end: the contour is dropped
            }
            if (IsStartOrPartnerOfStart(next)) {
                out.back().flags |= kPointContourEnd;
                kept = out.size() - begin > 2;   // one or two points enclose nothing
                break;
            }
            CIntersectPoint& r = m_list[size_t(next)];
            out.emplace_back(r.x, r.y, uint16_t(r.flags & ~(kPointContourStart | kPointContourEnd)));
            NoteRead(ReadKind::Used, next);
            bool own = true;
            if (r.kind & kRecordUsed) {
                const int p = Partner(next);
                NoteRead(ReadKind::Used, p);
                if (p < 0 || (m_list[size_t(p)].kind & kRecordUsed))
                    break;   // a second pass over a used piece: dropped
                m_list[size_t(p)].kind |= kRecordUsed;
                taken.push_back({p, int32_t(step)});
                own = false;
            } else {
                r.kind |= kRecordUsed;
                taken.push_back({next, int32_t(step)});
            }
            if (memo.valid) {
                const int32_t readMark = memo.lastRead[size_t(taken.back().record)];
                markHere = own ? readMark : -1;
                if (!own)
                    marksRead = std::max(marksRead, readMark);
            }
            if (current != next) {
                m_steps.push_back({int32_t(current), int32_t(next), m_newestStep[size_t(current)]});
                m_newestStep[size_t(current)] = int32_t(m_steps.size() - 1);
                stepAt.push_back(int32_t(step));
                if (memo.valid)
                    marksRead = std::max(marksRead, memo.lastRead[size_t(current)]);
            }
            path.push_back(next);
            pathClean.push_back(own ? 1 : 0);
            current = next;
        }
        m_noting = false;
        if (kept) {
            // A memo whose walk read what this contour keeps marked is stale.
            bool stale = false;
            for (const Taken& t : taken)
                stale = stale || memo.lastRead[size_t(t.record)] >= 0;
            for (size_t k = firstStep; k < m_steps.size() && !stale; ++k)
                stale = memo.lastRead[size_t(m_steps[k].from)] >= 0;
            if (stale)
                memo.Clear();
            continue;
        }
        out.resize(begin);
        giveBack();
        if (deadEnd && !repeated)
            remember();
    }
}

void RejoinKeptPieces(CrossingList& list, std::vector<CDBGlyphPoint>& out)
{
    OverlapRejoiner(list).Run(out);
}
