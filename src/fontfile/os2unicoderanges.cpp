/*
 * Looks a code up in a fixed table of inclusive ranges; a code in no range yields four zero words.
 */
#include "fontfile/os2unicoderanges.h"

namespace {

const UnicodeRangeRow kUnicodeRangeRows[] = {
#include "os2unicoderanges.inc"
};

} // namespace

std::span<const UnicodeRangeRow> UnicodeRangeRows()
{
    return kUnicodeRangeRows;
}

std::array<uint32_t, 4> UnicodeRangeBits(uint32_t code)
{
    std::array<uint32_t, 4> words{};
    for (const UnicodeRangeRow& row : kUnicodeRangeRows) {
        if (code >= row.first && code <= row.last)
            words[row.bit / 32] |= 1u << (row.bit % 32);
    }
    return words;
}
