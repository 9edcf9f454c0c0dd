#include "geometry/contourpath.h"

#include <algorithm>
#include <cmath>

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

namespace {

// The nesting of an outline's contours, asked contour by contour. Each complete
// contour's box is measured once and its path built at most once, and a contour is
// only tested against those whose box holds all its on-curve points. Those are found
// through a grid over the outline: a contour's box is listed in the cells it covers
// (a box covering many cells is kept in a short list of large ones instead), and a
// box holding the query's lower-left corner is listed in that corner's cell. So an
// outline of many contours beside each other costs about one cell per contour
// instead of a comparison per pair.
class ContourNesting {
public:
    explicit ContourNesting(const std::vector<CGlyphPoint>& outline) : m_outline(outline)
    {
        for (const auto& [s, e] : CompleteContours(outline)) {
            Container c;
            c.start = s;
            c.end = e;
            for (int i = s; i <= e; ++i) {
                const CGlyphPoint& p = outline[size_t(i)];
                c.box.Add(p.x, p.y);
                m_bounds.Add(p.x, p.y);
            }
            m_containers.push_back(std::move(c));
        }
        BuildGrid();
    }

    int Parity(int start, int end)
    {
        // The on-curve points' box; none at all counts as inside every other contour.
        Box points;
        for (int i = start; i <= end; ++i) {
            const CGlyphPoint& p = m_outline[size_t(i)];
            if (p.IsOnCurve())
                points.Add(p.x, p.y);
        }
        int containers = 0;
        const auto consider = [&](Container& c) {
            if (c.start == start || c.start == c.end)
                return;
            if (!points.empty && !c.box.Holds(points))
                return;   // some on-curve point lies outside: not inside it
            containers += Inside(c, start, end) ? 1 : 0;
        };
        if (points.empty) {
            for (Container& c : m_containers)
                consider(c);
        } else {
            for (const int k : m_large)
                consider(m_containers[size_t(k)]);
            const int64_t cell = CellOf(points.x0, points.y0);
            if (cell >= 0) {
                for (uint32_t i = m_cellStart[size_t(cell)]; i < m_cellStart[size_t(cell) + 1]; ++i)
                    consider(m_containers[m_cellItems[i]]);
            }
        }
        return containers % 2 + 1;
    }

private:
    struct Box {
        bool empty = true;
        int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        void Add(int32_t x, int32_t y)
        {
            x0 = empty ? x : std::min(x0, x);
            y0 = empty ? y : std::min(y0, y);
            x1 = empty ? x : std::max(x1, x);
            y1 = empty ? y : std::max(y1, y);
            empty = false;
        }
        // A filled cell can stand one unit beyond the points that bound its path.
        bool Holds(const Box& b) const
        {
            return !empty && b.x0 >= x0 - 1 && b.x1 <= x1 + 1 && b.y0 >= y0 - 1 && b.y1 <= y1 + 1;
        }
    };
    struct Container {
        int start = 0;
        int end = 0;
        Box box;
        bool built = false;
        KvPath path;
    };

    static constexpr int64_t kMaxCellsPerBox = 64;

    // The grid cell of a position, or -1 beyond the grid (where no box reaches).
    int64_t CellOf(int64_t x, int64_t y) const
    {
        const int64_t cx = (x - m_gridX0) / m_cellSize, cy = (y - m_gridY0) / m_cellSize;
        if (x < m_gridX0 || y < m_gridY0 || cx >= m_cells || cy >= m_cells)
            return -1;
        return cy * m_cells + cx;
    }

    void BuildGrid()
    {
        if (m_containers.empty())
            return;
        // Boxes widened by the unit that Holds allows, in a square grid of about one
        // cell per contour.
        m_gridX0 = int64_t(m_bounds.x0) - 1;
        m_gridY0 = int64_t(m_bounds.y0) - 1;
        const int64_t span = std::max<int64_t>(m_bounds.x1 - m_bounds.x0, m_bounds.y1 - m_bounds.y0) + 3;
        m_cells = std::clamp<int64_t>(int64_t(std::ceil(std::sqrt(double(m_containers.size())))), 1, 1024);
        m_cellSize = std::max<int64_t>(1, (span + m_cells - 1) / m_cells);
        struct Range {
            int64_t cx0, cy0, cx1, cy1;
        };
        std::vector<Range> ranges(m_containers.size());
        std::vector<uint32_t> counts(size_t(m_cells * m_cells) + 1, 0);
        for (size_t k = 0; k < m_containers.size(); ++k) {
            const Box& b = m_containers[k].box;
            Range& r = ranges[k];
            r = {(b.x0 - 1 - m_gridX0) / m_cellSize, (b.y0 - 1 - m_gridY0) / m_cellSize,
                 std::min(m_cells - 1, (b.x1 + 1 - m_gridX0) / m_cellSize),
                 std::min(m_cells - 1, (b.y1 + 1 - m_gridY0) / m_cellSize)};
            if ((r.cx1 - r.cx0 + 1) * (r.cy1 - r.cy0 + 1) > kMaxCellsPerBox) {
                m_large.push_back(int(k));
                r.cx1 = r.cx0 - 1;   // listed in no cell
                continue;
            }
            for (int64_t cy = r.cy0; cy <= r.cy1; ++cy)
                for (int64_t cx = r.cx0; cx <= r.cx1; ++cx)
                    ++counts[size_t(cy * m_cells + cx)];
        }
        m_cellStart.assign(counts.size(), 0);
        for (size_t i = 1; i < counts.size(); ++i)
            m_cellStart[i] = m_cellStart[i - 1] + counts[i - 1];
        m_cellItems.resize(m_cellStart.back());
        std::vector<uint32_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
        for (size_t k = 0; k < ranges.size(); ++k) {
            const Range& r = ranges[k];
            for (int64_t cy = r.cy0; cy <= r.cy1 && r.cx1 >= r.cx0; ++cy)
                for (int64_t cx = r.cx0; cx <= r.cx1; ++cx)
                    m_cellItems[fill[size_t(cy * m_cells + cx)]++] = uint32_t(k);
        }
    }

    bool Inside(Container& c, int start, int end)
    {
        if (!c.built) {
            BuildContourPolyDraw(m_outline, c.start, c.end, c.path);
            c.built = true;
        }
        for (int i = start; i <= end; ++i) {
            const CGlyphPoint& p = m_outline[size_t(i)];
            if (p.IsOnCurve() && !PathContainsCell(c.path, KvFillRule::Winding, p.x, p.y))
                return false;
        }
        return true;
    }

    const std::vector<CGlyphPoint>& m_outline;
    std::vector<Container> m_containers;
    Box m_bounds;
    int64_t m_gridX0 = 0, m_gridY0 = 0, m_cells = 0, m_cellSize = 1;
    std::vector<int> m_large;            // boxes over too many cells, tried for every query
    std::vector<uint32_t> m_cellStart;   // cell i lists m_cellItems[m_cellStart[i] .. m_cellStart[i + 1])
    std::vector<uint32_t> m_cellItems;
};

} // namespace

int GetContourNestingParity(const std::vector<CGlyphPoint>& outline, int start, int end)
{
    if (!ValidRange(outline, start, end))
        return kNestingEven;
    return ContourNesting(outline).Parity(start, end);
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
    ContourNesting nesting(outline);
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
        const bool keep = nesting.Parity(s, i) == GetContourOrientation(outline, s, i);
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
