#pragma once
// The numbers behind the numeric point table, without a widget: its column and row
// geometry, which point each row shows, where a click or double click lands, how the
// top row follows scrolling and the point count, where the cell editor goes when a
// navigation key is pressed, and how a typed cell text becomes a coordinate.
//
// Pixels are client pixels of the table, y growing downward. Row 0 is the header;
// table row r (from 1) shows point topRow + r - 1.

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// Keys the cell editor hands to the table instead of handling them.
enum class KvCellKey { Tab, Enter, Up, Down, PageUp, PageDown, Home, End };

// The table's answer to a navigation key: the row and column the editor moves to.
struct KvCellTarget {
    int row = 0;
    bool xColumn = true;
};

// What a typed cell text means.
struct KvCellValue {
    enum class Kind {
        Empty,        // nothing typed: nothing is stored
        Value,        // a coordinate to store
        OutOfRange,   // a number a 16-bit coordinate cannot hold: refused
    };
    Kind kind = Kind::Empty;
    int16_t value = 0;
    int64_t typed = 0;   // the number read (for the refusal message)
};

// Reads the text as a decimal integer the way the table always has: leading blanks
// and one sign allowed, reading stops at the first non-digit, no digits read as 0.
// A number outside -32768..32767 is refused rather than wrapped into the opposite
// half of the coordinate space.
KvCellValue ParseCellText(const QString& text);

// The lowest and highest coordinate a cell accepts.
inline constexpr int kCellMinimum = -32768;
inline constexpr int kCellMaximum = 32767;
// Characters the cell editor accepts: enough for -9999 .. 99999.
inline constexpr int kCellTextLimit = 5;

class KvPointTableLayout {
public:
    // From the table font's average character width and text height (height plus
    // external leading), in pixels.
    void SetFontMetrics(int averageCharWidth, int textHeight);
    int AverageCharWidth() const { return m_nAveCharWidth; }
    int RowHeight() const { return m_nRowHeight; }

    // The number column widens with the point count: 5 average characters up to 999
    // points, 6 up to 9999, 7 beyond.
    static int NumberColumnChars(size_t pointCount);
    void UpdateNumberWidth(size_t pointCount);
    int NumberWidth() const { return m_nNumberWidth; }
    int XWidth() const { return m_nXWidth; }
    int YWidth() const { return m_nYWidth; }
    int ColumnsWidth() const { return m_nNumberWidth + m_nXWidth + m_nYWidth; }
    // The width the frame gives the table's pane: the three columns, two pixels of
    // border and the vertical scroll bar.
    int TableWidth(int scrollBarWidth) const { return ColumnsWidth() + 2 + scrollBarWidth; }

    // --- Rows and scrolling ---
    // Whole rows that fit below the header in a client of that height.
    void SetClientHeight(int height);
    int VisibleRows() const { return m_nVisibleRows; }
    int TopRow() const { return m_nTopRow; }
    void SetTopRow(int row) { m_nTopRow = row; }
    // Keeps the top row where the last rows fill the table (0 with no points).
    void ClampTopRow(size_t pointCount);
    // The top row a scroll request leads to, clamped to 0 .. max(n - visible rows, 0).
    enum class Scroll { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };
    int ScrolledTopRow(Scroll how, int thumbPosition, size_t pointCount) const;
    // Scrolls the least that shows the row; true when the top row changed.
    bool EnsureRowVisible(int row);

    // --- Hit tests (client pixels) ---
    // The point of the row under a click: rows from the top row to the last point,
    // across the three columns; none in the header or below the last row.
    std::optional<int> RowAt(QPoint pos, size_t pointCount) const;
    // The X or Y cell under a double click.
    std::optional<KvCellTarget> CellAt(QPoint pos, size_t pointCount) const;
    // Where the cell editor of a point's X or Y cell is placed.
    QRect CellEditRect(int row, bool xColumn) const;

    // --- Navigation of the cell editor ---
    // Tab switches between X and Y of the same row; the other keys move to another
    // row in the same column (clamped to the points; none when that is the same row).
    std::optional<KvCellTarget> NavigationTarget(KvCellKey key, int editedRow, bool xColumn,
                                                 size_t pointCount) const;

private:
    int m_nAveCharWidth = 7;
    int m_nRowHeight = 16;
    int m_nNumberWidth = 35;
    int m_nXWidth = 42;
    int m_nYWidth = 42;
    int m_nVisibleRows = 0;
    int m_nTopRow = 0;
};
