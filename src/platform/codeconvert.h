#pragma once
// Character code converters: Shift-JIS (code page 932), JIS X 0208 row and cell
// codes, UTF-16 and code page 1252, one character at a time, plus the two string
// converters of the name table. Codes are unsigned 32-bit values; a double-byte
// Shift-JIS code is lead byte * 256 + trail byte, a JIS code row * 256 + cell
// (each 0x21-0x7E), a one-byte code stays below 0x100.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// A code point of a private-use area (U+E000-U+F8FF, planes 15 and 16). What such a
// code looks like is only what one font put there: a face chosen for another
// character shows some other font's private character, never the user's.
[[nodiscard]] bool IsPrivateUseCode(uint32_t unicode);

// The UTF-16 unit of a Shift-JIS code through code page 932; 0 when the code is
// above 0xFFFF, undefined, a lone lead byte or a pair whose second byte is no
// trail byte.
[[nodiscard]] uint16_t ShiftJISToUnicodeChar(uint32_t sjis);

// The UTF-16 unit of a JIS code (converted to Shift-JIS first); 0 for a code
// above 0xFFFF, a row or cell outside 0x21-0x7E, or an undefined character.
[[nodiscard]] uint16_t JISToUnicodeChar(uint32_t jis);

// The Shift-JIS code of one UTF-16 unit, without best fit. Returns the byte count
// (1 or 2) and sets code; returns 0 and sets code to 0 when the unit is above
// 0xFFFF, a surrogate or has no code (never a question mark). U+0000 gives one
// byte, code 0.
int UnicodeCharToShiftJIS(uint32_t unit, uint32_t& code);

// The JIS code of a double-byte Shift-JIS code. The IBM extensions 0xFA40-0xFC4B
// first become their NEC equivalents (0xED40-0xEEFC or row 13), which have a row
// and a cell. 0 when the code is not a lead byte with a trail byte, or gives no
// row and cell within 0x21-0x7E (the user-defined area 0xF040-0xF9FC, for example).
[[nodiscard]] uint32_t ShiftJISToJIS(uint32_t sjis);

// The Shift-JIS code of a JIS code; 0 when the code is above 0xFFFF or its row or
// cell lies outside 0x21-0x7E (so a one-byte code also gives 0: callers keep those).
[[nodiscard]] uint32_t JISToShiftJIS(uint32_t jis);

// Code page 1252 rows of 0x80-0x9F: the Unicode value of a byte, 0 when the byte
// has no row (0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E and every byte outside 0x80-0x9F).
[[nodiscard]] uint32_t Cp1252ToUnicode(uint32_t byte);
// The byte whose row holds the Unicode value; 0 when no row does.
[[nodiscard]] uint32_t UnicodeToCp1252(uint32_t unicode);

// Shift-JIS bytes to big-endian UTF-16, two bytes per character. A lead byte
// (0x81-0x9F, 0xE0-0xFC) followed by a trail byte (0x40-0xFC but 0x7F) is one
// character converted by ShiftJISToUnicodeChar (an undefined pair gives U+0000);
// any other byte is one character: its value below 0x80, its value - 0x140 modulo
// 0x10000 from 0x80 up (the half-width katakana 0xA1-0xDF give U+FF61-U+FF9F).
[[nodiscard]] QByteArray ShiftJISToUTF16BE(QByteArrayView sjis);

// Big-endian UTF-16 (a trailing odd byte is ignored) to Shift-JIS: each unit's
// one or two bytes from UnicodeCharToShiftJIS; units without a code are left out.
// At most maxBytes bytes are produced when maxBytes is not negative; the output
// stops before a character that would not fit whole.
[[nodiscard]] QByteArray UTF16BEToShiftJIS(QByteArrayView utf16be, qsizetype maxBytes = -1);
