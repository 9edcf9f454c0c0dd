#pragma once
// Finishing a font file: the offset table, the table directory in tag order, every
// table's checksum and head.checkSumAdjustment, which makes the whole font sum to
// 0xB1B0AFBA. Every table of the font gets its record and its checksum, the tables
// the program knows and those it only carries through alike.

#include "fontfile/sfntcontainer.h"
#include "platform/largebuffer.h"

#include <cstdint>
#include <span>
#include <vector>

// The value the u32 sum of a whole font (offset table, directory and every table
// padded to four bytes) must reach.
inline constexpr uint32_t kSfntChecksumMagic = 0xB1B0AFBA;
// Where checkSumAdjustment lies in head.
inline constexpr size_t kHeadChecksumAdjustmentOffset = 8;

// One table of a font being laid out: its tag and its bytes (unpadded).
struct SfntTableData {
    std::array<uint8_t, 4> tag{};
    std::vector<uint8_t> bytes;

    uint32_t TagValue() const { return MakeTag(char(tag[0]), char(tag[1]), char(tag[2]), char(tag[3])); }
};

// The same, for bytes that stay where they are (a table carried over from the source
// file is not copied before it is laid out).
struct SfntTableView {
    std::array<uint8_t, 4> tag{};
    std::span<const uint8_t> bytes;

    uint32_t TagValue() const { return MakeTag(char(tag[0]), char(tag[1]), char(tag[2]), char(tag[3])); }
};

// The tag bytes of a tag value.
std::array<uint8_t, 4> TagBytes(uint32_t tag);

// searchRange, entrySelector and rangeShift for the offset table's numTables.
void SetOffsetTableSearchFields(sfnt_OffsetTable& table);

// The checkSum a directory record holds for a table: the TrueType checksum of its
// bytes, for head computed as if checkSumAdjustment were 0.
uint32_t TableRecordChecksum(uint32_t tag, std::span<const uint8_t> bytes);

// Whether directory record a comes before b: ascending byte order of the tags.
bool TagOrderLess(const sfnt_TableRecord& a, const sfnt_TableRecord& b);

// A whole font laid out in memory.
struct SfntImage {
    LargeByteBuffer bytes;             // the file, a multiple of four bytes long
    sfnt_OffsetTable offsetTable;
    std::vector<sfnt_TableRecord> records;   // as in the file: ascending tag order
};

// Lays a font out: the offset table (search fields computed), the directory in tag
// order, then the tables in the order given, each on a four-byte boundary with zero
// padding behind it. Every record's checksum is computed, and when a head table of
// at least 12 bytes is present its checkSumAdjustment is set so that the whole file
// sums to kSfntChecksumMagic. Two tables with one tag, or more than 0xFFFF tables,
// raise InvalidArgumentException; a file past 4 GiB cannot be addressed and raises
// it too.
SfntImage BuildSfnt(uint32_t sfntVersion, std::span<const SfntTableView> tablesInLayoutOrder);
SfntImage BuildSfnt(uint32_t sfntVersion, const std::vector<SfntTableData>& tablesInLayoutOrder);

// The u32 sum of a whole file (a last partial word padded with zeros).
uint32_t WholeFileChecksum(std::span<const uint8_t> file);
