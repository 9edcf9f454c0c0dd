#pragma once
// The rules of the gaiji code chooser, without its window: the end-user-defined range
// the font covers, in Unicode (U+E000..U+F8FF) and in Shift-JIS (F040..F9FC, whose
// rows skip the trail bytes that are no codes), the 16-column grid over it with its
// scrolling, the code under a point, the mode switch, and the history of the last ten
// codes chosen.

#include <QRect>

#include <cstdint>
#include <vector>

inline constexpr int kGaijiColumns = 16;
inline constexpr int kGaijiMaxShiftJISRows = 120;
inline constexpr int kGaijiHistoryMax = 10;
inline constexpr uint32_t kGaijiLastShiftJIS = 0xF9FC;
// Unicode codes from here on have no Shift-JIS code.
inline constexpr uint32_t kGaijiFirstUnicodeOnly = 0xE758;

// The range of the chooser for the document's first and last (Unicode) codes.
struct KvGaijiCodeRange {
    uint32_t firstUnicode = 0xE000;
    uint32_t lastUnicode = 0xE000;
    uint32_t firstShiftJIS = 0;
    uint32_t lastShiftJIS = 0;
    // False: the range cannot be written in Shift-JIS, only Unicode is offered.
    bool shiftJISUsable = false;
};
KvGaijiCodeRange ComputeGaijiCodeRange(uint32_t docFirst, uint32_t docLast);

// The first code of each Shift-JIS row: 16 codes a row, a lead byte's rows running
// xx40 .. xxF0; up to the row holding last, at most 120 rows.
std::vector<uint32_t> BuildGaijiShiftJISRows(uint32_t first, uint32_t last);
// Trail bytes 0x7F and 0xFD..0xFF are not codes.
bool IsShiftJISTrailGap(uint32_t code);

class KvGaijiCodeGrid {
public:
    // Sets the range; a mode the range cannot show becomes Unicode, and a current code
    // below the mode's first code is raised to it.
    void Init(uint32_t docFirst, uint32_t docLast, bool unicode, uint32_t current);

    const KvGaijiCodeRange& Range() const { return m_range; }
    bool Unicode() const { return m_bUnicode; }
    // Switches the mode, converting the current code (Shift-JIS: 0xF9FC when the code
    // has none).
    void SetUnicode(bool unicode);
    uint32_t Current() const { return m_nCurrent; }
    void SetCurrent(uint32_t code) { m_nCurrent = code; }
    const std::vector<uint32_t>& ShiftJISRows() const { return m_sjisRows; }

    int TotalRows() const;
    // The first code of a row (the mode's row base), 0 past the rows.
    uint32_t RowStart(int row) const;
    // The code of a cell; 0 for a cell without a code in the range.
    uint32_t CodeAt(int row, int column) const;
    // The row holding a code (the last row for a code past the rows).
    int RowOfCode(uint32_t code) const;

    // Scrolling: visible rows for a grid height and cell size (at least 1), the first
    // visible row limited to 0 .. total - visible.
    static int VisibleRowsFor(int gridHeight, int cellSize);
    int FirstRow() const { return m_nFirstRow; }
    int VisibleRows() const { return m_nVisibleRows; }
    void UpdateScrollRange(int visibleRows, bool showCurrent);
    // Moves the first row; false when it stayed.
    bool ScrollTo(int firstRow);

    // The cell size of a grid rectangle: its width / 16.
    static int CellSize(const QRect& grid) { return grid.width() / kGaijiColumns; }
    // The code under a point of the grid's coordinates; 0 outside the grid, past the
    // visible rows, on a trail-byte gap or outside the range.
    uint32_t CodeAtPoint(QPoint p, const QRect& grid) const;

private:
    KvGaijiCodeRange m_range;
    bool m_bUnicode = true;
    uint32_t m_nCurrent = 0;
    std::vector<uint32_t> m_sjisRows;
    int m_nFirstRow = 0;
    int m_nVisibleRows = 1;
};

// One remembered choice: code kind 1 (Shift-JIS) or 3 (Unicode) and the code.
struct KvGaijiHistoryEntry {
    int kind = 3;
    uint32_t code = 0;
    bool operator==(const KvGaijiHistoryEntry&) const = default;
};
// The history as stored (section "SelectGaijiCodeDlg"), newest first: the count is
// limited to 10, and entries that are missing or cannot be read are left out.
std::vector<KvGaijiHistoryEntry> LoadGaijiCodeHistory();
// Puts the choice in front (an equal entry moves there; the oldest of ten falls off)
// and writes the history back.
void SaveGaijiCodeHistory(int kind, uint32_t code);
