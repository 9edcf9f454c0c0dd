#pragma once
// The OS/2 ulUnicodeRange bits: which Unicode blocks each of bits 0 to 122 stands
// for, as the OpenType OS/2 table assigns them. Fonts the program writes (the
// one-character web font, the minimised font) set the bits of the characters they map.

#include <array>
#include <cstdint>
#include <span>

// One block of a bit: {bit, first code, last code}.
struct UnicodeRangeRow {
    uint8_t bit;
    uint32_t first;
    uint32_t last;
};

// Every row: 44 for bits 0-31, 48 for 32-63, 44 for 64-95 and 33 for 96-122.
[[nodiscard]] std::span<const UnicodeRangeRow> UnicodeRangeRows();

// The ulUnicodeRange bits of a code: every row whose range holds it sets its bit
// (words 1 to 4 for bits 0-31, 32-63, 64-95, 96-127). Bit 57 comes only from its own
// row (the surrogate block); a writer that maps codes beyond U+FFFF sets it itself.
[[nodiscard]] std::array<uint32_t, 4> UnicodeRangeBits(uint32_t code);
