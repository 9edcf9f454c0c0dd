/*
 * Reads a format-12 subtable into groups, writes groups back, and maps one code to its glyph
 * through them. Parse keeps the length and count as found, but Lookup and Serialize go by the
 * groups vector alone.
 */
#include "fontfile/cmapformat12.h"

#include "platform/largebuffer.h"

sfnt_cmap_Format12 sfnt_cmap_Format12::Parse(BinaryReader in)
{
    sfnt_cmap_Format12 t;
    t.format = in.u16();
    t.reserved = in.u16();
    t.length = in.u32();
    t.language = in.u32();
    t.numGroups = in.u32();
    // Dividing the bytes left by 12, the size of one group, avoids a product that could overflow
    // 32 bits.
    if (t.numGroups > in.remaining() / 12)
        in.fail(QStringLiteral("%1 groups run past the end").arg(t.numGroups));
    ResizeOnPresentPages(t.groups, t.numGroups);
    for (sfnt_cmap_Format12_Group& g : t.groups) {
        g.startCharCode = in.u32();
        g.endCharCode = in.u32();
        g.startGlyphID = in.u32();
    }
    return t;
}

uint16_t sfnt_cmap_Format12::Lookup(uint32_t code) const
{
    const size_t count = groups.size();
    if (count == 0)
        return kNoGlyph;
    size_t lo = 0;
    size_t hi = count - 1;
    // Ends on the first group starting at or after code, else on the last one. With starts 0x20
    // and 0x100, code 0x41 ends on the second group, so the glyph comes from the one before.
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (groups[mid].startCharCode < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    auto glyphIn = [&](size_t i) -> uint16_t {
        const sfnt_cmap_Format12_Group& g = groups[i];
        if (code < g.startCharCode || code > g.endCharCode)
            return kNoGlyph;
        return uint16_t(g.startGlyphID + (code - g.startCharCode));   // low 16 bits, by design
    };
    uint16_t glyph = glyphIn(lo);
    if (glyph == kNoGlyph && lo > 0)
        glyph = glyphIn(lo - 1);
    if (glyph == kNoGlyph && lo + 1 < count)
        glyph = glyphIn(lo + 1);
    return glyph;
}

void sfnt_cmap_Format12::Serialize(BinaryWriter& out) const
{
    // Computed in 64 bits so that too large a size is seen before it is narrowed.
    const uint64_t length = 16 + 12 * uint64_t(groups.size());
    if (length > 0xFFFFFFFF)
        throw InvalidArgumentException(QStringLiteral("cmap テーブル（フォーマット 12）のグループが %1 個あり、書き込める数を超えます。").arg(groups.size()));
    out.u16(format);
    out.u16(reserved);
    out.u32(uint32_t(length));
    out.u32(language);
    out.u32(uint32_t(groups.size()));
    for (const sfnt_cmap_Format12_Group& g : groups) {
        out.u32(g.startCharCode);
        out.u32(g.endCharCode);
        out.u32(g.startGlyphID);
    }
}
