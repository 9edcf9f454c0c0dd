#pragma once
// The container level of a TrueType file: the signature that tells its kind, the
// TrueType collection header, the offset table, the table directory and the
// per-tag slots through which every table reader and writer finds its table.
// Everything here parses from the file's bytes in memory.

#include "fontfile/fieldlist.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// A table tag as the big-endian 32-bit value of its four bytes.
constexpr uint32_t MakeTag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint32_t(uint8_t(d));
}
// The four characters of a tag.
QString TagToString(uint32_t tag);

inline constexpr uint32_t kTagTtcf = MakeTag('t', 't', 'c', 'f');    // collection header
inline constexpr uint32_t kTagTrue = MakeTag('t', 'r', 'u', 'e');    // old Apple TrueType signature
inline constexpr uint32_t kTagOtto = MakeTag('O', 'T', 'T', 'O');    // OpenType with PostScript outlines
inline constexpr uint32_t kSfntVersionTrueType = 0x00010000;

// The directory copy holds at most this many records.
inline constexpr int kMaxTableRecords = 40;

// The tables the program knows, in the document's slot order. A slot holds the index
// of its table's record in the directory copy, -1 when the font has no such table.
enum TableSlot : int {
    kSlotGlyf,
    kSlotCmap,
    kSlotHead,
    kSlotHhea,
    kSlotMaxp,
    kSlotLoca,
    kSlotHmtx,
    kSlotName,
    kSlotOS2,
    kSlotPost,
    kSlotFpgm,
    kSlotPrep,
    kSlotCvt,
    kSlotMort,
    kSlotGasp,
    kSlotVhea,
    kSlotVmtx,
    kSlotGSUB,
    kSlotDSIG,
    kSlotEBLC,
    kSlotEBDT,
    kSlotCFF,
    kSlotGPOS,
    kTableSlotCount
};

// The tag of each slot, in slot order ("cvt " and "CFF " with their trailing blank).
extern const std::array<uint32_t, kTableSlotCount> kSlotTags;

// The TrueType collection header, from position 0 of a collection.
struct sfnt_TTCHeader {
    uint32_t TTCTag = 0;               // 'ttcf'
    uint32_t version = 0;              // 0x00010000 or 0x00020000; the signature fields of 2.0 are not read
    uint32_t numFonts = 0;
    std::vector<uint32_t> offsets;     // file position of each member's offset table

    // Throws FontFormatError when the header or its offsets do not fit in the file.
    static sfnt_TTCHeader Parse(const BinaryReader& file);
};

// The offset table at the start of a font (or of a collection member).
struct sfnt_OffsetTable {
    uint32_t sfntVersion = 0;          // 0x00010000 or 'true'
    uint16_t numTables = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;

    // The stored fields in file order (see fieldlist.h).
    template <class Fields, class Self>
    static constexpr void ListFields(Fields& f, Self& t)
    {
        f(t.sfntVersion, t.numTables, t.searchRange, t.entrySelector, t.rangeShift);
    }

    static constexpr size_t kSize = 12;
    // Reads the 12 bytes at position; throws FontFormatError when they are not in the file.
    static sfnt_OffsetTable Parse(const BinaryReader& file, uint32_t position);
    // Appends the 12 bytes as held.
    void Serialize(BinaryWriter& out) const;
};

// One record of the table directory.
struct sfnt_TableRecord {
    std::array<uint8_t, 4> tag{};      // the tag bytes exactly as in the file
    uint32_t checkSum = 0;
    uint32_t offset = 0;               // from the start of the file, also for a collection member
    uint32_t length = 0;               // unpadded

    // The stored fields in file order (see fieldlist.h).
    template <class Fields, class Self>
    static constexpr void ListFields(Fields& f, Self& t)
    {
        f(t.tag, t.checkSum, t.offset, t.length);
    }

    static constexpr size_t kSize = 16;
    // Reads the 16 bytes at the directory's position and moves past them; throws
    // FontFormatError when fewer remain.
    static sfnt_TableRecord Parse(BinaryReader& directory);
    // Appends the 16 bytes as held.
    void Serialize(BinaryWriter& out) const;
    uint32_t TagValue() const { return MakeTag(char(tag[0]), char(tag[1]), char(tag[2]), char(tag[3])); }
    // Whether the table lies wholly inside a file of fileLength bytes (no 32-bit wrap).
    bool IsInside(uint64_t fileLength) const { return uint64_t(offset) + uint64_t(length) <= fileLength; }
};

// What the first four bytes of a file say it is.
enum class FontFileKind { NotFont, TrueType, Collection };
// A file shorter than four bytes is not a font.
FontFileKind DetectFontFileKind(const BinaryReader& file);
// The first four bytes as a tag (0 when the file is shorter).
uint32_t FileSignature(const BinaryReader& file);

// The bytes of one table, sliced out of the file and named by its tag. Throws
// FontFormatError when the record points outside the file.
BinaryReader TableBytes(const BinaryReader& file, const sfnt_TableRecord& record);
