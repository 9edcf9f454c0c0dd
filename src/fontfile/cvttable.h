#pragma once
// cvt: the control values the font's programs read, 16-bit values in font units.
// The program reads it only to compare a font's hinting tables with its own
// defaults; otherwise the values come from the default builder.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <cstdint>
#include <vector>

struct sfnt_cvt {
    std::vector<int16_t> values;       // the table length / 2 values

    // Reads length / 2 values (an odd last byte is ignored).
    static sfnt_cvt Parse(BinaryReader table);
    // Appends the values.
    void Serialize(BinaryWriter& out) const;
};
