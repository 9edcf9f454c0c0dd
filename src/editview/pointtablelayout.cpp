/*
 * Turns point counts, pixel positions and keys into rows, cells and rectangles with integer
 * arithmetic on a few stored sizes. Font metrics come first, because the visible row count and
 * every hit test divide by the row height they set. The point count is not stored but passed to
 * each call that needs it, so the top row has to be clamped again when the count changes. Scroll
 * and navigation requests only return a result; the caller applies it.
 */
#include "editview/pointtablelayout.h"

#include <algorithm>

// Only a text of length zero is Empty. Blanks or a lone sign hold no digits and give Value 0, and
// "12a" gives 12.
KvCellValue ParseCellText(const QString& text)
{
    KvCellValue result;
    if (text.isEmpty())
        return result;
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Digits beyond what any coordinate needs only make the number larger: stop
    // accumulating once it is out of range so that a long text cannot overflow.
    int64_t magnitude = 0;
    for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        if (magnitude <= 1'000'000)
            magnitude = magnitude * 10 + (text[i].unicode() - u'0');
    }
    // The sign is applied before the range test, so -32768 passes although 32768 is refused.
    const int64_t value = negative ? -magnitude : magnitude;
    result.typed = value;
    if (value < kCellMinimum || value > kCellMaximum) {
        result.kind = KvCellValue::Kind::OutOfRange;
        return result;
    }
    result.kind = KvCellValue::Kind::Value;
    result.value = int16_t(value);
    return result;
}

// Integer division rounds the row height down: a text height of 13 gives 156 / 10 = 15. The
// minimum of 1 keeps later divisions by the row height valid. The number column returns to five
// characters here, so UpdateNumberWidth must follow when there are more than 999 points.
void KvPointTableLayout::SetFontMetrics(int averageCharWidth, int textHeight)
{
    m_nAveCharWidth = std::max(1, averageCharWidth);
    m_nRowHeight = std::max(1, textHeight * 12 / 10);
    m_nNumberWidth = 5 * m_nAveCharWidth;
    m_nXWidth = m_nYWidth = 6 * m_nAveCharWidth;
}

int KvPointTableLayout::NumberColumnChars(size_t pointCount)
{
    if (pointCount <= 999)
        return 5;
    return pointCount <= 9999 ? 6 : 7;
}

void KvPointTableLayout::UpdateNumberWidth(size_t pointCount)
{
    m_nNumberWidth = NumberColumnChars(pointCount) * m_nAveCharWidth;
}

void KvPointTableLayout::SetClientHeight(int height)
{
    // One row is taken off for the header: height 200 with rows of 16 gives 184 / 16 = 11. A
    // client shorter than the header gives 0, not a negative count.
    m_nVisibleRows = std::max((height - m_nRowHeight) / m_nRowHeight, 0);
}

void KvPointTableLayout::ClampTopRow(size_t pointCount)
{
    if (pointCount == 0) {
        m_nTopRow = 0;
        return;
    }
    const int64_t last = int64_t(pointCount) - m_nVisibleRows;
    // The lower bound is applied last, so it wins when all points fit: 5 points in 12 visible rows
    // make last -7 and the top row 0. With 20 points, a top row of 15 becomes 8.
    m_nTopRow = int(std::max<int64_t>(std::min<int64_t>(m_nTopRow, last), 0));
}

int KvPointTableLayout::ScrolledTopRow(Scroll how, int thumbPosition, size_t pointCount) const
{
    const int64_t n = int64_t(pointCount);
    int64_t top = m_nTopRow;
    switch (how) {
    case Scroll::LineUp: top -= 1; break;
    case Scroll::LineDown: top += 1; break;
    case Scroll::PageUp: top -= m_nVisibleRows; break;
    case Scroll::PageDown: top += m_nVisibleRows; break;
    case Scroll::Top: top = 0; break;
    case Scroll::Bottom: top = n - m_nVisibleRows; break;
    case Scroll::Thumb: top = thumbPosition; break;
    }
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    return int(std::clamp<int64_t>(top, 0, std::max<int64_t>(n - m_nVisibleRows, 0)));
}

bool KvPointTableLayout::EnsureRowVisible(int row)
{
    if (row < m_nTopRow) {
        m_nTopRow = row;
        return true;
    }
    if (row >= m_nTopRow + m_nVisibleRows) {
        // Puts the row at the bottom of the table: with 10 visible rows, row 12 gives top row 3,
        // showing 3 to 12.
        m_nTopRow = std::max(0, row - m_nVisibleRows + 1);
        return true;
    }
    return false;
}

std::optional<int> KvPointTableLayout::RowAt(QPoint pos, size_t pointCount) const
{
    if (pos.x() < 0 || pos.x() >= ColumnsWidth() || pos.y() < m_nRowHeight)
        return std::nullopt;
    const int64_t row = m_nTopRow + int64_t(pos.y() / m_nRowHeight) - 1;
    if (row < m_nTopRow || row >= int64_t(pointCount))
        return std::nullopt;
    return int(row);
}

std::optional<KvCellTarget> KvPointTableLayout::CellAt(QPoint pos, size_t pointCount) const
{
    const std::optional<int> row = [&]() -> std::optional<int> {
        if (pos.y() < m_nRowHeight)
            return std::nullopt;
        const int64_t r = m_nTopRow + int64_t(pos.y() / m_nRowHeight) - 1;
        if (r >= int64_t(pointCount))
            return std::nullopt;
        return int(r);
    }();
    if (!row)
        return std::nullopt;
    const int xLeft = m_nNumberWidth + 1, xRight = m_nNumberWidth + 1 + m_nXWidth;
    const int yLeft = m_nNumberWidth + m_nXWidth, yRight = m_nNumberWidth + m_nXWidth + m_nYWidth;
    // The X and Y ranges share one pixel, and X wins because it is tested first. With widths 35,
    // 42 and 42, X covers 36 to 77 and Y is left with 78 to 118.
    if (pos.x() >= xLeft && pos.x() < xRight)
        return KvCellTarget{*row, true};
    if (pos.x() >= yLeft && pos.x() < yRight)
        return KvCellTarget{*row, false};
    return std::nullopt;
}

QRect KvPointTableLayout::CellEditRect(int row, bool xColumn) const
{
    const int x = xColumn ? m_nNumberWidth + 1 : m_nNumberWidth + m_nXWidth;
    const int y = (row - m_nTopRow + 1) * m_nRowHeight + 1;
    return QRect(x, y, xColumn ? m_nXWidth : m_nYWidth, m_nRowHeight);
}

std::optional<KvCellTarget> KvPointTableLayout::NavigationTarget(KvCellKey key, int editedRow, bool xColumn,
                                                                 size_t pointCount) const
{
    // Tab is answered before the point count is looked at, since it stays on the edited row.
    if (key == KvCellKey::Tab)
        return KvCellTarget{editedRow, !xColumn};
    if (pointCount == 0)
        return std::nullopt;
    const int64_t last = int64_t(pointCount) - 1;
    int64_t row = editedRow;
    switch (key) {
    case KvCellKey::Enter:
    case KvCellKey::Down: row += 1; break;
    case KvCellKey::Up: row -= 1; break;
    case KvCellKey::PageDown: row += m_nVisibleRows; break;
    case KvCellKey::PageUp: row -= m_nVisibleRows; break;
    case KvCellKey::Home: row = 0; break;
    case KvCellKey::End: row = last; break;
    case KvCellKey::Tab: break;
    }
    row = std::clamp<int64_t>(row, 0, last);
    // A move stopped by the clamp yields no target: Enter on row 9 of 10 points goes to 10, comes
    // back to 9 and returns nothing.
    if (row == editedRow)
        return std::nullopt;
    return KvCellTarget{int(row), xColumn};
}
