#include "geometry/segmentgrid.h"

namespace {

// The grid's box is widened by these uneven amounts, so that no grid line falls on a
// whole or half font unit (where outline points and the middles between them lie),
// not even the middle line of a grid of two columns; and differently across and
// along, so that the corners of a square grid do not line up on a diagonal edge.
constexpr double kLowMarginX = 0.6180339887498949;
constexpr double kHighMarginX = 0.7071067811865476;
constexpr double kLowMarginY = 0.5772156649015329;
constexpr double kHighMarginY = 0.4142135623730950;

} // namespace

SegmentGrid::SegmentGrid(double x0, double y0, double x1, double y1, size_t cellsWanted)
{
    const double w = std::max(x1 - x0, 0.0) + kLowMarginX + kHighMarginX;
    const double h = std::max(y1 - y0, 0.0) + kLowMarginY + kHighMarginY;
    const double cells = double(std::clamp<size_t>(cellsWanted, 1, kMaxCells));
    // columns / rows = w / h and columns · rows = cells.
    const double columns = std::clamp(std::round(std::sqrt(cells * w / h)), 1.0, cells);
    const double rows = std::clamp(std::floor(cells / columns), 1.0, cells);
    m_columns = int(columns);
    m_rows = int(rows);
    m_x0 = x0 - kLowMarginX;
    m_y0 = y0 - kLowMarginY;
    m_width = w / m_columns;
    m_height = h / m_rows;
}
