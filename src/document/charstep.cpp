// Stepping to the next or previous character that has a glyph.

#include "document/kanveldoc.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Closed ranges of codes, sorted by their first code and merged.
using CodeRanges = std::vector<std::pair<uint32_t, uint32_t>>;

void SortAndMerge(CodeRanges& ranges)
{
    std::sort(ranges.begin(), ranges.end());
    CodeRanges merged;
    for (const auto& r : ranges) {
        if (r.first > r.second)
            continue;
        if (!merged.empty() && uint64_t(r.first) <= uint64_t(merged.back().second) + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    ranges = std::move(merged);
}

// The Unicode codes the cmap subtable the glyph lookup reads can map, as ranges: a
// step then walks these in order instead of trying every code of a large gap (every
// candidate is still checked by the lookup itself). Nothing when the lookup does not
// read Unicode codes (a Shift-JIS subtable, or format 2 alone).
bool UnicodeCandidateRanges(const CKanvelDoc& doc, CodeRanges& ranges)
{
    const sfnt_cmap& cmap = doc.m_cmap;
    ranges.clear();
    if (cmap.hasFormat12) {
        for (const sfnt_cmap_Format12_Group& g : cmap.format12.groups)
            ranges.emplace_back(g.startCharCode, std::min<uint32_t>(g.endCharCode, sfnt_cmap_Format12::kLastUnicode));
    } else if (cmap.hasFormat4 && !doc.IsShiftJISFormat4()) {
        const sfnt_cmap_Format4& f4 = cmap.format4;
        const size_t count = std::min({f4.UsableSegments(), f4.startCode.size(), f4.endCode.size()});
        for (size_t i = 0; i < count; ++i)
            ranges.emplace_back(f4.startCode[i], std::min<uint32_t>(f4.endCode[i], 0xFFFE));
    } else {
        return false;
    }
    SortAndMerge(ranges);
    return true;
}

// The codes of a 16-bit code type (Shift-JIS, JIS, or Unicode read through a
// Shift-JIS subtable) that have a glyph, as ranges of consecutive codes. The
// conversion between code types has no inverse to walk, so every code is looked up
// once; the result is kept until the cmap changes.
void SixteenBitCandidateRanges(const CKanvelDoc& doc, int32_t codeType, CodeRanges& ranges)
{
    ranges.clear();
    for (uint32_t c = 0; c <= 0xFFFF; ++c) {
        if (!doc.HasGlyphForCode(c, 0, codeType, -1))
            continue;
        if (!ranges.empty() && ranges.back().second + 1 == c)
            ranges.back().second = c;
        else
            ranges.emplace_back(c, c);
    }
}

// The candidates of a step in codeType, worked out again only when the cmap or what
// its lookup depends on changed since the last step.
const CodeRanges& SteppingCandidates(const CKanvelDoc& doc, int32_t codeType)
{
    CKanvelDoc::SteppingCodes& cache = doc.m_steppingCodes[size_t(std::clamp(codeType, 0, 3))];
    const sfnt_cmap& cmap = doc.m_cmap;
    // Inputs of the lookup that change without a new cmap, and the subtables' sizes as a
    // guard against a cmap replaced without notice.
    const std::array<int64_t, 8> key{codeType,
                                     doc.m_nFontKind,
                                     doc.m_maxp.numGlyphs,
                                     doc.m_bCmap4InnerEndCode,
                                     int64_t(cmap.hasFormat12) << 2 | int64_t(cmap.hasFormat4) << 1 | int64_t(cmap.hasFormat2),
                                     int64_t(cmap.format12.groups.size()),
                                     int64_t(cmap.format4.startCode.size()),
                                     int64_t(cmap.encodingRecords.size())};
    if (cache.revision == doc.m_nCmapRevision && cache.key == key)
        return cache.ranges;
    if (codeType != kCodeTypeUnicode || !UnicodeCandidateRanges(doc, cache.ranges))
        SixteenBitCandidateRanges(doc, codeType, cache.ranges);
    cache.revision = doc.m_nCmapRevision;
    cache.key = key;
    return cache.ranges;
}

// Calls accept(c) for the candidates from start (exclusive) towards bound (inclusive)
// until it returns true; the code it accepted, else nothing.
template <typename Accept>
std::optional<uint32_t> Scan(bool forward, uint32_t start, uint32_t bound, const CodeRanges& ranges, Accept&& accept)
{
    if (forward ? start >= bound : start <= bound)
        return std::nullopt;
    if (forward) {
        auto it = std::upper_bound(ranges.begin(), ranges.end(), start,
                                   [](uint32_t c, const std::pair<uint32_t, uint32_t>& r) { return c < r.second; });
        for (; it != ranges.end() && it->first <= bound; ++it) {
            const uint32_t last = std::min(it->second, bound);
            for (uint32_t c = std::max(it->first, start + 1); c <= last; ++c)
                if (accept(c))
                    return c;
        }
    } else {
        // The ranges that begin below start, last one first.
        auto it = std::lower_bound(ranges.begin(), ranges.end(), start,
                                   [](const std::pair<uint32_t, uint32_t>& r, uint32_t c) { return r.first < c; });
        while (it != ranges.begin()) {
            --it;
            if (it->second < bound)
                break;
            const uint32_t first = std::max(it->first, bound);
            for (uint32_t c = std::min(it->second, start - 1);; --c) {
                if (accept(c))
                    return c;
                if (c == first)
                    break;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<uint32_t> CKanvelDoc::FindSteppedCode(bool forward, uint32_t start, int32_t codeType, bool vertical,
                                                    bool strict, bool eudcMode) const
{
    const int32_t fontKind = m_nFontKind;
    const auto accept = [&](uint32_t c) {
        if (!HasGlyphForCode(c, 0, codeType, -1))
            return false;
        if (vertical && !HasVerticalGlyph(FindGlyphIndex(c, 0, codeType, false)))
            return false;
        // An outline drawn and not saved yet counts, one deleted and not saved does not.
        return !strict || HasOutlineForCode(c, 0, codeType, vertical);
    };

    // The gaiji area ends (begins) by the glyph count: 1,880 characters up to U+E757,
    // 6,400 up to U+F8FF; Shift-JIS codes stop at 0xF040..0xF9FC; JIS codes have no
    // bound.
    std::optional<uint32_t> eudcBound;
    if (eudcMode && codeType == kCodeTypeUnicode)
        eudcBound = forward ? (m_maxp.numGlyphs < 6400 ? 0xE757u : 0xF8FFu) : 0xE000u;
    else if (eudcMode && codeType == kCodeTypeShiftJIS)
        eudcBound = forward ? 0xF9FCu : 0xF040u;
    const auto withinEudc = [&](uint32_t c) { return !eudcBound || (forward ? c <= *eudcBound : c >= *eudcBound); };

    if (vertical && !m_prefs.EditVert) {
        // The chain of characters with a vertical form, in their low 16 bits.
        uint32_t c = start;
        for (;;) {
            c = (forward ? GetNextVerticalFormCode(c, codeType, fontKind) : GetPrevVerticalFormCode(c, codeType, fontKind))
                & 0xFFFF;
            if (c == 0)
                return std::nullopt;
            if (accept(c))
                return withinEudc(c) ? std::optional<uint32_t>(c) : std::nullopt;
        }
    }

    uint32_t bound = 0;
    if (forward)
        bound = !vertical && codeType == kCodeTypeUnicode ? uint32_t(std::max(m_nLastCode, 0)) : 0xFFFFu;
    else
        bound = vertical ? 1u : uint32_t(std::max(m_nFirstCode, 0));
    if (eudcBound)
        bound = forward ? std::min(bound, *eudcBound) : std::max(bound, *eudcBound);

    return Scan(forward, start, bound, SteppingCandidates(*this, codeType), accept);
}
