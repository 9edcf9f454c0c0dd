#pragma once
// A uniform grid of cells over the segments and curves of an outline, so that a
// question about one place (which elements can meet this one, which edges cross this
// short stretch) looks at the few items of the cells there instead of every item.
//
// Items are registered by the cells their shape passes, widened by a slack: a
// segment by the cells along it (not its whole box, which for a long slanting
// segment would be most of the grid), anything else by boxes that hold it. Each cell
// lists its items in ascending order. The grid lines avoid whole and half font units,
// where the points of outlines lie. Plain C++: no Qt.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class SegmentGrid {
public:
    // About `cellsWanted` cells over the box (x0, y0)–(x1, y1), as square as the box
    // allows; at most kMaxCells.
    SegmentGrid(double x0, double y0, double x1, double y1, size_t cellsWanted);

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int CellCount() const { return m_columns * m_rows; }
    int Cell(int column, int row) const { return row * m_columns + column; }

    // The lines between the cells: column i spans ColumnLine(i) to ColumnLine(i + 1).
    double ColumnLine(int i) const { return m_x0 + i * m_width; }
    double RowLine(int j) const { return m_y0 + j * m_height; }
    // The column and row holding a coordinate, clamped into the grid.
    int ColumnOf(double x) const { return Clamp((x - m_x0) / m_width, m_columns); }
    int RowOf(double y) const { return Clamp((y - m_y0) / m_height, m_rows); }
    // Whether (x, y) lies in the grid's box (its outer lines included).
    bool Holds(double x, double y) const
    {
        return x >= m_x0 && x <= ColumnLine(m_columns) && y >= m_y0 && y <= RowLine(m_rows);
    }

    // Calls cell(index) for every cell that the segment a→b, widened by slack, meets;
    // a cell may come more than once.
    template <typename F>
    void CoverSegment(double ax, double ay, double bx, double by, double slack, F&& cell) const
    {
        const double xl = std::min(ax, bx), xh = std::max(ax, bx);
        const int c0 = ColumnOf(xl - slack), c1 = ColumnOf(xh + slack);
        for (int c = c0; c <= c1; ++c) {
            // The part of the segment over this column (widened): its ends by the
            // parameter along the segment, which stays in 0..1 however steep it is.
            const double from = std::clamp(ColumnLine(c) - slack, xl, xh);
            const double to = std::clamp(ColumnLine(c + 1) + slack, xl, xh);
            double ylo = std::min(ay, by), yhi = std::max(ay, by);
            if (xh > xl) {
                const double y0 = YAt(ax, ay, bx, by, from), y1 = YAt(ax, ay, bx, by, to);
                ylo = std::min(y0, y1);
                yhi = std::max(y0, y1);
            }
            const int r0 = RowOf(ylo - slack), r1 = RowOf(yhi + slack);
            for (int r = r0; r <= r1; ++r)
                cell(Cell(c, r));
        }
    }

    // Calls cell(index) for every cell that the box, widened by slack, meets.
    template <typename F>
    void CoverBox(double x0, double y0, double x1, double y1, double slack, F&& cell) const
    {
        const int c0 = ColumnOf(std::min(x0, x1) - slack), c1 = ColumnOf(std::max(x0, x1) + slack);
        const int r0 = RowOf(std::min(y0, y1) - slack), r1 = RowOf(std::max(y0, y1) + slack);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                cell(Cell(c, r));
        }
    }

    // Registers items 0..count−1: cover(item, cell) calls cell(index) for the cells of
    // the item (by CoverSegment and CoverBox), repeats allowed. Called twice per item.
    template <typename Cover>
    void Fill(size_t count, Cover&& cover)
    {
        const size_t cells = size_t(CellCount());
        std::vector<int> own;   // the cells of one item, each once
        auto cellsOf = [&](size_t i) {
            own.clear();
            cover(i, [&](int c) { own.push_back(c); });
            std::sort(own.begin(), own.end());
            own.erase(std::unique(own.begin(), own.end()), own.end());
        };
        m_first.assign(cells + 1, 0);
        for (size_t i = 0; i < count; ++i) {
            cellsOf(i);
            for (const int c : own)
                ++m_first[size_t(c) + 1];
        }
        for (size_t c = 0; c < cells; ++c)
            m_first[c + 1] += m_first[c];
        m_items.resize(m_first.back());
        // Each cell's next free entry: its first entry, moved on as items come.
        for (size_t i = 0; i < count; ++i) {
            cellsOf(i);
            for (const int c : own)
                m_items[m_first[size_t(c)]++] = uint32_t(i);
        }
        // The moves made each cell's first entry its end, the next cell's first.
        for (size_t c = cells; c > 0; --c)
            m_first[c] = m_first[c - 1];
        m_first[0] = 0;
    }

    // The items of a cell, ascending.
    std::span<const uint32_t> Items(int cell) const
    {
        return {m_items.data() + m_first[size_t(cell)], m_items.data() + m_first[size_t(cell) + 1]};
    }

    // Entries of all cells together: what the registration cost.
    size_t EntryCount() const { return m_items.size(); }

    static constexpr size_t kMaxCells = size_t(1) << 22;

private:
    static int Clamp(double v, int count)
    {
        if (!(v > 0.0))
            return 0;   // also NaN
        return v >= double(count - 1) ? count - 1 : int(v);
    }
    static double YAt(double ax, double ay, double bx, double by, double x)
    {
        const double t = std::clamp((x - ax) / (bx - ax), 0.0, 1.0);
        return ay + t * (by - ay);
    }

    double m_x0 = 0.0, m_y0 = 0.0;
    double m_width = 1.0, m_height = 1.0;
    int m_columns = 1, m_rows = 1;
    std::vector<uint32_t> m_first;   // cell c's items: m_items[m_first[c] .. m_first[c + 1])
    std::vector<uint32_t> m_items;
};
