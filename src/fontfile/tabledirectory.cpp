#include "fontfile/tabledirectory.h"

#include "platform/checkedarray.h"
#include "fontfile/fontnumbers.h"
#include "platform/binarywriter.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr uint32_t kTagHead = MakeTag('h', 'e', 'a', 'd');

} // namespace

std::array<uint8_t, 4> TagBytes(uint32_t tag)
{
    return {uint8_t(tag >> 24), uint8_t(tag >> 16), uint8_t(tag >> 8), uint8_t(tag)};
}

void SetOffsetTableSearchFields(sfnt_OffsetTable& table)
{
    // The largest power of two not above numTables, in 16-byte records.
    const int entrySelector = table.numTables == 0 ? 0 : FloorLog2(table.numTables);
    table.entrySelector = uint16_t(entrySelector);
    table.searchRange = uint16_t(table.numTables == 0 ? 0 : 16u << entrySelector);
    table.rangeShift = uint16_t(16u * table.numTables - table.searchRange);
}

namespace {

// bytes copied to `to`, and their checksum (zero-padded to a word). Each piece is
// summed right after it was copied, while it is still in the cache: one pass over
// a large table's memory instead of two.
uint32_t CopyAndSum(uint8_t* to, std::span<const uint8_t> bytes)
{
    constexpr size_t kPiece = 32 * 1024;   // a multiple of 4: every piece starts on a word
    uint32_t sum = 0;
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        std::memcpy(to + at, bytes.data() + at, n);
        sum += CalcTableChecksum(to + at, n);
    }
    return sum;
}

} // namespace

uint32_t TableRecordChecksum(uint32_t tag, std::span<const uint8_t> bytes)
{
    uint32_t sum = CalcTableChecksum(bytes.data(), bytes.size());
    if (tag == kTagHead && bytes.size() >= kHeadChecksumAdjustmentOffset + 4)
        sum -= ReadUInt32BE(bytes.data() + kHeadChecksumAdjustmentOffset);   // the word counts as 0
    return sum;
}

bool TagOrderLess(const sfnt_TableRecord& a, const sfnt_TableRecord& b)
{
    return a.TagValue() < b.TagValue();
}

uint32_t WholeFileChecksum(std::span<const uint8_t> file)
{
    return CalcTableChecksum(file.data(), file.size());
}

SfntImage BuildSfnt(uint32_t sfntVersion, const std::vector<SfntTableData>& tables)
{
    std::vector<SfntTableView> views;
    views.reserve(tables.size());
    for (const SfntTableData& t : tables)
        views.push_back({t.tag, t.bytes});
    return BuildSfnt(sfntVersion, views);
}

SfntImage BuildSfnt(uint32_t sfntVersion, std::span<const SfntTableView> tables)
{
    if (tables.size() > 0xFFFF)
        throw InvalidArgumentException(QStringLiteral("テーブルが %1 個あり、一つのフォントに書き込める数を超えます。").arg(tables.size()));
    std::set<uint32_t> tags;
    for (const SfntTableView& t : tables) {
        if (!tags.insert(t.TagValue()).second)
            throw InvalidArgumentException(QStringLiteral("テーブル %1 が二度書き込まれようとしました。").arg(TagToString(t.TagValue())));
    }

    SfntImage image;
    image.offsetTable.sfntVersion = sfntVersion;
    image.offsetTable.numTables = uint16_t(tables.size());
    SetOffsetTableSearchFields(image.offsetTable);

    // Offsets in layout order; the directory lists the records in tag order.
    const size_t headerSize = sfnt_OffsetTable::kSize + sfnt_TableRecord::kSize * tables.size();
    uint64_t offset = headerSize;
    std::vector<sfnt_TableRecord> records(tables.size());
    std::vector<uint32_t> headOffset;
    for (size_t i = 0; i < tables.size(); ++i) {
        sfnt_TableRecord& r = records[i];
        r.tag = tables[i].tag;
        r.offset = uint32_t(offset);
        r.length = uint32_t(tables[i].bytes.size());
        offset += (uint64_t(tables[i].bytes.size()) + 3) & ~uint64_t(3);
        if (offset > 0xFFFFFFFFu)
            throw InvalidArgumentException(QStringLiteral("フォントが %1 バイトになり、4 GB を超えます。").arg(offset));
        if (r.TagValue() == kTagHead && r.length >= kHeadChecksumAdjustmentOffset + 4)
            headOffset.push_back(r.offset);
    }

    // Every table padded with zeros behind the directory, each summed as it is copied;
    // then the offset table and the directory in front of them.
    image.bytes = LargeByteBuffer(size_t(offset));
    uint8_t* out = image.bytes.data() + headerSize;
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::span<const uint8_t> bytes = tables[i].bytes;
        records[i].checkSum = CopyAndSum(out, bytes);
        if (records[i].TagValue() == kTagHead && bytes.size() >= kHeadChecksumAdjustmentOffset + 4)
            records[i].checkSum -= ReadUInt32BE(bytes.data() + kHeadChecksumAdjustmentOffset);   // counted as 0
        out += bytes.size();
        const size_t padding = (4 - bytes.size() % 4) % 4;
        std::memset(out, 0, padding);
        out += padding;
    }
    image.records = records;
    std::stable_sort(image.records.begin(), image.records.end(), TagOrderLess);
    BinaryWriter header(headerSize);
    image.offsetTable.Serialize(header);
    for (const sfnt_TableRecord& r : image.records)
        r.Serialize(header);
    std::memcpy(image.bytes.data(), header.data().data(), header.size());

    if (!headOffset.empty()) {
        uint8_t* adjustment = image.bytes.data() + headOffset.front() + kHeadChecksumAdjustmentOffset;
        std::fill(adjustment, adjustment + 4, uint8_t(0));
        // The whole file's sum without a second pass over its bytes: every table starts
        // on a word and is padded with zeros, so the file sums to its header and
        // directory plus the tables' own sums (head's with the adjustment as 0, as its
        // record has it).
        uint32_t fileSum = CalcTableChecksum(header.data().data(), header.size());
        for (const sfnt_TableRecord& r : records)
            fileSum += r.checkSum;
        const uint32_t value = kSfntChecksumMagic - fileSum;
        for (int b = 0; b < 4; ++b)
            adjustment[b] = uint8_t(value >> (24 - 8 * b));
    }
    return image;
}

