#include "geometry/region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>

namespace {

// Path coordinates are kept in 1/16 units so that flattened curves keep a sub-unit
// shape while every crossing stays exact integer arithmetic.
constexpr int64_t kSub = 16;
constexpr int64_t kHalfCell = kSub / 2;
// Flattened curves stray from the true curve by at most this many 1/16 units.
constexpr double kFlatnessSub = 1.0;
// Chords of one cubic: enough for any curve of 16-bit coordinates, and a bound for
// absurd input.
constexpr int kMaxCurveChords = 4096;

int64_t FloorDiv(int64_t a, int64_t b)   // b > 0
{
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b)   // b > 0
{
    return -FloorDiv(-a, b);
}

// One non-horizontal edge that crosses the centre line of a row, in 1/16 units and
// in the direction the path runs. A long flattened contour has a million edges, which
// the row sweep takes in an order unlike the path's: the record holds only the ends,
// in 32-bit coordinates wherever the path fits them (every outline of 16-bit
// coordinates does), so that there is a third of the memory to fill and to fetch.
// The rest follows from the ends when it is needed.
template <typename Coord>
struct EdgeOf {
    Coord x0, y0, x1, y1;

    int Dir() const { return y0 < y1 ? 1 : -1; }   // +1 upwards in the path, −1 downwards
    // The lower end (a) and the upper end (b).
    int64_t Xa() const { return y0 < y1 ? x0 : x1; }
    int64_t Ya() const { return y0 < y1 ? y0 : y1; }
    int64_t Xb() const { return y0 < y1 ? x1 : x0; }
    int64_t Yb() const { return y0 < y1 ? y1 : y0; }
    // Row r's centre line is at kSub·r + kHalfCell; the edge crosses it when
    // ya ≤ centre < yb.
    int32_t FirstRow() const { return int32_t(CeilDiv(Ya() - kHalfCell, kSub)); }
    int32_t LastRow() const { return int32_t(CeilDiv(Yb() - kHalfCell, kSub) - 1); }
};

// Edges of 32-bit coordinates hold any path whose points (and pen) are within this
// many font units of the origin: flattened curves stay within their control points.
constexpr int64_t kNarrowEdgeReachFontUnits = int64_t(1) << 26;

bool FitsNarrowEdges(const KvPoint& p)
{
    return std::abs(int64_t(p.x)) <= kNarrowEdgeReachFontUnits && std::abs(int64_t(p.y)) <= kNarrowEdgeReachFontUnits;
}

// Turns a path into edges in 1/16 units.
template <typename Coord>
class EdgeBuilder {
public:
    std::vector<EdgeOf<Coord>> edges;

    // A figure that does not begin with a move starts at `pen` (font units).
    explicit EdgeBuilder(KvPoint pen = {0, 0}) : m_pen(pen) {}

    // The path is walked twice: first only counting the edges it can give, so that the
    // edges of a long flattened contour (millions of them) are stored without the
    // array being moved again and again as it grows.
    void Build(const KvPath& path)
    {
        m_counting = true;
        Walk(path);
        edges.reserve(m_count);
        m_counting = false;
        Walk(path);
    }

private:
    void Walk(const KvPath& path)
    {
        m_penX = int64_t(m_pen.x) * kSub;
        m_penY = int64_t(m_pen.y) * kSub;
        m_startX = m_startY = 0;
        m_open = false;
        const size_t n = std::min(path.points.size(), path.types.size());
        for (size_t i = 0; i < n; ++i) {
            const uint8_t type = path.types[i] & ~kPathCloseFigure;
            const int64_t x = int64_t(path.points[i].x) * kSub;
            const int64_t y = int64_t(path.points[i].y) * kSub;
            if (type == kPathMoveTo) {
                CloseFigure();
                m_startX = m_penX = x;
                m_startY = m_penY = y;
                m_open = true;
            } else if (type == kPathBezierTo && i + 2 < n
                       && (path.types[i + 1] & ~kPathCloseFigure) == kPathBezierTo
                       && (path.types[i + 2] & ~kPathCloseFigure) == kPathBezierTo) {
                BeginIfNeeded();
                Cubic(path.points[i], path.points[i + 1], path.points[i + 2]);
                i += 2;
            } else {
                // A line, or a curve with its points cut short: drawn as lines.
                BeginIfNeeded();
                LineTo(x, y);
            }
            if (path.types[i] & kPathCloseFigure)
                CloseFigure();
        }
        CloseFigure();
    }

    void BeginIfNeeded()
    {
        if (!m_open) {
            m_startX = m_penX;
            m_startY = m_penY;
            m_open = true;
        }
    }

    void LineTo(int64_t x, int64_t y)
    {
        AddEdge(m_penX, m_penY, x, y);
        m_penX = x;
        m_penY = y;
    }

    void CloseFigure()
    {
        if (!m_open)
            return;
        AddEdge(m_penX, m_penY, m_startX, m_startY);
        m_penX = m_startX;
        m_penY = m_startY;
        m_open = false;
    }

    void Cubic(KvPoint c1, KvPoint c2, KvPoint end)
    {
        const double p0x = double(m_penX), p0y = double(m_penY);
        const double p1x = double(c1.x) * kSub, p1y = double(c1.y) * kSub;
        const double p2x = double(c2.x) * kSub, p2y = double(c2.y) * kSub;
        const double p3x = double(end.x) * kSub, p3y = double(end.y) * kSub;
        // A uniform split into n chords strays at most 3/4 of the larger second
        // difference divided by n².
        const double d = std::max(std::hypot(p0x - 2 * p1x + p2x, p0y - 2 * p1y + p2y),
                                  std::hypot(p1x - 2 * p2x + p3x, p1y - 2 * p2y + p3y));
        const int n = std::clamp(int(std::ceil(std::sqrt(0.75 * d / kFlatnessSub))), 1, kMaxCurveChords);
        if (m_counting) {
            m_count += size_t(n);
            m_penX = int64_t(end.x) * kSub;
            m_penY = int64_t(end.y) * kSub;
            return;
        }
        for (int i = 1; i < n; ++i) {
            const double t = double(i) / n, u = 1.0 - t;
            const double x = u * u * u * p0x + 3 * u * u * t * p1x + 3 * u * t * t * p2x + t * t * t * p3x;
            const double y = u * u * u * p0y + 3 * u * u * t * p1y + 3 * u * t * t * p2y + t * t * t * p3y;
            LineTo(std::llround(x), std::llround(y));
        }
        LineTo(int64_t(end.x) * kSub, int64_t(end.y) * kSub);
    }

    void AddEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        if (m_counting) {
            ++m_count;
            return;
        }
        if (y0 == y1)
            return;   // horizontal edges cross no centre line
        const EdgeOf<Coord> e{Coord(x0), Coord(y0), Coord(x1), Coord(y1)};
        if (e.FirstRow() > e.LastRow())
            return;
        edges.push_back(e);
    }

    KvPoint m_pen;   // where a figure without a move starts
    int64_t m_penX = 0, m_penY = 0, m_startX = 0, m_startY = 0;
    bool m_open = false;
    bool m_counting = false;
    size_t m_count = 0;   // edges found by the counting walk, an upper bound
};

// The first cell column whose centre lies at or right of where the edge crosses the
// centre line of the row: 16·x + 8 ≥ xa + (yc − ya)·(xb − xa)/(yb − ya).
template <typename Coord>
int64_t CrossingColumn(const EdgeOf<Coord>& e, int32_t row)
{
    const int64_t yc = int64_t(row) * kSub + kHalfCell;
    const int64_t den = e.Yb() - e.Ya();
    const int64_t num = (yc - e.Ya()) * (e.Xb() - e.Xa()) + (e.Xa() - kHalfCell) * den;
    return CeilDiv(num, kSub * den);
}

bool Filled(KvFillRule rule, int winding)
{
    return rule == KvFillRule::Winding ? winding != 0 : (winding & 1) != 0;
}

int32_t ClampColumn(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The winding numbers of the cells of one row: (column, winding) pairs in ascending
// columns, each where the winding number changes, holding up to the next pair; zero
// before the first and after the last.
using WindingSteps = std::vector<std::pair<int32_t, int>>;

// Walks the rows of a set of edges upwards, keeping the edges that cross the row at
// hand, each with the column where it crosses it.
template <typename Coord>
class EdgeRows {
public:
    using Edge = EdgeOf<Coord>;

    explicit EdgeRows(const std::vector<EdgeOf<Coord>>& edges) : m_edges(edges)
    {
        // The edges in the order of their first rows: counted out row by row when the
        // rows are not many more than the edges (a long flattened contour has millions
        // of edges over a few thousand rows), sorted otherwise.
        if (edges.empty())
            return;
        int32_t low = INT32_MAX, high = INT32_MIN;
        for (const Edge& e : edges) {
            low = std::min(low, e.FirstRow());
            high = std::max(high, e.FirstRow());
        }
        m_order.resize(edges.size());
        const uint64_t rows = uint64_t(int64_t(high) - low) + 1;
        if (rows <= 4 * uint64_t(edges.size()) + 1024) {
            std::vector<uint32_t> start(size_t(rows) + 1, 0);
            for (const Edge& e : edges)
                ++start[size_t(int64_t(e.FirstRow()) - low) + 1];
            for (size_t r = 1; r < start.size(); ++r)
                start[r] += start[r - 1];
            for (size_t i = 0; i < edges.size(); ++i)
                m_order[start[size_t(int64_t(edges[i].FirstRow()) - low)]++] = uint32_t(i);
        } else {
            for (size_t i = 0; i < edges.size(); ++i)
                m_order[i] = uint32_t(i);
            std::sort(m_order.begin(), m_order.end(),
                      [&](uint32_t a, uint32_t b) { return edges[a].FirstRow() < edges[b].FirstRow(); });
        }
    }

    // Calls visit(row) for the rows rowsFrom..rowsTo−1 (every row that an edge crosses
    // when rowsFrom ≥ rowsTo) that some edge crosses, until visit returns true; true
    // then. Within visit, Crossings hands over the row's crossings.
    template <typename Visit>
    bool Run(int32_t rowsFrom, int32_t rowsTo, Visit&& visit)
    {
        if (m_edges.empty())
            return false;
        int32_t row = m_edges[m_order.front()].FirstRow();
        int32_t endRow = row;
        for (const Edge& e : m_edges)
            endRow = std::max(endRow, e.LastRow());
        if (rowsFrom < rowsTo) {
            row = std::max(row, rowsFrom);
            endRow = std::min(endRow, rowsTo - 1);
        }
        size_t next = 0;
        for (; row <= endRow; ++row) {
            while (next < m_order.size() && m_edges[m_order[next]].FirstRow() <= row) {
                // The edges are taken in row order but stored in path order: ask for
                // one a little ahead, so that a long contour's millions of edges are
                // not each a wait on memory.
                if (next + kPrefetchAhead < m_order.size())
                    __builtin_prefetch(&m_edges[m_order[next + kPrefetchAhead]]);
                const Edge& e = m_edges[m_order[next]];
                if (e.LastRow() >= row)
                    m_active.push_back(Active::Start(e, m_order[next], row));
                ++next;
            }
            if (visit(row))
                return true;
        }
        return false;
    }

    // Calls cross(column, direction, edge index) for each edge that crosses the row
    // being visited, in no particular order, and moves them on to the next row.
    template <typename Cross>
    void Crossings(int32_t row, Cross&& cross)
    {
        for (size_t k = 0; k < m_active.size();) {
            Active& a = m_active[k];
            if (a.lastRow < row) {
                a = m_active.back();
                m_active.pop_back();
                continue;
            }
            cross(ClampColumn(a.column), a.dir, a.edge);
            a.Step();
            ++k;
        }
    }

private:
    static constexpr size_t kPrefetchAhead = 16;

    const std::vector<Edge>& m_edges;
    std::vector<uint32_t> m_order;   // indices of m_edges by first row
    // An edge that crosses the rows being walked, with its crossing column in the row
    // at hand kept as column·m − remainder = the numerator of CrossingColumn (0 ≤
    // remainder < m): a row up adds the same amount to that numerator, so the next
    // column follows exactly without a division.
    struct Active {
        int64_t column;
        int64_t remainder;
        int64_t m;
        int64_t columnStep;      // the numerator's step per row, as columnStep·m + remainderStep
        int64_t remainderStep;   // 0 ≤ remainderStep < m
        int32_t lastRow;
        int16_t dir;
        uint32_t edge;

        static Active Start(const Edge& e, uint32_t index, int32_t row)
        {
            Active a;
            const int64_t xa = e.Xa(), ya = e.Ya(), xb = e.Xb(), yb = e.Yb();
            const int64_t yc = int64_t(row) * kSub + kHalfCell;
            const int64_t den = yb - ya;
            const int64_t num = (yc - ya) * (xb - xa) + (xa - kHalfCell) * den;
            a.m = kSub * den;
            a.column = CeilDiv(num, a.m);
            a.remainder = a.column * a.m - num;
            const int64_t step = kSub * (xb - xa);
            a.columnStep = FloorDiv(step, a.m);
            a.remainderStep = step - a.columnStep * a.m;
            a.lastRow = e.LastRow();
            a.dir = int16_t(e.Dir());
            a.edge = index;
            return a;
        }
        // Without a branch: whether the remainder wraps is as good as random from row
        // to row and edge to edge, and a mispredicted branch cost more than the step.
        void Step()
        {
            column += columnStep;
            remainder -= remainderStep;
            const int64_t wrap = remainder < 0 ? 1 : 0;
            remainder += m & -wrap;
            column += wrap;
        }
    };
    std::vector<Active> m_active;
};

// Sorts a row's crossings by column, lowest..highest: counted out over the row's
// column span when the crossings are many for its width, counted out digit by digit
// (11 bits at a time, lowest first) when they are many but spread over a wide span
// (a long contour crossing a tall row thousands of times), sorted otherwise. Crossing
// is any record with a `column`; `scratch` and `counts` are reused from row to row.
template <typename Crossing>
void SortByColumn(std::vector<Crossing>& crossings, int32_t lowest, int32_t highest, std::vector<Crossing>& scratch,
                  std::vector<uint32_t>& counts)
{
    if (crossings.size() < 2)
        return;
    const uint64_t span = uint64_t(int64_t(highest) - lowest) + 1;
    constexpr size_t kDigitSortFrom = 512;
    constexpr int kDigitBits = 11;
    if (span > 4 * uint64_t(crossings.size()) + 64 && crossings.size() >= kDigitSortFrom) {
        scratch.resize(crossings.size());
        for (int shift = 0; (span - 1) >> shift != 0; shift += kDigitBits) {
            auto digit = [&](const Crossing& c) {
                return size_t((uint64_t(int64_t(c.column) - lowest) >> shift) & ((1u << kDigitBits) - 1));
            };
            counts.assign((size_t(1) << kDigitBits) + 1, 0);
            for (const Crossing& c : crossings)
                ++counts[digit(c) + 1];
            for (size_t i = 1; i < counts.size(); ++i)
                counts[i] += counts[i - 1];
            for (const Crossing& c : crossings)
                scratch[counts[digit(c)]++] = c;
            crossings.swap(scratch);
        }
        return;
    }
    if (span > 4 * uint64_t(crossings.size()) + 64) {
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.column < b.column; });
        return;
    }
    counts.assign(size_t(span) + 1, 0);
    for (const Crossing& c : crossings)
        ++counts[size_t(int64_t(c.column) - lowest) + 1];
    for (size_t i = 1; i < counts.size(); ++i)
        counts[i] += counts[i - 1];
    scratch.resize(crossings.size());
    for (const Crossing& c : crossings)
        scratch[counts[size_t(int64_t(c.column) - lowest)]++] = c;
    crossings.swap(scratch);
}

// Walks the rows of a set of edges upwards and hands over each row's winding steps.
// A row's crossings are summed per column, so that crossings that cancel out leave no
// step: in a table over the row's column span when the crossings are many for its
// width, or sorted when they are few. The cost of a row is thus its crossings plus at
// most a few times their number, never a sort of tens of thousands of crossings when
// a long contour winds across the same few hundred columns again and again.
template <typename Coord>
class RowSweep {
public:
    explicit RowSweep(const std::vector<EdgeOf<Coord>>& edges) : m_rows(edges) {}

    // Calls visit(row, steps) for the rows rowsFrom..rowsTo−1 (every row that an edge
    // crosses when rowsFrom ≥ rowsTo) that some edge crosses, until visit returns true;
    // true then.
    template <typename Visit>
    bool Run(int32_t rowsFrom, int32_t rowsTo, Visit&& visit)
    {
        return m_rows.Run(rowsFrom, rowsTo, [&](int32_t row) {
            Steps(row);
            return visit(row, static_cast<const WindingSteps&>(m_steps));
        });
    }

private:
    void Steps(int32_t row)
    {
        m_crossings.clear();
        m_steps.clear();
        int32_t lowest = INT32_MAX, highest = INT32_MIN;
        m_rows.Crossings(row, [&](int32_t col, int dir, uint32_t) {
            lowest = std::min(lowest, col);
            highest = std::max(highest, col);
            m_crossings.emplace_back(col, dir);
        });
        if (m_crossings.empty())
            return;
        int winding = 0;
        const uint64_t span = uint64_t(int64_t(highest) - lowest) + 1;
        if (span <= 4 * uint64_t(m_crossings.size()) + 64) {
            m_table.assign(size_t(span), 0);
            for (const auto& [col, dir] : m_crossings)
                m_table[size_t(int64_t(col) - lowest)] += dir;
            for (size_t i = 0; i < m_table.size(); ++i) {
                if (m_table[i] == 0)
                    continue;
                winding += m_table[i];
                m_steps.emplace_back(int32_t(int64_t(lowest) + int64_t(i)), winding);
            }
        } else {
            std::sort(m_crossings.begin(), m_crossings.end());
            for (size_t k = 0; k < m_crossings.size(); ++k) {
                winding += m_crossings[k].second;
                if (k + 1 < m_crossings.size() && m_crossings[k + 1].first == m_crossings[k].first)
                    continue;
                if (m_steps.empty() ? winding != 0 : winding != m_steps.back().second)
                    m_steps.emplace_back(m_crossings[k].first, winding);
            }
        }
    }

    EdgeRows<Coord> m_rows;
    std::vector<std::pair<int32_t, int>> m_crossings;
    std::vector<int> m_table;
    WindingSteps m_steps;
};

// Runs of one row from its winding steps.
void RowRuns(const WindingSteps& steps, KvFillRule rule, std::vector<int32_t>& runs)
{
    runs.clear();
    bool filled = false;
    for (const auto& [col, winding] : steps) {
        const bool now = Filled(rule, winding);
        if (now != filled)
            runs.push_back(col);
        filled = now;
    }
}

// Cell boundaries of the combination of two sorted run lists.
template <typename Pred>
std::vector<int32_t> CombineRuns(const std::vector<int32_t>& a, const std::vector<int32_t>& b, Pred keep)
{
    std::vector<int32_t> out;
    size_t i = 0, j = 0;
    bool inA = false, inB = false, inOut = false;
    while (i < a.size() || j < b.size()) {
        int32_t x;
        if (j >= b.size() || (i < a.size() && a[i] <= b[j]))
            x = a[i];
        else
            x = b[j];
        while (i < a.size() && a[i] == x) {
            inA = !inA;
            ++i;
        }
        while (j < b.size() && b[j] == x) {
            inB = !inB;
            ++j;
        }
        const bool now = keep(inA, inB);
        if (now != inOut) {
            out.push_back(x);
            inOut = now;
        }
    }
    return out;
}

} // namespace

KvPath KvPath::Polygon(const std::vector<KvPoint>& vertices)
{
    KvPath path;
    for (size_t i = 0; i < vertices.size(); ++i)
        path.Add(vertices[i], i == 0 ? kPathMoveTo : kPathLineTo);
    path.CloseFigure();
    return path;
}

void KvRegion::AppendBand(int32_t top, int32_t bottom, std::vector<int32_t>&& runs)
{
    if (runs.empty() || top >= bottom)
        return;
    if (!m_bands.empty() && m_bands.back().bottom == top && m_bands.back().runs == runs) {
        m_bands.back().bottom = bottom;
        return;
    }
    m_bands.push_back({top, bottom, std::move(runs)});
}

KvRegion KvRegion::FromRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    KvRegion r;
    r.AppendBand(std::min(y0, y1), std::max(y0, y1),
                 x0 == x1 ? std::vector<int32_t>{} : std::vector<int32_t>{std::min(x0, x1), std::max(x0, x1)});
    return r;
}

namespace {

// Calls use(edges) with the path's edges, of 32-bit coordinates when they hold it.
template <typename Use>
auto WithEdges(const KvPath& path, KvPoint pen, Use use)
{
    if (FitsNarrowEdges(pen) && std::all_of(path.points.begin(), path.points.end(), FitsNarrowEdges)) {
        EdgeBuilder<int32_t> builder(pen);
        builder.Build(path);
        return use(builder.edges);
    }
    EdgeBuilder<int64_t> builder(pen);
    builder.Build(path);
    return use(builder.edges);
}

} // namespace

KvRegion KvRegion::FromPath(const KvPath& path, KvFillRule rule, int32_t rowsFrom, int32_t rowsTo)
{
    KvRegion region;
    std::vector<int32_t> runs;
    WithEdges(path, {0, 0}, [&](const auto& edges) {
        return RowSweep(edges).Run(rowsFrom, rowsTo, [&](int32_t row, const WindingSteps& steps) {
            RowRuns(steps, rule, runs);
            if (!region.m_bands.empty() && region.m_bands.back().bottom == row
                && region.m_bands.back().runs == runs)
                region.m_bands.back().bottom = row + 1;   // the same as the row above
            else
                region.AppendBand(row, row + 1, std::vector<int32_t>(runs));
            return false;
        });
    });
    return region;
}

bool FindPathWinding(const KvPath& path, KvPoint pen, int32_t rowsFrom, int32_t rowsTo,
                     const std::function<bool(int32_t row, int32_t x0, int32_t x1, int winding)>& visit)
{
    return WithEdges(path, pen, [&](const auto& edges) {
        return RowSweep(edges).Run(rowsFrom, rowsTo, [&](int32_t row, const WindingSteps& steps) {
            for (size_t k = 0; k + 1 < steps.size(); ++k) {
                if (steps[k].second != 0 && visit(row, steps[k].first, steps[k + 1].first, steps[k].second))
                    return true;
            }
            return false;
        });
    });
}

namespace {

template <typename Coord>
bool SweepEdgesOfPaths(std::span<const KvPath> paths,
                       const std::function<bool(int32_t, const std::vector<KvPathCrossing>&)>& visit)
{
    std::vector<EdgeOf<Coord>> edges;
    std::vector<uint32_t> pathOf;   // of each edge
    for (size_t i = 0; i < paths.size(); ++i) {
        EdgeBuilder<Coord> builder;
        builder.Build(paths[i]);
        edges.insert(edges.end(), builder.edges.begin(), builder.edges.end());
        pathOf.resize(edges.size(), uint32_t(i));
    }
    EdgeRows<Coord> rows(edges);
    std::vector<KvPathCrossing> crossings, scratch;
    std::vector<uint32_t> counts;
    return rows.Run(0, 0, [&](int32_t row) {
        crossings.clear();
        int32_t lowest = INT32_MAX, highest = INT32_MIN;
        rows.Crossings(row, [&](int32_t col, int dir, uint32_t edge) {
            lowest = std::min(lowest, col);
            highest = std::max(highest, col);
            crossings.push_back({col, dir, pathOf[edge]});
        });
        SortByColumn(crossings, lowest, highest, scratch, counts);
        return visit(row, crossings);
    });
}

} // namespace

bool SweepPathCrossings(std::span<const KvPath> paths,
                        const std::function<bool(int32_t row, const std::vector<KvPathCrossing>& crossings)>& visit)
{
    const bool allNarrow = std::all_of(paths.begin(), paths.end(), [](const KvPath& path) {
        return std::all_of(path.points.begin(), path.points.end(), FitsNarrowEdges);
    });
    return allNarrow ? SweepEdgesOfPaths<int32_t>(paths, visit) : SweepEdgesOfPaths<int64_t>(paths, visit);
}

bool PathContainsCell(const KvPath& path, KvFillRule rule, int32_t x, int32_t y)
{
    const int winding = WithEdges(path, {0, 0}, [&](const auto& edges) {
        int sum = 0;
        for (const auto& e : edges) {
            if (e.FirstRow() <= y && y <= e.LastRow() && CrossingColumn(e, y) <= x)
                sum += e.Dir();
        }
        return sum;
    });
    return Filled(rule, winding);
}

bool KvRegion::Contains(int32_t x, int32_t y) const
{
    const auto band = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                                       [](int32_t v, const Band& b) { return v < b.bottom; });
    if (band == m_bands.end() || band->top > y)
        return false;
    const auto pos = std::upper_bound(band->runs.begin(), band->runs.end(), x);
    return (pos - band->runs.begin()) % 2 == 1;
}

void KvRegion::Bounds(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const
{
    if (m_bands.empty()) {
        x0 = y0 = x1 = y1 = 0;
        return;
    }
    y0 = m_bands.front().top;
    y1 = m_bands.back().bottom;
    x0 = INT32_MAX;
    x1 = INT32_MIN;
    for (const Band& b : m_bands) {
        x0 = std::min(x0, b.runs.front());
        x1 = std::max(x1, b.runs.back());
    }
}

int64_t KvRegion::Area() const
{
    int64_t area = 0;
    for (const Band& b : m_bands) {
        int64_t width = 0;
        for (size_t k = 0; k + 1 < b.runs.size(); k += 2)
            width += int64_t(b.runs[k + 1]) - b.runs[k];
        area += width * (int64_t(b.bottom) - b.top);
    }
    return area;
}

KvRegion KvRegion::Combine(const KvRegion& a, const KvRegion& b, Op op)
{
    // Band borders of both, in order (each list is sorted already).
    auto borders = [](const KvRegion& r) {
        std::vector<int32_t> v;
        v.reserve(2 * r.m_bands.size());
        for (const Band& band : r.m_bands) {
            if (v.empty() || v.back() != band.top)
                v.push_back(band.top);
            v.push_back(band.bottom);
        }
        return v;
    };
    const std::vector<int32_t> ya = borders(a), yb = borders(b);
    std::vector<int32_t> ys;
    ys.reserve(ya.size() + yb.size());
    std::merge(ya.begin(), ya.end(), yb.begin(), yb.end(), std::back_inserter(ys));
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    const std::vector<int32_t> none;
    KvRegion out;
    size_t i = 0, j = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const int32_t y0 = ys[k], y1 = ys[k + 1];
        while (i < a.m_bands.size() && a.m_bands[i].bottom <= y0)
            ++i;
        while (j < b.m_bands.size() && b.m_bands[j].bottom <= y0)
            ++j;
        const std::vector<int32_t>& ra = (i < a.m_bands.size() && a.m_bands[i].top <= y0) ? a.m_bands[i].runs : none;
        const std::vector<int32_t>& rb = (j < b.m_bands.size() && b.m_bands[j].top <= y0) ? b.m_bands[j].runs : none;
        std::vector<int32_t> runs;
        switch (op) {
        case Op::And: runs = CombineRuns(ra, rb, [](bool p, bool q) { return p && q; }); break;
        case Op::Or: runs = CombineRuns(ra, rb, [](bool p, bool q) { return p || q; }); break;
        case Op::AndNot: runs = CombineRuns(ra, rb, [](bool p, bool q) { return p && !q; }); break;
        case Op::Xor: runs = CombineRuns(ra, rb, [](bool p, bool q) { return p != q; }); break;
        }
        out.AppendBand(y0, y1, std::move(runs));
    }
    return out;
}

KvRegion KvRegion::Intersected(const KvRegion& other) const { return Combine(*this, other, Op::And); }
KvRegion KvRegion::United(const KvRegion& other) const { return Combine(*this, other, Op::Or); }
KvRegion KvRegion::Subtracted(const KvRegion& other) const { return Combine(*this, other, Op::AndNot); }
KvRegion KvRegion::Xored(const KvRegion& other) const { return Combine(*this, other, Op::Xor); }

KvRegion KvRegion::Shrunk(int32_t cells) const
{
    if (cells <= 0)
        return *this;
    // Across: every run loses `cells` at both ends. Along: a row keeps only what the
    // rows `cells` above and below it keep as well.
    KvRegion across;
    for (const Band& b : m_bands) {
        std::vector<int32_t> runs;
        for (size_t k = 0; k + 1 < b.runs.size(); k += 2) {
            if (int64_t(b.runs[k + 1]) - b.runs[k] > 2 * int64_t(cells)) {
                runs.push_back(b.runs[k] + cells);
                runs.push_back(b.runs[k + 1] - cells);
            }
        }
        across.AppendBand(b.top, b.bottom, std::move(runs));
    }
    KvRegion out = across;
    for (int32_t k = 1; k <= cells && !out.IsEmpty(); ++k)
        out = out.Intersected(across.Translated(0, k)).Intersected(across.Translated(0, -k));
    return out;
}

KvRegion KvRegion::Translated(int32_t dx, int32_t dy) const
{
    KvRegion out = *this;
    for (Band& b : out.m_bands) {
        b.top += dy;
        b.bottom += dy;
        for (int32_t& x : b.runs)
            x += dx;
    }
    return out;
}
