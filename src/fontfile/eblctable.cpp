/*
 * Parses EBLC into strikes with their index subtables, answers where a glyph's image lies in EBDT,
 * and writes the table back. Parsing reads the strike records first, then follows each strike's
 * offset to its subtable array and from there to the subtable bodies. Writing recomputes the
 * counts, offsets and sizes before any byte goes out, so strikes and subtables may be changed
 * freely in between. Positions of images are worked out in 64 bits and are not compared with the
 * size of EBDT here; that is left to whoever reads the bytes.
 */
#include "fontfile/eblctable.h"

#include "fontfile/readbudget.h"
#include "platform/exceptions.h"


namespace {

// The fields common to the index formats: index format and image format in 2 bytes each, image
// data offset in 4.
constexpr size_t kSubTableHeaderSize = 8;
// An array entry is the first and last glyph in 2 bytes each and the subtable's offset in 4.
constexpr size_t kArrayEntrySize = 8;

size_t PadTo4(size_t n) { return (n + 3) & ~size_t(3); }

} // namespace

// ---------------------------------------------------------------------------
// Index subtables

EBLC_indexSubTable::Location EBLC_indexSubTable::Locate(uint16_t glyph, uint64_t& start, uint64_t& length) const
{
    start = length = 0;
    switch (indexFormat) {
    case 1:
    case 3: {
        if (!Covers(glyph))
            return Location::NotListed;
        const size_t k = size_t(glyph - firstGlyphIndex);
        // Glyph k needs entry k + 1 as its end. Offsets 0, 20, 20, 50 give the second glyph an
        // empty image and the third 30 bytes at 20; a fourth would have no end and is not listed.
        if (k + 1 >= offsets.size() || offsets[k + 1] < offsets[k])
            return Location::NotListed;
        start = uint64_t(imageDataOffset) + offsets[k];
        length = offsets[k + 1] - offsets[k];
        return Location::Located;
    }
    case 2: {
        if (!Covers(glyph))
            return Location::NotListed;
        // Equal-sized images lie one after another: with first glyph 40 and image size 32, glyph
        // 43 starts 96 bytes in.
        start = uint64_t(imageDataOffset) + uint64_t(glyph - firstGlyphIndex) * imageSize;
        length = imageSize;
        return Location::Located;
    }
    case 4: {
        // The last pair only marks where the last image ends, so its glyph id is never matched. Of
        // duplicate ids the first counts.
        for (size_t i = 0; i + 1 < glyphIds.size() && i + 1 < offsets.size(); ++i) {
            if (glyphIds[i] != glyph)
                continue;
            if (offsets[i + 1] < offsets[i])
                return Location::NotListed;
            start = uint64_t(imageDataOffset) + offsets[i];
            length = offsets[i + 1] - offsets[i];
            return Location::Located;
        }
        return Location::NotListed;
    }
    case 5: {
        // The position in the id list, not the glyph number, picks the image. There is no closing
        // entry, so the whole list is searched.
        for (size_t j = 0; j < glyphIds.size(); ++j) {
            if (glyphIds[j] != glyph)
                continue;
            start = uint64_t(imageDataOffset) + uint64_t(j) * imageSize;
            length = imageSize;
            return Location::Located;
        }
        return Location::NotListed;
    }
    default:
        return Location::NotListed;
    }
}

// The range of EBDT bytes holding all images of the subtable, used to copy them as one block.
// False means the range can't be told: backward offsets or an index format not handled here.
bool EBLC_indexSubTable::ImageSpan(uint64_t& start, uint64_t& length) const
{
    start = imageDataOffset;
    length = 0;
    switch (indexFormat) {
    case 1:
    case 3:
    case 4:
        // A subtable without offsets owns no bytes, which is a valid empty span.
        if (offsets.empty())
            return true;
        // With the offsets in ascending order, the first and last bound every image between them.
        for (size_t i = 1; i < offsets.size(); ++i) {
            if (offsets[i] < offsets[i - 1])
                return false;
        }
        start += offsets.front();
        length = offsets.back() - offsets.front();
        return true;
    case 2:
        length = uint64_t(RangeCount()) * imageSize;
        return true;
    case 5:
        length = uint64_t(glyphIds.size()) * imageSize;
        return true;
    default:
        return false;
    }
}

// Must agree byte for byte with what Serialize writes, since the layout of the table is built from
// it. Formats 3 and 5 are the ones that can end off a 4-byte boundary: format 3 with 5 offsets is
// 18 bytes and becomes 20.
size_t EBLC_indexSubTable::SerializedSize() const
{
    switch (indexFormat) {
    case 1: return kSubTableHeaderSize + 4 * offsets.size();
    case 2: return kSubTableHeaderSize + 12;
    case 3: return PadTo4(kSubTableHeaderSize + 2 * offsets.size());
    case 4: return kSubTableHeaderSize + 4 + 4 * offsets.size();
    case 5: return PadTo4(kSubTableHeaderSize + 16 + 2 * glyphIds.size());
    default: return kSubTableHeaderSize;
    }
}

// Writes the subtable exactly as held, so imageDataOffset and the offsets must be final by now.
// Values the index format has no room for raise InvalidArgumentException rather than being cut
// off.
void EBLC_indexSubTable::Serialize(BinaryWriter& out) const
{
    const size_t begin = out.size();
    out.u16(indexFormat);
    out.u16(imageFormat);
    out.u32(imageDataOffset);
    switch (indexFormat) {
    case 1:
        for (uint32_t o : offsets)
            out.u32(o);
        break;
    case 2:
        out.u32(imageSize);
        out.bytes(bigMetrics);
        break;
    case 3:
        for (uint32_t o : offsets) {
            if (o > 0xFFFF)
                throw InvalidArgumentException(QStringLiteral("EBLC テーブルのオフセット %1 はインデックス形式 3 に収まりません。").arg(o));
            out.u16(uint16_t(o));
        }
        break;
    case 4:
        // The closing pair is part of both arrays, so they have equal length and at least one
        // entry; the stored count leaves that pair out.
        if (glyphIds.size() != offsets.size() || offsets.empty())
            throw InvalidArgumentException(QStringLiteral("EBLC テーブルのインデックス形式 4 でグリフ番号とオフセットの数が合いません。"));
        out.u32(uint32_t(offsets.size() - 1));
        for (size_t i = 0; i < offsets.size(); ++i) {
            if (offsets[i] > 0xFFFF)
                throw InvalidArgumentException(QStringLiteral("EBLC テーブルのオフセット %1 はインデックス形式 4 に収まりません。").arg(offsets[i]));
            out.u16(glyphIds[i]);
            out.u16(uint16_t(offsets[i]));
        }
        break;
    case 5:
        out.u32(imageSize);
        out.bytes(bigMetrics);
        out.u32(uint32_t(glyphIds.size()));
        for (uint16_t id : glyphIds)
            out.u16(id);
        break;
    default:
        throw InvalidArgumentException(QStringLiteral("EBLC テーブルのインデックス形式 %1 は書き込めません。").arg(indexFormat));
    }
    // Fills up to the size the layout counted on. The subtraction is unsigned, so writing more
    // than SerializedSize() promised would wrap it.
    out.zeros(begin + SerializedSize() - out.size());
}

// ---------------------------------------------------------------------------
// Strikes

const EBLC_indexSubTable* EBLC_bitmapSizeTable::FindSubTable(uint16_t glyph) const
{
    for (const EBLC_indexSubTable& sub : subTables) {
        if (sub.Covers(glyph))
            return &sub;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The table

sfnt_EBLC sfnt_EBLC::Parse(const BinaryReader& table)
{
    sfnt_EBLC t;
    BinaryReader in = table;
    t.version = in.u32();
    t.numSizes = in.u32();
    // The count is checked against the bytes left before the resize, so a huge value can't cause a
    // huge allocation. Dividing the bytes instead of multiplying the count rules out overflow.
    if (t.numSizes > in.remaining() / EBLC_bitmapSizeTable::kSize)
        in.fail(QStringLiteral("%1 strikes run past the end").arg(t.numSizes));
    t.strikes.resize(t.numSizes);
    for (EBLC_bitmapSizeTable& s : t.strikes) {
        s.indexSubTableArrayOffset = in.u32();
        s.indexTablesSize = in.u32();
        s.numberOfIndexSubTables = in.u32();
        s.colorRef = in.u32();
        for (uint8_t& b : s.hori)
            b = in.u8();
        for (uint8_t& b : s.vert)
            b = in.u8();
        s.startGlyphIndex = in.u16();
        s.endGlyphIndex = in.u16();
        s.ppemX = in.u8();
        s.ppemY = in.u8();
        s.bitDepth = in.u8();
        s.flags = in.i8();
    }

    // Subtables may lawfully be shared by several array entries; a crafted table
    // could make each of thousands of entries read one long list.
    ReadBudget budget(table.size(), 1);
    // A second pass, because the subtable arrays lie elsewhere in the table, at offsets the
    // records have just supplied.
    for (EBLC_bitmapSizeTable& s : t.strikes) {
        BinaryReader array = table.sliceFrom(s.indexSubTableArrayOffset);
        if (s.numberOfIndexSubTables > array.remaining() / kArrayEntrySize)
            array.fail(QStringLiteral("%1 index subtables run past the end").arg(s.numberOfIndexSubTables));
        s.subTables.resize(s.numberOfIndexSubTables);
        for (EBLC_indexSubTable& sub : s.subTables) {
            sub.firstGlyphIndex = array.u16();
            sub.lastGlyphIndex = array.u16();
            sub.additionalOffsetToIndexSubtable = array.u32();
            // RangeCount() sizes the offset arrays below, so a reversed range has to be caught
            // first.
            if (sub.lastGlyphIndex < sub.firstGlyphIndex)
                array.fail(QStringLiteral("index subtable of glyphs %1..%2 runs backwards")
                               .arg(sub.firstGlyphIndex)
                               .arg(sub.lastGlyphIndex));
        }
        for (EBLC_indexSubTable& sub : s.subTables) {
            // The offset counts from the start of this strike's subtable array, not from the start
            // of EBLC.
            BinaryReader body =
                table.sliceFrom(size_t(uint64_t(s.indexSubTableArrayOffset) + sub.additionalOffsetToIndexSubtable));
            sub.indexFormat = body.u16();
            sub.imageFormat = body.u16();
            sub.imageDataOffset = body.u32();
            const size_t n = sub.RangeCount();
            switch (sub.indexFormat) {
            case 1:
                // One offset more than there are glyphs, to close the last image. The budget is
                // charged before the array is read.
                budget.Spend(body, 4 * (n + 1));
                sub.offsets = body.u32Array(n + 1);
                break;
            case 2:
                sub.imageSize = body.u32();
                for (uint8_t& b : sub.bigMetrics)
                    b = body.u8();
                break;
            // The 16-bit offsets are widened, so the lookups treat this format just like format 1.
            case 3: {
                budget.Spend(body, 2 * (n + 1));
                const std::vector<uint16_t> words = body.u16Array(n + 1);
                sub.offsets.assign(words.begin(), words.end());
                break;
            }
            case 4: {
                const uint32_t numGlyphs = body.u32();
                // One pair more than numGlyphs is stored, hence the >=: 12 bytes left hold 3
                // pairs, so 2 glyphs pass and 3 do not.
                if (numGlyphs >= body.remaining() / 4)
                    body.fail(QStringLiteral("%1 glyphs of index format 4 run past the end").arg(numGlyphs));
                budget.Spend(body, 4 * (size_t(numGlyphs) + 1));
                sub.glyphIds.resize(size_t(numGlyphs) + 1);
                sub.offsets.resize(size_t(numGlyphs) + 1);
                for (size_t i = 0; i <= numGlyphs; ++i) {
                    sub.glyphIds[i] = body.u16();
                    sub.offsets[i] = body.u16();
                }
                break;
            }
            case 5: {
                sub.imageSize = body.u32();
                for (uint8_t& b : sub.bigMetrics)
                    b = body.u8();
                const uint32_t numGlyphs = body.u32();
                // No closing entry here, so the ids may fill the remaining bytes exactly.
                if (numGlyphs > body.remaining() / 2)
                    body.fail(QStringLiteral("%1 glyphs of index format 5 run past the end").arg(numGlyphs));
                budget.Spend(body, 2 * size_t(numGlyphs));
                sub.glyphIds = body.u16Array(numGlyphs);
                break;
            }
            default:
                body.fail(QStringLiteral("index format %1 is not known").arg(sub.indexFormat));
            }
        }
    }
    return t;
}

// Two passes over the strikes: the first stores offsets, sizes and counts in the objects
// themselves, the second writes them. Subtables that shared one body when parsed are written out
// separately. Glyph ranges, ppem and line metrics of the strikes go out as they stand, so a caller
// changing the subtables must keep them in step.
std::vector<uint8_t> sfnt_EBLC::Serialize()
{
    numSizes = uint32_t(strikes.size());
    // The layout first, so that every offset is known when the records are written.
    uint64_t pos = 8 + uint64_t(strikes.size()) * EBLC_bitmapSizeTable::kSize;
    for (EBLC_bitmapSizeTable& s : strikes) {
        pos = PadTo4(size_t(pos));
        s.indexSubTableArrayOffset = uint32_t(pos);
        s.numberOfIndexSubTables = uint32_t(s.subTables.size());
        // Offsets within a strike start after its array. Two subtables take 16 bytes of array, so
        // the first lies at 16; if it is format 1 with 3 offsets it takes 20 bytes and the second
        // lies at 36.
        uint64_t at = uint64_t(s.subTables.size()) * kArrayEntrySize;
        for (EBLC_indexSubTable& sub : s.subTables) {
            sub.additionalOffsetToIndexSubtable = uint32_t(at);
            at += sub.SerializedSize();
        }
        s.indexTablesSize = uint32_t(at);
        pos += at;
        // Checked after each strike and before anything is written, so offsets shortened to 32
        // bits above never reach the output.
        if (pos > 0xFFFFFFFFu)
            throw InvalidArgumentException(QStringLiteral("EBLC テーブルが 4 GB を超えます。"));
    }

    BinaryWriter out{size_t(pos)};
    out.u32(version);
    out.u32(numSizes);
    for (const EBLC_bitmapSizeTable& s : strikes) {
        out.u32(s.indexSubTableArrayOffset);
        out.u32(s.indexTablesSize);
        out.u32(s.numberOfIndexSubTables);
        out.u32(s.colorRef);
        out.bytes(s.hori);
        out.bytes(s.vert);
        out.u16(s.startGlyphIndex);
        out.u16(s.endGlyphIndex);
        out.u8(s.ppemX);
        out.u8(s.ppemY);
        out.u8(s.bitDepth);
        out.i8(s.flags);
    }
    for (const EBLC_bitmapSizeTable& s : strikes) {
        // Repeats the PadTo4 of the layout pass. Array first, then the bodies in the same order,
        // is what makes the stored offsets come true.
        out.padTo4();
        for (const EBLC_indexSubTable& sub : s.subTables) {
            out.u16(sub.firstGlyphIndex);
            out.u16(sub.lastGlyphIndex);
            out.u32(sub.additionalOffsetToIndexSubtable);
        }
        for (const EBLC_indexSubTable& sub : s.subTables)
            sub.Serialize(out);
    }
    return out.release();
}
