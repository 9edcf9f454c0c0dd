#pragma once
// The numbers by which the cmap and name tables identify their records: platform,
// encoding and language IDs, and the name IDs the program reads or writes. Encoding
// and language IDs mean something only together with their platform, so each is
// named with it.

#include <cstdint>

// Platform IDs (cmap encoding records and name records).
inline constexpr uint16_t kPlatformUnicode = 0;
inline constexpr uint16_t kPlatformMacintosh = 1;
inline constexpr uint16_t kPlatformWindows = 3;

// Encoding IDs of the Unicode platform.
inline constexpr uint16_t kUnicodeEncodingVariationSequences = 5;   // the format-14 cmap subtable

// Encoding IDs of the Macintosh platform (script codes).
inline constexpr uint16_t kMacEncodingRoman = 0;
inline constexpr uint16_t kMacEncodingJapanese = 1;

// Encoding IDs of the Windows platform.
inline constexpr uint16_t kWindowsEncodingSymbol = 0;        // symbol fonts: codes in U+F020..U+F0FF
inline constexpr uint16_t kWindowsEncodingUnicodeBmp = 1;
inline constexpr uint16_t kWindowsEncodingShiftJIS = 2;
inline constexpr uint16_t kWindowsEncodingUnicodeFull = 10;  // beyond the BMP (format 12)

// Language IDs of name records.
inline constexpr uint16_t kMacLanguageEnglish = 0;
inline constexpr uint16_t kMacLanguageJapanese = 11;
inline constexpr uint16_t kWindowsLanguageEnglish = 1033;    // English (United States)
inline constexpr uint16_t kWindowsLanguageJapanese = 1041;   // Japanese
// Language IDs from here on index the language tags of a format-1 name table, which
// a format-0 table does not have.
inline constexpr uint16_t kFirstLanguageTagID = 0x8000;

// Name IDs.
inline constexpr uint16_t kNameIDCopyright = 0;
inline constexpr uint16_t kNameIDFamily = 1;
inline constexpr uint16_t kNameIDSubfamily = 2;
inline constexpr uint16_t kNameIDUniqueID = 3;
inline constexpr uint16_t kNameIDFullName = 4;
inline constexpr uint16_t kNameIDVersion = 5;
inline constexpr uint16_t kNameIDPostScript = 6;
inline constexpr uint16_t kNameIDTrademark = 7;
inline constexpr uint16_t kNameIDManufacturer = 8;
inline constexpr uint16_t kNameIDDesigner = 9;
inline constexpr uint16_t kNameIDLicense = 13;
inline constexpr uint16_t kNameIDTypoFamily = 16;
inline constexpr uint16_t kNameIDTypoSubfamily = 17;
