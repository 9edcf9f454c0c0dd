#pragma once
// post: the 32-byte header only; glyph names are never read.

#include "fontfile/fieldlist.h"

#include <cstdint>

struct sfnt_post {
    uint32_t version = 0;              // Fixed: 0x00010000, 0x00020000, 0x00030000 ...
    uint32_t italicAngle = 0;          // Fixed, degrees counter-clockwise from vertical
    int16_t underlinePosition = 0;
    int16_t underlineThickness = 0;
    uint32_t isFixedPitch = 0;
    uint32_t minMemType42 = 0;
    uint32_t maxMemType42 = 0;
    uint32_t minMemType1 = 0;
    uint32_t maxMemType1 = 0;

    // The stored fields of the header in file order (see fieldlist.h).
    template <class Fields, class Self>
    static constexpr void ListFields(Fields& f, Self& t)
    {
        f(t.version, t.italicAngle, t.underlinePosition, t.underlineThickness, t.isFixedPitch, t.minMemType42,
          t.maxMemType42, t.minMemType1, t.maxMemType1);
    }

    static constexpr size_t kSize = 32;
    // Throws FontFormatError when the table is shorter than 32 bytes.
    static sfnt_post Parse(BinaryReader table);
    // Appends the 32-byte header. The glyph names of versions 2.0 and 2.5 that follow
    // it in the file are not held: a rewrite keeps the bytes behind the header.
    void Serialize(BinaryWriter& out) const;
};
