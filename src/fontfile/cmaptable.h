#pragma once
// cmap: the encoding records and at most one subtable of each format the editor
// understands (0, 2, 4, 12 and 14), each with the index of the record it came from.

#include "fontfile/cmapformat12.h"
#include "fontfile/cmapformat14.h"
#include "fontfile/cmapformat2.h"
#include "fontfile/cmapformat4.h"
#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <array>
#include <cstdint>
#include <vector>

struct sfnt_cmap_EncodingRecord {
    uint16_t platformID = 0;           // 0 Unicode, 1 Macintosh, 3 Windows
    uint16_t encodingID = 0;           // for platform 3: 0 symbol, 1 BMP, 2 Shift-JIS, 10 full Unicode
    uint32_t offset = 0;               // of the subtable, from the start of cmap
};

// cmap format 0: one byte per code 0..255.
struct sfnt_cmap_Format0 {
    uint16_t format = 0;
    uint16_t length = 0;
    uint16_t language = 0;
    std::array<uint8_t, 256> glyphIdArray{};

    // Throws FontFormatError when the 262 bytes do not fit.
    static sfnt_cmap_Format0 Parse(BinaryReader subtable);
    // Appends the 262 bytes (length written as 262).
    void Serialize(BinaryWriter& out) const;
};

struct sfnt_cmap {
    // The document holds this many encoding records; a cmap announcing more is read
    // for its first ones only.
    static constexpr size_t kMaxEncodingRecords = 10;

    uint16_t version = 0;
    uint16_t numTables = 0;            // the number of records kept (at most kMaxEncodingRecords)
    std::vector<sfnt_cmap_EncodingRecord> encodingRecords;

    // Per format: whether a subtable is kept and the index of its encoding record (-1 when none).
    bool hasFormat0 = false;
    bool hasFormat2 = false;
    bool hasFormat4 = false;
    bool hasFormat12 = false;
    bool hasFormat14 = false;
    int format0Record = -1;
    int format2Record = -1;
    int format4Record = -1;
    int format12Record = -1;
    int format14Record = -1;

    sfnt_cmap_Format0 format0;
    sfnt_cmap_Format2 format2;
    sfnt_cmap_Format4 format4;
    sfnt_cmap_Format12 format12;
    sfnt_cmap_Format14 format14;

    // Reads the header, the records and the subtables they point at, in record order.
    // A later subtable of format 0, 2, 12 or 14 replaces an earlier one; a format-4
    // subtable is kept by the rule of KeepsFormat4. Subtables of other formats are
    // skipped and leave the fields of the kept formats as they were. Throws
    // FontFormatError when a record or a subtable does not fit in the table.
    void Read(BinaryReader cmap);

    // Whether a format-4 subtable at record candidate replaces the one kept (if any):
    // the last Windows (3,1) subtable wins; any other platform-3 one replaces a
    // platform-3 one that is not (3,1); one of another platform never replaces a
    // platform-3 one but is replaced by any later format-4 subtable.
    bool KeepsFormat4(const sfnt_cmap_EncodingRecord& candidate) const;

    // Appends the whole table: version, the encoding records of the held subtables,
    // then each held subtable once, in the order its first record comes. A record
    // is written when it points at a held subtable (the remembered record of a format
    // held, or another record sharing that record's offset); records of subtables
    // not held (formats the editor does not keep, or replaced by a later subtable of
    // the same format) are left out. Offsets come from where the subtables land.
    void Serialize(BinaryWriter& out) const;
};
