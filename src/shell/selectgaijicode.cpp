/*
 * Works out which private-use codes a font can offer, lays them out in rows of 16 and keeps the
 * recent choices in the settings store. Init must run first: it fixes the range, the Shift-JIS row
 * table and the mode, and the lookups from cell to code and back read that state. The current code
 * is held in the numbering of the active mode, so a mode change has to convert it. Zero stands for
 * no code. UpdateScrollRange has to follow a change in the number of rows or the visible height,
 * because ScrollTo and CodeAtPoint rely on the row count it stores.
 */
#include "shell/selectgaijicode.h"

#include "platform/codeconvert.h"
#include "platform/settingsstore.h"

#include <algorithm>

namespace {

const QString kGaijiSection = QStringLiteral("SelectGaijiCodeDlg");
constexpr uint32_t kGaijiFirstUnicode = 0xE000;
constexpr uint32_t kGaijiLastUnicode = 0xF8FF;

// Accepts only a two-byte result; anything else becomes 0, which callers read as having no
// Shift-JIS code.
uint32_t GaijiToShiftJIS(uint32_t unicode)
{
    uint32_t code = 0;
    return UnicodeCharToShiftJIS(unicode, code) == 2 ? code : 0;
}

} // namespace

KvGaijiCodeRange ComputeGaijiCodeRange(uint32_t docFirst, uint32_t docLast)
{
    KvGaijiCodeRange r;
    // A font covering U+0020 to U+FFFF gives U+E000 to U+F8FF. One ending at U+9FFF gives U+E000
    // for both ends, so the last code does not fall below the first.
    r.firstUnicode = std::max(docFirst, kGaijiFirstUnicode);
    r.lastUnicode = std::max(std::min(docLast, kGaijiLastUnicode), r.firstUnicode);
    // A first code past the private area leaves nothing to choose: the area's last code.
    r.firstUnicode = std::min(r.firstUnicode, kGaijiLastUnicode);
    r.lastUnicode = std::min(r.lastUnicode, kGaijiLastUnicode);
    r.firstShiftJIS = GaijiToShiftJIS(r.firstUnicode);
    // The end is converted only below U+E758; a range reaching U+F8FF ends at F9FC instead.
    if (r.firstShiftJIS != 0)
        r.lastShiftJIS = r.lastUnicode < kGaijiFirstUnicodeOnly ? GaijiToShiftJIS(r.lastUnicode) : kGaijiLastShiftJIS;
    r.shiftJISUsable = r.firstUnicode < kGaijiFirstUnicodeOnly && r.firstShiftJIS != 0 && r.lastShiftJIS != 0;
    return r;
}

std::vector<uint32_t> BuildGaijiShiftJISRows(uint32_t first, uint32_t last)
{
    std::vector<uint32_t> rows;
    // Rounding down to a multiple of 16 puts F045 in row F040. Ten lead bytes with twelve rows
    // each make up the limit of 120.
    uint32_t row = first & ~0xFu;
    while (rows.size() < size_t(kGaijiMaxShiftJISRows) && row <= last) {
        rows.push_back(row);
        // After xxF0 the next lead byte's first row xx+1 40.
        row += (row & 0xFF) == 0xF0 ? 0x50 : 0x10;
    }
    return rows;
}

bool IsShiftJISTrailGap(uint32_t code)
{
    const uint32_t trail = code & 0xFF;
    return trail == 0x7F || trail >= 0xFD;
}

void KvGaijiCodeGrid::Init(uint32_t docFirst, uint32_t docLast, bool unicode, uint32_t current)
{
    m_range = ComputeGaijiCodeRange(docFirst, docLast);
    m_sjisRows = m_range.shiftJISUsable ? BuildGaijiShiftJISRows(m_range.firstShiftJIS, m_range.lastShiftJIS)
                                        : std::vector<uint32_t>();
    m_bUnicode = unicode || !m_range.shiftJISUsable;
    const uint32_t first = m_bUnicode ? m_range.firstUnicode : m_range.firstShiftJIS;
    m_nCurrent = std::max(current, first);
    m_nFirstRow = 0;
}

void KvGaijiCodeGrid::SetUnicode(bool unicode)
{
    if (!unicode && !m_range.shiftJISUsable)
        unicode = true;
    // Without this return, a second request for the same mode would convert a code that is already
    // in that mode.
    if (unicode == m_bUnicode)
        return;
    if (unicode) {
        m_nCurrent = ShiftJISToUnicodeChar(m_nCurrent);
    } else {
        const uint32_t sjis = GaijiToShiftJIS(m_nCurrent);
        m_nCurrent = sjis != 0 ? sjis : kGaijiLastShiftJIS;
    }
    m_bUnicode = unicode;
}

int KvGaijiCodeGrid::TotalRows() const
{
    if (!m_bUnicode)
        return int(m_sjisRows.size());
    // Counting from the rounded base keeps a partly covered first row: U+E005 to U+E757 gives 1879
    // / 16 + 1 = 118 rows.
    const uint32_t base = m_range.firstUnicode & ~0xFu;
    return int((m_range.lastUnicode - base) / kGaijiColumns) + 1;
}

uint32_t KvGaijiCodeGrid::RowStart(int row) const
{
    if (row < 0 || row >= TotalRows())
        return 0;
    if (!m_bUnicode)
        return m_sjisRows[size_t(row)];
    return (m_range.firstUnicode & ~0xFu) + uint32_t(row) * kGaijiColumns;
}

uint32_t KvGaijiCodeGrid::CodeAt(int row, int column) const
{
    if (column < 0 || column >= kGaijiColumns)
        return 0;
    const uint32_t start = RowStart(row);
    if (start == 0)
        return 0;
    const uint32_t code = start + uint32_t(column);
    if (m_bUnicode)
        return code >= m_range.firstUnicode && code <= m_range.lastUnicode ? code : 0;
    // Column 15 of row F070 is F07F, a gap, so that cell stays empty although F07E beside it can
    // be a code.
    if (IsShiftJISTrailGap(code) || code < m_range.firstShiftJIS || code > m_range.lastShiftJIS)
        return 0;
    return code;
}

int KvGaijiCodeGrid::RowOfCode(uint32_t code) const
{
    const int total = TotalRows();
    if (total == 0)
        return 0;
    if (m_bUnicode) {
        const uint32_t base = m_range.firstUnicode & ~0xFu;
        return code < base ? 0 : std::min(int((code - base) / kGaijiColumns), total - 1);
    }
    // Shift-JIS rows are unevenly spaced, so the row is searched for, not computed. A value
    // between two rows, such as F100 between F0F0 and F140, counts to the earlier one.
    for (int r = 0; r + 1 < total; ++r)
        if (m_sjisRows[size_t(r)] <= code && code < m_sjisRows[size_t(r) + 1])
            return r;
    return code >= m_sjisRows.back() ? total - 1 : 0;
}

int KvGaijiCodeGrid::VisibleRowsFor(int gridHeight, int cellSize)
{
    return cellSize > 0 ? std::max(1, gridHeight / cellSize) : 1;
}

void KvGaijiCodeGrid::UpdateScrollRange(int visibleRows, bool showCurrent)
{
    m_nVisibleRows = std::max(1, visibleRows);
    if (showCurrent)
        m_nFirstRow = RowOfCode(m_nCurrent);
    const int total = TotalRows();
    // std::clamp needs a lower bound that does not exceed the upper, hence the separate case for a
    // grid that fits. With 118 rows and 20 visible, the top row stops at 98.
    m_nFirstRow = total <= m_nVisibleRows ? 0 : std::clamp(m_nFirstRow, 0, total - m_nVisibleRows);
}

bool KvGaijiCodeGrid::ScrollTo(int firstRow)
{
    const int limited = std::min(std::max(firstRow, 0), std::max(0, TotalRows() - m_nVisibleRows));
    if (limited == m_nFirstRow)
        return false;
    m_nFirstRow = limited;
    return true;
}

uint32_t KvGaijiCodeGrid::CodeAtPoint(QPoint p, const QRect& grid) const
{
    const int cell = CellSize(grid);
    if (!grid.contains(p) || cell <= 0)
        return 0;
    // Columns are scaled over the full width because width / 16 drops the remainder: at width 330
    // and x 325 this gives column 15, while 325 / 20 would give 16.
    const int column = (p.x() - grid.left()) * kGaijiColumns / grid.width();
    const int row = (p.y() - grid.top()) / cell;
    if (row >= m_nVisibleRows)
        return 0;
    return CodeAt(m_nFirstRow + row, column);
}

std::vector<KvGaijiHistoryEntry> LoadGaijiCodeHistory()
{
    std::vector<KvGaijiHistoryEntry> out;
    uint32_t count = 0;
    if (!RegReadDWORD(kGaijiSection, QStringLiteral("CodeListHistrySize"), count))
        return out;
    count = std::min<uint32_t>(count, kGaijiHistoryMax);
    for (uint32_t k = 0; k < count; ++k) {
        QString value;
        if (!RegReadString(kGaijiSection, QStringLiteral("CodeListHistry%1").arg(k), value))
            continue;
        const QStringList fields = value.split(QLatin1Char(','));
        if (fields.size() != 2)
            continue;
        bool kindOk = false, codeOk = false;
        const int kind = fields[0].trimmed().toInt(&kindOk);
        const QString codeText = fields[1].trimmed();
        // Six hex digits are enough for 10FFFF; longer text leaves codeOk false, so the entry is
        // dropped below.
        const uint32_t code = codeText.size() <= 6 ? codeText.toUInt(&codeOk, 16) : 0;
        if (!kindOk || !codeOk || (kind != 1 && kind != 3) || code == 0 || code > 0x10FFFF)
            continue;
        out.push_back({kind, code});
    }
    return out;
}

void SaveGaijiCodeHistory(int kind, uint32_t code)
{
    std::vector<KvGaijiHistoryEntry> history = LoadGaijiCodeHistory();
    const KvGaijiHistoryEntry chosen{kind, code};
    // Equality covers kind and code, so the same number chosen in both modes takes two entries.
    history.erase(std::remove(history.begin(), history.end(), chosen), history.end());
    history.insert(history.begin(), chosen);
    if (history.size() > size_t(kGaijiHistoryMax))
        history.resize(kGaijiHistoryMax);
    for (size_t k = 0; k < history.size(); ++k)
        RegWriteString(kGaijiSection, QStringLiteral("CodeListHistry%1").arg(k),
                       QStringLiteral("%1,%2").arg(history[k].kind).arg(history[k].code, 0, 16));
    // The count goes last, once the entries it covers have been written.
    RegWriteDWORD(kGaijiSection, QStringLiteral("CodeListHistrySize"), uint32_t(history.size()));
}
