/*
 * Copies the fixed header and the glyph pairs field by field, in file order. The pair count lives
 * only in the header, so code that adds or removes pairs must update binSrchHeader[1] before
 * Serialize accepts them.
 */
#include "fontfile/morttable.h"

sfnt_mort sfnt_mort::Parse(BinaryReader in)
{
    in.need(kHeaderSize);
    sfnt_mort m;
    for (uint32_t& v : m.header32)
        v = in.u32();
    m.header16 = in.u16();
    for (uint32_t& v : m.header32b)
        v = in.u32();
    for (uint16_t& v : m.binSrchHeader)
        v = in.u16();
    const size_t count = m.PairCount();
    // A pair takes 4 bytes; checking before the resize keeps a false count from allocating room
    // for pairs that are not there.
    if (count > in.remaining() / 4)
        in.fail(QStringLiteral("%1 vertical pairs run past the end").arg(count));
    m.pairs.resize(count);
    for (sfnt_mort_Pair& p : m.pairs) {
        p.glyph = in.u16();
        p.vertGlyph = in.u16();
    }
    return m;
}

void sfnt_mort::Serialize(BinaryWriter& out) const
{
    if (pairs.size() != PairCount())
        throw InvalidArgumentException(
            QStringLiteral("mort テーブルの組が %1 個あり、ヘッダーの数 %2 と合いません。").arg(pairs.size()).arg(PairCount()));
    for (uint32_t v : header32)
        out.u32(v);
    out.u16(header16);
    for (uint32_t v : header32b)
        out.u32(v);
    for (uint16_t v : binSrchHeader)
        out.u16(v);
    for (const sfnt_mort_Pair& p : pairs) {
        out.u16(p.glyph);
        out.u16(p.vertGlyph);
    }
}
