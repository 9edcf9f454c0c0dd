#pragma once
// head: the font header. Every field is kept in file order with the file's widths,
// so that the writer can put it back field by field.

#include "fontfile/fieldlist.h"

#include <cstdint>

struct sfnt_head {
    uint32_t version = 0;              // 0x00010000
    uint32_t fontRevision = 0;         // Fixed 16.16
    uint32_t checkSumAdjustment = 0;   // makes the whole font sum to 0xB1B0AFBA
    uint32_t magicNumber = 0;          // 0x5F0F3CF5
    uint16_t flags = 0;
    uint16_t unitsPerEm = 0;
    int64_t created = 0;               // seconds since 1904-01-01 00:00
    int64_t modified = 0;
    int16_t xMin = 0;                  // box of all glyphs, font units
    int16_t yMin = 0;
    int16_t xMax = 0;
    int16_t yMax = 0;
    uint16_t macStyle = 0;             // bit 0 bold, bit 1 italic
    uint16_t lowestRecPPEM = 0;
    int16_t fontDirectionHint = 0;
    int16_t indexToLocFormat = 0;      // 0: loca holds u16 half-offsets; otherwise u32 offsets
    int16_t glyphDataFormat = 0;

    // The stored fields in file order (see fieldlist.h).
    template <class Fields, class Self>
    static constexpr void ListFields(Fields& f, Self& t)
    {
        f(t.version, t.fontRevision, t.checkSumAdjustment, t.magicNumber, t.flags, t.unitsPerEm, t.created,
          t.modified, t.xMin, t.yMin, t.xMax, t.yMax, t.macStyle, t.lowestRecPPEM, t.fontDirectionHint,
          t.indexToLocFormat, t.glyphDataFormat);
    }

    static constexpr size_t kSize = 54;
    // Throws FontFormatError when the table is shorter than 54 bytes.
    static sfnt_head Parse(BinaryReader table);
    // fontRevision as a number (Fixed / 65536).
    double FontRevisionValue() const;
    // Appends the 54 bytes, every field as held (checkSumAdjustment included: the
    // directory writer sets it and writes head again).
    void Serialize(BinaryWriter& out) const;
};
