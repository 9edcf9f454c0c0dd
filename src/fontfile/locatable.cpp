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
