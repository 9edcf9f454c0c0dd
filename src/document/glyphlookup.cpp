// Character code to glyph index through the font's cmap (with variation sequences
// and vertical substitutes), and the reverse map from glyph index to code.
//
// The cmap arrays come from the font file: every position computed from them
// (idRangeOffset of format 4, the subheader words of format 2) is checked against
// the array it indexes, so a damaged subtable gives "no glyph", never a stray read.

#include "platform/checkedarray.h"
#include "document/kanveldoc.h"
#include "platform/sortedarrays.h"

#include <algorithm>

namespace {

constexpr uint32_t kLastUnicode = 0x10FFFF;
constexpr uint32_t kSpace = 0x20;

// Format 2 as 16-bit words: format, length, language, the 256 subHeaderKeys, then the
// subheaders of four words each (firstCode, entryCount, idDelta, idRangeOffset).
constexpr size_t kFormat2SubHeadersWord = 3 + 256;
constexpr size_t kFormat2SubHeaderWords = 4;
constexpr size_t kFormat2RangeOffsetField = 3;

bool RecordIs(const sfnt_cmap& cmap, int recordIndex, uint16_t platformID, uint16_t encodingID)
{
    if (!IsValidIndex(recordIndex, cmap.encodingRecords.size()))
        return false;
    const sfnt_cmap_EncodingRecord& r = cmap.encodingRecords[size_t(recordIndex)];
    return r.platformID == platformID && r.encodingID == encodingID;
}

// The number of segments whose four arrays all exist (a hand-filled table may be short).
size_t UsableSegments(const sfnt_cmap_Format4& t)
{
    return std::min({t.SegCount(), t.endCode.size(), t.startCode.size(), t.idDelta.size(),
                     t.idRangeOffsetAndGlyphIdArray.size()});
}

// The glyph of code c in segment i, which holds it; kNoGlyph when the glyph id array
// has 0 there or the position lies outside the array.
uint16_t Format4SegmentGlyph(const sfnt_cmap_Format4& t, size_t i, uint32_t c)
{
    const uint16_t rangeOffset = t.idRangeOffsetAndGlyphIdArray[i];
    if (rangeOffset == 0)
        return uint16_t(c + t.idDelta[i]);   // modulo 65536
    const size_t word = i + rangeOffset / 2 + (c - t.startCode[i]);
    if (word >= t.idRangeOffsetAndGlyphIdArray.size())
        return kNoGlyph;
    const uint16_t g = t.idRangeOffsetAndGlyphIdArray[word];
    return g == 0 ? kNoGlyph : uint16_t(g + t.idDelta[i]);
}

uint16_t Format4Glyph(const sfnt_cmap_Format4& t, uint32_t c, bool innerEndCode)
{
    // Format 4 holds 16-bit codes: a larger one is not in it (never its low 16 bits).
    if (c > 0xFFFF)
        return kNoGlyph;
    const size_t count = UsableSegments(t);
    size_t i = 0;
    if (innerEndCode) {
        // A 0xFFFF end code before the last segment: the segments after it are unsorted
        // leftovers, so the search stops there.
        for (; i < count; ++i) {
            if (t.endCode[i] == 0xFFFF)
                return kNoGlyph;
            if (t.endCode[i] >= c)
                break;
        }
    } else {
        i = size_t(LowerBoundWord(t.endCode.data(), qsizetype(count), uint16_t(c)));
    }
    if (i >= count || t.endCode[i] == 0xFFFF || t.startCode[i] > c)
        return kNoGlyph;
    return Format4SegmentGlyph(t, i, c);
}

uint16_t Format2Glyph(const sfnt_cmap_Format2& t, uint32_t c)
{
    if (c > 0xFFFF)
        return kNoGlyph;
    const uint32_t high = c >> 8;
    const uint32_t low = c & 0xFF;
    const size_t k = t.subHeaderKeys[high] / 8;
    // Subheader 0 serves the one-byte codes only.
    if (k == 0 && high != 0)
        return kNoGlyph;
    if (k >= t.subHeaders.size())
        return kNoGlyph;
    const sfnt_cmap_Format2_SubHeader& sh = t.subHeaders[k];
    if (low < sh.firstCode || low >= uint32_t(sh.firstCode) + sh.entryCount)
        return kNoGlyph;
    // idRangeOffset counts bytes from its own field to the run's first glyph id.
    const size_t word = kFormat2SubHeadersWord + kFormat2SubHeaderWords * k + kFormat2RangeOffsetField
                        + sh.idRangeOffset / 2 + (low - sh.firstCode);
    if (word >= t.words.size())
        return kNoGlyph;
    const uint16_t g = t.words[word];
    return g == 0 ? kNoGlyph : uint16_t(g + sh.idDelta);
}

// A variation sequence straight from cmap format 14: a default-UVS sequence takes the
// base character's own glyph, a UVS mapping its glyph; kNoGlyph when the sequence is
// not in the subtable.
uint16_t Format14Glyph(const CKanvelDoc& doc, uint32_t base, uint32_t selector, int32_t fontKind)
{
    if (!doc.m_cmap.hasFormat14)
        return kNoGlyph;
    for (const sfnt_cmap_Format14_VarSelectorRecords& r : doc.m_cmap.format14.records) {
        if (r.varSelector != selector)
            continue;
        // Both lists are sorted by code point in a sound font; a damaged one at worst
        // misses a sequence.
        const auto range = std::upper_bound(r.defaultUVS.begin(), r.defaultUVS.end(), base,
                                            [](uint32_t cp, const sfnt_cmap_Format14_UnicodeValueRange& v) {
                                                return cp < v.startUnicodeValue;
                                            });
        if (range != r.defaultUVS.begin()) {
            const sfnt_cmap_Format14_UnicodeValueRange& v = *(range - 1);
            if (base - v.startUnicodeValue <= v.additionalCount)
                return doc.FindGlyphIndex(base, 0, kCodeTypeUnicode, false, fontKind);
        }
        const auto mapping = std::lower_bound(r.nonDefaultUVS.begin(), r.nonDefaultUVS.end(), base,
                                              [](const sfnt_cmap_Format14_UVSMapping& m, uint32_t cp) {
                                                  return m.unicodeValue < cp;
                                              });
        if (mapping != r.nonDefaultUVS.end() && mapping->unicodeValue == base)
            return mapping->glyphID;
        return kNoGlyph;
    }
    return kNoGlyph;
}

// The vertical substitute of every glyph (kNoGlyph for none), as GetVerticalGlyph
// gives it, built in one pass over the pairs.
std::vector<uint16_t> VerticalSubstitutes(const CKanvelDoc& doc)
{
    const size_t numGlyphs = doc.m_maxp.numGlyphs;
    std::vector<uint16_t> vert(numGlyphs, kNoGlyph);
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
        glyph = FindIVSGlyphIndex(code, variationSelector);
        // The IVS list leaves out a base with a single sequence; the font still maps it.
        if (glyph == kNoGlyph)
            glyph = Format14Glyph(*this, code, variationSelector, fontKind);
    } else if (m_cmap.hasFormat12) {
        glyph = m_cmap.format12.Lookup(CodeToUnicode(code, codeType, fontKind));
    } else if (m_cmap.hasFormat4) {
        const uint32_t c = IsShiftJISFormat4() ? CodeToShiftJIS(code, codeType, fontKind)
                                               : CodeToUnicode(code, codeType, fontKind);
        glyph = Format4Glyph(m_cmap.format4, c, m_bCmap4InnerEndCode != 0);
    } else if (m_cmap.hasFormat2) {
        const bool shiftJIS = RecordIs(m_cmap, m_cmap.format2Record, 3, 2) || RecordIs(m_cmap, m_cmap.format2Record, 1, 1);
        const uint32_t c = shiftJIS ? CodeToShiftJIS(code, codeType, fontKind) : CodeToUnicode(code, codeType, fontKind);
        glyph = Format2Glyph(m_cmap.format2, c);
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
    std::vector<uint32_t> direct(numGlyphs, 0);   // codes reaching a glyph directly
    std::vector<uint32_t> viaVertical(numGlyphs, 0);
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

    if (m_cmap.hasFormat12) {
        // Each code is visited once however the groups overlap or how large they claim
        // to be: groups in order of their start, each clipped to the codes after the
        // previous ones and to the Unicode range. Sorted groups of a sound font keep
        // their cmap order.
        std::vector<sfnt_cmap_Format12_Group> groups = m_cmap.format12.groups;
        std::stable_sort(groups.begin(), groups.end(), [](const sfnt_cmap_Format12_Group& a, const sfnt_cmap_Format12_Group& b) {
            return a.startCharCode < b.startCharCode;
        });
        uint64_t next = 0;   // first code no group has visited
        for (const sfnt_cmap_Format12_Group& g : groups) {
            const uint64_t first = std::max<uint64_t>(g.startCharCode, next);
            const uint64_t last = std::min<uint64_t>(g.endCharCode, kLastUnicode);
            for (uint64_t code = first; code <= last; ++code) {
                const uint16_t glyph = uint16_t(g.startGlyphID + uint32_t(code - g.startCharCode));   // modulo 65536
                offer(uint32_t(code), glyph);
            }
            next = std::max<uint64_t>(next, last + 1);
        }
    } else if (m_cmap.hasFormat4) {
        // The codes FindGlyphIndex reaches, each once: a code belongs to the first
        // segment whose end code is not below it; a segment ending at 0xFFFF gives no
        // glyph and none after it is reached.
        const sfnt_cmap_Format4& t = m_cmap.format4;
        const bool shiftJIS = IsShiftJISFormat4();
        const size_t count = UsableSegments(t);
        uint32_t next = 0;
        for (size_t i = 0; i < count && t.endCode[i] != 0xFFFF; ++i) {
            const uint32_t end = t.endCode[i];
            for (uint32_t c = std::max<uint32_t>(t.startCode[i], next); c <= end; ++c) {
                const uint16_t glyph = Format4SegmentGlyph(t, i, c);
                offer(shiftJIS ? CodeToUnicode(c, kCodeTypeShiftJIS, fontKind) : c, glyph);
            }
            next = std::max(next, end + 1);
        }
    } else {
        const sfnt_cmap_Format2& t = m_cmap.format2;
        const bool shiftJIS = RecordIs(m_cmap, m_cmap.format2Record, 3, 2) || RecordIs(m_cmap, m_cmap.format2Record, 1, 1);
        for (uint32_t high = 0; high < 256; ++high) {
            const size_t k = t.subHeaderKeys[high] / 8;
            if ((k == 0 && high != 0) || k >= t.subHeaders.size())
                continue;
            const sfnt_cmap_Format2_SubHeader& sh = t.subHeaders[k];
            // Only the low byte addresses the run: entries past 0xFF are unreachable.
            const uint32_t last = std::min<uint32_t>(uint32_t(sh.firstCode) + sh.entryCount, 0x100);
            for (uint32_t low = sh.firstCode; low < last; ++low) {
                const uint32_t code = high << 8 | low;
                const uint16_t glyph = Format2Glyph(t, code);
                offer(shiftJIS ? CodeToUnicode(code, kCodeTypeShiftJIS, fontKind) : code, glyph);
            }
        }
    }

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
    m_bCmap4InnerEndCode = 0;
    if (!m_cmap.hasFormat4 || m_cmap.hasFormat12)
        return;
    const std::vector<uint16_t>& ends = m_cmap.format4.endCode;
    const size_t count = std::min(m_cmap.format4.SegCount(), ends.size());
    const auto first = std::find(ends.begin(), ends.begin() + qsizetype(count), uint16_t(0xFFFF));
    if (first == ends.begin() + qsizetype(count))
        return;
    if (std::any_of(first + 1, ends.begin() + qsizetype(count), [](uint16_t e) { return e != 0xFFFF; }))
        m_bCmap4InnerEndCode = 1;
}

uint16_t LookupCmapFormat12Glyph(const CKanvelDoc& doc, uint32_t code)
{
    return doc.m_cmap.format12.Lookup(code);
}
