#include "fontfile/cmapformat4.h"

#include <algorithm>

sfnt_cmap_Format4 sfnt_cmap_Format4::Parse(BinaryReader in, uint16_t distanceToNext)
{
    sfnt_cmap_Format4 t;
    t.format = in.u16();
    t.length = in.u16();
    t.language = in.u16();
    t.segCountX2 = in.u16();
    t.searchRange = in.u16();
    t.entrySelector = in.u16();
    t.rangeShift = in.u16();
    const size_t segCount = t.SegCount();
    t.endCode = in.u16Array(segCount);
    t.reservedPad = in.u16();
    t.startCode = in.u16Array(segCount);
    t.idDelta = in.u16Array(segCount);

    // Bytes of glyphIdArray: the header, pad and four segment arrays take
    // 16 + 4 × segCountX2 bytes; what is left of the length field, or of the distance
    // to the next subtable, is glyph ids. A negative amount is none.
    const int64_t fixedPart = 16 + 4 * int64_t(t.segCountX2);
    const int64_t fromLength = std::max<int64_t>(0, int64_t(t.length) - fixedPart);
    const int64_t fromLayout = std::max<int64_t>(0, int64_t(distanceToNext) - fixedPart);
    const size_t glyphIdBytes = size_t(std::max(fromLength, fromLayout));

    if (segCount > in.remaining() / 2)
        in.fail(QStringLiteral("%1 segments run past the end").arg(segCount));
    const size_t glyphIdWords = std::min(glyphIdBytes / 2, in.remaining() / 2 - segCount);
    t.idRangeOffsetAndGlyphIdArray = in.u16Array(segCount + glyphIdWords);
    return t;
}

void sfnt_cmap_Format4::Serialize(BinaryWriter& out) const
{
    const size_t segCount = SegCount();
    if (endCode.size() != segCount || startCode.size() != segCount || idDelta.size() != segCount
        || idRangeOffsetAndGlyphIdArray.size() < segCount)
        throw InvalidArgumentException(QStringLiteral("cmap format 4 arrays do not hold %1 segments").arg(segCount));
    // Header and pad (16 bytes), three segment arrays, then idRangeOffset and glyph ids.
    const size_t length = 16 + 6 * segCount + 2 * idRangeOffsetAndGlyphIdArray.size();
    if (length > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("cmap format 4 of %1 bytes").arg(length));
    out.u16(format);
    out.u16(uint16_t(length));
    out.u16(language);
    out.u16(segCountX2);
    out.u16(searchRange);
    out.u16(entrySelector);
    out.u16(rangeShift);
    for (uint16_t v : endCode)
        out.u16(v);
    out.u16(reservedPad);
    for (uint16_t v : startCode)
        out.u16(v);
    for (uint16_t v : idDelta)
        out.u16(v);
    for (uint16_t v : idRangeOffsetAndGlyphIdArray)
        out.u16(v);
}
