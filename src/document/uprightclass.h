#pragma once
// Upright-character classes of the Basic Multilingual Plane: one class byte per
// code point, generated from the Unicode Character Database by
// tools/gen_upright_classes.py (the rule is written there).
//
// 0 marks a character of the JIS X 0208 repertoire or of the kana, CJK, Hangul and
// full-width blocks; other characters combine the bits below. A class with bit
// kUprightClassSideways or kUprightClassNarrow set belongs to a character with an
// advance width of its own, whose width the editor leaves unlocked.

#include <cstddef>
#include <cstdint>

inline constexpr uint8_t kUprightClassSideways = 0x01;   // turned sideways in vertical text
inline constexpr uint8_t kUprightClassUpright = 0x02;    // kept upright in vertical text
inline constexpr uint8_t kUprightClassNarrow = 0x04;     // not wide in East Asian text

// The class of a code point; 0 above U+FFFF.
[[nodiscard]] uint8_t UprightCharClass(uint32_t codePoint);

// Whether the class gives the character an advance width of its own.
[[nodiscard]] constexpr bool HasOwnAdvanceWidth(uint8_t uprightClass)
{
    return (uprightClass & (kUprightClassSideways | kUprightClassNarrow)) != 0;
}

// The generated table (src/document/uprightclasstable.cpp). Use UprightCharClass.
namespace uprightclass {
struct UprightClassRun {
    uint16_t first;   // first code point of the run; the run lasts up to the next run's first
    uint8_t value;
};
extern const UprightClassRun kRuns[];
extern const size_t kRunCount;
} // namespace uprightclass
