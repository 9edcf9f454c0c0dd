/*
 * Copies the rest of the table into an owned vector and writes it back unchanged.
 */
#include "fontfile/fontprogramtable.h"

sfnt_FontProgram sfnt_FontProgram::Parse(BinaryReader in)
{
    const std::span<const uint8_t> b = in.bytes(in.remaining());
    return sfnt_FontProgram{std::vector<uint8_t>(b.begin(), b.end())};
}

void sfnt_FontProgram::Serialize(BinaryWriter& out) const
{
    out.bytes(bytes);
}
