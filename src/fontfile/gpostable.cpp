/*
 * Appends one GPOS table to a writer: header, three layout lists, then a single mark-to-base
 * subtable. The list offsets are measured and patched as the lists land, while the subtable's six
 * header fields go out as held. The caller must therefore have computed those fields for exactly
 * this layout.
 */
#include "fontfile/gpostable.h"

namespace {

void WriteCoverage(BinaryWriter& out, const std::vector<LMT_AnchorGlyph>& glyphs)
{
    out.u16(1);   // coverage format 1: a glyph list
    out.u16(uint16_t(glyphs.size()));
    for (const LMT_AnchorGlyph& g : glyphs)
        out.u16(g.glyph);
}

void WriteAnchor(BinaryWriter& out, const LMT_AnchorGlyph& g)
{
    out.u16(1);   // anchor format 1: x and y only
    out.i16(g.x);
    out.i16(g.y);
}

uint16_t ListOffset(const BinaryWriter& out, size_t start)
{
    const size_t offset = out.size() - start;
    if (offset > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("GPOS テーブルのリストの位置 %1 が 16 ビットのオフセットで指せません。").arg(offset));
    return uint16_t(offset);
}

} // namespace

void SerializeGpos(const LMT_LayoutTable& lists, const LMT_MarkBasePos& markBase, BinaryWriter& out)
{
    // Each anchor takes 6 bytes; the arrays' offsets must stay 16-bit.
    constexpr size_t kMostAnchors = (0xFFFF - 2) / 10;
    // A mark costs 10 bytes, a 4-byte record and its anchor. With 6553 marks the last anchor
    // offset is 2 + 4 * 6553 + 6 * 6552 = 65526, which still fits.
    if (markBase.marks.size() > kMostAnchors || markBase.bases.size() > kMostAnchors)
        throw InvalidArgumentException(
            QStringLiteral("GPOS テーブルのマーク %1 個と基底 %2 個は書き込める数を超えます。").arg(markBase.marks.size()).arg(markBase.bases.size()));
    const size_t start = out.size();
    out.u16(uint16_t(lists.version >> 16));
    out.u16(uint16_t(lists.version));
    const BinaryWriter::Slot16 scriptList = out.reserveU16();
    const BinaryWriter::Slot16 featureList = out.reserveU16();
    const BinaryWriter::Slot16 lookupList = out.reserveU16();
    out.patch(scriptList, ListOffset(out, start));
    lists.SerializeScriptList(out);
    out.patch(featureList, ListOffset(out, start));
    lists.SerializeFeatureList(out);
    out.patch(lookupList, ListOffset(out, start));
    lists.SerializeLookupList(out);

    // With 3 marks and 2 bases the matching offsets are 12, 22, 30 and 62: a coverage takes 4 + 2n
    // bytes, the MarkArray 2 + 10n.
    for (uint16_t v : {markBase.posFormat, markBase.markCoverageOffset, markBase.baseCoverageOffset, markBase.classCount,
                       markBase.markArrayOffset, markBase.baseArrayOffset})
        out.u16(v);
    WriteCoverage(out, markBase.marks);
    WriteCoverage(out, markBase.bases);

    const size_t markCount = markBase.marks.size();
    out.u16(uint16_t(markCount));
    for (size_t i = 0; i < markCount; ++i) {
        out.u16(0);   // mark class
        // Counted from the MarkArray's start, past the count and all records: two marks give 10
        // and 16.
        out.u16(uint16_t(2 + 4 * markCount + 6 * i));
    }
    for (const LMT_AnchorGlyph& m : markBase.marks)
        WriteAnchor(out, m);

    const size_t baseCount = markBase.bases.size();
    out.u16(uint16_t(baseCount));
    // One mark class means one offset per base: three bases give 8, 14 and 20.
    for (size_t i = 0; i < baseCount; ++i)
        out.u16(uint16_t(2 + 2 * baseCount + 6 * i));
    for (const LMT_AnchorGlyph& b : markBase.bases)
        WriteAnchor(out, b);
}
