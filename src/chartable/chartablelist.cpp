/*
 * Turns the font's character map, or a text file's characters, into list rows and gives the text
 * and the sort value of their cells. Fill builds the rows from the flags and code kind set before
 * it; the cell, sort and search methods then work on those rows. Glyphs are looked up again with
 * the current flags, so a changed flag or code kind calls for a new Fill before rows are read.
 * Vertical-form codes are gathered on first use and kept until the code kind changes or Fill runs.
 * Bearings come from an edit window's outline while it has unsaved changes, otherwise from the
 * document's metrics.
 */
#include "chartable/chartablelist.h"

#include "document/kanveldoc.h"
#include "geometry/glyphpoint.h"
#include "platform/surrogates.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr uint16_t kListNoGlyph = 0xFFFF;
// A text-file character without a code in the list's code kind sorts after all others.
constexpr int64_t kNoCodeSortsLast = 0xFFFFFFFFLL;

// Puts the code above the selector in one number, so comparing keys compares codes first and
// selectors second. Code 0x845B with selector 0xE0100 gives 0x845B0E0100, which sorts right after
// plain 0x845B (0x845B000000) and before 0x845C.
int64_t CodeAndSelectorKey(int64_t code, uint32_t selector)
{
    // Selectors stay below 2^21; codes fit 32 bits, so the pair fits 56 bits.
    return (code << 24) | int64_t(selector & 0xFFFFFF);
}

} // namespace

KvCharTableList::KvCharTableList(const CKanvelDoc& doc) : m_doc(doc) {}

void KvCharTableList::SetCodeKind(int32_t kind)
{
    // The kind is corrected before the comparison below, so an out-of-range value on a Shift-JIS
    // list counts as no change and keeps the gathered codes.
    if (kind < kTableCodeShiftJIS || kind > kTableCodeUnicode)
        kind = kTableCodeShiftJIS;
    if (kind != m_nCodeKind)
        m_bVertCodesFilled = false;
    m_nCodeKind = kind;
}

bool KvCharTableList::HasVmtx() const
{
    return !m_doc.m_vmtx.vMetrics.empty();
}

int KvCharTableList::ColumnCount() const
{
    return HasVmtx() ? 7 : 5;
}

QString KvCharTableList::ColumnTitle(int column, int32_t codeKind)
{
    switch (column) {
    case kListColumnGlyph: return QStringLiteral("グリフID");
    case kListColumnCode:
        // The title follows the list's own code kind even in the text-file mode, where rows hold
        // Unicode, because DisplayCode converts those codes for this column.
        return codeKind == kTableCodeUnicode ? QStringLiteral("Unicode")
               : codeKind == kTableCodeJIS   ? QStringLiteral("JIS")
                                             : QStringLiteral("シフトJIS");
    case kListColumnChar: return QStringLiteral("文字");
    case kListColumnAdvance: return QStringLiteral("文字幅");
    case kListColumnLeftBearing: return QStringLiteral("左ｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ");
    case kListColumnAdvanceHeight: return QStringLiteral("文字高さ");
    case kListColumnTopBearing: return QStringLiteral("上ｻｲﾄﾞﾍﾞｱﾘﾝｸﾞ");
    default: return {};
    }
}

const CWordArray& KvCharTableList::VerticalFormCodes() const
{
    // Filled on demand from const methods, hence the mutable members. The returned reference is to
    // the member itself, so its contents change with the next refill.
    if (!m_bVertCodesFilled) {
        const int32_t kind = RowCodeKind();
        if (kind == kTableCodeUnicode)
            m_doc.GetVerticalFormCodesUnicode(m_vertCodes);
        else if (kind == kTableCodeJIS)
            m_doc.GetVerticalFormCodesJIS(m_vertCodes);
        else
            m_doc.GetVerticalFormCodesShiftJIS(m_vertCodes);
        // VerticalMetricsGlyph searches these codes with binary_search, which needs ascending
        // order; the rows of the vertical-forms mode get their code order from here as well.
        std::sort(m_vertCodes.begin(), m_vertCodes.end());
        m_bVertCodesFilled = true;
    }
    return m_vertCodes;
}

void KvCharTableList::Fill(const KvCharListSource& source, bool codeSortFirst)
{
    m_rows.clear();
    // The vertical-form codes follow the text-file flag too (Unicode there).
    m_bVertCodesFilled = false;
    const int32_t kind = RowCodeKind();
    // The created codes must be sorted for this search. Without a list nothing counts as created,
    // so the only-created filter then leaves no rows.
    auto inCreated = [&source](uint32_t code) {
        return source.created && std::binary_search(source.created->begin(), source.created->end(), code);
    };
    // The text-file mode is tested first and so wins over the vertical-forms branch; the vertical
    // flag then only affects which glyph is looked up.
    if (m_bTextFile) {
        if (!source.textChars)
            return;
        std::vector<CTextCharInfo> chars;
        for (const CTextCharInfo& c : *source.textChars) {
            // Control characters such as tab, carriage return and line feed get no row.
            if (c.m_nCode <= 31)
                continue;
            const uint16_t glyph = m_doc.FindGlyphIndex(c.m_nCode, c.m_nIVS, kTableCodeUnicode, m_bVertical);
            if (glyph == kListNoGlyph)
                continue;
            // The filter compares glyphs here, not codes, so a character passes when the glyph
            // found for its code and selector is a created one, and two characters sharing that
            // glyph both pass. The search is linear, so the glyph list needs no order.
            if (source.onlyCreated
                && !(source.createdGlyphs
                     && std::find(source.createdGlyphs->begin(), source.createdGlyphs->end(), glyph)
                            != source.createdGlyphs->end()))
                continue;
            chars.push_back(c);
        }
        // Without this sort the rows stay in the order of the source. Equal codes are ordered by
        // selector, so the plain character (selector 0) comes before its variations. Repeated
        // characters are not merged.
        if (codeSortFirst)
            std::stable_sort(chars.begin(), chars.end(), [](const CTextCharInfo& a, const CTextCharInfo& b) {
                return a.m_nCode != b.m_nCode ? a.m_nCode < b.m_nCode : a.m_nIVS < b.m_nIVS;
            });
        m_rows.reserve(chars.size());
        for (const CTextCharInfo& c : chars)
            m_rows.push_back({c.m_nCode, c.m_nIVS, m_doc.FindGlyphIndex(c.m_nCode, c.m_nIVS, kind, m_bVertical)});
        return;
    }
    // Adds the row even when no glyph is found; CellText then gives empty texts for it and SortKey
    // gives 0.
    auto add = [&](uint32_t code) {
        m_rows.push_back({code, 0, m_doc.FindGlyphIndex(code, 0, kind, m_bVertical)});
    };
    if (m_bVertical) {
        for (const uint16_t code : VerticalFormCodes())
            if (!source.onlyCreated || inCreated(code))
                add(code);
        return;
    }
    if (kind == kTableCodeUnicode && m_doc.m_cmap.hasFormat12) {
        // Every code of the groups once, clipped to the Unicode range; a group ending
        // before it starts adds nothing.
        m_doc.m_cmap.format12.ForEachMappingInFileOrder([&](uint32_t code, uint16_t) {
            if (!source.onlyCreated || inCreated(code))
                add(code);
        });
        return;
    }
    // A code that is no character of the code kind reads as U+0000: it would take the
    // glyph of U+0000 in a font that maps it, once for every such code.
    const bool throughUnicode = kind != kTableCodeUnicode && !m_doc.IsShiftJISFormat4();
    // The counter is wider than 16 bits and stops at 0xFFFE, so 0xFFFF is not tried. The filter
    // comes first because it spares the conversion and the glyph lookup for codes it rejects.
    for (uint32_t code = 0; code <= 0xFFFE; ++code) {
        if (source.onlyCreated && !inCreated(code))
            continue;
        // Code 0 is exempt because it really does convert to U+0000; for other codes the result 0
        // means there is no such character.
        if (throughUnicode && code != 0 && m_doc.CodeToUnicode(code, kind, m_doc.m_nFontKind) == 0)
            continue;
        const uint16_t glyph = m_doc.FindGlyphIndex(code, 0, kind, false);
        if (glyph != kListNoGlyph)
            m_rows.push_back({code, 0, glyph});
    }
}

uint16_t KvCharTableList::GlyphOf(const KvCharListRow& row) const
{
    // Asks the document again instead of using row.glyph, which is only the state at the time of
    // Fill, so a mapping changed since then shows without a refill.
    return m_doc.FindGlyphIndex(row.code, row.selector, RowCodeKind(), m_bVertical);
}

uint32_t KvCharTableList::DisplayCode(const KvCharListRow& row) const
{
    // Only text-file rows can differ from the list's code kind; the other rows were filled in it
    // and need no conversion.
    if (!m_bTextFile || m_nCodeKind == kTableCodeUnicode)
        return row.code;
    return m_nCodeKind == kTableCodeJIS ? m_doc.CodeToJIS(row.code, kTableCodeUnicode, m_doc.m_nFontKind)
                                        : m_doc.CodeToShiftJIS(row.code, kTableCodeUnicode, m_doc.m_nFontKind);
}

int KvCharTableList::ModifiedViewOf(uint16_t glyph) const
{
    if (glyph >= m_doc.m_arrCharTbl.size())
        return -1;
    const int owner = m_doc.m_arrCharTbl[glyph].m_nOwnerView;
    if (owner < 0 || size_t(owner) >= m_doc.m_arrViewData.size())
        return -1;
    const CCharData& view = m_doc.m_arrViewData[size_t(owner)].m_charData;
    // The view must still hold this very glyph and have changes; otherwise the caller falls back
    // to the document's metrics.
    return view.m_nGlyphIndex == glyph && view.m_bModified ? owner : -1;
}

int16_t KvCharTableList::LeftBearing(uint16_t glyph) const
{
    const int view = ModifiedViewOf(glyph);
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // The left side bearing of an edited glyph is the smallest x of its outline. When no bounds
    // can be had, the document's value is used.
    if (view >= 0 && GetOutlineBounds(m_doc.m_arrViewData[size_t(view)].m_charData.m_arrPoints, xMin, yMin, xMax, yMax))
        return xMin;
    return m_doc.GetLeftSideBearing(glyph);
}

int16_t KvCharTableList::TopBearing(uint16_t glyph, uint16_t verticalGlyph) const
{
    const int view = ModifiedViewOf(glyph);
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    if (view >= 0) {
        const CCharData& c = m_doc.m_arrViewData[size_t(view)].m_charData;
        // The distance from the vertical origin down to the outline's top: with m_nVertTop 880 and
        // yMax 800 the bearing is 80. The edit window is found through the row's glyph, while
        // verticalGlyph serves only the fallback below.
        if (GetOutlineBounds(c.m_arrPoints, xMin, yMin, xMax, yMax))
            return int16_t(c.m_nVertTop - yMax);
    }
    return m_doc.GetTopSideBearing(verticalGlyph);
}

uint16_t KvCharTableList::VerticalMetricsGlyph(const KvCharListRow& row, uint16_t glyph) const
{
    // In the vertical-forms mode the glyph is already the vertical one. Codes above 0xFFFF must
    // leave here because the search below uses 16 bits: 0x20B9F would be cut to 0x0B9F and could
    // match a different character.
    if (m_bVertical || row.code > 0xFFFF)
        return glyph;
    const CWordArray& codes = VerticalFormCodes();
    if (!std::binary_search(codes.begin(), codes.end(), uint16_t(row.code)))
        return glyph;
    const uint16_t vertical = m_doc.FindGlyphIndex(row.code, 0, RowCodeKind(), true);
    return vertical != kListNoGlyph ? vertical : glyph;
}

QString KvCharTableList::CellText(size_t at, int column) const
{
    if (at >= m_rows.size())
        return {};
    const KvCharListRow& row = m_rows[at];
    const uint16_t glyph = GlyphOf(row);
    if (glyph == kListNoGlyph)
        return {};
    switch (column) {
    case kListColumnGlyph: return QString::number(glyph);
    case kListColumnCode: {
        const uint32_t code = DisplayCode(row);
        // A text-file character without a counterpart in the list's code kind converts to 0 and
        // shows an empty code cell.
        if (code == 0)
            return {};
        // Hexadecimal in capitals, with the selector after a space: code 0x845B with selector
        // 0xE0100 reads "845B E0100".
        return row.selector ? QStringLiteral("%1 %2").arg(code, 0, 16).arg(row.selector, 0, 16).toUpper()
                            : QString::number(code, 16).toUpper();
    }
    case kListColumnChar:
        return CodePointsToUTF16(m_doc.CodeToUnicode(row.code, RowCodeKind(), m_doc.m_nFontKind), row.selector);
    case kListColumnAdvance: return QString::number(m_doc.GetAdvanceWidth(glyph));
    case kListColumnLeftBearing: return QString::number(LeftBearing(glyph));
    case kListColumnAdvanceHeight:
        return HasVmtx() ? QString::number(m_doc.GetAdvanceHeight(VerticalMetricsGlyph(row, glyph))) : QString();
    case kListColumnTopBearing:
        return HasVmtx() ? QString::number(TopBearing(glyph, VerticalMetricsGlyph(row, glyph))) : QString();
    default: return {};
    }
}

// The numeric counterpart of CellText: sorting by numbers puts advance 900 before 1000, which
// sorting by text would not.
int64_t KvCharTableList::SortKey(size_t at, int column) const
{
    if (at >= m_rows.size())
        return 0;
    const KvCharListRow& row = m_rows[at];
    const uint16_t glyph = GlyphOf(row);
    if (glyph == kListNoGlyph)
        return 0;
    switch (column) {
    case kListColumnGlyph: return glyph;
    case kListColumnCode: {
        int64_t code = DisplayCode(row);
        // Only in the text-file mode does 0 stand for a missing code; elsewhere it is the code
        // itself and sorts first.
        if (m_bTextFile && code == 0)
            code = kNoCodeSortsLast;
        return CodeAndSelectorKey(code, row.selector);
    }
    case kListColumnChar:
        return CodeAndSelectorKey(m_doc.CodeToUnicode(row.code, RowCodeKind(), m_doc.m_nFontKind), row.selector);
    case kListColumnAdvance: return m_doc.GetAdvanceWidth(glyph);
    case kListColumnLeftBearing: return LeftBearing(glyph);
    case kListColumnAdvanceHeight: return m_doc.GetAdvanceHeight(VerticalMetricsGlyph(row, glyph));
    case kListColumnTopBearing: return TopBearing(glyph, VerticalMetricsGlyph(row, glyph));
    default: return 0;
    }
}

void KvCharTableList::Sort(int column, bool ascending)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // Keys once per row: a comparison must not look metrics up again.
    std::vector<int64_t> keys(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        keys[i] = SortKey(i, column);
    // Row numbers are sorted instead of rows, so the keys can stay in place: keys 30, 10, 20 give
    // the ascending order 1, 2, 0.
    std::vector<uint32_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0u);
    // Descending has its own comparison because reversing the ascending result would also reverse
    // equal rows. Keys 5, 7, 5 give 1, 0, 2 here; a reversal would give 1, 2, 0.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    else
        std::stable_sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) { return keys[a] > keys[b]; });
    std::vector<KvCharListRow> sorted;
    sorted.reserve(m_rows.size());
    for (const uint32_t i : order)
        sorted.push_back(m_rows[i]);
    m_rows = std::move(sorted);
}

int KvCharTableList::FindRow(uint32_t code, uint32_t selector, int32_t codeKind) const
{
    const int32_t kind = RowCodeKind();
    if (codeKind != kind) {
        code = kind == kTableCodeUnicode ? m_doc.CodeToUnicode(code, codeKind, m_doc.m_nFontKind)
               : kind == kTableCodeJIS   ? m_doc.CodeToJIS(code, codeKind, m_doc.m_nFontKind)
                                         : m_doc.CodeToShiftJIS(code, codeKind, m_doc.m_nFontKind);
        // No counterpart in the rows' code kind. Searching on with 0 could find the row of code 0
        // instead.
        if (code == 0)
            return -1;
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].code == code && m_rows[i].selector == selector)
            return int(i);
    return -1;
}

int KvCharTableList::FindBlockRow(uint32_t code) const
{
    // The code must already be in the rows' code kind; unlike FindRow, nothing is converted here.
    if (m_rows.empty())
        return -1;
    // The first row, in code order, whose code is not below the block's.
    int best = -1;
    uint32_t bestCode = 0;
    // All rows are scanned because the list may be sorted by another column. With codes 0x50,
    // 0x30, 0x40 and a block at 0x35 the result is row 2 (0x40); a block at 0x60 falls through to
    // row 0 (0x50). Of equal codes the first row wins.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const uint32_t c = m_rows[i].code;
        if (c >= code && (best < 0 || c < bestCode)) {
            best = int(i);
            bestCode = c;
        }
    }
    if (best >= 0)
        return best;
    // Every code is smaller: the last in code order.
    size_t last = 0;
    for (size_t i = 1; i < m_rows.size(); ++i)
        if (m_rows[i].code > m_rows[last].code)
            last = i;
    return int(last);
}
