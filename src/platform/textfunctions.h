#pragma once
// Small text functions: numeric character references, spaces, splitting, digits and
// numbers for display, character-class checks, file names taken from font strings,
// and the questions about code page 932 that texts are asked. They hold no state.

#include "platform/arraytypes.h"

#include <QString>
#include <QStringView>

#include <cstdint>

// When "&#" stands at pos, reads a numeric character reference: "x" or "X" then
// hexadecimal digits, else decimal digits, up to the first other character. Returns
// false (pos and value unchanged) when no digit follows. On success value is the
// number (saturating at 0xFFFFFFFF) and pos is set to the ";" after the digits when
// there is one, else to the last digit. A pos outside the text raises
// InvalidArgumentException.
bool ParseNumericCharRef(const QString& text, qsizetype& pos, uint32_t& value);

// Removes trailing U+0020 characters only.
void TrimTrailingSpaces(QString& text);
// The text without any U+0020.
[[nodiscard]] QString CopyWithoutSpaces(QStringView source);
// Empties pieces and fills it with each non-empty run between separators.
void SplitString(QStringView text, QChar separator, CStringArray& pieces);
// U+FF10-U+FF19 become '0'-'9' and U+FF0E, U+FF0B, U+FF0D '.', '+', '-'.
[[nodiscard]] QString FullWidthToHalfWidthDigits(QStringView text);
// Decimal digits with "," between groups of three and "-" before a negative value.
[[nodiscard]] QString FormatNumberWithCommas(int32_t value);
// The count with a unit: " TB", " GB", " MB", " KB" above 2^40, 2^30, 2^20, 1024 (two
// decimals below 10, one below 100, none otherwise); up to 1024 the count and " Bytes".
[[nodiscard]] QString FormatByteSize(uint64_t bytes);
// True when every character is below U+0080 (also for an empty text).
[[nodiscard]] bool IsAsciiString(QStringView text);
// True when every character is 0-9, A-F or a-f (also for an empty text).
[[nodiscard]] bool IsHexString(QStringView text);

// Replaces with the replacement character every character not allowed in a file name
// on Windows or Linux: control characters (U+0000-U+001F, U+007F), \ / : * ? " < > |.
// A name that is "." or ".." is replaced whole (each dot), so a name taken from a font
// can never leave the folder it is put in (with '_' when the replacement is a dot). A
// replacement that is itself not allowed becomes '_'. Returns true when anything was
// replaced.
bool ReplaceInvalidFileNameChars(QString& name, QChar replacement);

// ---- Code page 932 ---------------------------------------------------------------------

// True when the text survives conversion to code page 932 (the program's ANSI code
// page) and back unchanged.
[[nodiscard]] bool IsAnsiRepresentable(QStringView text);

// The first character whose Shift-JIS code is machine dependent; 0 when none.
[[nodiscard]] uint16_t FindMachineDependentChar(QStringView text);
// NEC row 13 (0x8740-0x879C), NEC-selected IBM extensions (0xED40-0xEEFC) and IBM
// extensions (0xFA40-0xFC4B): codes that only some systems show.
[[nodiscard]] bool IsMachineDependentShiftJIS(uint32_t sjis);
