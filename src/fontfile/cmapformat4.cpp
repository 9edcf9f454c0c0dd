/*
 * Reads a segment-mapped subtable into parallel arrays, writes it back, and answers which glyph a
 * code has. Parsing sizes one buffer that holds the range offsets and the glyph ids behind them,
 * and the glyph lookup indexes that same buffer. Lookup picks a segment and SegmentGlyph does the
 * arithmetic; the index it gets must be below UsableSegments, since it reads the arrays unchecked.
 */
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
    // The larger claim wins. With segCountX2 4 the fixed part is 32 bytes, so a length of 40 gives
    // 8, a distance of 52 gives 20, and 10 glyph id words are wanted.
    const size_t glyphIdBytes = size_t(std::max(fromLength, fromLayout));

    // Must come before the subtraction below, which would wrap around if fewer than segCount words
    // were left.
    if (segCount > in.remaining() / 2)
        in.fail(QStringLiteral("%1 segments run past the end").arg(segCount));
    const size_t glyphIdWords = std::min(glyphIdBytes / 2, in.remaining() / 2 - segCount);
    t.idRangeOffsetAndGlyphIdArray = in.u16Array(segCount + glyphIdWords);
    return t;
}

void sfnt_cmap_Format4::Serialize(BinaryWriter& out) const
{
    const size_t segCount = SegCount();
    // Both checks run before the first write, so a refused subtable leaves nothing in out.
    if (endCode.size() != segCount || startCode.size() != segCount || idDelta.size() != segCount
        || idRangeOffsetAndGlyphIdArray.size() < segCount)
        throw InvalidArgumentException(QStringLiteral("cmap テーブル（フォーマット 4）の配列が %1 個のセグメントを持っていません。").arg(segCount));
    // Header and pad (16 bytes), three segment arrays, then idRangeOffset and glyph ids.
    const size_t length = 16 + 6 * segCount + 2 * idRangeOffsetAndGlyphIdArray.size();
    if (length > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("cmap テーブル（フォーマット 4）が %1 バイトになり、65535 バイトを超えます。").arg(length));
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

size_t sfnt_cmap_Format4::UsableSegments() const
{
    return std::min({SegCount(), endCode.size(), startCode.size(), idDelta.size(), idRangeOffsetAndGlyphIdArray.size()});
}

bool sfnt_cmap_Format4::HasInnerEndCode() const
{
    const auto end = endCode.begin() + ptrdiff_t(std::min(SegCount(), endCode.size()));
    const auto first = std::find(endCode.begin(), end, uint16_t(0xFFFF));
    // End codes 0x7E, 0xFFFF, 0x50 give true; 0x7E, 0xFFFF, 0xFFFF give false, as repeated closing
    // segments do not break the sort order.
    return first != end && std::any_of(first + 1, end, [](uint16_t e) { return e != 0xFFFF; });
}

uint16_t sfnt_cmap_Format4::SegmentGlyph(size_t i, uint32_t c) const
{
    const uint16_t rangeOffset = idRangeOffsetAndGlyphIdArray[i];
    if (rangeOffset == 0)
        return uint16_t(c + idDelta[i]);   // modulo 65536
    // Segment 1 with offset 4 and start 0x41 puts code 0x43 at word 1 + 2 + 2 = 5.
    const size_t word = i + rangeOffset / 2 + (c - startCode[i]);
    if (word >= idRangeOffsetAndGlyphIdArray.size())
        return kNoGlyph;
    const uint16_t g = idRangeOffsetAndGlyphIdArray[word];
    return g == 0 ? kNoGlyph : uint16_t(g + idDelta[i]);
}

uint16_t sfnt_cmap_Format4::Lookup(uint32_t c, bool innerEndCode) const
{
    if (c > 0xFFFF)
        return kNoGlyph;
    const size_t count = UsableSegments();
    size_t i = 0;
    if (innerEndCode) {
        for (; i < count; ++i) {
            // Tested before the comparison below, because 0xFFFF is at least as large as any code
            // and would otherwise count as a match.
            if (endCode[i] == 0xFFFF)
                return kNoGlyph;
            if (endCode[i] >= c)
                break;
        }
    } else {
        // Finds the first end code not below c, which needs ascending end codes. The cast loses
        // nothing after the range check above.
        i = size_t(std::lower_bound(endCode.begin(), endCode.begin() + ptrdiff_t(count), uint16_t(c)) - endCode.begin());
    }
    // The bound is tested first because i equals count when every end code is below c. A start
    // above c means the code lies in a gap between segments.
    if (i >= count || endCode[i] == 0xFFFF || startCode[i] > c)
        return kNoGlyph;
    return SegmentGlyph(i, c);
}
