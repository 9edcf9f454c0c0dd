/*
 * Turns the character table's grid positions into character codes and back, for a plain grid of 16
 * codes a row, for lists of created characters or vertical forms, and for the characters of a
 * text. The code kind, mode and created-only switch choose the source; the row tables, plane
 * flags, lists or text lines then hold the codes. Sizes come in order: the column count first,
 * then the list or the wrapped text lines, then the row count, since each step reads what the one
 * before left. After that CellCode and RowStartCode go from row to code, while ScrollToCode goes
 * from code to row. The scroll functions work on plain numbers and keep no state.
 */
#include "chartable/chartablelayout.h"

#include "document/kanveldoc.h"
#include "platform/sortedarrays.h"

#include <algorithm>
#include <iterator>

namespace {

// Rows of one plane at 16 codes a row: 0x10000 / 16.
constexpr int kUnicodePlaneRows = 4096;

// Ascending start codes; a block runs up to the start of the next one, which SyncBlock relies on.
const KvCharBlock kShiftJISBlocks[] = {
    {"半角英数", 0x20},
    {"記号", 0x8140},
    {"英数字", 0x824F},
    {"ひらがな", 0x829F},
    {"カタカナ", 0x8340},
    {"ギリシャ文字", 0x839F},
    {"ロシア文字", 0x8440},
    {"罫線素片", 0x849F},
    {"囲み英数字/ローマ数字", 0x8740},
    {"単位記号", 0x875F},
    {"省略文字/囲み文字/年号", 0x876F},
    {"数学記号", 0x8790},
    {"漢字 1", 0x889F},
    {"漢字 2", 0x989F},
    {"漢字 3", 0xED40},
};

// Takes the place of the last entry of kShiftJISBlocks when the font has the private area, because
// 0xF040 then falls between the two halves of that block.
const KvCharBlock kShiftJISPrivateTail[] = {
    {"漢字 3（前半）", 0xED40},
    {"私用領域", 0xF040},
    {"漢字 3（後半）", 0xFA40},
};

// Paired by index with kShiftJISBlocks, whose labels it shares: an entry added to or removed from
// one needs the same change in the other.
const uint32_t kJISBlockCodes[] = {0x20,   0x2121, 0x2330, 0x2421, 0x2521, 0x2621, 0x2721, 0x2821,
                                   0x2D21, 0x2D40, 0x2D50, 0x2D70, 0x3021, 0x5021, 0x7921};

const KvCharBlock kUnicodeBlocks[] = {
    {"基本ラテン", 0x0},
    {"ラテン - 1 補助", 0x80},
    {"ラテン拡張 A", 0x100},
    {"ラテン拡張 B", 0x180},
    {"IPA 拡張", 0x250},
    {"スペース調整文字", 0x2B0},
    {"結合分音記号", 0x300},
    {"ギリシャ", 0x370},
    {"キリル", 0x400},
    {"アルメニア", 0x530},
    {"ヘブライ", 0x590},
    {"アラビア", 0x600},
    {"デバナガリ", 0x900},
    {"ベンガル", 0x980},
    {"グルムキー", 0xA00},
    {"グジャラート", 0xA80},
    {"オリヤー", 0xB00},
    {"タミール", 0xB80},
    {"テルグ", 0xC00},
    {"カナラ", 0xC80},
    {"マラヤラム", 0xD00},
    {"タイ", 0xE00},
    {"ラオス", 0xE80},
    {"チベット", 0xF00},
    {"グルジア", 0x10A0},
    {"ハングル字母", 0x1100},
    {"ラテン拡張追加", 0x1E00},
    {"ギリシャ拡張", 0x1F00},
    {"一般句読点", 0x2000},
    {"上付き/下付きの文字", 0x2070},
    {"通貨記号", 0x20A0},
    {"記号用結合分音記号", 0x20D0},
    {"文字様記号", 0x2100},
    {"数字の形", 0x2150},
    {"矢印", 0x2190},
    {"数学記号", 0x2200},
    {"その他の技術用記号", 0x2300},
    {"制御機能用記号", 0x2400},
    {"OCR", 0x2440},
    {"囲み英数字", 0x2460},
    {"罫線素片", 0x2500},
    {"ブロック要素", 0x2580},
    {"幾何学模様", 0x25A0},
    {"その他の記号", 0x2600},
    {"装飾記号", 0x2700},
    {"CJK 用の記号および分音記号", 0x3000},
    {"ひらがな", 0x3040},
    {"カタカナ", 0x30A0},
    {"注音字母", 0x3100},
    {"ハングル互換用字母", 0x3130},
    {"漢文", 0x3190},
    {"囲み CJK 文字/月", 0x3200},
    {"CJK 互換文字", 0x3300},
    {"CJK 統合漢字", 0x4E00},
    {"ハングル", 0xAC00},
    {"私用領域", 0xE000},
    {"CJK 互換漢字", 0xF900},
    {"アルファベット表示形", 0xFB00},
    {"アラビア表示形 A", 0xFB50},
    {"統合半角記号", 0xFE20},
    {"CJK 互換形", 0xFE30},
    {"小字形", 0xFE50},
    {"アラビア表示形 B", 0xFE70},
    {"半角形/全角形", 0xFF00},
    {"特殊文字", 0xFFF0},
};
// Kept apart from kUnicodeBlocks because Blocks() adds it only when a plane flag is set.
const KvCharBlock kUnicodeExtB{"CJK 統合漢字拡張 B", 0x20000};

} // namespace

// Every kind other than 1 and 2 ends up as JAPAN, unexpected values included.
QString CharTableAreaName(int32_t fontKind)
{
    if (fontKind == 1)
        return QStringLiteral("1BYTE");
    if (fontKind == 2)
        return QStringLiteral("1BYTESYMBOL");
    return QStringLiteral("JAPAN");
}

// The limits are inclusive: a width of 21 still gives {6, 4}, 22 gives {7, 5}.
KvLabelFontSizes CodeLabelFontSizes(int cellWidth)
{
    if (cellWidth <= 21)
        return {6, 4};
    if (cellWidth <= 25)
        return {7, 5};
    if (cellWidth <= 31)
        return {8, 6};
    if (cellWidth <= 37)
        return {9, 7};
    if (cellWidth <= 79)
        return {10, 8};
    return {10, 10};
}

// Returns the untouched default when no scrolling is needed: in the special layout, where the
// columns are made to fit the width, or when 16 columns fit. With width 200, header 40 and cells
// of 20, 360 pixels would be needed, so 8 columns are visible, first is held to 0..8 and maximum
// is 15.
KvTableScroll ComputeHorizontalScroll(bool special, int width, int rowHeaderWidth, int cellWidth, int columns,
                                     int firstColumn)
{
    KvTableScroll axis;
    if (special || cellWidth <= 0 || width >= rowHeaderWidth + 16 * cellWidth)
        return axis;
    // At least 1, even when the window is narrower than the row header and the division gives zero
    // or less.
    axis.visible = std::max(1, (width - rowHeaderWidth) / cellWidth);
    axis.first = std::clamp(firstColumn, 0, std::max(0, columns - axis.visible));
    axis.maximum = std::max(0, columns - 1);
    return axis;
}

// The vertical counterpart, for any number of rows. Height 500, header 20 and 100 rows of 20 give
// 24 visible rows, a first row of at most 76 and a maximum of 99.
KvTableScroll ComputeVerticalScroll(int height, int columnHeaderHeight, int rowHeight, int rows, int firstRow)
{
    KvTableScroll axis;
    // Computed in 64 bits so that a large row count times the row height cannot overflow an int.
    if (rowHeight <= 0 || int64_t(height) >= int64_t(columnHeaderHeight) + int64_t(rowHeight) * rows)
        return axis;
    axis.visible = std::max(1, (height - columnHeaderHeight) / rowHeight);
    axis.first = std::clamp(firstRow, 0, std::max(0, rows - axis.visible));
    axis.maximum = std::max(0, rows - 1);
    return axis;
}

KvCharTableLayout::KvCharTableLayout(const CKanvelDoc& doc) : m_doc(doc)
{
    BuildRowTables();
}

// Only stores the kind, with Shift-JIS for a value out of range. m_vertCodes and m_created still
// hold codes of the previous kind and have to be rebuilt, and the rows counted again.
void KvCharTableLayout::SetCodeKind(int32_t kind)
{
    m_nCodeKind = (kind >= kTableCodeShiftJIS && kind <= kTableCodeUnicode) ? kind : kTableCodeShiftJIS;
}

int32_t KvCharTableLayout::FontKind() const
{
    return m_doc.m_nFontKind;
}

bool KvCharTableLayout::HasPrivateArea() const
{
    return m_doc.m_bMapsE000 != 0;
}

// Fills both tables with the first code of each row, in ascending order, which the search in
// ScrollToCode needs. The private area is taken as the document has it at this moment, so a change
// of it needs another run.
void KvCharTableLayout::BuildRowTables()
{
    m_sjisRows.clear();
    m_jisRows.clear();
    // The 14 single-byte rows, 0x20 to 0xF0. They must stay in front and stay 14: UpdateRowCount
    // shows just these for font kinds 1 and 2.
    for (int i = 0; i < 14; ++i) {
        m_sjisRows.push_back(uint16_t(0x20 + 16 * i));
        m_jisRows.push_back(uint16_t(0x20 + 16 * i));
    }
    auto addLeads = [this](int first, int last) {
        for (int lead = first; lead <= last; ++lead) {
            // Twelve rows for each lead byte; trail bytes start at 0x40 in Shift-JIS.
            for (int trail = 0x40; trail <= 0xF0; trail += 0x10)
                m_sjisRows.push_back(uint16_t(lead * 256 + trail));
        }
    };
    addLeads(0x81, 0x9F);
    addLeads(0xE0, 0xEE);
    if (HasPrivateArea())
        addLeads(0xF0, 0xF9);
    addLeads(0xFA, 0xFC);
    // The 94 JIS rows, six table rows each. The first starts at cell 0x20, one before the first
    // real cell 0x21, so that columns line up with the low hex digit.
    for (int first = 0x21; first <= 0x7E; ++first) {
        for (int cell = 0x20; cell <= 0x70; cell += 0x10)
            m_jisRows.push_back(uint16_t(first * 256 + cell));
    }
}

// Has to run before UpdateRowCount and LayoutTextLines, which divide or wrap by m_nColumns. The
// result is at least 1 so that those divisions hold. A client width of 500 with header 40 and
// cells of 22 gives 20 columns in the special layout.
int KvCharTableLayout::UpdateColumnCount(int clientWidth, int rowHeaderWidth, int cellWidth)
{
    if (IsSpecialLayout())
        m_nColumns = cellWidth > 0 ? std::max(1, (clientWidth - rowHeaderWidth) / cellWidth) : 1;
    else
        m_nColumns = 16;
    return m_nColumns;
}

// Reads the flags UpdateRowCount last set in its Unicode branch; the other branches leave them as
// they were.
bool KvCharTableLayout::AnyPlane() const
{
    return std::any_of(m_planes.begin(), m_planes.end(), [](bool b) { return b; });
}

// Besides the count, this sets m_planes in the Unicode grid, so it must run before RowStartCode,
// Blocks or ScrollToCode are used for codes above 0xFFFF. In text mode it counts the lines
// LayoutTextLines has already made.
int KvCharTableLayout::UpdateRowCount()
{
    if (m_mode == KvCharTableMode::TextFile) {
        m_nRows = int(m_textLines.size());
    } else if (m_bOnlyCreated) {
        // Rounds up: 17 codes in 16 columns take 2 rows. The cast to int comes before the
        // subtraction, so an empty list gives -1 instead of a huge unsigned value, and with more
        // than one column the result is a single blank row.
        m_nRows = (int(m_created.size()) - 1) / m_nColumns + 1;
    } else if (m_mode == KvCharTableMode::VerticalForms) {
        m_nRows = (int(m_vertCodes.size()) - 1) / m_nColumns + 1;
    } else if (m_nCodeKind == kTableCodeUnicode) {
        // Planes 1 to 16 that a format-12 group starts in; the groups are visited
        // once each, whatever range they claim.
        m_planes.fill(false);
        m_nRows = kUnicodePlaneRows;
        if (m_doc.m_cmap.hasFormat12) {
            for (const auto& g : m_doc.m_cmap.format12.groups) {
                const uint32_t plane = g.startCharCode >> 16;
                if (plane >= 1 && plane <= 16 && !m_planes[plane - 1]) {
                    m_planes[plane - 1] = true;
                    m_nRows += kUnicodePlaneRows;
                }
            }
        }
    } else if (FontKind() == 1 || FontKind() == 2) {
        m_nRows = 14;
    } else {
        m_nRows = int(m_nCodeKind == kTableCodeJIS ? m_jisRows.size() : m_sjisRows.size());
    }
    return m_nRows;
}

// Gives 0 for a row outside the table, but row 0 of the Unicode grid is 0 as well, so callers must
// tell the two apart by the code kind.
uint32_t KvCharTableLayout::RowStartCode(int row) const
{
    if (row < 0)
        return 0;
    if (m_nCodeKind == kTableCodeUnicode) {
        if (row < kUnicodePlaneRows)
            return uint32_t(row) * 16;
        // Planes without a flag take no rows, so the row's block number counts set flags, not
        // planes. With only planes 2 and 14 set, row 8193 gives k = 2, hence plane 14, and its
        // second row starts at 0xE0010.
        int k = row / kUnicodePlaneRows;   // the k-th set plane flag
        for (int i = 0; i < 16; ++i) {
            if (m_planes[size_t(i)] && --k == 0)
                return uint32_t(i + 1) * 0x10000 + uint32_t(row % kUnicodePlaneRows) * 16;
        }
        return 0;
    }
    const std::vector<uint16_t>& rows = m_nCodeKind == kTableCodeJIS ? m_jisRows : m_sjisRows;
    if (row >= m_nRows || size_t(row) >= rows.size())
        return 0;
    return rows[size_t(row)];
}

// A filled cell means that the position lies in the table, not that the font has a glyph for the
// code. Positions outside come back as the default cell with just the code kind set.
KvTableCell KvCharTableLayout::CellCode(int column, int row) const
{
    KvTableCell cell;
    cell.codeKind = m_nCodeKind;
    if (column < 0 || row < 0)
        return cell;
    if (m_mode == KvCharTableMode::TextFile) {
        if (size_t(row) < m_textLines.size() && size_t(column) < m_textLines[size_t(row)].size()) {
            const CTextCharInfo& c = m_textLines[size_t(row)][size_t(column)];
            // Text characters are Unicode whatever kind the table shows, and only these cells
            // carry a variation selector.
            cell = {true, c.m_nCode, c.m_nIVS, kTableCodeUnicode, false};
        }
        return cell;
    }
    if (m_bOnlyCreated || m_mode == KvCharTableMode::VerticalForms) {
        // Without this a column past the edge would give the character at the start of the next
        // row.
        if (column >= m_nColumns)
            return cell;
        const size_t index = size_t(row) * size_t(m_nColumns) + size_t(column);
        const bool vertical = m_mode == KvCharTableMode::VerticalForms;
        if (m_bOnlyCreated) {
            if (index < m_created.size())
                cell = {true, m_created[index], 0, m_nCodeKind, vertical};
        } else if (index < m_vertCodes.size()) {
            cell = {true, m_vertCodes[index], 0, m_nCodeKind, true};
        }
        return cell;
    }
    if (column >= 16 || row >= m_nRows)
        return cell;
    const uint32_t start = RowStartCode(row);
    // A start of 0 means no such row here; in Unicode it is the genuine row of U+0000.
    if (m_nCodeKind != kTableCodeUnicode && start == 0)
        return cell;
    cell = {true, start + uint32_t(column), 0, m_nCodeKind, false};
    return cell;
}

// The order is the contract: SyncBlock returns an index into this list and searches it by
// ascending start codes.
std::vector<KvCharBlock> KvCharTableLayout::Blocks() const
{
    std::vector<KvCharBlock> blocks;
    if (m_nCodeKind == kTableCodeUnicode) {
        blocks.assign(std::begin(kUnicodeBlocks), std::end(kUnicodeBlocks));
        if (AnyPlane())
            blocks.push_back(kUnicodeExtB);
    } else if (m_nCodeKind == kTableCodeJIS) {
        for (size_t i = 0; i < std::size(kShiftJISBlocks); ++i)
            blocks.push_back({kShiftJISBlocks[i].label, kJISBlockCodes[i]});
    } else {
        blocks.assign(std::begin(kShiftJISBlocks), std::end(kShiftJISBlocks));
        if (HasPrivateArea()) {
            blocks.pop_back();
            blocks.insert(blocks.end(), std::begin(kShiftJISPrivateTail), std::end(kShiftJISPrivateTail));
        }
    }
    // For font kinds 1 and 2 the last block goes, whichever it is; in Unicode with a plane flag
    // set that is extension B, which SyncBlock therefore checks for before choosing it.
    if (FontKind() == 1 || FontKind() == 2)
        blocks.pop_back();
    return blocks;
}

// Outside Unicode, font kinds 1 and 2 have only the 14 single-byte rows, leaving no blocks to jump
// between.
bool KvCharTableLayout::BlockComboEnabled() const
{
    return ((FontKind() != 1 && FontKind() != 2) || m_nCodeKind == kTableCodeUnicode)
           && m_mode == KvCharTableMode::Normal;
}

// Finds the block holding the first code of the top row. Codes between two named ranges belong to
// the block before them: U+3400 counts to the one starting at 0x3300.
int KvCharTableLayout::SyncBlock(int firstRow) const
{
    const std::vector<KvCharBlock> blocks = Blocks();
    if (blocks.empty())
        return 0;
    uint32_t reference = 0;
    if (m_bOnlyCreated) {
        if (!m_created.empty()) {
            const size_t index = size_t(std::max(0, firstRow)) * size_t(m_nColumns);
            reference = m_created[std::min(index, m_created.size() - 1)];
        }
    } else if (m_nCodeKind == kTableCodeUnicode) {
        reference = RowStartCode(firstRow);
        // Every plane above the first counts as extension B. The search below would put a row at
        // 0x1F600 into the block at 0xFFF0, since 0x20000 is still ahead of it.
        if (reference > 0xFFFF && AnyPlane() && blocks.back().code == kUnicodeExtB.code)
            return int(blocks.size()) - 1;
    } else {
        reference = RowStartCode(firstRow);
    }
    // Stops one short because each step reads the next start; what matches no pair falls to the
    // last block.
    for (size_t i = 0; i + 1 < blocks.size(); ++i) {
        if (blocks[i].code <= reference && reference < blocks[i + 1].code)
            return int(i);
    }
    return int(blocks.size()) - 1;
}

// The first code of the top row, or 0 when there is none. A text line can be empty or hold code 0,
// so there the first nonzero code counts.
uint32_t KvCharTableLayout::GetTopCode(int firstRow) const
{
    if (firstRow < 0)
        return 0;
    if (m_mode == KvCharTableMode::TextFile) {
        if (size_t(firstRow) < m_textLines.size()) {
            for (const CTextCharInfo& c : m_textLines[size_t(firstRow)]) {
                if (c.m_nCode != 0)
                    return c.m_nCode;
            }
        }
        return 0;
    }
    const size_t index = size_t(firstRow) * size_t(m_nColumns);
    if (m_bOnlyCreated)
        return index < m_created.size() ? m_created[index] : 0;
    if (m_mode == KvCharTableMode::VerticalForms)
        return index < m_vertCodes.size() ? m_vertCodes[index] : 0;
    return RowStartCode(firstRow);
}

// Uppercase hex with at least four digits: 0x20 gives "0020", 0x20000 gives "20000". Unlike
// GetTopCode, a row past the end of the created list shows its last code.
QString KvCharTableLayout::GetTopCodeText(int firstRow) const
{
    if (m_bOnlyCreated) {
        if (m_created.empty())
            return {};
        const size_t index = size_t(std::max(0, firstRow)) * size_t(m_nColumns);
        return QStringLiteral("%1").arg(m_created[std::min(index, m_created.size() - 1)], 4, 16, QLatin1Char('0')).toUpper();
    }
    const uint32_t code = RowStartCode(firstRow);
    if (code > 0xFFFF)
        return QString::number(code, 16).toUpper();
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

// Returns the top row that brings the code into view, held back so that the last page stays full.
// The row count, plane flags and lists must be current. In text mode an absent code leaves the
// given row.
int KvCharTableLayout::ScrollToCode(uint32_t code, int firstRow, int visibleRows) const
{
    int row = firstRow;
    // Needs an ascending list: a row matches when the code lies from its first entry up to the
    // first entry of the next. With 40 codes in 16 columns the rows start at entries 0, 16 and 32,
    // so entry 20 gives row 1, and anything from entry 32 on gives the last row.
    auto inList = [&](const auto& list) {
        if (list.empty() || code < list.front())
            return 0;
        const size_t cols = size_t(m_nColumns);
        for (int r = 0; r < m_nRows - 1; ++r) {
            const size_t a = std::min(size_t(r) * cols, list.size() - 1);
            const size_t b = std::min(size_t(r + 1) * cols, list.size() - 1);
            if (list[a] <= code && code < list[b])
                return r;
        }
        return std::max(0, m_nRows - 1);
    };
    if (m_mode == KvCharTableMode::TextFile) {
        // Searched from the end, so of several lines with the character the last one wins.
        for (size_t i = m_textLines.size(); i-- > 0;) {
            const auto& line = m_textLines[i];
            if (std::any_of(line.begin(), line.end(), [code](const CTextCharInfo& c) { return c.m_nCode == code; })) {
                row = int(i);
                break;
            }
        }
    } else if (m_bOnlyCreated) {
        row = inList(m_created);
    } else if (m_mode == KvCharTableMode::VerticalForms) {
        row = inList(m_vertCodes);
    } else if (m_nCodeKind == kTableCodeUnicode) {
        if (code <= 0xFFFF) {
            row = int(code / 16);
        } else if (AnyPlane()) {
            // The inverse of RowStartCode: counts the set flags up to the code's plane. With only
            // plane 2 set, 0x20010 gives 4096 * 1 + 1 = row 4097. The cap at 16 keeps the index
            // inside m_planes for codes above 0x10FFFF.
            const uint32_t plane = std::min<uint32_t>(code >> 16, 16);
            int set = 0;
            for (uint32_t p = 1; p <= plane; ++p)
                set += m_planes[p - 1] ? 1 : 0;
            row = kUnicodePlaneRows * set + int((code & 0xFFFF) / 16);
        } else {
            row = m_nRows - 1;
        }
    } else {
        const std::vector<uint16_t>& rows = m_nCodeKind == kTableCodeJIS ? m_jisRows : m_sjisRows;
        // Stands for codes at or beyond the start of the last row, which the loop has no following
        // row to compare with.
        row = std::max(0, m_nRows - 1);
        for (int r = 0; r + 1 < m_nRows && size_t(r + 1) < rows.size(); ++r) {
            if (rows[size_t(r)] <= code && code < rows[size_t(r + 1)]) {
                row = r;
                break;
            }
        }
    }
    if (visibleRows <= 0)
        return 0;
    return std::clamp(row, 0, std::max(0, m_nRows - visibleRows));
}

uint32_t KvCharTableLayout::ConvertCode(uint32_t code, int32_t fromKind, int32_t toKind) const
{
    if (fromKind == toKind)
        return code;
    switch (toKind) {
    case kTableCodeShiftJIS:
        return m_doc.CodeToShiftJIS(code, fromKind, FontKind());
    case kTableCodeJIS:
        return m_doc.CodeToJIS(code, fromKind, FontKind());
    default:
        return m_doc.CodeToUnicode(code, fromKind, FontKind());
    }
}

// Glyphs that count as created even without an outline in the document: those the openGlyphs
// callback reports or, when none is set, those marked modified. Sorted and without duplicates
// because the callers use binary_search on the result.
std::vector<uint16_t> KvCharTableLayout::OpenGlyphSet() const
{
    std::vector<uint16_t> glyphs;
    if (openGlyphs) {
        glyphs = openGlyphs();
    } else {
        for (size_t g = 0; g < m_doc.m_arrCharTbl.size(); ++g) {
            if (m_doc.m_arrCharTbl[g].m_bModified)
                glyphs.push_back(uint16_t(g));
        }
    }
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    return glyphs;
}

// Must run again whenever the code kind changes. ScrollToCode expects the codes in ascending
// order.
void KvCharTableLayout::RefreshVerticalFormCodes()
{
    m_vertCodes.clear();
    if (m_nCodeKind == kTableCodeUnicode)
        m_doc.GetVerticalFormCodesUnicode(m_vertCodes);
    else if (m_nCodeKind == kTableCodeJIS)
        m_doc.GetVerticalFormCodesJIS(m_vertCodes);
    else
        m_doc.GetVerticalFormCodesShiftJIS(m_vertCodes);
}

// m_created and m_createdGlyphs are parallel: entry i of one belongs to entry i of the other, and
// every change has to touch both. A code is listed when it has a glyph (0xFFFF means none) and
// that glyph has an outline or is open. The row count must be updated afterwards.
void KvCharTableLayout::BuildCreatedList()
{
    const std::vector<uint16_t> open = OpenGlyphSet();
    auto isOpen = [&open](uint16_t g) { return std::binary_search(open.begin(), open.end(), g); };
    m_created.clear();
    m_createdGlyphs.clear();
    auto consider = [&](uint32_t code, bool vertical) {
        const uint16_t glyph = m_doc.FindGlyphIndex(code, 0, m_nCodeKind, vertical);
        if (glyph == 0xFFFF)
            return;
        if (m_doc.HasOutlineForCode(code, 0, m_nCodeKind, vertical) || isOpen(glyph)) {
            m_created.push_back(code);
            m_createdGlyphs.push_back(glyph);
        }
    };
    if (m_mode == KvCharTableMode::VerticalForms) {
        RefreshVerticalFormCodes();
        for (uint16_t code : m_vertCodes)
            consider(code, true);
        return;
    }
    // The counter is 32 bits wide; a 16-bit one would wrap after 0xFFFF and never end the loop.
    for (uint32_t code = 32; code <= 0xFFFF; ++code)
        consider(code, false);
    if (m_nCodeKind == kTableCodeUnicode && m_doc.m_cmap.hasFormat12) {
        // Every mapped code once, clipped to the Unicode range: a group claiming codes
        // up to 0xFFFFFFFF, or ending before it starts, cannot run away.
        std::vector<uint32_t> codes;
        m_doc.m_cmap.format12.ForEachMapping([&codes](uint32_t code, uint16_t) {
            // Codes up to 0xFFFF were already considered by the loop above and would be listed
            // twice.
            if (code > 0xFFFF)
                codes.push_back(code);
        });
        for (uint32_t code : codes)
            consider(code, false);
    }
}

// Returns true only if the list grew, in which case the row count is out of date. Characters with
// a selector are refused, as the list stores bare codes, and so are those whose direction does not
// fit the mode.
bool KvCharTableLayout::AddCreatedChar(int32_t codeKind, uint32_t code, uint32_t selector, bool vertical)
{
    if (!m_bOnlyCreated || m_mode == KvCharTableMode::TextFile)
        return false;
    if (m_mode == KvCharTableMode::VerticalForms) {
        // Asked before the conversion below, while code and codeKind still belong together.
        if (!vertical || !m_doc.HasVerticalForm(code, codeKind, FontKind()))
            return false;
    } else if (vertical) {
        return false;
    }
    if (selector != 0)
        return false;
    code = ConvertCode(code, codeKind, m_nCodeKind);
    if (code == 0)
        return false;
    const size_t before = m_created.size();
    const qsizetype at = InsertSortedUnique(m_created, code);
    // A code already listed leaves the size as it was; adding its glyph anyway would shift the two
    // lists against each other.
    if (m_created.size() == before || at < 0)
        return false;
    m_createdGlyphs.insert(m_createdGlyphs.begin() + at, m_doc.FindGlyphIndex(code, 0, m_nCodeKind, vertical));
    return true;
}

// Returns true if any entry went, so that the caller knows the rows have changed.
bool KvCharTableLayout::RemoveCreatedChar(int32_t codeKind, uint32_t code, uint32_t selector, bool vertical)
{
    if (!m_bOnlyCreated || m_mode == KvCharTableMode::TextFile)
        return false;
    if (vertical != (m_mode == KvCharTableMode::VerticalForms) || selector != 0)
        return false;
    code = ConvertCode(code, codeKind, m_nCodeKind);
    bool changed = false;
    const qsizetype at = RemoveSortedDWord(m_created, code);
    if (at >= 0 && size_t(at) < m_createdGlyphs.size()) {
        m_createdGlyphs.erase(m_createdGlyphs.begin() + at);
        changed = true;
    }
    // Two Shift-JIS codes can stand for one character, such as 0x81E0 and 0x8790, and so share a
    // glyph. After the code's own entry, the first remaining entry with that glyph goes too, from
    // both lists at the same index.
    if (m_nCodeKind == kTableCodeShiftJIS) {
        const uint16_t glyph = m_doc.FindGlyphIndex(code, 0, kTableCodeShiftJIS, vertical);
        if (glyph != 0xFFFF) {
            auto it = std::find(m_createdGlyphs.begin(), m_createdGlyphs.end(), glyph);
            if (it != m_createdGlyphs.end()) {
                const size_t i = size_t(it - m_createdGlyphs.begin());
                m_createdGlyphs.erase(it);
                if (i < m_created.size())
                    m_created.erase(m_created.begin() + qsizetype(i));
                changed = true;
            }
        }
    }
    return changed;
}

// Breaks the text into table rows of at most m_nColumns characters. With 3 columns, "ABCD", two CR
// LF pairs and "E" give the rows ABC, D, an empty one and E. A break at the very end adds no empty
// row.
void KvCharTableLayout::LayoutTextLines()
{
    m_textLines.clear();
    std::vector<uint16_t> open;
    if (m_bOnlyCreated)
        open = OpenGlyphSet();
    CTextChar1LineInfo line;
    // True while the source line has had no printable character. In created-only mode this keeps
    // lines that are blank in the text but drops those whose characters were all filtered out.
    bool emptySinceBreak = true;
    const size_t cols = size_t(std::max(1, m_nColumns));
    for (size_t i = 0; i < m_textChars.size(); ++i) {
        const CTextCharInfo& c = m_textChars[i];
        // Skips the CR of a CR LF pair so that the pair makes one break, not two.
        if (c.m_nCode == 13 && i + 1 < m_textChars.size() && m_textChars[i + 1].m_nCode == 10)
            continue;
        if (c.m_nCode == 10 || c.m_nCode == 13) {
            if (!m_bOnlyCreated || emptySinceBreak || !line.empty())
                m_textLines.push_back(line);
            line.clear();
            emptySinceBreak = true;
            continue;
        }
        if (c.m_nCode >= 1 && c.m_nCode <= 31)
            continue;
        // Wraps only when a further character arrives, so a line that exactly fills the columns is
        // not followed by an empty row.
        if (line.size() >= cols) {
            m_textLines.push_back(line);
            line.clear();
        }
        emptySinceBreak = false;
        if (m_bOnlyCreated) {
            const uint16_t glyph = m_doc.FindGlyphIndex(c.m_nCode, c.m_nIVS, kTableCodeUnicode, false);
            if (glyph == 0xFFFF)
                continue;
            if (!m_doc.HasOutlineForCode(c.m_nCode, c.m_nIVS, kTableCodeUnicode, false)
                && !std::binary_search(open.begin(), open.end(), glyph))
                continue;
        }
        line.push_back(c);
    }
    if (!line.empty())
        m_textLines.push_back(line);
}
