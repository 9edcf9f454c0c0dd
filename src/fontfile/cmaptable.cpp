/*
 * Loads a cmap into one slot per supported format and rebuilds a compact table from those slots.
 * Reading takes in all encoding records first, then parses the subtable behind each and remembers
 * which record supplied it. Writing uses that remembered index to find the record's old offset,
 * and from it the other records that share the subtable. The old offsets therefore serve as
 * identities when writing, while the offsets written are computed afresh.
 */
#include "fontfile/cmaptable.h"

#include "fontfile/opentypeids.h"

#include <algorithm>

sfnt_cmap_Format0 sfnt_cmap_Format0::Parse(BinaryReader in)
{
    sfnt_cmap_Format0 t;
    t.format = in.u16();
    t.length = in.u16();
    t.language = in.u16();
    // The array's size decides how much is read, not the length field, which is only stored.
    const std::span<const uint8_t> glyphs = in.bytes(t.glyphIdArray.size());
    std::copy(glyphs.begin(), glyphs.end(), t.glyphIdArray.begin());
    return t;
}

// Relies on hasFormat4 and format4Record describing the subtable kept so far, so Read has to
// update both after each one it accepts. With records (0,3), (3,1), (3,10) in that order, the
// second replaces the first and the third is refused.
bool sfnt_cmap::KeepsFormat4(const sfnt_cmap_EncodingRecord& candidate) const
{
    if (!hasFormat4 || format4Record < 0 || size_t(format4Record) >= encodingRecords.size())
        return true;
    const sfnt_cmap_EncodingRecord& kept = encodingRecords[size_t(format4Record)];
    if (kept.platformID != kPlatformWindows)
        return true;
    return candidate.platformID == kPlatformWindows
           && (kept.encodingID != kWindowsEncodingUnicodeBmp || candidate.encodingID == kWindowsEncodingUnicodeBmp);
}

void sfnt_cmap::Read(BinaryReader cmap)
{
    // The header is read through a copy, so cmap itself stays at its start for the slices and the
    // size taken below.
    BinaryReader in = cmap;
    version = in.u16();
    const uint16_t announced = in.u16();
    const size_t kept = std::min<size_t>(announced, kMaxEncodingRecords);
    // A record takes 8 bytes. The check uses the capped count, so records announced beyond the cap
    // need not fit.
    if (kept > in.remaining() / 8)
        in.fail(QStringLiteral("%1 encoding records run past the end").arg(kept));
    numTables = uint16_t(kept);
    encodingRecords.assign(kept, {});
    for (sfnt_cmap_EncodingRecord& r : encodingRecords) {
        r.platformID = in.u16();
        r.encodingID = in.u16();
        r.offset = in.u32();
    }

    // Clears what an earlier Read left, which would otherwise influence KeepsFormat4. The subtable
    // structs keep their old contents, so they mean something only while their flag is set.
    hasFormat0 = hasFormat2 = hasFormat4 = hasFormat12 = hasFormat14 = false;
    format0Record = format2Record = format4Record = format12Record = format14Record = -1;

    for (size_t j = 0; j < kept; ++j) {
        const sfnt_cmap_EncodingRecord& record = encodingRecords[j];
        // Several records may share a subtable; it is read once per record.
        const BinaryReader subtable = cmap.sliceFrom(record.offset);
        // The format word is read through a second copy because each Parse expects to read that
        // word itself.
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
                // Only strictly greater offsets count: a record sharing this subtable would
                // otherwise make the distance 0. All records are already loaded, so their order
                // does not matter.
                if (k != j && encodingRecords[k].offset > record.offset)
                    next = std::min(next, encodingRecords[k].offset);
            }
            // The max keeps the unsigned subtraction from wrapping when the offset lies past the
            // end. A distance of 70000 becomes 4464, and the length field may then reach further.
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

void sfnt_cmap_Format0::Serialize(BinaryWriter& out) const
{
    out.u16(format);
    out.u16(uint16_t(6 + glyphIdArray.size()));
    out.u16(language);
    out.bytes(glyphIdArray);
}

void sfnt_cmap::Serialize(BinaryWriter& out) const
{
    struct Held {
        bool has;
        int record;
        int format;
    };
    // The order of these entries is also the order in which the subtables are written.
    const Held held[] = {{hasFormat0, format0Record, 0},
                         {hasFormat2, format2Record, 2},
                         {hasFormat4, format4Record, 4},
                         {hasFormat12, format12Record, 12},
                         {hasFormat14, format14Record, 14}};
    // For each encoding record the format of the held subtable it points at (-1: none).
    std::vector<int> formatOfRecord(encodingRecords.size(), -1);
    for (const Held& h : held) {
        if (!h.has)
            continue;
        // Without a valid record there is no offset to match other records against, so a held
        // subtable cannot be placed.
        if (h.record < 0 || size_t(h.record) >= encodingRecords.size())
            throw InvalidArgumentException(
                QStringLiteral("cmap テーブルのフォーマット %1 にエンコーディングレコード（%2）がありません。").arg(h.format).arg(h.record));
        const uint32_t offset = encodingRecords[size_t(h.record)].offset;
        for (size_t j = 0; j < encodingRecords.size(); ++j) {
            // With offsets 100, 300, 100 and format4Record 2, records 0 and 2 are both marked as
            // format 4 and record 1 stays at -1.
            if (encodingRecords[j].offset == offset)
                formatOfRecord[j] = h.format;
        }
    }
    std::vector<size_t> written;
    for (size_t j = 0; j < encodingRecords.size(); ++j) {
        if (formatOfRecord[j] >= 0)
            written.push_back(j);
    }

    // Built in a writer of its own, so table.size() counts from the start of cmap even when out
    // already holds data, and an exception from a subtable leaves out unchanged.
    BinaryWriter table;
    table.u16(version);
    table.u16(uint16_t(written.size()));
    std::vector<BinaryWriter::Slot32> offsetSlots;
    for (size_t j : written) {
        table.u16(encodingRecords[j].platformID);
        table.u16(encodingRecords[j].encodingID);
        // The final offset is unknown until the subtables are placed, so a slot is kept for each
        // record and filled at the end.
        offsetSlots.push_back(table.reserveU32());
    }
    // The subtables follow the records in the order of their formats (4, then 12,
    // then 14), whatever the order of the records that point at them.
    std::vector<std::pair<int, uint32_t>> placed;   // format, offset in the table
    for (const Held& h : held) {
        const bool pointedAt = std::any_of(written.begin(), written.end(),
                                           [&](size_t j) { return formatOfRecord[j] == h.format; });
        if (!h.has || !pointedAt)
            continue;
        // The size before the subtable is appended is its offset. With two records the first
        // subtable lands at 4 + 2 × 8 = 20.
        placed.emplace_back(h.format, uint32_t(table.size()));
        switch (h.format) {
        case 0: format0.Serialize(table); break;
        case 2: format2.Serialize(table); break;
        case 4: format4.Serialize(table); break;
        case 12: format12.Serialize(table); break;
        default: format14.Serialize(table); break;
        }
    }
    for (size_t k = 0; k < written.size(); ++k) {
        const int format = formatOfRecord[written[k]];
        // The search succeeds for every written record: its format came from a held entry, and
        // that entry was placed because this record points at it. Records sharing a subtable
        // receive the same offset.
        const auto at = std::find_if(placed.begin(), placed.end(), [format](const auto& p) { return p.first == format; });
        table.patch(offsetSlots[k], at->second);
    }
    out.bytes(table.data());
}
