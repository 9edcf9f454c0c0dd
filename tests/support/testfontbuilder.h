#pragma once
// Small TrueType files built by the tests: a font is a list of (tag, bytes) tables
// laid out behind an offset table and a directory in the order given. The table
// helpers make the least each table needs; tests change bytes afterwards to break
// what they want broken. Header-only, so the font-file, document and fuzz tests
// share it.

#include "fontfile/sfntcontainer.h"
#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <QByteArray>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace testfont {

using Bytes = std::vector<uint8_t>;

struct Table {
    uint32_t tag;
    Bytes bytes;
};

// A reader over built bytes, as the table parsers take them.
inline BinaryReader Reader(const Bytes& b)
{
    return BinaryReader(std::span<const uint8_t>(b));
}

inline constexpr uint32_t Tag(const char (&s)[5])
{
    return MakeTag(s[0], s[1], s[2], s[3]);
}

// Position of directory record i (of a font whose offset table is at 0).
inline constexpr size_t DirectoryRecordAt(size_t i)
{
    return 12 + 16 * i;
}

inline void PutU16(Bytes& b, size_t at, uint16_t v)
{
    b.at(at) = uint8_t(v >> 8);
    b.at(at + 1) = uint8_t(v);
}

inline void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + size_t(i)) = uint8_t(v >> (24 - 8 * i));
}

inline uint32_t GetU32(const Bytes& b, size_t at)
{
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}

// Offset table, directory and tables (each padded to 4 bytes) starting at base, as
// they lie in a file whose font starts there.
inline Bytes LayOut(const std::vector<Table>& tables, uint32_t base, uint32_t sfntVersion)
{
    BinaryWriter out;
    const uint16_t n = uint16_t(tables.size());
    uint16_t entrySelector = 0;
    while ((2u << entrySelector) <= n)
        ++entrySelector;
    out.u32(sfntVersion);
    out.u16(n);
    out.u16(uint16_t(16u << entrySelector));
    out.u16(entrySelector);
    out.u16(uint16_t(16 * n - (16u << entrySelector)));
    uint32_t offset = base + 12 + 16u * n;
    for (const Table& t : tables) {
        out.u32(t.tag);
        out.u32(0);   // checksums are not read
        out.u32(offset);
        out.u32(uint32_t(t.bytes.size()));
        offset += uint32_t((t.bytes.size() + 3) & ~size_t(3));
    }
    for (const Table& t : tables) {
        out.bytes(t.bytes);
        out.padTo4();
    }
    return out.release();
}

inline Bytes BuildSfnt(const std::vector<Table>& tables, uint32_t sfntVersion = kSfntVersionTrueType)
{
    return LayOut(tables, 0, sfntVersion);
}

// A collection of the given fonts, one after another behind the header.
inline Bytes BuildCollection(const std::vector<std::vector<Table>>& fonts)
{
    const uint32_t headerSize = 12 + 4 * uint32_t(fonts.size());
    std::vector<Bytes> bodies;
    std::vector<uint32_t> offsets;
    uint32_t at = headerSize;
    for (const auto& f : fonts) {
        offsets.push_back(at);
        bodies.push_back(LayOut(f, at, kSfntVersionTrueType));
        at += uint32_t(bodies.back().size());
    }
    BinaryWriter out;
    out.u32(kTagTtcf);
    out.u32(0x00010000);
    out.u32(uint32_t(fonts.size()));
    for (uint32_t o : offsets)
        out.u32(o);
    for (const Bytes& b : bodies)
        out.bytes(b);
    return out.release();
}

// ---------------------------------------------------------------------------
// Tables

inline Bytes Head(int16_t indexToLocFormat = 0, uint32_t fontRevision = 0x00010000, uint16_t unitsPerEm = 1000)
{
    BinaryWriter w;
    w.u32(0x00010000);
    w.u32(fontRevision);
    w.u32(0);            // checkSumAdjustment
    w.u32(0x5F0F3CF5);
    w.u16(0x000B);
    w.u16(unitsPerEm);
    w.i64(0x0000'0000'D5D5'D5D5);   // created
    w.i64(0x0000'0000'D6D6'D6D6);   // modified
    w.i16(-10);
    w.i16(-120);
    w.i16(990);
    w.i16(880);
    w.u16(0);
    w.u16(8);
    w.i16(2);
    w.i16(indexToLocFormat);
    w.i16(0);
    return w.release();
}

inline Bytes Hhea(uint16_t numberOfHMetrics, int16_t ascender = 880, int16_t descender = -120)
{
    BinaryWriter w;
    w.u32(0x00010000);
    w.i16(ascender);
    w.i16(descender);
    w.i16(0);
    w.u16(1000);
    for (int i = 0; i < 3; ++i)
        w.i16(0);
    w.i16(1);            // caretSlopeRise
    for (int i = 0; i < 6; ++i)
        w.i16(0);
    w.i16(0);            // metricDataFormat
    w.u16(numberOfHMetrics);
    return w.release();
}

// vhea has hhea's shape.
inline Bytes Vhea(uint16_t numOfLongVerMetrics)
{
    return Hhea(numOfLongVerMetrics, 500, -500);
}

inline Bytes Maxp(uint16_t numGlyphs)
{
    BinaryWriter w;
    w.u32(0x00010000);
    w.u16(numGlyphs);
    for (int i = 0; i < 13; ++i)
        w.u16(uint16_t(i + 1));
    return w.release();
}

// numberOfHMetrics pairs (advance 500 + i, lsb i), then numGlyphs - numberOfHMetrics side bearings (-i).
inline Bytes Hmtx(uint16_t numberOfHMetrics, uint16_t numGlyphs)
{
    BinaryWriter w;
    for (uint16_t i = 0; i < numberOfHMetrics; ++i) {
        w.u16(uint16_t(500 + i));
        w.i16(int16_t(i));
    }
    for (uint16_t i = numberOfHMetrics; i < numGlyphs; ++i)
        w.i16(int16_t(-i));
    return w.release();
}

// Short loca of empty glyphs.
inline Bytes Loca(uint16_t numGlyphs, bool longFormat = false)
{
    BinaryWriter w;
    for (uint16_t i = 0; i <= numGlyphs; ++i) {
        if (longFormat)
            w.u32(0);
        else
            w.u16(0);
    }
    return w.release();
}

// A format-4 subtable mapping firstCode.. to glyphs 1.. by delta, plus the closing segment.
inline Bytes CmapFormat4(uint16_t firstCode, uint16_t count, uint16_t firstGlyph = 1)
{
    BinaryWriter w;
    w.u16(4);
    w.u16(16 + 4 * 4);   // length: two segments, no glyph ids
    w.u16(0);
    w.u16(4);            // segCountX2
    w.u16(4);
    w.u16(1);
    w.u16(0);
    w.u16(uint16_t(firstCode + count - 1));
    w.u16(0xFFFF);
    w.u16(0);
    w.u16(firstCode);
    w.u16(0xFFFF);
    w.u16(uint16_t(firstGlyph - firstCode));
    w.u16(1);
    w.u16(0);
    w.u16(0);
    return w.release();
}

struct Subtable {
    uint16_t platformID;
    uint16_t encodingID;
    Bytes bytes;   // empty: the record points at the previous subtable
};

// cmap with one record per entry, the subtables in the same order.
inline Bytes Cmap(const std::vector<Subtable>& subtables)
{
    BinaryWriter w;
    w.u16(0);
    w.u16(uint16_t(subtables.size()));
    uint32_t offset = 4 + 8 * uint32_t(subtables.size());
    uint32_t previous = offset;
    for (const Subtable& s : subtables) {
        w.u16(s.platformID);
        w.u16(s.encodingID);
        if (s.bytes.empty()) {
            w.u32(previous);
        } else {
            w.u32(offset);
            previous = offset;
            offset += uint32_t(s.bytes.size());
        }
    }
    for (const Subtable& s : subtables)
        w.bytes(s.bytes);
    return w.release();
}

// The tables every font the program opens needs, with numGlyphs empty glyphs and
// codes U+0041.. mapped to glyphs 1..
inline std::vector<Table> MinimalFont(uint16_t numGlyphs = 3)
{
    return {
        {Tag("cmap"), Cmap({{3, 1, CmapFormat4(0x41, uint16_t(numGlyphs - 1))}})},
        {Tag("glyf"), Bytes(4, 0)},
        {Tag("head"), Head()},
        {Tag("hhea"), Hhea(numGlyphs)},
        {Tag("hmtx"), Hmtx(numGlyphs, numGlyphs)},
        {Tag("loca"), Loca(numGlyphs)},
        {Tag("maxp"), Maxp(numGlyphs)},
    };
}

// Replaces (or adds) a table of a font's table list.
inline void SetTable(std::vector<Table>& tables, uint32_t tag, Bytes bytes)
{
    for (Table& t : tables) {
        if (t.tag == tag) {
            t.bytes = std::move(bytes);
            return;
        }
    }
    tables.push_back({tag, std::move(bytes)});
}

inline void RemoveTable(std::vector<Table>& tables, uint32_t tag)
{
    std::erase_if(tables, [tag](const Table& t) { return t.tag == tag; });
}

// Index of a table's directory record in a font laid out by BuildSfnt.
inline size_t RecordIndex(const std::vector<Table>& tables, uint32_t tag)
{
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i].tag == tag)
            return i;
    }
    return size_t(-1);
}

// Where a table's bytes start in a font laid out by BuildSfnt.
inline size_t TableOffset(const Bytes& font, const std::vector<Table>& tables, uint32_t tag)
{
    return GetU32(font, DirectoryRecordAt(RecordIndex(tables, tag)) + 8);
}

inline QByteArray ToQByteArray(const Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

} // namespace testfont
