// Which characters have a vertical writing form, and the next and previous ones; and
// the state of the active edit window's outline.

#include "document/verticalforms.h"

#include "platform/checkedarray.h"
#include "document/documentframe.h"
#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "platform/sortedarrays.h"

#include <algorithm>
#include <array>

namespace {

// Both ends belong to the range, so a single character has first equal to last.
struct CodeRange {
    uint16_t first;
    uint16_t last;
};

// Punctuation, brackets, arrows, box drawing, small kana, the prolonged sound mark,
// squared words and full-width punctuation, in the list's own order.
constexpr CodeRange kUnicodeRanges[] = {
    {0x2010, 0x2010}, {0x2015, 0x2015}, {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2025, 0x2026}, {0x2190, 0x2193},
    {0x2225, 0x2225}, {0x2500, 0x2503}, {0x250C, 0x250C}, {0x250F, 0x2510}, {0x2513, 0x2514}, {0x2517, 0x2518},
    {0x251B, 0x251D}, {0x2520, 0x2520}, {0x2523, 0x2525}, {0x2528, 0x2528}, {0x252B, 0x252C}, {0x252F, 0x2530},
    {0x2533, 0x2534}, {0x2537, 0x2538}, {0x253B, 0x253C}, {0x253F, 0x253F}, {0x2542, 0x2542}, {0x254B, 0x254B},
    {0x3001, 0x3002}, {0x3008, 0x3011}, {0x3013, 0x301F}, {0x3030, 0x3030}, {0x3041, 0x3041}, {0x3043, 0x3043},
    {0x3045, 0x3045}, {0x3047, 0x3047}, {0x3049, 0x3049}, {0x3063, 0x3063}, {0x3083, 0x3083}, {0x3085, 0x3085},
    {0x3087, 0x3087}, {0x308E, 0x308E}, {0x3095, 0x3096}, {0x30A0, 0x30A1}, {0x30A3, 0x30A3}, {0x30A5, 0x30A5},
    {0x30A7, 0x30A7}, {0x30A9, 0x30A9}, {0x30C3, 0x30C3}, {0x30E3, 0x30E3}, {0x30E5, 0x30E5}, {0x30E7, 0x30E7},
    {0x30EE, 0x30EE}, {0x30F5, 0x30F6}, {0x30FC, 0x30FC}, {0x31F0, 0x31FF}, {0x32FF, 0x3357},
    {0x337F, 0x337F}, {0x337B, 0x337E},   // U+337F before U+337B-U+337E, as the list has always had it
    {0xFE45, 0xFE46}, {0xFF08, 0xFF09}, {0xFF0C, 0xFF0C}, {0xFF0E, 0xFF0E}, {0xFF1A, 0xFF1A}, {0xFF1D, 0xFF1D},
    {0xFF3B, 0xFF3B}, {0xFF3D, 0xFF3D}, {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF60}, {0xFFE3, 0xFFE3},
};

// The same kind of characters as Shift-JIS codes, ascending (NEC row 13 included).
constexpr CodeRange kShiftJISRanges[] = {
    {0x8141, 0x8144}, {0x8146, 0x8146}, {0x8150, 0x8151}, {0x815B, 0x815D}, {0x8160, 0x817A}, {0x8181, 0x8181},
    {0x81A8, 0x81AC}, {0x829F, 0x829F}, {0x82A1, 0x82A1}, {0x82A3, 0x82A3}, {0x82A5, 0x82A5}, {0x82A7, 0x82A7},
    {0x82C1, 0x82C1}, {0x82E1, 0x82E1}, {0x82E3, 0x82E3}, {0x82E5, 0x82E5}, {0x82EC, 0x82EC}, {0x8340, 0x8340},
    {0x8342, 0x8342}, {0x8344, 0x8344}, {0x8346, 0x8346}, {0x8348, 0x8348}, {0x8362, 0x8362}, {0x8383, 0x8383},
    {0x8385, 0x8385}, {0x8387, 0x8387}, {0x838E, 0x838E}, {0x8395, 0x8396}, {0x849F, 0x84BE}, {0x875F, 0x876E},
    {0x877E, 0x877E}, {0x8780, 0x8781}, {0x878D, 0x878F},
};

// Adds up last - first + 1 over the ranges at compile time: {0x2018, 0x2019} counts as 2 and
// {0x2010, 0x2010} as 1. The result sizes the array that Expand fills.
template <size_t N>
constexpr size_t CountCodes(const CodeRange (&ranges)[N])
{
    size_t count = 0;
    for (const CodeRange& r : ranges)
        count += size_t(r.last - r.first) + 1;
    return count;
}

// Writes out each code of the ranges, keeping the order of the table. Count has to be CountCodes
// of the same ranges: a smaller one would write past the array, which stops the compilation here,
// and a larger one would leave zeros at the end that look like codes.
template <size_t Count, size_t N>
constexpr std::array<uint16_t, Count> Expand(const CodeRange (&ranges)[N])
{
    std::array<uint16_t, Count> codes{};
    size_t i = 0;
    for (const CodeRange& r : ranges) {
        // The counter is wider than the codes, so a range ending at 0xFFFF would still end; a
        // 16-bit counter would wrap to 0 and go on.
        for (uint32_t c = r.first; c <= r.last; ++c)
            codes[i++] = uint16_t(c);
    }
    return codes;
}

constexpr auto kUnicodeList = Expand<CountCodes(kUnicodeRanges)>(kUnicodeRanges);
constexpr auto kShiftJISList = Expand<CountCodes(kShiftJISRanges)>(kShiftJISRanges);
// An edit to the range tables that changes the number of codes stops the build here; the header
// states the same two numbers and has to change with them.
static_assert(kUnicodeList.size() == 225);
static_assert(kShiftJISList.size() == 119);

// The Unicode list sorted, for membership tests.
constexpr auto kUnicodeSorted = [] {
    // Sorts a copy, because binary_search needs ascending order while kUnicodeList must keep
    // U+337F ahead of U+337B.
    auto sorted = kUnicodeList;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}();

bool InUnicodeList(uint32_t u)
{
    // The range test has to come before the cast: 0x13001 cut to 16 bits would be 0x3001 and would
    // be found in the list.
    return u <= 0xFFFF && std::binary_search(kUnicodeSorted.begin(), kUnicodeSorted.end(), uint16_t(u));
}

// A Unicode value as a code of the given type; the inverse of CodeToUnicode for the
// font's own code (a symbol font's code stands at U+F020-U+F0FF unless its symbol
// cmap is empty).
uint32_t UnicodeToCodeType(const CKanvelDoc& doc, uint32_t u, int32_t codeType, int32_t fontKind)
{
    switch (codeType) {
    case kCodeTypeShiftJIS:
        return doc.CodeToShiftJIS(u, kCodeTypeUnicode, fontKind);
    case kCodeTypeJIS:
        return doc.CodeToJIS(u, kCodeTypeUnicode, fontKind);
    case kCodeTypeFont:
        // For example, U+F041 becomes 0x41 in a symbol font. Values outside U+F020-U+F0FF are
        // returned unchanged, as they are for other kinds of font.
        if (fontKind == kFontKindSymbol && !doc.m_bSymbolCmapEmpty && u >= 0xF020 && u <= 0xF0FF)
            return u - 0xF000;
        return u;
    default:
        return u;
    }
}

// The codes (of the code type) of the glyphs that have a vertical substitute in the
// font's own tables, one per mort pair (else GSUB vertical pair) whose glyph has a
// code and a substitute; codes that do not convert are dropped.
std::vector<uint32_t> SubstituteCodes(const CKanvelDoc& doc, int32_t codeType, int32_t fontKind)
{
    // The codes come out in the order of the table's pairs, not in code order, and a code can
    // occur more than once, so callers that need an order sort the result themselves.
    std::vector<uint32_t> codes;
    // Takes one glyph through the steps glyph, Unicode value, code of the wanted type. A value of
    // 0 at either conversion means there is no code, so 0 never enters the result.
    auto add = [&](uint16_t glyph) {
        if (!doc.HasVerticalGlyph(glyph))
            return;
        const uint32_t u = doc.GetCodeOfGlyph(glyph);
        if (u == 0)
            return;
        if (const uint32_t code = UnicodeToCodeType(doc, u, codeType, fontKind))
            codes.push_back(code);
    };
    // The GSUB pairs are read only when there is no mort table; the two sources are not merged.
    // With neither table the result is empty.
    if (doc.HasTable(kSlotMort)) {
        for (const sfnt_mort_Pair& p : doc.m_mort.pairs)
            add(p.glyph);
    } else if (doc.HasTable(kSlotGSUB)) {
        for (const CLMT_vert& p : doc.m_gsub.vertPairs)
            add(p.glyph);
    }
    return codes;
}

bool IsUnicodeLike(int32_t codeType)
{
    return codeType == kCodeTypeUnicode || codeType == kCodeTypeFont;
}

} // namespace

std::span<const uint16_t> VerticalFormUnicodeList()
{
    return kUnicodeList;
}

std::span<const uint16_t> VerticalFormShiftJISList()
{
    return kShiftJISList;
}

bool CKanvelDoc::IsFullJapaneseFont() const
{
    // One character decides: the font counts as full Japanese when U+3042, the hiragana letter A,
    // has a glyph. The other methods choose by this answer between the built-in lists and the
    // font's own substitution tables.
    return FindGlyphIndex(0x3042, 0, kCodeTypeUnicode, true) != kNoGlyph;
}

// In a full Japanese font the character must be in the built-in list and have a glyph; the
// substitution tables are not consulted. In other fonts the glyph of the code itself must have a
// vertical substitute. A code without a Unicode value has no vertical form in either case.
bool CKanvelDoc::HasVerticalForm(uint32_t code, int32_t codeType, int32_t fontKind) const
{
    const uint32_t u = CodeToUnicode(code, codeType, fontKind);
    if (u == 0)
        return false;
    if (IsFullJapaneseFont())
        return InUnicodeList(u) && FindGlyphIndex(u, 0, kCodeTypeUnicode, true, fontKind) != kNoGlyph;
    return HasVerticalGlyph(FindGlyphIndex(code, 0, codeType, false, fontKind));
}

// Returns the vertical form that follows code, in the same code type, or 0 when there is none. The
// code passed in need not have a vertical form itself; it only marks the place to search from.
uint32_t CKanvelDoc::GetNextVerticalFormCode(uint32_t code, int32_t codeType, int32_t fontKind) const
{
    if (IsFullJapaneseFont()) {
        if (IsUnicodeLike(codeType)) {
            const uint32_t u = CodeToUnicode(code, codeType, fontKind);
            // The first larger entry in list order that has a glyph wins, so the order of the list
            // decides the result: from U+3357 the search meets U+337F before U+337B.
            for (const uint16_t entry : kUnicodeList) {
                if (entry > u && FindGlyphIndex(entry, 0, kCodeTypeUnicode, true, fontKind) != kNoGlyph)
                    return UnicodeToCodeType(*this, entry, codeType, fontKind);
            }
            return 0;
        }
        // Shift-JIS and JIS codes are both compared as Shift-JIS, the code the list is written in,
        // and a JIS caller gets the entry converted back. From 0x8144 the result is 0x8146, since
        // 0x8145 is not listed.
        const uint32_t sjis = CodeToShiftJIS(code, codeType, fontKind);
        for (const uint16_t entry : kShiftJISList) {
            if (entry > sjis)
                return codeType == kCodeTypeJIS ? CodeToJIS(entry, kCodeTypeShiftJIS, fontKind) : entry;
        }
        return 0;
    }
    std::vector<uint32_t> codes = SubstituteCodes(*this, codeType, fontKind);
    std::sort(codes.begin(), codes.end());
    // upper_bound passes over code itself and its repeats: with 0x3001, 0x3001, 0x3008 the code
    // after 0x3001 is 0x3008. It needs the sort above.
    const auto next = std::upper_bound(codes.begin(), codes.end(), code);
    return next == codes.end() ? 0 : *next;
}

// Mirror of GetNextVerticalFormCode: the same choice of list and the same conversions, searched
// backwards, with 0 when nothing comes before code.
uint32_t CKanvelDoc::GetPrevVerticalFormCode(uint32_t code, int32_t codeType, int32_t fontKind) const
{
    if (IsFullJapaneseFont()) {
        if (IsUnicodeLike(codeType)) {
            const uint32_t u = CodeToUnicode(code, codeType, fontKind);
            // Walks the list from its end, so the first smaller entry with a glyph is taken; from
            // U+FE45 the first candidate is U+337E.
            for (auto it = kUnicodeList.rbegin(); it != kUnicodeList.rend(); ++it) {
                if (*it < u && FindGlyphIndex(*it, 0, kCodeTypeUnicode, true, fontKind) != kNoGlyph)
                    return UnicodeToCodeType(*this, *it, codeType, fontKind);
            }
            return 0;
        }
        const uint32_t sjis = CodeToShiftJIS(code, codeType, fontKind);
        for (auto it = kShiftJISList.rbegin(); it != kShiftJISList.rend(); ++it) {
            if (*it < sjis)
                return codeType == kCodeTypeJIS ? CodeToJIS(*it, kCodeTypeShiftJIS, fontKind) : *it;
        }
        return 0;
    }
    std::vector<uint32_t> codes = SubstituteCodes(*this, codeType, fontKind);
    std::sort(codes.begin(), codes.end());
    // lower_bound finds the first code not below the given one, so the element before it is the
    // largest smaller code. When it is the first position, either no code is smaller or the list
    // is empty, and stepping back would leave the array.
    const auto atOrAbove = std::lower_bound(codes.begin(), codes.end(), code);
    return atOrAbove == codes.begin() ? 0 : *(atOrAbove - 1);
}

// Replaces the contents of codes. A full Japanese font yields the entries of the built-in list
// that have a glyph, in list order; other fonts yield their substitutes' codes, sorted and without
// repeats.
void CKanvelDoc::GetVerticalFormCodesUnicode(CWordArray& codes) const
{
    codes.clear();
    if (IsFullJapaneseFont()) {
        for (const uint16_t entry : kUnicodeList) {
            if (FindGlyphIndex(entry, 0, kCodeTypeUnicode, true) != kNoGlyph)
                codes.push_back(entry);
        }
        return;
    }
    // A word array holds the Basic Multilingual Plane only; a code above it is left out
    // rather than cut to a different character.
    for (const uint32_t code : SubstituteCodes(*this, kCodeTypeUnicode, m_nFontKind)) {
        if (code <= 0xFFFF)
            codes.push_back(uint16_t(code));
    }
    // std::unique removes only neighbouring repeats, so the sort has to come first.
    SortWordArray(codes, false);
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
}

void CKanvelDoc::GetVerticalFormCodesShiftJIS(CWordArray& codes) const
{
    codes.clear();
    if (IsFullJapaneseFont()) {
        for (const uint16_t entry : kShiftJISList) {
            // The entry is looked up directly as a Shift-JIS code, without going through the
            // Unicode list.
            if (FindGlyphIndex(entry, 0, kCodeTypeShiftJIS, true) != kNoGlyph)
                codes.push_back(entry);
        }
        return;
    }
    for (const uint32_t code : SubstituteCodes(*this, kCodeTypeShiftJIS, m_nFontKind))
        codes.push_back(uint16_t(code));   // Shift-JIS codes fit 16 bits
    SortWordArray(codes, false);
}

void CKanvelDoc::GetVerticalFormCodesJIS(CWordArray& codes) const
{
    codes.clear();
    if (IsFullJapaneseFont()) {
        for (const uint16_t entry : kShiftJISList) {
            // There is no separate JIS list: the glyph is looked up by the Shift-JIS entry, and
            // only an entry that has one is converted to JIS.
            if (FindGlyphIndex(entry, 0, kCodeTypeShiftJIS, true) != kNoGlyph)
                codes.push_back(uint16_t(CodeToJIS(entry, kCodeTypeShiftJIS, m_nFontKind)));
        }
        return;
    }
    for (const uint32_t code : SubstituteCodes(*this, kCodeTypeJIS, m_nFontKind))
        codes.push_back(uint16_t(code));   // JIS codes fit 16 bits
    SortWordArray(codes, false);
}

// Tells how the outline in the active edit window ends: 0 when it has no points, 1 when the last
// point closes its contour, 2 when the last contour is still open, and 3 when no view of this
// document is active.
int32_t CKanvelDoc::GetLastContourState() const
{
    const int32_t viewIndex = CurrentDocumentFrame().ActiveViewIndex(*this);
    // This test must precede the access to m_arrViewData, for which a negative index names no
    // element.
    if (viewIndex < 0)
        return 3;
    const std::vector<CGlyphPoint>& points = At(m_arrViewData, viewIndex).m_charData.m_arrPoints;
    if (points.empty())
        return 0;
    return (points.back().flags & kPointContourEnd) ? 1 : 2;
}
