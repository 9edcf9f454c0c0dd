#pragma once
// Documents for the lookup tests, filled field by field: a glyph count, cmap
// subtables made from segment or group lists, vertical pairs and metrics, without a
// font file. Shared by the lookup, metrics and vertical-form tests.

#include "document/documentframe.h"
#include "document/kanveldoc.h"

#include <cstdint>
#include <vector>

namespace lookupfixture {

// One format-4 segment: start..end mapped by delta, or through glyph ids (one per
// code, added to delta) when glyphs is not empty.
struct Segment {
    uint16_t start;
    uint16_t end;
    uint16_t delta = 0;
    std::vector<uint16_t> glyphs;
};

// A format-4 subtable of the segments, followed by the closing 0xFFFF segment when
// close is set; idRangeOffset of a segment with glyph ids points at its run.
inline sfnt_cmap_Format4 Format4(const std::vector<Segment>& segments, bool close = true)
{
    std::vector<Segment> all = segments;
    if (close)
        all.push_back({0xFFFF, 0xFFFF, 1, {}});
    sfnt_cmap_Format4 t;
    const size_t segCount = all.size();
    t.segCountX2 = uint16_t(2 * segCount);
    std::vector<uint16_t> glyphIds;
    t.idRangeOffsetAndGlyphIdArray.assign(segCount, 0);
    for (size_t i = 0; i < segCount; ++i) {
        t.endCode.push_back(all[i].end);
        t.startCode.push_back(all[i].start);
        t.idDelta.push_back(all[i].delta);
        if (!all[i].glyphs.empty()) {
            t.idRangeOffsetAndGlyphIdArray[i] = uint16_t(2 * (segCount - i + glyphIds.size()));
            glyphIds.insert(glyphIds.end(), all[i].glyphs.begin(), all[i].glyphs.end());
        }
    }
    t.idRangeOffsetAndGlyphIdArray.insert(t.idRangeOffsetAndGlyphIdArray.end(), glyphIds.begin(), glyphIds.end());
    return t;
}

inline int AddRecord(CKanvelDoc& doc, uint16_t platformID, uint16_t encodingID)
{
    doc.m_cmap.encodingRecords.push_back({platformID, encodingID, 0});
    doc.m_cmap.numTables = uint16_t(doc.m_cmap.encodingRecords.size());
    return int(doc.m_cmap.encodingRecords.size()) - 1;
}

inline void UseFormat4(CKanvelDoc& doc, sfnt_cmap_Format4 t, uint16_t platformID = 3, uint16_t encodingID = 1)
{
    doc.m_cmap.format4 = std::move(t);
    doc.m_cmap.hasFormat4 = true;
    doc.m_cmap.format4Record = AddRecord(doc, platformID, encodingID);
}

inline void UseFormat12(CKanvelDoc& doc, std::vector<sfnt_cmap_Format12_Group> groups)
{
    doc.m_cmap.format12.groups = std::move(groups);
    doc.m_cmap.format12.numGroups = uint32_t(doc.m_cmap.format12.groups.size());
    doc.m_cmap.hasFormat12 = true;
    doc.m_cmap.format12Record = AddRecord(doc, 3, 10);
}

// numGlyphs glyphs, each with outline data (loca steps of 4 bytes) and a long
// horizontal metric (advance 1000, lsb 10).
inline void SetGlyphCount(CKanvelDoc& doc, uint16_t numGlyphs)
{
    doc.m_maxp.numGlyphs = numGlyphs;
    doc.m_loca.longFormat = true;
    doc.m_loca.offsets.clear();
    for (uint32_t i = 0; i <= numGlyphs; ++i)
        doc.m_loca.offsets.push_back(4 * i);
    doc.m_hhea.numberOfHMetrics = numGlyphs;
    doc.m_hmtx.hMetrics.assign(numGlyphs, {1000, 10});
    doc.m_hmtx.leftSideBearings.clear();
}

inline void SetTablePresent(CKanvelDoc& doc, TableSlot slot, bool present = true)
{
    doc.m_nTableSlots[size_t(slot)] = present ? 0 : -1;
}

// GSUB vertical pairs (glyph, substitute).
inline void UseGsubVerticals(CKanvelDoc& doc, const std::vector<CLMT_vert>& pairs)
{
    SetTablePresent(doc, kSlotGSUB);
    doc.m_gsub.vertPairs = pairs;
}

} // namespace lookupfixture
