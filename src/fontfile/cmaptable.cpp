#include "fontfile/cmaptable.h"

#include <algorithm>

namespace {

constexpr uint16_t kPlatformWindows = 3;
constexpr uint16_t kEncodingWindowsBmp = 1;

} // namespace

sfnt_cmap_Format0 sfnt_cmap_Format0::Parse(BinaryReader in)
{
    sfnt_cmap_Format0 t;
    t.format = in.u16();
    t.length = in.u16();
    t.language = in.u16();
    const std::span<const uint8_t> glyphs = in.bytes(t.glyphIdArray.size());
    std::copy(glyphs.begin(), glyphs.end(), t.glyphIdArray.begin());
    return t;
}

bool sfnt_cmap::KeepsFormat4(const sfnt_cmap_EncodingRecord& candidate) const
{
    if (!hasFormat4 || format4Record < 0 || size_t(format4Record) >= encodingRecords.size())
        return true;
    const sfnt_cmap_EncodingRecord& kept = encodingRecords[size_t(format4Record)];
    if (kept.platformID != kPlatformWindows)
        return true;
    return candidate.platformID == kPlatformWindows
           && (kept.encodingID != kEncodingWindowsBmp || candidate.encodingID == kEncodingWindowsBmp);
}

void sfnt_cmap::Read(BinaryReader cmap)
{
    BinaryReader in = cmap;
    version = in.u16();
    const uint16_t announced = in.u16();
    const size_t kept = std::min<size_t>(announced, kMaxEncodingRecords);
    if (kept > in.remaining() / 8)
        in.fail(QStringLiteral("%1 encoding records run past the end").arg(kept));
    numTables = uint16_t(kept);
    encodingRecords.assign(kept, {});
    for (sfnt_cmap_EncodingRecord& r : encodingRecords) {
        r.platformID = in.u16();
        r.encodingID = in.u16();
        r.offset = in.u32();
    }

    hasFormat0 = hasFormat2 = hasFormat4 = hasFormat12 = hasFormat14 = false;
    format0Record = format2Record = format4Record = format12Record = format14Record = -1;

    for (size_t j = 0; j < kept; ++j) {
        const sfnt_cmap_EncodingRecord& record = encodingRecords[j];
        // Several records may share a subtable; it is read once per record.
        const BinaryReader subtable = cmap.sliceFrom(record.offset);
        BinaryReader peek = subtable;
        const uint16_t format = peek.u16();
        switch (format) {
        case 0:
            format0 = sfnt_cmap_Format0::Parse(subtable);
            hasFormat0 = true;
            format0Record = int(j);
            break;
        case 2:
            format2 = sfnt_cmap_Format2::Parse(subtable);
            hasFormat2 = true;
            format2Record = int(j);
            break;
        case 4: {
            if (!KeepsFormat4(record))
                break;
            // The distance to the nearest subtable that starts after this one (or to the
            // end of cmap), which bounds the glyph ids when the length field undercounts.
            uint32_t next = uint32_t(cmap.size());
            for (size_t k = 0; k < kept; ++k) {
                if (k != j && encodingRecords[k].offset > record.offset)
                    next = std::min(next, encodingRecords[k].offset);
            }
            const uint16_t distance = uint16_t(std::max(next, record.offset) - record.offset);   // 16 bits, by design
            format4 = sfnt_cmap_Format4::Parse(subtable, distance);
            hasFormat4 = true;
            format4Record = int(j);
            break;
        }
        case 12:
            format12 = sfnt_cmap_Format12::Parse(subtable);
            hasFormat12 = true;
            format12Record = int(j);
            break;
        case 14:
            format14 = sfnt_cmap_Format14::Parse(subtable);
            hasFormat14 = true;
            format14Record = int(j);
            break;
        default:
            break;   // 6, 8, 10, 13 ...: not used by the editor
        }
    }
}
