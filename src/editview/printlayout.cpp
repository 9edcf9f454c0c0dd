/*
 * Turns print settings, a font and a page frame into pages of positioned cells, without drawing
 * anything. ComputePrintPageFrame converts margins and paper into the frame, and BuildPrintLayout
 * chooses the character codes and places them in it. Cells lie in one shared vector, in which each
 * page owns a contiguous run. Lengths are in 0.01 mm, and y values become more negative down the
 * page. The resulting page count then feeds PrintPageSpan and RefuseEmptyPrintJob, which decide
 * what part of the job is shown or refused.
 */
#include "editview/printlayout.h"

#include "document/chardata.h"
#include "document/fontkind.h"

#include <algorithm>
#include <limits>

namespace {

// Band heights and the sizes of the layouts, 0.01 mm.
constexpr int32_t kHeaderBand = 1000;
constexpr int32_t kFooterBand = 600;

// The label values are measured down from the cell's bottom edge, as ListPlacer adds labelBottom
// to the cell height. A small row takes 900 + 500 = 1400 of its 1500 pitch, a large one 1800 + 700
// = 2500 of 3000, so neighbouring rows do not overlap.
struct ListSize {
    int32_t cell, pitch, rowPitch, labelTop, labelBottom;
};
constexpr ListSize kListSmall{900, 1120, 1500, 100, 500};
constexpr ListSize kListLarge{1800, 2200, 3000, 200, 700};

constexpr int32_t kMultiCell = 7000;
constexpr int32_t kMultiPitch = 8000;
constexpr int32_t kMultiRowPitch = 8200;
// Equals kMultiCell + kMultiLabelBottom (7000 + 800) and must change with either of them. It must
// also stay below kMultiRowPitch, or a label would run into the next row.
constexpr int32_t kMultiRowNeed = 7800;   // cell and its label band
constexpr int32_t kMultiLabelTop = 400;
constexpr int32_t kMultiLabelBottom = 800;
constexpr int32_t kSingleLabelTop = 1000;
constexpr int32_t kSingleLabelBottom = 1400;

// Both encodings cover the same 1880 characters in the small case: ten Shift-JIS lead bytes with
// 188 trail bytes each, and 0xE000 to 0xE757 in Unicode. The larger Unicode limit is the end of
// the private-use area.
constexpr uint32_t kEudcSjisFirst = 0xF040, kEudcSjisLast = 0xF9FC;
constexpr uint32_t kEudcUnicodeFirst = 0xE000;
constexpr uint32_t kEudcUnicodeSmallLast = 0xE757, kEudcUnicodeLast = 0xF8FF;
// Below this many glyphs a gaiji font holds only the first 1880 private-use codes.
constexpr uint32_t kEudcLargeGlyphCount = 1900;

// Spaces have no outline points, so the layouts that drop empty glyphs need this test to keep
// them. The full-width space is compared in the encoding of the print order.
bool IsSpaceCode(uint32_t code, int32_t codeType)
{
    if (code == 0x20)
        return true;
    switch (codeType) {
    case kCodeTypeShiftJIS: return code == 0x8140;
    case kCodeTypeJIS: return code == 0x2121;
    default: return code == 0x3000;
    }
}

// Whether a not-packed list leaves the code's place empty: codes that are no
// character of the order.
bool IsBlankListCode(uint32_t v, int32_t codeType, int32_t fontKind)
{
    if (codeType == kCodeTypeUnicode || fontKind != kFontKindJapanese)
        return v == 0x7F;
    // The trail byte decides the double-byte cases, since the row tables work in steps of 16 and
    // also cover positions that are no character.
    const uint32_t low = v & 0xFF;
    if (v == 0xA0)
        return true;
    // Row 0x2120, for example, starts with 0x2120 and row 0x2170 ends with 0x217F, neither of
    // which is a JIS character. Plain 0x20 is the real space and stays.
    if (codeType == kCodeTypeJIS)
        return (low == 0x20 && v != 0x20) || low == 0x7F;
    // These values are never Shift-JIS trail bytes, so 0x817F and 0x81FD get an empty place.
    return low == 0x7F || low == 0xFD || low == 0xFE || low == 0xFF;
}

// Each entry is the first of 16 consecutive codes. Lead 0x81 gives twelve rows, 0x8140 to 0x81F0;
// the invalid trail bytes inside them are left to IsBlankListCode.
void AddRowsOfLead(std::vector<uint32_t>& rows, uint32_t lead)
{
    for (uint32_t r = 0x40; r <= 0xF0; r += 0x10)
        rows.push_back(lead * 0x100 + r);
}

// Gives six rows for a first byte, such as 0x2120 to 0x2170 for 0x21.
void AddJisRowsOf(std::vector<uint32_t>& rows, uint32_t first)
{
    for (uint32_t r = 0x20; r <= 0x70; r += 0x10)
        rows.push_back(first * 0x100 + r);
}

// The non-western list leaves out the rows at 0x80, 0x90, 0xE0 and 0xF0, where Shift-JIS has lead
// bytes rather than single-byte characters.
void AddSingleByteRows(std::vector<uint32_t>& rows, bool western)
{
    if (western) {
        for (uint32_t r = 0x20; r <= 0xF0; r += 0x10)
            rows.push_back(r);
        return;
    }
    for (uint32_t r : {0x20u, 0x30u, 0x40u, 0x50u, 0x60u, 0x70u, 0xA0u, 0xB0u, 0xC0u, 0xD0u})
        rows.push_back(r);
}

// Cells in rows and rows on pages, as every layout fills them: the first row of a
// page is always placed; another row opens on the page only when rowFits says so.
class PagePlacer {
public:
    PagePlacer(KvPrintLayout& layout, int32_t top, int32_t rowPitch, int32_t rowNeed, int32_t bottom,
               bool vertical)
        : m_layout(layout), m_top(top), m_rowPitch(rowPitch), m_rowNeed(rowNeed), m_bottom(bottom),
          m_vertical(vertical)
    {
    }

    // Ends the current row: the next cell starts a new one.
    void EndRow() { m_rowEnded = true; }
    bool HasPage() const { return m_pageOpen; }
    // Place has already moved on when it returns, so this is the column after the last cell.
    // Callers subtract 1 to get the one just filled.
    int32_t Column() const { return m_column; }

    // Places a cell in the next column (or in column when given) of the current row,
    // or of a new row when the row was ended; returns it for the caller to fill.
    KvPrintCell& Place(int32_t x0, int32_t pitch, int32_t column = -1)
    {
        // The first cell opens a page without a fit test. A frame too low for even one row
        // therefore still gets one row on each page instead of opening pages forever.
        if (!m_pageOpen) {
            OpenPage();
        } else if (m_rowEnded) {
            // Row j fits when top + j * pitch + the row's need stays above the bottom.
            const int64_t next = m_row + 1;
            // With a top of 2000, a small list pitch of 1500, a need of 2000 (cell 900, label 500,
            // footer 600) and a bottom of 28700, row 16 ends at 28000 and fits. Row 17 would end
            // at 29500 and opens a new page.
            if (int64_t(m_top) + next * m_rowPitch + m_rowNeed <= m_bottom) {
                m_row = int32_t(next);
            } else {
                OpenPage();
            }
            m_column = 0;
        }
        m_rowEnded = false;
        // An explicit column can leave a gap at the start of a row. Counting goes on from it, so a
        // later call without a column takes the next place.
        if (column >= 0)
            m_column = column;
        // The returned reference points into the growing vector. Fill the cell before placing
        // another, because the next insertion may move the storage.
        KvPrintCell& cell = m_layout.cells.emplace_back();
        cell.x = int32_t(x0 + int64_t(pitch) * m_column);
        cell.y = -(m_top + m_row * m_rowPitch);
        ++m_layout.pages.back().cellCount;
        ++m_column;
        return cell;
    }

private:
    // Must run before the cell is added, as firstCell is taken from the current size of the cell
    // vector.
    void OpenPage()
    {
        KvPrintPage& page = m_layout.pages.emplace_back();
        page.vertical = m_vertical;
        page.firstCell = uint32_t(m_layout.cells.size());
        m_pageOpen = true;
        m_row = 0;
        m_column = 0;
    }

    KvPrintLayout& m_layout;
    int32_t m_top;        // T + header band: the first row's top
    int32_t m_rowPitch;
    int32_t m_rowNeed;    // cell, label band and footer band below a row's top
    int32_t m_bottom;
    bool m_vertical;
    bool m_pageOpen = false;
    bool m_rowEnded = false;
    int32_t m_row = 0;
    int32_t m_column = 0;
};

// Keeps references to the settings, font and frame, so they must outlive it. Build moves the
// finished layout out, so an instance serves for one build.
class LayoutBuilder {
public:
    LayoutBuilder(const KvPrintSettings& s, KvPrintFont& font, const KvPrintPageFrame& f)
        : m_s(s), m_font(font), m_f(f), m_codeType(s.OrderCodeType()), m_kind(font.FontKind()),
          m_eudc(font.IsEudcMode())
    {
    }

    // Horizontal pages come first and vertical ones after them. horizontalPages is read between
    // the two steps to mark the boundary, and since each step starts its own pages, the two kinds
    // never share one.
    KvPrintLayout Build()
    {
        m_layout.labelCodeType = m_codeType;
        const KvPrintCodeRange range = GetPrintCodeRange(m_s, m_font);
        // Vertical forms are added for a Japanese font when all or only vertical characters are
        // wanted, not for a code range. Vertical-only with another font kind thus yields no pages,
        // which RefuseEmptyPrintJob reports.
        const bool vertical = (m_s.nPrintCharKind == kPrintCharsAll || m_s.nPrintCharKind == kPrintCharsVertical)
                              && m_kind == kFontKindJapanese;
        switch (m_s.nPrintType) {
        case kPrintTypeMulti:
            m_layout.style = {kMultiCell, kMultiLabelTop, kMultiLabelBottom, false, true, false};
            if (m_s.nPrintCharKind != kPrintCharsVertical)
                Multi(HorizontalOutlineCodes(range), false);
            m_layout.horizontalPages = m_layout.PageCount();
            if (vertical)
                Multi(VerticalOutlineCodes(), true);
            break;
        case kPrintTypeSingle:
            // The style has to be set before Single runs, because Single reads its cell size from
            // there.
            m_layout.style = {SingleCellSize(), kSingleLabelTop, kSingleLabelBottom, false, true, false};
            if (m_s.nPrintCharKind != kPrintCharsVertical)
                Single(HorizontalOutlineCodes(range), false);
            m_layout.horizontalPages = m_layout.PageCount();
            if (vertical)
                Single(VerticalOutlineCodes(), true);
            break;
        // Takes the character list and also any value that is not one of the two outline layouts.
        default: {
            const ListSize& z = m_s.nPrintSize == 1 ? kListLarge : kListSmall;
            m_layout.style = {z.cell, z.labelTop, z.labelBottom, true, false, m_s.nPrintSize != 1};
            if (m_s.nPrintCharKind != kPrintCharsVertical) {
                if (m_s.bPrintFill)
                    ListPacked(range);
                else
                    ListFixed(range);
            }
            m_layout.horizontalPages = m_layout.PageCount();
            if (vertical)
                ListVertical();
            break;
        }
        }
        return std::move(m_layout);
    }

private:
    struct Printed {
        uint32_t code;
        uint16_t glyph;
    };

    bool HasPoints(uint32_t code, uint16_t glyph, bool vertical)
    {
        return !m_font.Outline(code, glyph, m_codeType, vertical).empty();
    }

    // Horizontal codes of the outline layouts: a glyph with points, or a space.
    std::vector<Printed> HorizontalOutlineCodes(const KvPrintCodeRange& range)
    {
        std::vector<Printed> codes;
        // The 64-bit counter lets the loop end even if last were the largest 32-bit value, where a
        // 32-bit counter would wrap to 0. A first code above last gives an empty result.
        for (uint64_t c = range.first; c <= range.last; ++c) {
            const uint32_t code = uint32_t(c);
            const uint16_t glyph = m_font.FindGlyph(code, m_codeType, false);
            if (glyph == kPrintNoGlyph)
                continue;
            if (HasPoints(code, glyph, false) || IsSpaceCode(code, m_codeType))
                codes.push_back({code, glyph});
        }
        return codes;
    }

    // Unlike the horizontal codes, spaces get no exception here: a vertical form without points is
    // dropped.
    std::vector<Printed> VerticalOutlineCodes()
    {
        std::vector<Printed> codes;
        for (uint32_t code : m_font.VerticalFormCodes(m_codeType)) {
            const uint16_t glyph = m_font.FindGlyph(code, m_codeType, true);
            if (glyph != kPrintNoGlyph && HasPoints(code, glyph, true))
                codes.push_back({code, glyph});
        }
        return codes;
    }

    // Takes 70 percent of the frame's shorter side: a frame of 19000 by 27700 gives min(13300,
    // 19390) = 13300. A frame with negative size gives 0 rather than a negative cell.
    int32_t SingleCellSize() const
    {
        const int64_t g = std::min(int64_t(m_f.right - m_f.left) * 70 / 100, int64_t(m_f.bottom - m_f.top) * 70 / 100);
        return g < 0 ? 0 : int32_t(g);
    }

    void Fill(KvPrintCell& cell, const Printed& p, bool outline)
    {
        cell.code = p.code;
        cell.glyph = p.glyph;
        cell.advance = m_font.AdvanceWidth(p.glyph);
        cell.withOutline = outline;
    }

    void Multi(const std::vector<Printed>& codes, bool vertical)
    {
        // Centres the row by halving the space left after whole pitches. For a width of 19000 the
        // rest is 12000 % 8000 = 4000, so the cells start 2000 in and two of them fit, ending 2000
        // before the right edge.
        const int32_t x0 = m_f.left + ((m_f.right - m_f.left - kMultiCell) % kMultiPitch) / 2;
        PagePlacer placer(m_layout, m_f.top + m_f.headerBand, kMultiRowPitch,
                          kMultiRowNeed + m_f.footerBand, m_f.bottom, vertical);
        for (const Printed& p : codes) {
            KvPrintCell& cell = placer.Place(x0, kMultiPitch);
            Fill(cell, p, true);
            const int32_t placed = placer.Column() - 1;
            // Tests the cell after the one just placed and ends the row in advance. In the same
            // example column 1 would end at 17000 and fits, while column 2 would end at 25000 and
            // does not.
            if (int64_t(x0) + int64_t(kMultiPitch) * (placed + 1) + kMultiCell > m_f.right)
                placer.EndRow();
        }
    }

    // One page per character with a single centred cell, so no row logic is needed and PagePlacer
    // is bypassed. The page and cell records must still be added in the same order as there: page
    // first, then its cell.
    void Single(const std::vector<Printed>& codes, bool vertical)
    {
        const int32_t g = m_layout.style.cellSize;
        const int32_t x = m_f.left + (m_f.right - m_f.left - g) / 2;
        const int32_t y = -(m_f.top + (m_f.bottom - m_f.top - g) / 2);
        for (const Printed& p : codes) {
            KvPrintPage& page = m_layout.pages.emplace_back();
            page.vertical = vertical;
            page.firstCell = uint32_t(m_layout.cells.size());
            page.cellCount = 1;
            KvPrintCell& cell = m_layout.cells.emplace_back();
            cell.x = x;
            cell.y = y;
            Fill(cell, p, true);
        }
    }

    // --- Character list ---

    struct ListGeometry {
        int32_t columns;
        int32_t x0;
        int32_t pitch;
    };

    // For a small list in a width of 19000, (19000 - 900) / 1120 + 1 gives 17 columns. Packed
    // printing uses all 17; otherwise they drop to 16, and x0 moves in by (19000 - 15 * 1120 -
    // 900) / 2 = 650 to keep them centred.
    ListGeometry ListColumns() const
    {
        const ListSize& z = m_s.nPrintSize == 1 ? kListLarge : kListSmall;
        int64_t n = int64_t(m_f.right - m_f.left - z.cell) / z.pitch + 1;
        // Margins that leave less than a cell still print one column.
        n = std::max<int64_t>(n, 1);
        // Without packing the count becomes a power of two up to 16, so that it divides a 16-code
        // table row. ListFixed relies on this when it breaks rows at multiples of the column
        // count.
        if (!m_s.bPrintFill) {
            int64_t p = 1;
            while (p * 2 <= n && p < 16)
                p *= 2;
            n = p;
        }
        const int64_t x0 = m_f.left + (int64_t(m_f.right - m_f.left) - (n - 1) * z.pitch - z.cell) / 2;
        return {int32_t(n), int32_t(x0), z.pitch};
    }

    PagePlacer ListPlacer(bool vertical)
    {
        const ListSize& z = m_s.nPrintSize == 1 ? kListLarge : kListSmall;
        return PagePlacer(m_layout, m_f.top + m_f.headerBand, z.rowPitch, z.cell + z.labelBottom + m_f.footerBand,
                          m_f.bottom, vertical);
    }

    // Places one cell of a list row filled left to right: the row ends when the next
    // cell would pass the right edge.
    KvPrintCell& PlaceFlowing(PagePlacer& placer, const ListGeometry& g)
    {
        KvPrintCell& cell = placer.Place(g.x0, g.pitch);
        const int32_t placed = placer.Column() - 1;
        const ListSize& z = m_s.nPrintSize == 1 ? kListLarge : kListSmall;
        if (int64_t(g.x0) + int64_t(g.pitch) * (placed + 1) + z.cell > m_f.right)
            placer.EndRow();
        return cell;
    }

    // Applies the same test as HorizontalOutlineCodes but places cells while scanning. Skipped
    // codes take no place, so a cell's column says nothing about its code.
    void ListPacked(const KvPrintCodeRange& range)
    {
        const ListGeometry g = ListColumns();
        PagePlacer placer = ListPlacer(false);
        for (uint64_t c = range.first; c <= range.last; ++c) {
            const uint32_t code = uint32_t(c);
            const uint16_t glyph = m_font.FindGlyph(code, m_codeType, false);
            if (glyph == kPrintNoGlyph)
                continue;
            if (!HasPoints(code, glyph, false) && !IsSpaceCode(code, m_codeType))
                continue;
            KvPrintCell& cell = PlaceFlowing(placer, g);
            Fill(cell, {code, glyph}, true);
        }
    }

    std::vector<uint32_t> RowTable() const
    {
        switch (m_codeType) {
        case kCodeTypeShiftJIS: return BuildShiftJisPrintRows(m_kind, m_eudc);
        case kCodeTypeJIS: return BuildJisPrintRows(m_kind);
        default: return BuildUnicodePrintRows(m_eudc, m_font.GlyphCount(), m_font.HasPlane2Codes());
        }
    }

    // Gives each code of the row table its own place, whether or not the font has a glyph for it.
    // Codes outside the chosen range are skipped without a cell.
    void ListFixed(const KvPrintCodeRange& range)
    {
        const ListGeometry g = ListColumns();
        PagePlacer placer = ListPlacer(false);
        const std::vector<uint32_t> rows = RowTable();
        const uint32_t n = uint32_t(g.columns);
        bool first = true;
        int32_t column = 0;
        for (uint32_t r : rows) {
            for (uint32_t v = r; v < r + 16; ++v) {
                // The row tables are in ascending order, so the first code past the range ends the
                // whole list. A table row added out of order would cut the output short.
                if (v > range.last)
                    return;
                if (v < range.first)
                    continue;
                if (first) {
                    // Puts a range that starts in mid-row under its usual column: with 8 columns,
                    // 0x8145 starts in column 5 and 0x8148 opens the next row at column 0.
                    column = (n == 2 || n == 4 || n == 8) ? int32_t(v % n) : 0;
                    first = false;
                } else if (v % n == 0) {
                    // Rows break by code value, not by width. Table rows start at multiples of 16,
                    // so a jump such as 0x84BF to 0x8740 also begins a new row.
                    placer.EndRow();
                    column = 0;
                } else {
                    ++column;
                }
                KvPrintCell& cell = placer.Place(g.x0, g.pitch, column);
                cell.code = v;
                // The cell has already been placed, so the codes after it keep their columns. Only
                // the glyph lookup is skipped.
                if (IsBlankListCode(v, m_codeType, m_kind)) {
                    cell.blank = true;
                    continue;
                }
                const uint16_t glyph = m_font.FindGlyph(v, m_codeType, false);
                const bool has = m_font.HasGlyphForCode(v, m_codeType);
                cell.glyph = has ? glyph : kPrintNoGlyph;
                cell.withOutline = has;
                // A place without a glyph still needs a width, and one em is used. In this mode
                // the em width also replaces a glyph width of 0.
                if (m_eudc) {
                    const uint16_t adv = m_font.AdvanceWidth(glyph);
                    cell.advance = adv != 0 ? adv : uint16_t(m_font.UnitsPerEm());
                } else {
                    cell.advance = has ? m_font.AdvanceWidth(glyph) : uint16_t(m_font.UnitsPerEm());
                }
            }
        }
    }

    // Vertical forms flow in the order the font returns them and are not aligned to code values.
    // Without packing, a form that has no glyph still takes a cell, but with withOutline off.
    void ListVertical()
    {
        const ListGeometry g = ListColumns();
        PagePlacer placer = ListPlacer(true);
        for (uint32_t code : m_font.VerticalFormCodes(m_codeType)) {
            const uint16_t glyph = m_font.FindGlyph(code, m_codeType, true);
            const bool has = glyph != kPrintNoGlyph && HasPoints(code, glyph, true);
            if (m_s.bPrintFill && !has)
                continue;
            KvPrintCell& cell = PlaceFlowing(placer, g);
            cell.code = code;
            cell.glyph = glyph;
            cell.withOutline = glyph != kPrintNoGlyph;
            cell.advance = m_font.AdvanceWidth(glyph);
        }
    }

    const KvPrintSettings& m_s;
    KvPrintFont& m_font;
    const KvPrintPageFrame& m_f;
    const int32_t m_codeType;
    const int32_t m_kind;
    const bool m_eudc;
    KvPrintLayout m_layout;
};

} // namespace

// Margins are converted from mm to 0.01 mm and measured from the printer's origin instead of the
// paper edge. On paper 21000 wide with 10 mm margins and an offset of 400, left is 600 and right
// 19600. The offset moves the frame but leaves its width at 19000, and a margin smaller than the
// offset gives a negative edge.
KvPrintPageFrame ComputePrintPageFrame(const KvPrintSettings& s, const KvPrinterMetrics& m)
{
    KvPrintPageFrame f;
    f.left = s.nMarginLeft * 100 - m.offsetX;
    f.right = m.paperWidth - s.nMarginRight * 100 - m.offsetX;
    f.top = s.nMarginTop * 100 - m.offsetY;
    f.bottom = m.paperHeight - s.nMarginBottom * 100 - m.offsetY;
    // A band that is switched off has height 0, so the rows gain its space.
    f.headerBand = s.bPrintFontName ? kHeaderBand : 0;
    f.footerBand = s.bPrintPageNumber ? kFooterBand : 0;
    return f;
}

// Refuses margins that leave the frame no width or no height. On paper 21000 wide, 105 + 105 mm is
// refused because 21000 >= 21000, while 105 + 104 passes with 1 mm left. Width is checked first,
// and the focus goes to the first field of the failing pair.
std::optional<KvPrintRangeRefusal> ValidatePrintMargins(const KvPrintSettings& s, const KvPrinterMetrics& m)
{
    const auto refuse = [](const char* sides, const char* dimension, int64_t margins, int32_t paper, int focus) {
        return KvPrintRangeRefusal{
            QStringLiteral("%1の余白の合計 (%2 mm) が用紙の%3 (%4 mm) 以上あるため、印刷できる領域がありません。")
                .arg(QString::fromUtf8(sides))
                .arg(margins)
                .arg(QString::fromUtf8(dimension), QString::number(paper / 100.0, 'g', 6)),
            focus};
    };
    const int64_t across = int64_t(s.nMarginLeft) + s.nMarginRight;
    if (across * 100 >= m.paperWidth)
        return refuse("左右", "幅", across, m.paperWidth, kIdcPrintMarginLeft);
    const int64_t down = int64_t(s.nMarginTop) + s.nMarginBottom;
    if (down * 100 >= m.paperHeight)
        return refuse("上下", "高さ", down, m.paperHeight, kIdcPrintMarginTop);
    return std::nullopt;
}

// Starts from every code the font may have, applies the typed range, then limits it by font and
// order. ListFixed and the outline scans walk the result, so both ends must be in the encoding of
// the print order.
KvPrintCodeRange GetPrintCodeRange(const KvPrintSettings& s, const KvPrintFont& font)
{
    const bool plane2 = font.HasPlane2Codes();
    const uint32_t defaultEnd = plane2 ? 0x2FFFF : 0xFFFF;
    KvPrintCodeRange r{1, defaultEnd};
    if (s.nPrintCharKind == kPrintCharsRange) {
        // Texts the dialog would refuse count as 0, which means the default here.
        r.first = ParsePrintCode(s.strStaCode).value_or(0);
        r.last = ParsePrintCode(s.strEndCode).value_or(0);
        if (r.first == 0)
            r.first = 1;
        if (r.last == 0)
            r.last = defaultEnd;
    }
    // Limits each end separately, so a range lying wholly below the area shrinks to its first
    // code.
    auto clamp = [&](uint32_t lo, uint32_t hi) {
        r.first = std::clamp(r.first, lo, hi);
        r.last = std::clamp(r.last, lo, hi);
    };
    const int32_t codeType = s.OrderCodeType();
    const int32_t kind = font.FontKind();
    if (font.IsEudcMode()) {
        if (codeType == kCodeTypeShiftJIS)
            clamp(kEudcSjisFirst, kEudcSjisLast);
        else if (codeType == kCodeTypeUnicode)
            clamp(kEudcUnicodeFirst,
                  font.GlyphCount() < kEudcLargeGlyphCount ? kEudcUnicodeSmallLast : kEudcUnicodeLast);
    } else if ((kind == kFontKindWestern || kind == kFontKindSymbol) && codeType != kCodeTypeUnicode) {
        // In the Shift-JIS and JIS orders these fonts are listed by single bytes, so nothing above
        // 255 can occur.
        r.first = std::min<uint32_t>(r.first, 255);
        r.last = std::min<uint32_t>(r.last, 255);
    } else {
        // Codes beyond 0xFFFF stay only for a Japanese font with plane 2 characters. For other
        // kinds this also brings the wider default end back to 0xFFFF.
        const uint32_t cap = kind == kFontKindJapanese && plane2 ? 0x2FFFF : 0xFFFF;
        r.first = std::min(r.first, cap);
        r.last = std::min(r.last, cap);
    }
    return r;
}

// Returns the first code of each 16-code row, in the ascending order that ListFixed needs. The
// gaps between the blocks are ranges that take no space in the list.
std::vector<uint32_t> BuildShiftJisPrintRows(int32_t fontKind, bool eudcMode)
{
    std::vector<uint32_t> rows;
    if (fontKind == kFontKindWestern || fontKind == kFontKindSymbol) {
        AddSingleByteRows(rows, true);
        return rows;
    }
    if (eudcMode) {
        for (uint32_t lead = 0xF0; lead <= 0xF9; ++lead)
            AddRowsOfLead(rows, lead);
        return rows;
    }
    AddSingleByteRows(rows, false);
    for (uint32_t lead : {0x81u, 0x82u, 0x83u})
        AddRowsOfLead(rows, lead);
    for (uint32_t r = 0x8440; r <= 0x84B0; r += 0x10)
        rows.push_back(r);
    for (uint32_t r = 0x8740; r <= 0x8790; r += 0x10)
        rows.push_back(r);
    // Lead 0x88 starts at this row because the first kanji, 0x889F, is its last code.
    for (uint32_t r = 0x8890; r <= 0x88F0; r += 0x10)
        rows.push_back(r);
    for (uint32_t lead = 0x89; lead <= 0x9F; ++lead)
        AddRowsOfLead(rows, lead);
    for (uint32_t lead = 0xE0; lead <= 0xE9; ++lead)
        AddRowsOfLead(rows, lead);
    for (uint32_t r = 0xEA40; r <= 0xEAA0; r += 0x10)
        rows.push_back(r);
    for (uint32_t lead : {0xEDu, 0xEEu, 0xFAu, 0xFBu})
        AddRowsOfLead(rows, lead);
    return rows;
}

// The JIS counterpart, with first bytes from 0x21 on. Partly used first bytes such as 0x28 and
// 0x74 get only the rows that are needed, which saves empty rows on paper.
std::vector<uint32_t> BuildJisPrintRows(int32_t fontKind)
{
    std::vector<uint32_t> rows;
    if (fontKind == kFontKindWestern || fontKind == kFontKindSymbol) {
        AddSingleByteRows(rows, true);
        return rows;
    }
    AddSingleByteRows(rows, false);
    for (uint32_t first = 0x21; first <= 0x27; ++first)
        AddJisRowsOf(rows, first);
    for (uint32_t r : {0x2820u, 0x2830u, 0x2840u})
        rows.push_back(r);
    AddJisRowsOf(rows, 0x2D);
    for (uint32_t first = 0x30; first <= 0x73; ++first)
        AddJisRowsOf(rows, first);
    rows.push_back(0x7420);
    for (uint32_t first = 0x79; first <= 0x7C; ++first)
        AddJisRowsOf(rows, first);
    return rows;
}

std::vector<uint32_t> BuildUnicodePrintRows(bool eudcMode, uint32_t glyphCount, bool plane2)
{
    std::vector<uint32_t> rows;
    if (eudcMode) {
        // Follows the same glyph count limit as GetPrintCodeRange, and the two must stay in step.
        // Row 0xE750 runs to 0xE75F, but the range ends the list at 0xE757.
        const uint32_t last = glyphCount < kEudcLargeGlyphCount ? 0xE750 : 0xF8F0;
        for (uint32_t r = 0xE000; r <= last; r += 0x10)
            rows.push_back(r);
        return rows;
    }
    for (uint32_t r = 0x20; r <= 0x70; r += 0x10)
        rows.push_back(r);
    // The rows at 0x80 and 0x90 are skipped because they hold control codes, not characters.
    for (uint32_t r = 0xA0; r <= 0xF0; r += 0x10)
        rows.push_back(r);
    for (uint32_t r = 0x100; r <= 0xDFF0; r += 0x10)
        rows.push_back(r);
    // The private-use area is left out.
    for (uint32_t r = 0xF900; r <= 0xFFF0; r += 0x10)
        rows.push_back(r);
    if (plane2) {
        for (uint32_t r = 0x20000; r <= 0x2FFF0; r += 0x10)
            rows.push_back(r);
    }
    return rows;
}

// Page numbers start at 1, and a number outside the layout gives an empty span. The span views the
// layout's own cells, so it must not outlive the layout or a change to them.
std::span<const KvPrintCell> KvPrintLayout::CellsOf(int32_t pageNumber) const
{
    if (pageNumber < 1 || pageNumber > PageCount())
        return {};
    const KvPrintPage& page = pages[size_t(pageNumber - 1)];
    return std::span<const KvPrintCell>(cells).subspan(page.firstCell, page.cellCount);
}

KvPrintLayout BuildPrintLayout(const KvPrintSettings& settings, KvPrintFont& font, const KvPrintPageFrame& frame)
{
    return LayoutBuilder(settings, font, frame).Build();
}

// An empty start means page 1 and an empty end means the start page alone. With 5 pages in all, 3
// to 9 becomes 3 to 5. For 7 to 9 a preview shows page 5, while printing gets 7 to 5, which
// RefuseEmptyPrintJob turns into a refusal.
KvPrintPageSpan PrintPageSpan(const KvPrintSettings& s, int32_t totalPages)
{
    if (totalPages <= 0)
        return {1, 0};   // there is no page 0 to show, even in a preview
    if (s.nPrintPageKind != 1)
        return {1, totalPages};
    const int32_t first = ParsePrintPage(s.strStaPage).value_or(1);
    const int32_t last = ParsePrintPage(s.strEndPage).value_or(first);
    if (s.bPreview)
        return {std::min(first, totalPages), std::min(last, totalPages)};
    return {std::max(first, 1), std::min(last, totalPages)};
}

// Separates the two ways a job can have nothing to print: no characters were laid out, or the
// chosen pages lie beyond the end. The order matters, since the page message makes sense only when
// there are pages.
std::optional<KvPrintRangeRefusal> RefuseEmptyPrintJob(const KvPrintSettings& s, int32_t totalPages)
{
    if (totalPages <= 0) {
        // Points the focus at the choice that produced no characters: the start code for a range,
        // otherwise the selected radio button.
        const int focus = s.nPrintCharKind == kPrintCharsRange      ? kIdcPrintStaCode
                          : s.nPrintCharKind == kPrintCharsVertical ? kIdcPrintCharVertical
                                                                    : kIdcPrintCharAll;
        return KvPrintRangeRefusal{QStringLiteral("印刷する文字がありません。"), focus};
    }
    if (PrintPageSpan(s, totalPages).empty())
        return KvPrintRangeRefusal{
            QStringLiteral("印刷範囲 ページ指定の開始番号が総ページ数 (%1) より大きいです。").arg(totalPages),
            kIdcPrintStaPage};
    return std::nullopt;
}
