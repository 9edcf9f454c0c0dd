#pragma once
// EBLC: where the embedded bitmaps of each strike (one bitmap size) lie in EBDT.
//
// A strike is a bitmapSizeTable with its index subtables; each index subtable
// covers a range of glyphs and says, in one of five formats, where each glyph's
// image starts in EBDT and how long it is. The tables are read field by field into
// these records and written back afresh: the offsets between the parts of EBLC
// (indexSubTableArrayOffset, indexTablesSize, additionalOffsetToIndexSubtable) are
// recomputed by the writer, so a strike may gain or lose subtables and keep a
// consistent table.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <array>
#include <cstdint>
#include <vector>

// One index subtable: the glyphs firstGlyphIndex..lastGlyphIndex of a strike.
class EBLC_indexSubTable {
public:
    virtual ~EBLC_indexSubTable() = default;

    uint16_t firstGlyphIndex = 0;
    uint16_t lastGlyphIndex = 0;
    uint32_t additionalOffsetToIndexSubtable = 0;   // from the strike's indexSubTableArrayOffset
    uint16_t indexFormat = 0;
    uint16_t imageFormat = 0;
    uint32_t imageDataOffset = 0;                   // from the start of EBDT

    // The format's fields. Formats 1 and 3: one offset per glyph of the range and one
    // more (u32 or u16 in the file). Format 4: numGlyphs + 1 (glyph id, offset) pairs,
    // the last pair closing the last image. Formats 2 and 5: every image is imageSize
    // bytes and the glyphs share bigMetrics; format 5 lists its numGlyphs glyph ids.
    std::vector<uint32_t> offsets;
    std::vector<uint16_t> glyphIds;
    uint32_t imageSize = 0;
    std::array<uint8_t, 8> bigMetrics{};            // height, width, horiBearingX, horiBearingY, horiAdvance, vertBearingX, vertBearingY, vertAdvance

    // Number of glyphs of the range (lastGlyphIndex >= firstGlyphIndex is checked when read).
    uint32_t RangeCount() const { return uint32_t(lastGlyphIndex) - firstGlyphIndex + 1; }
    bool Covers(uint16_t glyph) const { return glyph >= firstGlyphIndex && glyph <= lastGlyphIndex; }
    // Whether the images of this subtable carry no metrics of their own (image format
    // 5 with index formats 2 and 5: the subtable's bigMetrics are the glyph's).
    bool MetricsInSubtable() const { return indexFormat == 2 || indexFormat == 5; }

    // Where the glyph's image lies, from the start of EBDT. Located: start and length
    // set (length 0: the glyph has an entry without image data). NotListed: the glyph
    // has no entry in this subtable (format 4 and 5 lists, or outside the range).
    enum class Location { NotListed, Located };
    Location Locate(uint16_t glyph, uint64_t& start, uint64_t& length) const;

    // The part of EBDT this subtable's images span, [start, start + length), from the
    // start of EBDT. False when its offsets run backwards.
    bool ImageSpan(uint64_t& start, uint64_t& length) const;

    // The subtable's bytes in the file (header and format fields, padded to four).
    size_t SerializedSize() const;
    // Appends the subtable as held (header, fields, padding); an index format the
    // writer does not know raises InvalidArgumentException.
    void Serialize(BinaryWriter& out) const;
};

// One strike.
class EBLC_bitmapSizeTable {
public:
    virtual ~EBLC_bitmapSizeTable() = default;

    uint32_t indexSubTableArrayOffset = 0;   // from the start of EBLC
    uint32_t indexTablesSize = 0;
    uint32_t numberOfIndexSubTables = 0;
    uint32_t colorRef = 0;
    std::array<uint8_t, 12> hori{};          // sbitLineMetrics, kept as bytes
    std::array<uint8_t, 12> vert{};
    uint16_t startGlyphIndex = 0;
    uint16_t endGlyphIndex = 0;
    uint8_t ppemX = 0;                       // the side of the square the glyphs' boxes start from
    uint8_t ppemY = 0;
    uint8_t bitDepth = 0;
    int8_t flags = 0;                        // 1 horizontal metrics, 2 vertical metrics
    std::vector<EBLC_indexSubTable> subTables;

    static constexpr size_t kSize = 48;

    // The first index subtable whose range holds the glyph; null when none.
    const EBLC_indexSubTable* FindSubTable(uint16_t glyph) const;
};

struct sfnt_EBLC {
    uint32_t version = 0x00020000;
    uint32_t numSizes = 0;
    std::vector<EBLC_bitmapSizeTable> strikes;

    // Reads every strike and its index subtables. Counts are bounded by the table's
    // bytes; an index subtable with lastGlyphIndex < firstGlyphIndex, a subtable that
    // does not lie inside the table, an index format other than 1 to 5, or lists
    // shared beyond reason throw FontFormatError.
    static sfnt_EBLC Parse(const BinaryReader& table);
    // Lays the table out afresh: header, the bitmapSizeTables, then per strike its
    // index-subtable array followed by its subtables, each on a four-byte boundary.
    // The offsets inside EBLC are set in this object to match what is written. A
    // strike with one index subtable is laid out as array entry, then subtable
    // (additionalOffsetToIndexSubtable 8).
    std::vector<uint8_t> Serialize();
};
