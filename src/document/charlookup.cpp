// What the document answers about characters: whether a code has a glyph or an
// outline, the variation sequences of a base character, and the classification of
// an opened font (native code type, font kind, code range, symbol and EUDC traits).

#include "platform/checkedarray.h"
#include "document/documentframe.h"
#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "fontfile/opentypeids.h"

#include <algorithm>

namespace {

constexpr uint32_t kLastUnicode = 0x10FFFF;
constexpr uint32_t kSymbolFirst = 0xF021;
constexpr uint32_t kSymbolLast = 0xF0FF;
constexpr uint32_t kPrivateUseFirst = 0xE000;
constexpr uint32_t kPrivateUseLast = 0xF8FF;

// OS/2 ulCodePageRange1 with only bit 17 (code page 932, Japanese).
constexpr uint32_t kCodePageJapaneseOnly = 0x00020000;

std::vector<CUnicodeIVS>::const_iterator FindBase(const std::vector<CUnicodeIVS>& list, uint32_t base)
{
    const auto it = std::lower_bound(list.begin(), list.end(), base,
                                     [](const CUnicodeIVS& e, uint32_t cp) { return e.m_nCodePoint < cp; });
    return it != list.end() && it->m_nCodePoint == base ? it : list.end();
}

const CIVSVariationSelectorInfo* FindSequence(const std::vector<CUnicodeIVS>& list, uint32_t base, uint32_t selector)
{
    const auto it = FindBase(list, base);
    if (it == list.end())
        return nullptr;
    for (const CIVSVariationSelectorInfo& info : it->m_arrSelectors) {
        if (info.m_nVariationSelector == selector)
            return &info;
    }
    return nullptr;
}

} // namespace

bool CKanvelDoc::HasGlyphForCode(uint32_t code, uint32_t variationSelector, int32_t codeType, int32_t fontKind) const
{
    const int32_t kind = fontKind == -1 ? m_nFontKind : fontKind;
    if (FindGlyphIndex(code, variationSelector, codeType, false, kind) == kNoGlyph)
        return false;
    if (codeType == kCodeTypeShiftJIS || codeType == kCodeTypeJIS) {
        // A Shift-JIS or JIS code must also stand for a character, unless the font's
        // own cmap is a Shift-JIS one (whose codes need no Unicode value).
        if (!IsShiftJISFormat4() && CodeToUnicode(code, codeType, kind) == 0)
            return false;
    }
    return true;
}

bool CKanvelDoc::GlyphHasOutline(uint16_t glyphIndex) const
{
    if (glyphIndex >= m_maxp.numGlyphs || size_t(glyphIndex) + 1 >= m_loca.offsets.size())
        return false;
    return m_loca.offsets[glyphIndex] != m_loca.offsets[size_t(glyphIndex) + 1];
}

std::optional<std::span<const CGlyphPoint>> CKanvelDoc::UnsavedGlyphOutline(uint16_t glyphIndex) const
{
    if (glyphIndex >= m_arrCharTbl.size())
        return std::nullopt;
    const CCharTblData& record = m_arrCharTbl[glyphIndex];
    // The view state a glyph was opened in keeps its edits until the font is saved,
    // whether or not they were committed to the store since; the store's own edits
    // are those written without a window.
    const int32_t owner = record.m_nOwnerView;
    if (owner >= 0 && size_t(owner) < m_arrViewData.size()) {
        const CCharData& chr = m_arrViewData[size_t(owner)].m_charData;
        if (chr.m_nGlyphIndex == glyphIndex && chr.m_bModified)
            return std::span<const CGlyphPoint>(chr.m_arrPoints);
    }
    if (record.m_bModified)
        return record.m_arrPoints.Span();
    return std::nullopt;
}

bool CKanvelDoc::GlyphHasCurrentOutline(uint16_t glyphIndex) const
{
    if (glyphIndex >= m_maxp.numGlyphs)
        return false;
    if (const auto unsaved = UnsavedGlyphOutline(glyphIndex))
        return !unsaved->empty();
    return GlyphHasOutline(glyphIndex);
}

bool CKanvelDoc::HasOutlineForCode(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical) const
{
    if (!HasGlyphForCode(code, variationSelector, codeType))
        return false;
    const uint16_t glyph = FindGlyphIndex(code, variationSelector, codeType, vertical);
    return glyph != kNoGlyph && GlyphHasCurrentOutline(glyph);
}

bool CKanvelDoc::HasSavedOutlineForCode(uint32_t code, uint32_t variationSelector, int32_t codeType,
                                        bool vertical) const
{
    if (!HasGlyphForCode(code, variationSelector, codeType))
        return false;
    const uint16_t glyph = FindGlyphIndex(code, variationSelector, codeType, vertical);
    return glyph != kNoGlyph && GlyphHasOutline(glyph);
}

bool CKanvelDoc::FindUnicodeIVS(uint32_t baseCode, std::vector<CIVSVariationSelectorInfo>& selectors) const
{
    const auto it = FindBase(m_arrUnicodeIVS, baseCode);
    if (it == m_arrUnicodeIVS.end())
        return false;
    selectors = it->m_arrSelectors;
    return true;
}

uint16_t CKanvelDoc::FindIVSGlyphIndex(uint32_t baseCode, uint32_t variationSelector) const
{
    const CIVSVariationSelectorInfo* info = FindSequence(m_arrUnicodeIVS, baseCode, variationSelector);
    if (!info)
        info = FindSequence(m_arrSingleIVS, baseCode, variationSelector);
    return info ? uint16_t(info->m_nGlyphIndex & 0xFFFF) : kNoGlyph;
}

bool CKanvelDoc::HasIVSGlyph(uint32_t baseCode, uint32_t variationSelector) const
{
    return FindIVSGlyphIndex(baseCode, variationSelector) != kNoGlyph;
}

int32_t CKanvelDoc::IsDefaultUVS(uint32_t baseCode, uint32_t variationSelector) const
{
    const CIVSVariationSelectorInfo* info = FindSequence(m_arrUnicodeIVS, baseCode, variationSelector);
    if (!info)
        info = FindSequence(m_arrSingleIVS, baseCode, variationSelector);
    return info ? info->m_bDefault : 0;
}

void CKanvelDoc::DetectNativeCodeType()
{
    m_nNativeCodeType = kCodeTypeUnicode;
    for (const sfnt_cmap_EncodingRecord& r : m_cmap.encodingRecords) {
        if (r.platformID != kPlatformWindows)
            continue;
        if (r.encodingID == kWindowsEncodingUnicodeBmp) {
            m_nNativeCodeType = kCodeTypeUnicode;
            return;
        }
        if (r.encodingID == kWindowsEncodingShiftJIS)
            m_nNativeCodeType = kCodeTypeShiftJIS;
    }
}

bool CKanvelDoc::DetectFontKind()
{
    const auto windows = std::find_if(m_cmap.encodingRecords.begin(), m_cmap.encodingRecords.end(),
                                      [](const sfnt_cmap_EncodingRecord& r) { return r.platformID == kPlatformWindows; });
    if (windows != m_cmap.encodingRecords.end()) {
        switch (windows->encodingID) {
        case kWindowsEncodingSymbol:
            m_nFontKind = kFontKindSymbol;
            return true;
        case kWindowsEncodingUnicodeBmp: {
            // Kana, a private-use character, half-width katakana, the ideographic space or
            // a kanji of the first block make a Japanese font.
            auto has = [&](uint32_t u) { return HasGlyphForCode(u, 0, kCodeTypeUnicode, kFontKindJapanese); };
            bool japanese = has(0x3042) || has(0xE000) || has(0xFF71) || has(0x3000);
            for (uint32_t u = 0x4E00; !japanese && u <= 0x4EFE; ++u)
                japanese = has(u);
            const uint32_t first = uint32_t(m_nFirstCode);
            const uint32_t last = uint32_t(m_nLastCode);
            if (!japanese && first != 0 && last != 0 && first >= kPrivateUseFirst && last <= kPrivateUseLast)
                japanese = true;   // a font of private-use characters only (a gaiji font)
            if (!japanese && last >= 0x20000)
                japanese = true;
            m_nFontKind = japanese ? kFontKindJapanese : kFontKindWestern;
            return true;
        }
        case kWindowsEncodingShiftJIS:
        case kWindowsEncodingUnicodeFull:
            m_nFontKind = kFontKindJapanese;
            return true;
        default:
            break;
        }
    }
    for (uint32_t c = 0x21; c <= 0xFE; ++c) {
        if (HasGlyphForCode(c, 0, kCodeTypeUnicode, kFontKindWestern)) {
            m_nFontKind = kFontKindWestern;
            return true;
        }
    }
    for (uint32_t c = kSymbolFirst; c <= kSymbolLast; ++c) {
        if (HasGlyphForCode(c, 0, kCodeTypeUnicode, kFontKindSymbol)) {
            m_nFontKind = kFontKindSymbol;
            return true;
        }
    }
    return false;
}

void CKanvelDoc::UpdateCodeRange()
{
    // Codes beyond Unicode in a damaged group are kept within it, so that a walk over
    // the code range ends.
    if (m_cmap.hasFormat12 && !m_cmap.format12.groups.empty()) {
        m_nFirstCode = int32_t(std::min(m_cmap.format12.groups.front().startCharCode, kLastUnicode));
        m_nLastCode = int32_t(std::min(m_cmap.format12.groups.back().endCharCode, kLastUnicode));
        return;
    }
    // Format 4 needs a segment before the closing one.
    const sfnt_cmap_Format4& t = m_cmap.format4;
    const size_t segCount = std::min({t.SegCount(), t.startCode.size(), t.endCode.size()});
    if (m_cmap.hasFormat4 && segCount >= 2) {
        m_nFirstCode = t.startCode[0];
        m_nLastCode = t.endCode[segCount - 2];
        return;
    }
    m_nFirstCode = 1;
    m_nLastCode = 0xFFFE;
}

void CKanvelDoc::BuildUnicodeIVSList()
{
    if (!m_cmap.hasFormat14)
        return;
    // Every sequence in record order, then grouped by base with a stable sort: the same
    // list as adding them one by one (each base's selectors in the order met), without
    // an insertion into the middle of the list per sequence.
    struct Sequence {
        uint32_t base;
        CIVSVariationSelectorInfo info;
    };
    std::vector<Sequence> sequences;
    m_cmap.format14.ForEachSequence([&](uint32_t base, uint32_t selector, const sfnt_cmap_Format14_Match& match) {
        // A default sequence shows the base character's own glyph.
        if (match.kind == sfnt_cmap_Format14_Match::Default)
            sequences.push_back({base, CIVSVariationSelectorInfo(selector, FindGlyphIndex(base, 0, kCodeTypeUnicode, false), 1)});
        else
            sequences.push_back({base, CIVSVariationSelectorInfo(selector, match.glyphID, 0)});
    });
    std::stable_sort(sequences.begin(), sequences.end(),
                     [](const Sequence& a, const Sequence& b) { return a.base < b.base; });

    m_arrUnicodeIVS.clear();
    m_arrSingleIVS.clear();
    for (size_t i = 0; i < sequences.size();) {
        size_t end = i;
        while (end < sequences.size() && sequences[end].base == sequences[i].base)
            ++end;
        CUnicodeIVS entry(sequences[i].base);
        entry.m_arrSelectors.reserve(end - i);
        for (size_t k = i; k < end; ++k)
            entry.m_arrSelectors.push_back(sequences[k].info);
        // A base character with a single sequence is not listed as having variants, but
        // its sequence is still the font's: the glyph lookup finds it here, so that the
        // document answers for every sequence the font defines, and from one place.
        (end - i > 1 ? m_arrUnicodeIVS : m_arrSingleIVS).push_back(std::move(entry));
        i = end;
    }
}

void CKanvelDoc::AddUnicodeIVS(uint32_t baseCode, uint32_t variationSelector, uint16_t glyphIndex, int32_t isDefault)
{
    const CIVSVariationSelectorInfo info(variationSelector, glyphIndex, isDefault);
    const auto it = std::lower_bound(m_arrUnicodeIVS.begin(), m_arrUnicodeIVS.end(), baseCode,
                                     [](const CUnicodeIVS& e, uint32_t cp) { return e.m_nCodePoint < cp; });
    if (it != m_arrUnicodeIVS.end() && it->m_nCodePoint == baseCode) {
        it->m_arrSelectors.push_back(info);
        return;
    }
    CUnicodeIVS entry(baseCode);
    entry.m_arrSelectors.push_back(info);
    m_arrUnicodeIVS.insert(it, std::move(entry));
}

bool CKanvelDoc::HasEUDCStyleOS2Header() const
{
    if (m_os2.ulCodePageRange1 != kCodePageJapaneseOnly || m_os2.ulCodePageRange2 != 0)
        return false;
    return m_os2.usFirstCharIndex == m_os2.usLastCharIndex || (m_os2.usFirstCharIndex == 0 && m_os2.usLastCharIndex == 31);
}

bool CKanvelDoc::IsSymbolCmapEmpty() const
{
    if (!HasCmapEncoding(kPlatformWindows, kWindowsEncodingSymbol))
        return false;
    for (uint32_t c = kSymbolFirst; c <= kSymbolLast; ++c) {
        if (HasGlyphForCode(c, 0, kCodeTypeUnicode))
            return false;
    }
    return true;
}

bool CKanvelDoc::IsLinkedEUDCEditing() const
{
    const KvDocumentFrame& frame = CurrentDocumentFrame();
    return frame.IsEudcMode() && !frame.EudcDisplayName().isEmpty();
}

bool CKanvelDoc::IsShiftJISFormat4() const
{
    if (!m_cmap.hasFormat4 || !IsValidIndex(m_cmap.format4Record, m_cmap.encodingRecords.size()))
        return false;
    const sfnt_cmap_EncodingRecord& r = m_cmap.encodingRecords[size_t(m_cmap.format4Record)];
    return r.platformID == kPlatformWindows && r.encodingID == kWindowsEncodingShiftJIS;
}
