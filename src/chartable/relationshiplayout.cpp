/*
 * Keeps the settings of the relationship window and computes the grid in which it shows groups of
 * characters. Settings are read with a default for missing or out-of-range values. The layout
 * flattens the groups into one list, from which the column count gives the rows, and the client
 * size then gives the visible part and the scroll limits. Call UpdateScroll after changing groups,
 * columns, metrics or shown rows, because scrolling relies on the visible counts it stores.
 * CellOrigin and IndexAt convert between list positions and pixels using the same scroll position.
 */
#include "chartable/relationshiplayout.h"

#include "platform/settingsstore.h"

#include <algorithm>

namespace {

const QString& RelationshipSection()
{
    return KvRelationshipSettings::kSection;
}

int ReadRelationshipValue(const char* name, int defaultValue, int lo, int hi)
{
    uint32_t v = 0;
    if (!RegReadDWORD(RelationshipSection(), QLatin1String(name), v))
        return defaultValue;
    // A value out of range gives the default and is not clamped: 7 for a range of 0 to 1 is
    // dropped. Comparing unsigned also rejects large stored values that would turn negative as
    // int, so lo and hi must not be negative.
    return v >= uint32_t(lo) && v <= uint32_t(hi) ? int(v) : defaultValue;
}

bool ReadRelationshipFlag(const char* name, bool defaultValue)
{
    uint32_t v = 0;
    if (!RegReadDWORD(RelationshipSection(), QLatin1String(name), v))
        return defaultValue;
    return v != 0;
}

} // namespace

void KvRelationshipSettings::Load()
{
    // A fresh object supplies the defaults, so a missing setting resets its field instead of
    // keeping the present value.
    const KvRelationshipSettings d;
    nFontSize = ReadRelationshipValue("FontSize", d.nFontSize, kMinSize, kMaxSize);
    nSampleSize = ReadRelationshipValue("SampleSize", d.nSampleSize, kMinSize, kMaxSize);
    bHidesOnDeactivate = ReadRelationshipFlag("bHidesOnDeactivate", d.bHidesOnDeactivate);
    bDispCode = ReadRelationshipFlag("DispCode", d.bDispCode);
    nDrawOrder = ReadRelationshipValue("DrawOrder", d.nDrawOrder, 0, 1);
    bDispOnlyCreatedChar = ReadRelationshipFlag("DispOnlyCreatedChar", d.bDispOnlyCreatedChar);
    bSGClick = ReadRelationshipFlag("SGClick", d.bSGClick);
    bTopMost = ReadRelationshipFlag("TopMost", d.bTopMost);
    bNewWindow = ReadRelationshipFlag("NewWindow", d.bNewWindow);
    bDispSample = ReadRelationshipFlag("DispSample", d.bDispSample);
}

void KvRelationshipSettings::Write(const char* name, int value)
{
    RegWriteDWORD(RelationshipSection(), QLatin1String(name), uint32_t(value));
}

void KvRelationshipSettings::WriteDialogValues() const
{
    // Writes six of the ten values that Load reads. The draw order, created-only, new-window and
    // sample settings are not stored here.
    Write("FontSize", nFontSize);
    Write("SampleSize", nSampleSize);
    Write("DispCode", bDispCode);
    Write("SGClick", bSGClick);
    Write("TopMost", bTopMost);
    Write("bHidesOnDeactivate", bHidesOnDeactivate);
}

std::optional<KvWindowPlacement> KvRelationshipSettings::ReadPlacement()
{
    QString text;
    if (!RegReadString(RelationshipSection(), QStringLiteral("WindowPos"), text))
        return std::nullopt;
    return KvWindowPlacement::Parse(text);
}

void KvRelationshipSettings::WritePlacement(const KvWindowPlacement& placement)
{
    RegWriteString(RelationshipSection(), QStringLiteral("WindowPos"), placement.Format());
}

KvEmBox RelationshipEmBox(int ascent, int descent, int unitsPerEm)
{
    // The sum is taken in 64 bits so that extreme metrics cannot overflow. If it is not positive,
    // the em becomes the ascent: 0, 0 and 1000 give {1000, 0}.
    if (int64_t(ascent) + descent > 0)
        return {ascent, descent};
    return {std::max(unitsPerEm, 0), 0};
}

int RelationshipBaselineOffset(const KvEmBox& box, int textHeight)
{
    const int64_t total = int64_t(box.ascent) + box.descent;
    // A box without height puts the baseline at the bottom of the text.
    if (total <= 0)
        return textHeight;
    // Divides the text height in the ratio of ascent to descent, rounding down for a positive
    // ascent: 880 and 120 at height 50 give 44. The product needs 64 bits.
    return int(int64_t(box.ascent) * textHeight / total);
}

// Steps the code's font size with the cell width, limits included: 21 gives 6 points, 22 gives 7,
// and 38 or more gives 10.
int RelationshipCodeFontPoints(int cellWidth)
{
    if (cellWidth <= 21)
        return 6;
    if (cellWidth <= 25)
        return 7;
    if (cellWidth <= 31)
        return 8;
    if (cellWidth <= 37)
        return 9;
    return 10;
}

void KvRelationshipLayout::SetMetrics(int glyphHeight, int sampleHeight, int codeHeight)
{
    // The glyph row keeps at least one pixel, while the sample and code heights may be 0.
    m_nGlyphHeight = std::max(1, glyphHeight);
    m_nSampleHeight = std::max(0, sampleHeight);
    m_nCodeHeight = std::max(0, codeHeight);
}

void KvRelationshipLayout::SetRowsShown(bool sample, bool code)
{
    m_bSample = sample;
    m_bCode = code;
}

void KvRelationshipLayout::SetGroups(std::vector<CDWordArray2> groups)
{
    m_groups = std::move(groups);
    m_flat.clear();
    for (size_t g = 0; g < m_groups.size(); ++g) {
        // Each character is stored with the index of its group. One that occurs in two groups
        // appears twice, and an empty group adds nothing but still uses up its index.
        for (uint32_t cp : m_groups[g])
            m_flat.emplace_back(cp, int(g));
    }
    // Must follow the filling of m_flat, because the row count is computed from its size. The
    // column count itself is kept.
    SetColumns(m_nColumns);
    m_nFirstColumn = 0;
    m_nFirstRow = 0;
}

std::optional<std::pair<uint32_t, int>> KvRelationshipLayout::GetCharAt(int index) const
{
    if (index < 0 || size_t(index) >= m_flat.size())
        return std::nullopt;
    return m_flat[size_t(index)];
}

void KvRelationshipLayout::SetColumnsFromWidth(int clientWidth)
{
    // A width below one cell gives 0 columns, which SetColumns raises to 1.
    SetColumns(std::max(0, clientWidth) / CellWidth());
}

void KvRelationshipLayout::SetColumns(int columns)
{
    m_nColumns = std::max(1, columns);
    // Division rounded up: 10 characters in 4 columns give 9 / 4 + 1 = 3 rows, and 8 give 2. An
    // empty list is handled apart, as the formula would give it a row.
    m_nRows = m_flat.empty() ? 0 : (CharCount() - 1) / m_nColumns + 1;
}

void KvRelationshipLayout::UpdateScroll(int clientWidth, int clientHeight)
{
    if (clientWidth < CellWidth() * m_nColumns) {
        // Counts whole cells only, but at least one, so a very narrow window can still scroll. A
        // count of 0, set below, means that all columns fit.
        m_nVisibleColumns = std::max(1, clientWidth / CellWidth());
        m_nFirstColumn = std::max(0, std::min(m_nFirstColumn, m_nColumns - m_nVisibleColumns));
    } else {
        m_nVisibleColumns = 0;
        m_nFirstColumn = 0;
    }
    const int height = clientHeight - m_nTop;
    if (height < RowHeight() * m_nRows) {
        // With height 95, rows of 30 and 5 rows in all, 3 are visible and the first row can be at
        // most 2. An earlier scroll position is kept as far as this limit allows.
        m_nVisibleRows = std::max(1, height / RowHeight());
        m_nFirstRow = std::max(0, std::min(m_nFirstRow, m_nRows - m_nVisibleRows));
    } else {
        m_nVisibleRows = 0;
        m_nFirstRow = 0;
    }
}

int KvRelationshipLayout::MaxFirstRow() const
{
    return m_nVisibleRows == 0 ? 0 : std::max(0, m_nRows - m_nVisibleRows);
}

int KvRelationshipLayout::MaxFirstColumn() const
{
    return m_nVisibleColumns == 0 ? 0 : std::max(0, m_nColumns - m_nVisibleColumns);
}

void KvRelationshipLayout::ScrollTo(int firstColumn, int firstRow)
{
    // The limits come from the visible counts of the last UpdateScroll; while everything fits they
    // are 0, and so is the position.
    m_nFirstColumn = std::clamp(firstColumn, 0, MaxFirstColumn());
    m_nFirstRow = std::clamp(firstRow, 0, MaxFirstRow());
}

QPoint KvRelationshipLayout::CellOrigin(int index) const
{
    const int column = index % m_nColumns;
    const int row = index / m_nColumns;
    // Cells scrolled out to the left or above get coordinates before the grid's origin. In 4
    // columns, index 7 is column 3 of row 1; with first row 2 it lies one row above m_nTop.
    return {(column - m_nFirstColumn) * CellWidth(), m_nTop + (row - m_nFirstRow) * RowHeight()};
}

std::optional<int> KvRelationshipLayout::IndexAt(QPoint point) const
{
    // Tested before dividing, because integer division rounds toward zero and would place x = -5
    // in the first visible column.
    if (point.x() < 0 || point.y() < m_nTop)
        return std::nullopt;
    const int column = point.x() / CellWidth() + m_nFirstColumn;
    // Without this test a point right of the last column would give the index of a cell in the
    // next row.
    if (column >= m_nColumns)
        return std::nullopt;
    const int row = (point.y() - m_nTop) / RowHeight();
    const int index = column + (row + m_nFirstRow) * m_nColumns;
    // Catches the unused cells at the end of the last row and the space below it.
    if (index >= CharCount())
        return std::nullopt;
    return index;
}
