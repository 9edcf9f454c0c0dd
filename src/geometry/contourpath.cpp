#include "geometry/contourpath.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/numbers.h"

namespace {

// The reference frame around the whole 16-bit coordinate range, clockwise in font units.
constexpr int32_t kFrameLow = -32768;
constexpr int32_t kFrameHigh = 32767;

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

// How many other contours may hold a point of a contour at most for its nesting to be
// decided exactly, container by container (see ContourNesting).
constexpr int kExactNestingDepth = 64;
// How many contours are swept together.
constexpr size_t kSweepBatch = 2048;

// Points sorted by row, then column, with where each row's points lie.
class PointRows {
public:
    struct Entry {
        int32_t y;
        int32_t x;
        uint32_t id;     // the caller's number of the point
        uint32_t self;   // the contour it belongs to, which is not counted as holding it
    };

    PointRows() = default;
    explicit PointRows(std::vector<Entry> entries) : m_entries(std::move(entries))
    {
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        if (m_entries.empty())
            return;
        m_firstRow = m_entries.front().y;
        m_rowStart.assign(size_t(int64_t(m_entries.back().y) - m_firstRow) + 2, 0);
        for (const Entry& e : m_entries)
            ++m_rowStart[size_t(int64_t(e.y) - m_firstRow) + 1];
        for (size_t r = 1; r < m_rowStart.size(); ++r)
            m_rowStart[r] += m_rowStart[r - 1];
    }

    const std::vector<Entry>& Entries() const { return m_entries; }

    // The entries [first, last) of the row.
    std::pair<uint32_t, uint32_t> Row(int32_t row) const
    {
        const int64_t r = int64_t(row) - m_firstRow;
        if (m_entries.empty() || r < 0 || r + 1 >= int64_t(m_rowStart.size()))
            return {0, 0};
        return {m_rowStart[size_t(r)], m_rowStart[size_t(r) + 1]};
    }

private:
    std::vector<Entry> m_entries;
    int32_t m_firstRow = 0;
    std::vector<uint32_t> m_rowStart;   // row r's entries: m_rowStart[r] .. m_rowStart[r + 1]
};

// The nesting of contours (point ranges of an outline) among the outline's complete
// contours, and the sense of each of those: how many of the others hold every on-curve
// point of a contour (a contour without on-curve points counts as inside every other;
// one-point contours hold nothing), and whether a contour leaves a hole in a frame
// around it (a cell where it winds -1).
//
// All contours are filled together in one pass over the rows (SweepPathCrossings),
// each keeping its own winding number along the row, so the cost is the rows the
// contours cross, not a comparison of every pair: at each on-curve point the contours
// that hold it are counted, and listed while they are few. When no other contour
// crosses a contour, all its points are held by the same contours, and the fewest
// holding any of them is the answer. When some point of it is held by at most
// kExactNestingDepth others, the contours holding all its points are found from the
// lists, so that contours crossing it are counted exactly as the definition says.
// Deeper than that (a heap of shapes lying over one another) the fewest holding any of
// its points are counted: exact again whenever nothing crosses the contour, and what
// keeps a drawing of tens of thousands of overlapping shapes from comparing every pair.
class ContourNesting {
public:
    // ranges: [start, end] of each contour asked about.
    ContourNesting(const std::vector<CGlyphPoint>& outline, const std::vector<std::pair<int, int>>& ranges)
        : m_outline(outline), m_ranges(ranges), m_counts(ranges.size(), 0)
    {
        for (const auto& [s, e] : CompleteContours(outline)) {
            if (s == e)
                continue;   // one point: no area, holds nothing
            m_containers.push_back({s, e});
            m_paths.emplace_back();
            BuildContourPolyDraw(outline, s, e, m_paths.back());
        }
        m_hole.assign(m_containers.size(), 0);
        IndexPoints();
        // The contours are swept a batch at a time: the counts at the points add up,
        // and what one row of a batch keeps at hand stays within the processor's
        // nearer caches however many contours lie over one another.
        for (size_t from = 0; from < m_containers.size(); from += kSweepBatch) {
            const size_t count = std::min(kSweepBatch, m_containers.size() - from);
            m_batch = uint32_t(from);
            m_sweep.assign(count, Sweep{});
            m_nonZero.assign(count + 1, 0);
            m_windingCount = 0;
            SweepPathCrossings(std::span<const KvPath>(m_paths).subspan(from, count),
                               [this](int32_t row, const std::vector<KvPathCrossing>& crossings) {
                                   Row(row, crossings);
                                   return false;
                               });
            // Lists of points that have come to be held by too many are dropped.
            std::erase_if(m_listed, [this](const Listed& l) {
                return m_holdersAt[l.entry] > uint32_t(kExactNestingDepth);
            });
        }
        Decide();
    }

    int Parity(size_t range) const { return int(m_counts[range] % 2) + 1; }

    // The sense of the complete contour [start, end] (one of more than one point).
    int Orientation(int start, int end) const
    {
        const uint32_t c = ContainerAt(start);
        const KvPath& path = m_paths[c];
        // The frame's pen and its edges matter only for a figure without a move of its
        // own and for a contour that reaches the frame: asked of the frame itself.
        const auto atFrame = [](const KvPoint& p) {
            return p.x <= kFrameLow || p.x >= kFrameHigh || p.y <= kFrameLow || p.y >= kFrameHigh;
        };
        if (path.types.empty() || (path.types.front() & ~kPathCloseFigure) != kPathMoveTo
            || std::any_of(path.points.begin(), path.points.end(), atFrame))
            return GetContourOrientation(m_outline, start, end);
        return m_hole[c] ? kContourCounterClockwise : kContourClockwise;
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Point {
        uint32_t range;          // the range it belongs to
        uint32_t index;          // in the outline
        uint32_t holders = 0;    // containers that hold it, its own contour left out
        uint32_t list = kNone;   // where they are listed in m_listed, while few
    };

    // The container that starts at the point index, the contour itself for a range
    // that starts there: it is not counted as holding its own points.
    uint32_t ContainerAt(int start) const
    {
        const auto it = std::lower_bound(m_containers.begin(), m_containers.end(), start,
                                         [](const std::pair<int, int>& c, int s) { return c.first < s; });
        return it != m_containers.end() && it->first == start ? uint32_t(it - m_containers.begin()) : kNone;
    }

    void IndexPoints()
    {
        std::vector<PointRows::Entry> entries;
        for (size_t r = 0; r < m_ranges.size(); ++r) {
            m_self.push_back(ContainerAt(m_ranges[r].first));
            m_firstPoint.push_back(uint32_t(m_points.size()));
            for (int i = m_ranges[r].first; i <= m_ranges[r].second; ++i) {
                const CGlyphPoint& p = m_outline[size_t(i)];
                if (p.IsOnCurve()) {
                    entries.push_back({p.y, p.x, uint32_t(m_points.size()), m_self.back()});
                    m_points.push_back({uint32_t(r), uint32_t(i)});
                }
            }
        }
        m_firstPoint.push_back(uint32_t(m_points.size()));
        m_index = PointRows(std::move(entries));
        m_holdersAt.assign(m_index.Entries().size(), 0);
    }

    // One row: the crossings column by column, each contour's winding number kept,
    // the points of the row read between them.
    void Row(int32_t row, const std::vector<KvPathCrossing>& crossings)
    {
        const auto [first, last] = m_index.Row(row);
        size_t k = 0;
        for (uint32_t q = first; q < last; ++q) {
            const PointRows::Entry& at = m_index.Entries()[q];
            for (; k < crossings.size() && crossings[k].column <= at.x; ++k)
                Cross(crossings[k]);
            Hold(q);
        }
        for (; k < crossings.size(); ++k)
            Cross(crossings[k]);
    }

    // One crossing of a contour of the batch (c.path counts from the batch's first).
    // Whether the contour enters or leaves the list of those that wind is as good as
    // random from crossing to crossing: the list is kept without a branch on it.
    void Cross(const KvPathCrossing& c)
    {
        Sweep& s = m_sweep[c.path];
        // A winding number of -1 that holds from one column of the contour's crossings
        // to a later one covers cells: a hole. (Crossings at one column can pass
        // through -1 without covering any.)
        m_hole[m_batch + c.path] |= uint8_t((s.winding == -1) & (c.column > s.lastColumn));
        s.lastColumn = c.column;
        const uint32_t enters = s.winding == 0 ? 1 : 0;
        m_nonZero[m_windingCount] = c.path;   // kept only when it enters
        s.listed = enters ? m_windingCount : s.listed;
        m_windingCount += enters;
        s.winding += c.dir;
        // Leaving, its place takes the last of the list (itself when it is the last).
        const uint32_t leaves = s.winding == 0 ? 1 : 0;
        const uint32_t last = m_nonZero[m_windingCount - 1];
        const uint32_t place = leaves ? s.listed : m_windingCount - 1;
        m_nonZero[place] = last;
        m_sweep[last].listed = leaves ? s.listed : m_sweep[last].listed;
        m_windingCount -= leaves;
    }

    // The point's holders in the batch: the contours whose winding number is not zero
    // where it is. They are listed while the point has few.
    void Hold(uint32_t q)
    {
        const PointRows::Entry& at = m_index.Entries()[q];
        const uint32_t self = at.self - m_batch;   // wraps past the batch when outside it
        const bool ownHolds = self < m_sweep.size() && m_sweep[self].winding != 0;
        const uint32_t found = m_windingCount - (ownHolds ? 1 : 0);
        if (found == 0)
            return;
        m_holdersAt[q] += found;
        if (m_holdersAt[q] > uint32_t(kExactNestingDepth))
            return;
        for (uint32_t i = 0; i < m_windingCount; ++i) {
            if (m_nonZero[i] != self)
                m_listed.push_back({q, m_batch + m_nonZero[i]});
        }
    }

    // The counts and lists of the points, point by point.
    void GatherLists()
    {
        for (size_t q = 0; q < m_holdersAt.size(); ++q)
            m_points[m_index.Entries()[q].id].holders = m_holdersAt[q];
        std::stable_sort(m_listed.begin(), m_listed.end(),
                         [](const Listed& a, const Listed& b) { return a.entry < b.entry; });
        for (size_t i = 0; i < m_listed.size(); ++i) {
            Point& p = m_points[m_index.Entries()[m_listed[i].entry].id];
            if (p.list == kNone)
                p.list = uint32_t(i);
        }
    }

    void Decide()
    {
        GatherLists();
        std::vector<uint32_t> mark(m_containers.size(), 0);
        uint32_t stamp = 0;
        for (uint32_t r = 0; r < m_ranges.size(); ++r) {
            const uint32_t first = m_firstPoint[r], last = m_firstPoint[r + 1];
            if (first == last) {
                // No on-curve point: inside every other contour.
                m_counts[r] = uint32_t(m_containers.size()) - (m_self[r] != kNone ? 1 : 0);
                continue;
            }
            uint32_t fewest = first;
            for (uint32_t k = first; k < last; ++k) {
                if (m_points[k].holders < m_points[fewest].holders)
                    fewest = k;
            }
            const Point& least = m_points[fewest];
            m_counts[r] = least.holders;
            if (least.list == kNone)
                continue;   // held by none, or by too many to list
            // The holders of the fewest-held point that hold every other point too.
            std::vector<uint32_t> candidates;
            for (uint32_t i = 0; i < least.holders; ++i)
                candidates.push_back(m_listed[least.list + i].container);
            std::vector<uint32_t> kept;
            for (uint32_t k = first; k < last && !candidates.empty(); ++k) {
                const Point& p = m_points[k];
                if (k == fewest)
                    continue;
                kept.clear();
                if (p.holders > uint32_t(kExactNestingDepth)) {
                    // Held by too many to list: each candidate asked on its own.
                    const CGlyphPoint& at = m_outline[p.index];
                    for (const uint32_t c : candidates) {
                        if (PathContainsCell(m_paths[c], KvFillRule::Winding, at.x, at.y))
                            kept.push_back(c);
                    }
                } else {
                    ++stamp;
                    for (uint32_t i = 0; i < p.holders; ++i)
                        mark[m_listed[p.list + i].container] = stamp;
                    for (const uint32_t c : candidates) {
                        if (mark[c] == stamp)
                            kept.push_back(c);
                    }
                }
                candidates.swap(kept);
            }
            m_counts[r] = uint32_t(candidates.size());
        }
    }

    const std::vector<CGlyphPoint>& m_outline;
    const std::vector<std::pair<int, int>>& m_ranges;
    std::vector<uint32_t> m_counts;             // per range: the containers that hold it
    std::vector<std::pair<int, int>> m_containers;   // complete contours of more than one point, in order
    std::vector<KvPath> m_paths;                // of each container
    std::vector<uint32_t> m_self;               // per range: its own container, or kNone
    std::vector<Point> m_points;                // on-curve points of the ranges, range by range
    std::vector<uint32_t> m_firstPoint;         // range r's points: m_firstPoint[r] .. m_firstPoint[r + 1]
    PointRows m_index;
    // The row being swept: each container's winding number at the column reached and
    // the column of its last crossing, the containers whose number is not zero, and
    // where each is in that list.
    struct Sweep {
        int32_t winding = 0;
        int32_t lastColumn = 0;
        uint32_t listed = kNone;
    };
    std::vector<Sweep> m_sweep;
    std::vector<uint32_t> m_nonZero;            // the first m_windingCount are those that wind
    std::vector<uint32_t> m_holdersAt;          // per point in the order of m_index: holders found so far
    uint32_t m_windingCount = 0;
    // The holders of the points held by few, as the batches find them.
    struct Listed {
        uint32_t entry;   // the point, by its place in m_index
        uint32_t container;
    };
    std::vector<Listed> m_listed;
    uint32_t m_batch = 0;                       // the first container of the batch being swept
    std::vector<uint8_t> m_hole;                // per container: it winds -1 somewhere
};

} // namespace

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
    KvPath contour;
    BuildContourPolyDraw(outline, start, end, contour);
    // Only the rows the contour reaches can differ between the frame filled with and
    // without it.
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (const KvPoint& p : contour.points) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    if (lo > hi)
        return kContourClockwise;
    // Drawn after the frame, a figure without a move of its own would go on from the
    // frame's last corner. The frame winds once round every cell inside it, +1 as it
    // runs up its left side, and adds to the contour's own winding cell by cell: the
    // contour leaves a hole where its winding cancels the frame's, or fills a cell
    // beyond the frame. Where it only doubles the frame's winding it runs the frame's
    // way, and the filled area stays the same.
    const bool hole = FindPathWinding(contour, {kFrameLow, kFrameLow}, lo - 1, hi + 1,
                                      [](int32_t row, int32_t x0, int32_t x1, int winding) {
                                          const bool inFrameRows = row >= kFrameLow && row < kFrameHigh;
                                          if (!inFrameRows || x0 < kFrameLow || x1 > kFrameHigh)
                                              return true;
                                          return winding == -1;
                                      });
    return hole ? kContourCounterClockwise : kContourClockwise;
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
        const bool keep = nesting.Parity(closed++) == nesting.Orientation(s, i);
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
