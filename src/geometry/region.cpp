#include "geometry/region.h"

#include <algorithm>
#include <cmath>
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

// One non-horizontal edge, stored bottom-up (ya < yb) with the sense it had.
struct Edge {
    int64_t xa, ya, xb, yb;
    int dir;          // +1 upwards in the path, −1 downwards
    int32_t firstRow; // rows whose cell centre line it crosses
    int32_t lastRow;
};

int64_t FloorDiv(int64_t a, int64_t b)   // b > 0
{
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b)   // b > 0
{
    return -FloorDiv(-a, b);
}

// Turns a path into edges in 1/16 units.
class EdgeBuilder {
public:
    std::vector<Edge> edges;

    void Build(const KvPath& path)
    {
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

private:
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
        if (y0 == y1)
            return;   // horizontal edges cross no centre line
        Edge e{};
        e.dir = y0 < y1 ? 1 : -1;
        if (y0 < y1) {
            e.xa = x0, e.ya = y0, e.xb = x1, e.yb = y1;
        } else {
            e.xa = x1, e.ya = y1, e.xb = x0, e.yb = y0;
        }
        // Row r's centre line is at kSub·r + kHalfCell; the edge crosses it when
        // ya ≤ centre < yb.
        const int64_t first = CeilDiv(e.ya - kHalfCell, kSub);
        const int64_t last = CeilDiv(e.yb - kHalfCell, kSub) - 1;
        if (first > last)
            return;
        e.firstRow = int32_t(first);
        e.lastRow = int32_t(last);
        edges.push_back(e);
    }

    int64_t m_penX = 0, m_penY = 0, m_startX = 0, m_startY = 0;
    bool m_open = false;
};

// The first cell column whose centre lies at or right of where the edge crosses the
// centre line of the row: 16·x + 8 ≥ xa + (yc − ya)·(xb − xa)/(yb − ya).
int64_t CrossingColumn(const Edge& e, int32_t row)
{
    const int64_t yc = int64_t(row) * kSub + kHalfCell;
    const int64_t den = e.yb - e.ya;
    const int64_t num = (yc - e.ya) * (e.xb - e.xa) + (e.xa - kHalfCell) * den;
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

// Runs of one row from its crossings (column, sense).
void RowRuns(std::vector<std::pair<int64_t, int>>& crossings, KvFillRule rule, std::vector<int32_t>& runs)
{
    runs.clear();
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (size_t k = 0; k < crossings.size(); ++k) {
        const bool before = Filled(rule, winding);
        winding += crossings[k].second;
        const bool after = Filled(rule, winding);
        if (before == after)
            continue;
        const int32_t col = ClampColumn(crossings[k].first);
        if (after) {
            // Starting a run where the previous one ended joins them.
            if (!runs.empty() && runs.back() == col)
                runs.pop_back();
            else
                runs.push_back(col);
        } else {
            runs.push_back(col);
            if (runs[runs.size() - 2] == col)   // an empty run
                runs.resize(runs.size() - 2);
        }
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

KvRegion KvRegion::FromPath(const KvPath& path, KvFillRule rule, int32_t rowsFrom, int32_t rowsTo)
{
    EdgeBuilder builder;
    builder.Build(path);
    std::vector<Edge>& edges = builder.edges;
    KvRegion region;
    if (edges.empty())
        return region;

    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
    int32_t row = edges.front().firstRow;
    int32_t endRow = row;
    for (const Edge& e : edges)
        endRow = std::max(endRow, e.lastRow);
    if (rowsFrom < rowsTo) {
        row = std::max(row, rowsFrom);
        endRow = std::min(endRow, rowsTo - 1);
    }

    std::vector<const Edge*> active;
    std::vector<std::pair<int64_t, int>> crossings;
    std::vector<int32_t> runs;
    size_t next = 0;
    for (; row <= endRow; ++row) {
        while (next < edges.size() && edges[next].firstRow <= row) {
            if (edges[next].lastRow >= row)
                active.push_back(&edges[next]);
            ++next;
        }
        crossings.clear();
        for (size_t k = 0; k < active.size();) {
            if (active[k]->lastRow < row) {
                active[k] = active.back();
                active.pop_back();
                continue;
            }
            crossings.emplace_back(CrossingColumn(*active[k], row), active[k]->dir);
            ++k;
        }
        RowRuns(crossings, rule, runs);
        if (!region.m_bands.empty() && region.m_bands.back().bottom == row && region.m_bands.back().runs == runs)
            region.m_bands.back().bottom = row + 1;   // the same as the row above
        else
            region.AppendBand(row, row + 1, std::vector<int32_t>(runs));
    }
    return region;
}

bool PathContainsCell(const KvPath& path, KvFillRule rule, int32_t x, int32_t y)
{
    EdgeBuilder builder;
    builder.Build(path);
    int winding = 0;
    for (const Edge& e : builder.edges) {
        if (e.firstRow <= y && y <= e.lastRow && CrossingColumn(e, y) <= x)
            winding += e.dir;
    }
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
