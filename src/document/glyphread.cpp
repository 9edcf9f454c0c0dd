// The document's read side of glyf: where a glyph lies (loca), which glyph a
// character reads, the outline placed at its left side bearing, the record of the
// glyph read last kept filled, and the marks of points outside complete contours
// before an outline is written. The decoding itself is glyf's (fontfile/glyftable).

#include "document/kanveldoc.h"
#include "fontfile/fontmessages.h"
#include "fontfile/glyftable.h"
#include "platform/checkedarray.h"
#include "platform/host.h"
#include "platform/numbers.h"

#include <optional>

namespace {

QString BadIndexToLocFormatMessage()
{
    return QStringLiteral("'head'テーブルの'indexToLocFormat'が不適当です");
}

bool IsKnownLocaFormat(int16_t indexToLocFormat)
{
    return indexToLocFormat == 0 || indexToLocFormat == 1;
}

// glyf of the file; nothing when the font has none or it does not lie in the file.
std::optional<BinaryReader> GlyfTable(const CKanvelDoc& doc, const BinaryReader& file)
{
    if (!doc.HasTable(kSlotGlyf))
        return std::nullopt;
    const sfnt_TableRecord& record = doc.TableRecord(kSlotGlyf);
    if (!record.IsInside(file.size()))
        return std::nullopt;
    return file.slice(record.offset, record.length, QStringLiteral("glyf"));
}

// Where a component's glyph lies: nothing for a document that is no font, an unknown
// loca format (with its message, once per component), an index past the font's
// glyphs, or a glyph without data (a space, say: its offset is where the next glyph's
// data begins).
std::optional<int64_t> ComponentOffset(const CKanvelDoc& doc, uint16_t glyphIndex)
{
    if (!doc.m_bIsFont)
        return std::nullopt;
    if (!IsKnownLocaFormat(doc.m_head.indexToLocFormat)) {
        CurrentHost().MessageBox(BadIndexToLocFormatMessage());
        return std::nullopt;
    }
    if (glyphIndex >= doc.m_maxp.numGlyphs)
        return std::nullopt;
    const int64_t offset = doc.GetGlyphOffset(glyphIndex);
    if (offset == doc.GetNextGlyphOffset(glyphIndex))
        return std::nullopt;
    return offset;
}

// Runs decode(context, glyf) over the file's glyf with the document's record of the
// glyph read last and its reading options; nothing when the font has no glyf. A
// composite with instructions met on the way is noted in the document.
template <typename Decode>
void DecodeInGlyf(CKanvelDoc& doc, const BinaryReader& file, Decode decode)
{
    const std::optional<BinaryReader> glyf = GlyfTable(doc, file);
    if (!glyf)
        return;
    GlyfDecodeContext context{doc.m_lastGlyphHeader, doc.m_glyphScratch,
                              {.keepContourStarts = doc.m_bKeepContourStarts != 0,
                               .stopAtDescendingEndPoints = doc.m_bFileCheckRunning != 0},
                              [&doc](uint16_t glyphIndex) { return ComponentOffset(doc, glyphIndex); }};
    decode(context, *glyf);
    if (context.compositeWithInstructions)
        doc.m_bCompositeWithInstructions = 1;
}

// Reads the glyph at offsetInGlyf into points (emptied first): a plain array, or the
// document's point arena; the header's xMin as DecodeGlyph gives it.
template <class Points>
std::optional<int16_t> ReadGlyphAt(CKanvelDoc& doc, Points& points, const BinaryReader& file, int64_t offsetInGlyf)
{
    points.clear();
    std::optional<int16_t> xMin;
    DecodeInGlyf(doc, file, [&](GlyfDecodeContext& context, const BinaryReader& glyf) {
        xMin = DecodeGlyph(context, points, glyf, offsetInGlyf);
    });
    return xMin;
}

template <class Points>
void ShiftX(Points& points, int32_t delta)
{
    if (delta == 0)
        return;
    for (CGlyphPoint& p : points)
        p.x = kvnum::LowInt16(int32_t(p.x) + delta);
}

// The outline of a glyph index, placed at its left side bearing; nothing for an index
// past the font's glyphs or a glyph without data.
template <class Points>
void ReadGlyphOfIndexInto(CKanvelDoc& doc, Points& points, uint16_t glyphIndex, const BinaryReader& file)
{
    points.clear();
    if (glyphIndex >= doc.m_maxp.numGlyphs)
        return;
    const int64_t offset = doc.GetGlyphOffset(glyphIndex);
    if (offset == doc.GetNextGlyphOffset(glyphIndex))
        return;
    if (const std::optional<int16_t> xMin = ReadGlyphAt(doc, points, file, offset))
        ShiftX(points, int32_t(doc.GetLeftSideBearing(glyphIndex)) - *xMin);
}

// The outline of a character's glyph, placed at the glyph's left side bearing (when
// the character has a glyph of the font).
template <class Points>
void ReadGlyphOfCodeInto(CKanvelDoc& doc, Points& points, uint32_t code, uint32_t variationSelector, int32_t codeType,
                         bool vertical, const BinaryReader& file, int64_t offsetInGlyf)
{
    const uint16_t glyph = doc.FindGlyphIndex(code, variationSelector, codeType, vertical);
    if (offsetInGlyf == 0) {
        // A glyph without data (a space) has no bytes of its own: its offset is where
        // the next glyph's data begin, and reading there would give that glyph's
        // outline. It reads as a glyph without contours.
        if (glyph != kNoGlyph && glyph < doc.m_maxp.numGlyphs
            && doc.GetGlyphOffset(glyph) == doc.GetNextGlyphOffset(glyph)) {
            points.clear();
            doc.m_lastGlyphHeader = KvGlyphHeader{};
            doc.m_glyphScratch.instructions.clear();
            return;
        }
        offsetInGlyf = doc.GetGlyphOffset(glyph);
    }
    const std::optional<int16_t> xMin = ReadGlyphAt(doc, points, file, offsetInGlyf);
    if (!xMin)
        return;
    if (glyph != kNoGlyph && glyph < doc.m_maxp.numGlyphs)
        ShiftX(points, int32_t(doc.GetLeftSideBearing(glyph)) - *xMin);
}

} // namespace

// ---------------------------------------------------------------------------
// loca

int64_t CKanvelDoc::GetGlyphOffset(uint16_t glyphIndex) const
{
    if (glyphIndex == kNoGlyph || !IsKnownLocaFormat(m_head.indexToLocFormat)
        || glyphIndex >= m_loca.offsets.size())
        return 0;
    const int64_t entry = m_loca.offsets[glyphIndex];
    return m_head.indexToLocFormat == 0 ? 2 * entry : entry;
}

int64_t CKanvelDoc::GetNextGlyphOffset(uint16_t glyphIndex) const
{
    if (glyphIndex == kNoGlyph)
        return 0;
    if (glyphIndex >= m_maxp.numGlyphs)
        return -1;
    const size_t next = size_t(glyphIndex) + 1;
    if (!IsKnownLocaFormat(m_head.indexToLocFormat) || next >= m_loca.offsets.size())
        return 0;
    const int64_t entry = m_loca.offsets[next];
    return m_head.indexToLocFormat == 0 ? 2 * entry : entry;
}

int64_t CKanvelDoc::GetGlyphOffsetOfCode(uint32_t code, uint32_t variationSelector, int32_t codeType,
                                         bool vertical) const
{
    return GetGlyphOffset(FindGlyphIndex(code, variationSelector, codeType, vertical));
}

int64_t CKanvelDoc::GetNextGlyphOffsetOfCode(uint32_t code, uint32_t variationSelector, int32_t codeType,
                                             bool vertical) const
{
    return GetNextGlyphOffset(FindGlyphIndex(code, variationSelector, codeType, vertical));
}

// ---------------------------------------------------------------------------
// Reading glyphs

void CKanvelDoc::ReadGlyph(std::vector<CGlyphPoint>& points, uint32_t code, uint32_t variationSelector,
                           int32_t codeType, bool vertical, const BinaryReader& file, int64_t offsetInGlyf)
{
    ReadGlyphOfCodeInto(*this, points, code, variationSelector, codeType, vertical, file, offsetInGlyf);
}

void CKanvelDoc::ReadGlyphOfIndex(std::vector<CGlyphPoint>& points, uint16_t glyphIndex, const BinaryReader& file)
{
    ReadGlyphOfIndexInto(*this, points, glyphIndex, file);
}

// The glyph store's outlines are decoded straight into the point arena: no array to
// fill and copy from, and no point set twice.
void CKanvelDoc::ReadGlyph(GlyphPoints& points, uint32_t code, uint32_t variationSelector, int32_t codeType,
                           bool vertical, const BinaryReader& file, int64_t offsetInGlyf)
{
    ArenaPointBuffer buffer(m_pointArena);
    ReadGlyphOfCodeInto(*this, buffer, code, variationSelector, codeType, vertical, file, offsetInGlyf);
    points.AssignArenaBlock(buffer.Keep());
}

void CKanvelDoc::ReadGlyphOfIndex(GlyphPoints& points, uint16_t glyphIndex, const BinaryReader& file)
{
    ArenaPointBuffer buffer(m_pointArena);
    ReadGlyphOfIndexInto(*this, buffer, glyphIndex, file);
    points.AssignArenaBlock(buffer.Keep());
}

void CKanvelDoc::ReadSimpleGlyph(std::vector<CGlyphPoint>& points, const BinaryReader& file, int64_t offsetInGlyf)
{
    DecodeInGlyf(*this, file, [&](GlyfDecodeContext& context, const BinaryReader& glyf) {
        DecodeSimpleGlyph(context, points, glyf, offsetInGlyf);
    });
}

void CKanvelDoc::SetCompositeGlyphData(std::vector<CGlyphPoint>& points, const BinaryReader& file, BinaryReader& glyph)
{
    DecodeInGlyf(*this, file, [&](GlyfDecodeContext& context, const BinaryReader& glyf) {
        DecodeCompositeComponents(context, points, glyf, glyph);
    });
}

void CKanvelDoc::ReadComponentGlyph(std::vector<CGlyphPoint>& points, const BinaryReader& file, uint16_t glyphIndex)
{
    DecodeInGlyf(*this, file, [&](GlyfDecodeContext& context, const BinaryReader& glyf) {
        DecodeComponentGlyph(context, points, glyf, glyphIndex);
    });
}

void CKanvelDoc::AlignGlyphToLeftSideBearing(std::vector<CGlyphPoint>& points, int16_t xMin, uint32_t code,
                                             uint32_t variationSelector, int32_t codeType, bool vertical) const
{
    const uint16_t glyph = FindGlyphIndex(code, variationSelector, codeType, vertical);
    if (glyph == kNoGlyph || glyph >= m_maxp.numGlyphs)
        return;
    ShiftX(points, int32_t(GetLeftSideBearing(glyph)) - xMin);
}

int16_t CKanvelDoc::GetLeftSideBearingOfCode(uint32_t code, uint32_t variationSelector, int32_t codeType,
                                             bool vertical) const
{
    const uint16_t glyph = FindGlyphIndex(code, variationSelector, codeType, vertical);
    if (glyph == kNoGlyph || glyph >= m_maxp.numGlyphs)
        return 0;
    return GetLeftSideBearing(glyph);
}

// ---------------------------------------------------------------------------
// Points outside complete contours

void CKanvelDoc::MarkPointsOutsideContours(int32_t viewIndex)
{
    ::MarkPointsOutsideContours(At(m_arrViewData, viewIndex).m_charData.m_arrPoints);
}

void CKanvelDoc::ClearOutsideContourMarks(int32_t viewIndex)
{
    ::ClearOutsideContourMarks(At(m_arrViewData, viewIndex).m_charData.m_arrPoints);
}

int32_t CKanvelDoc::CountOutputContours(int32_t viewIndex) const
{
    return ::CountOutputContours(At(m_arrViewData, viewIndex).m_charData.m_arrPoints);
}

bool CKanvelDoc::GetViewOutlineBounds(int32_t viewIndex, int16_t& xMin, int16_t& yMin, int16_t& xMax,
                                      int16_t& yMax) const
{
    return GetOutlineBounds(At(m_arrViewData, viewIndex).m_charData.m_arrPoints, xMin, yMin, xMax, yMax);
}
