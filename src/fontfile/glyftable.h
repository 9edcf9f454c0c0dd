#pragma once
// glyf: the flag bits of stored simple glyphs and of composite component records, and
// the point limit of one glyph.

#include <cstddef>
#include <cstdint>

// Flags of a stored simple glyph's points.
inline constexpr uint8_t kGlyfOnCurve = 0x01;
inline constexpr uint8_t kGlyfXShort = 0x02;          // x is one unsigned byte
inline constexpr uint8_t kGlyfYShort = 0x04;
inline constexpr uint8_t kGlyfRepeat = 0x08;          // the next byte repeats this flag
inline constexpr uint8_t kGlyfXSameOrPositive = 0x10;
inline constexpr uint8_t kGlyfYSameOrPositive = 0x20;

// Flags of a composite glyph's component records.
inline constexpr uint16_t kComponentArgsAreWords = 0x0001;
inline constexpr uint16_t kComponentHaveScale = 0x0008;
inline constexpr uint16_t kComponentMoreComponents = 0x0020;
inline constexpr uint16_t kComponentHaveXYScale = 0x0040;
inline constexpr uint16_t kComponentHaveTwoByTwo = 0x0080;
inline constexpr uint16_t kComponentHaveInstructions = 0x0100;

// A glyph of the editor never holds more points than a glyf record can count
// (endPtsOfContours are 16-bit): a composite whose components would add up to more
// is read up to the last component that fits.
inline constexpr size_t kMaxGlyphPoints = 0xFFFF;
