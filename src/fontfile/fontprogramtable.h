#pragma once
// fpgm and prep: the font program (function definitions run once) and the control
// value program (run at every size change), kept as their instruction bytes.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <cstdint>
#include <vector>

struct sfnt_FontProgram {
    std::vector<uint8_t> bytes;        // TrueType instructions, the whole table

    static sfnt_FontProgram Parse(BinaryReader table);
    void Serialize(BinaryWriter& out) const;
};
