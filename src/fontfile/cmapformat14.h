#pragma once
// cmap format 14: Unicode variation sequences (a base character followed by a
// variation selector). For each selector, the default UVS ranges use the base
// character's own glyph and the non-default mappings name a glyph of their own.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <cstdint>
#include <vector>

struct sfnt_cmap_Format14_UnicodeValueRange {
    uint32_t startUnicodeValue = 0;    // 24 bits in the file
    uint8_t additionalCount = 0;       // the range is start .. start + additionalCount
};

struct sfnt_cmap_Format14_UVSMapping {
    uint32_t unicodeValue = 0;         // 24 bits in the file
    uint16_t glyphID = 0;
};

class sfnt_cmap_Format14_VarSelectorRecords {
public:
    sfnt_cmap_Format14_VarSelectorRecords() = default;
    sfnt_cmap_Format14_VarSelectorRecords(const sfnt_cmap_Format14_VarSelectorRecords&) = default;
    sfnt_cmap_Format14_VarSelectorRecords(sfnt_cmap_Format14_VarSelectorRecords&&) = default;
    sfnt_cmap_Format14_VarSelectorRecords& operator=(const sfnt_cmap_Format14_VarSelectorRecords&) = default;
    sfnt_cmap_Format14_VarSelectorRecords& operator=(sfnt_cmap_Format14_VarSelectorRecords&&) = default;
    virtual ~sfnt_cmap_Format14_VarSelectorRecords() = default;

    uint32_t varSelector = 0;          // 24 bits in the file
    std::vector<sfnt_cmap_Format14_UnicodeValueRange> defaultUVS;
    std::vector<sfnt_cmap_Format14_UVSMapping> nonDefaultUVS;
};

struct sfnt_cmap_Format14 {
    uint16_t format = 14;
    uint32_t length = 0;
    uint32_t numVarSelectorRecords = 0;
    std::vector<sfnt_cmap_Format14_VarSelectorRecords> records;

    // subtable runs from the subtable's start to the end of cmap; the UVS offsets count
    // from the subtable's start. Throws FontFormatError when a record, an offset or a
    // count leads past the end of cmap.
    static sfnt_cmap_Format14 Parse(BinaryReader subtable);
    // Appends the subtable: the selector records, then for each record its default
    // ranges and its mappings, each list's offset counted from the subtable's start
    // (0 for an empty list). Length and numVarSelectorRecords are written for what
    // is held. A selector or code point above 24 bits raises
    // InvalidArgumentException.
    void Serialize(BinaryWriter& out) const;
};
