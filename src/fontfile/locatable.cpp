/*
 * Reads and writes the glyph offsets as a plain list of entries, never converting their unit:
 * short entries are widened to 32 bits but stay halved. Serialize takes the width from its
 * argument, not from longFormat, so offsets must already be in the unit of the width asked for.
 */
#include "fontfile/locatable.h"

sfnt_loca sfnt_loca::Parse(BinaryReader in, bool longFormat, uint16_t numGlyphs)
{
    sfnt_loca loca;
    loca.longFormat = longFormat;
    const size_t entries = size_t(numGlyphs) + 1;
    if (longFormat) {
        loca.offsets = in.u32Array(entries);
    } else {
        const std::vector<uint16_t> halves = in.u16Array(entries);
        loca.offsets.assign(halves.begin(), halves.end());
    }
    return loca;
}

void sfnt_loca::Serialize(BinaryWriter& out, bool longEntries, uint16_t numGlyphs) const
{
    const size_t entries = size_t(numGlyphs) + 1;
    if (offsets.size() < entries)
        throw InvalidArgumentException(
            QStringLiteral("loca テーブルの項目が %1 個しかなく、%2 個を書き込めません。").arg(offsets.size()).arg(entries));
    for (size_t i = 0; i < entries; ++i) {
        if (longEntries) {
            out.u32(offsets[i]);
        } else {
            // The largest short entry, 0xFFFF, stands for byte 131070.
            if (offsets[i] > 0xFFFF)
                throw InvalidArgumentException(
                    QStringLiteral("位置 %1 のグリフデータは短い形式の loca テーブルでは指せません。").arg(2 * uint64_t(offsets[i])));
            out.u16(uint16_t(offsets[i]));
        }
    }
}
