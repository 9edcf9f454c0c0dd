#pragma once
// A font request as the program describes one: the height in pixels (negative: the
// character height, without internal leading), weight, style flags, character set
// and face name. The user interface turns it into a QFont.

#include <QString>

#include <cstdint>

inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kShiftJisCharset = 128;
inline constexpr int32_t kFontWeightNormal = 400;
// Longest face name a request carries, in UTF-16 units.
inline constexpr int kLogFontFaceNameMax = 31;

struct KvLogFont {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    QString lfFaceName;

    friend bool operator==(const KvLogFont&, const KvLogFont&) = default;
};
