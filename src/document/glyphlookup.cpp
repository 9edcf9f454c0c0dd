// Character code to glyph index through the font's cmap (with variation sequences
// and vertical substitutes), and the reverse map from glyph index to code: which
// subtable answers, which kind of code it takes, the glyphs of the font only, and the
// vertical forms. Each format's own lookup and walk are the table's
// (fontfile/cmapformat*.h), which check every position they compute, so a damaged
// subtable gives "no glyph", never a stray read.

#include "platform/checkedarray.h"
#include "platform/largebuffer.h"
#include "document/kanveldoc.h"

#include <algorithm>

namespace {

constexpr uint32_t kSpace = 0x20;

bool RecordIs(const sfnt_cmap& cmap, int recordIndex, uint16_t platformID, uint16_t encodingID)
{
    if (!IsValidIndex(recordIndex, cmap.encodingRecords.size()))
        return false;
    const sfnt_cmap_EncodingRecord& r = cmap.encodingRecords[size_t(recordIndex)];
    return r.platformID == platformID && r.encodingID == encodingID;
}

// Whether the kept format-2 subtable holds Shift-JIS codes: a Windows Shift-JIS or a
// Macintosh Japanese one. Inline: a call here would cost every lookup of
// FindGlyphIndex the registers it keeps across calls.
inline bool IsShiftJISFormat2(const sfnt_cmap& cmap)
{
    return RecordIs(cmap, cmap.format2Record, 3, 2) || RecordIs(cmap, cmap.format2Record, 1, 1);
}

// The vertical substitute of every glyph (kNoGlyph for none), as GetVerticalGlyph
// gives it, built in one pass over the pairs.
std::vector<uint16_t> VerticalSubstitutes(const CKanvelDoc& doc)
{
    const size_t numGlyphs = doc.m_maxp.numGlyphs;
    std::vector<uint16_t> vert = PresentVector<uint16_t>(numGlyphs, kNoGlyph);
    auto fill = [&](const auto& pairs, auto glyphOf, auto vertOf) {
        // Backwards, so that the first pair of a glyph is the one that stays.
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
            if (glyphOf(*it) < numGlyphs)
                vert[glyphOf(*it)] = vertOf(*it);
        }
    };
    if (doc.HasTable(kSlotMort)) {
        if (doc.m_bLargeMort) {
            // Searched by halving: what the halving finds is the substitute.
            for (size_t g = 0; g < numGlyphs; ++g)
                vert[g] = doc.GetVerticalGlyph(uint16_t(g));
            return vert;
        }
        fill(doc.m_mort.pairs, [](const sfnt_mort_Pair& p) { return size_t(p.glyph); },
             [](const sfnt_mort_Pair& p) { return p.vertGlyph; });
    } else if (doc.HasTable(kSlotGSUB)) {
        fill(doc.m_gsub.vertPairs, [](const CLMT_vert& p) { return size_t(p.glyph); },
             [](const CLMT_vert& p) { return p.vertGlyph; });
    }
    for (uint16_t& v : vert) {
        if (v >= numGlyphs)
            v = kNoGlyph;
    }
    return vert;
}

} // namespace

uint16_t CKanvelDoc::FindGlyphIndex(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical) const
{
    return FindGlyphIndex(code, variationSelector, codeType, vertical, m_nFontKind);
}

uint16_t CKanvelDoc::FindGlyphIndex(uint32_t code, uint32_t variationSelector, int32_t codeType, bool vertical,
                                    int32_t fontKind) const
{
    uint16_t glyph = kNoGlyph;
    if (codeType == kCodeTypeUnicode && variationSelector != 0) {
        // The document's sequences (BuildUnicodeIVSList), never the cmap subtables.
        glyph = FindIVSGlyphIndex(code, variationSelector);
    } else if (m_cmap.hasFormat12) {
        glyph = m_cmap.format12.Lookup(CodeToUnicode(code, codeType, fontKind));
    } else if (m_cmap.hasFormat4) {
        const uint32_t c = IsShiftJISFormat4() ? CodeToShiftJIS(code, codeType, fontKind)
                                               : CodeToUnicode(code, codeType, fontKind);
        glyph = m_cmap.format4.Lookup(c, m_bCmap4InnerEndCode != 0);
    } else if (m_cmap.hasFormat2) {
        const uint32_t c = IsShiftJISFormat2(m_cmap) ? CodeToShiftJIS(code, codeType, fontKind)
                                                     : CodeToUnicode(code, codeType, fontKind);
        glyph = m_cmap.format2.Lookup(c);
    } else {
        return kNoGlyph;
    }
    if (glyph >= m_maxp.numGlyphs)
        return kNoGlyph;
    return vertical ? GetVerticalGlyph(glyph) : glyph;
}

uint16_t CKanvelDoc::GetVerticalGlyph(uint16_t glyphIndex) const
{
    if (glyphIndex >= m_maxp.numGlyphs)
        return kNoGlyph;
    uint16_t vert = kNoGlyph;
    if (HasTable(kSlotMort)) {
        const std::vector<sfnt_mort_Pair>& pairs = m_mort.pairs;
        if (m_bLargeMort) {
            // More than 9999 pairs are sorted by glyph.
            const auto it = std::lower_bound(pairs.begin(), pairs.end(), glyphIndex,
                                             [](const sfnt_mort_Pair& p, uint16_t g) { return p.glyph < g; });
            if (it != pairs.end() && it->glyph == glyphIndex)
                vert = it->vertGlyph;
        } else {
            const auto it = std::find_if(pairs.begin(), pairs.end(),
                                         [&](const sfnt_mort_Pair& p) { return p.glyph == glyphIndex; });
            if (it != pairs.end())
                vert = it->vertGlyph;
        }
    } else if (HasTable(kSlotGSUB)) {
        const std::vector<CLMT_vert>& pairs = m_gsub.vertPairs;
        const auto it = std::find_if(pairs.begin(), pairs.end(), [&](const CLMT_vert& p) { return p.glyph == glyphIndex; });
        if (it != pairs.end())
            vert = it->vertGlyph;
    }
    return vert < m_maxp.numGlyphs ? vert : kNoGlyph;
}

bool CKanvelDoc::HasVerticalGlyph(uint16_t glyphIndex) const
{
    // One rule for every table: a pair whose substitute is no glyph of the font does
    // not count, so that a glyph said to have a substitute always has one to read.
    return GetVerticalGlyph(glyphIndex) != kNoGlyph;
}

void CKanvelDoc::BuildGlyphToCodeMap()
{
    m_arrGlyphToCode.clear();
    if (!m_cmap.hasFormat12 && !m_cmap.hasFormat4 && !m_cmap.hasFormat2)
        return;
    const size_t numGlyphs = m_maxp.numGlyphs;
    const int32_t fontKind = m_nFontKind;
    std::vector<uint32_t> direct = PresentVector<uint32_t>(numGlyphs, 0);   // codes reaching a glyph directly
    std::vector<uint32_t> viaVertical = PresentVector<uint32_t>(numGlyphs, 0);
    const std::vector<uint16_t> vertOf = VerticalSubstitutes(*this);

    auto offerTo = [&](std::vector<uint32_t>& map, uint16_t glyph, uint32_t code) {
        uint32_t& recorded = map[glyph];
        if (recorded == 0 || code == kSpace
            || (CodeToShiftJIS(recorded, kCodeTypeUnicode, fontKind) == 0
                && CodeToShiftJIS(code, kCodeTypeUnicode, fontKind) != 0)) {
            recorded = code;
        }
    };
    auto offer = [&](uint32_t code, uint16_t glyph) {
        if (code == 0 || glyph >= numGlyphs)
            return;
        offerTo(direct, glyph, code);
        if (vertOf[glyph] != kNoGlyph)
            offerTo(viaVertical, vertOf[glyph], code);
    };

    // Every code the subtable names (format 4: of every segment, whether or not the
    // lookup reaches it; format 12: in the order the file lists its groups, since among
    // the codes of one glyph the first listed stays); a Shift-JIS cmap's codes are
    // recorded as Unicode.
    auto offerFrom = [&](bool shiftJIS) {
        return [&, shiftJIS](uint32_t code, uint16_t glyph) {
            offer(shiftJIS ? CodeToUnicode(code, kCodeTypeShiftJIS, fontKind) : code, glyph);
        };
    };
    if (m_cmap.hasFormat12)
        m_cmap.format12.ForEachMappingInFileOrder(offer);
    else if (m_cmap.hasFormat4)
        m_cmap.format4.ForEachMapping(offerFrom(IsShiftJISFormat4()));
    else
        m_cmap.format2.ForEachMapping(offerFrom(IsShiftJISFormat2(m_cmap)));

    for (size_t g = 0; g < numGlyphs; ++g) {
        if (direct[g] != 0)
            viaVertical[g] = direct[g];
    }
    m_arrGlyphToCode = std::move(viaVertical);
}

uint32_t CKanvelDoc::GetCodeOfGlyph(uint16_t glyphIndex) const
{
    if (glyphIndex >= m_maxp.numGlyphs || glyphIndex >= m_arrGlyphToCode.size())
        return 0;
    return m_arrGlyphToCode[glyphIndex];
}

bool CKanvelDoc::HasCmapEncoding(uint16_t platformID, uint16_t encodingID) const
{
    return std::any_of(m_cmap.encodingRecords.begin(), m_cmap.encodingRecords.end(),
                       [&](const sfnt_cmap_EncodingRecord& r) { return r.platformID == platformID && r.encodingID == encodingID; });
}

void CKanvelDoc::CheckCmap4EndCodes()
{
    // Format 12 answers first, so format 4 is never searched then.
    m_bCmap4InnerEndCode = m_cmap.hasFormat4 && !m_cmap.hasFormat12 && m_cmap.format4.HasInnerEndCode() ? 1 : 0;
}
