#pragma once
// Free functions shared by every part of the program: searches and sorts of sorted
// arrays, small text functions and UTF-16 surrogate arithmetic. They hold no state.

#include "platform/exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// The arrays the functions below work on. Sorted arrays are ascending and compared
// unsigned.
using CDWordArray = std::vector<uint32_t>;
using CWordArray = std::vector<uint16_t>;
using CStringArray = QStringList;

// ---- Sorted arrays -------------------------------------------------------------------

// Inserts value keeping the array sorted; returns the index it now has, or -1 (nothing
// inserted) when the array already holds it.
qsizetype InsertSortedUnique(CDWordArray& array, uint32_t value);
// Index of value in the sorted array; -1 when absent.
[[nodiscard]] qsizetype FindSortedDWord(const CDWordArray& array, uint32_t value);
[[nodiscard]] qsizetype FindSortedWord(const CWordArray& array, uint16_t value);
// Removes one element equal to value; returns its index, -1 when absent.
qsizetype RemoveSortedDWord(CDWordArray& array, uint32_t value);
// Index of the first of count sorted values that is not below key; count when all are.
// A negative count, or a null pointer with a positive count, raises InvalidArgumentException.
[[nodiscard]] qsizetype LowerBoundWord(const uint16_t* values, qsizetype count, uint16_t key);

void SortDWordArray(CDWordArray& array);
// Sorts Unicode values by their Shift-JIS codes; a value without one counts as 0 and
// comes first. Values with equal codes keep ascending value order.
void SortDWordArrayByShiftJIS(CDWordArray& array);
void SortWordArray(CWordArray& array, bool descending);
// Sorts by UTF-16 code units, unit by unit; a string comes before its extensions.
void SortStringArray(CStringArray& array);

namespace kvdetail {
// A strict weak order on doubles that puts NaN last, so a NaN can never break a sort.
inline bool LessWithNaNLast(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}
template <typename Point>
void CheckPointArray(const Point* points, qsizetype count)
{
    if (count < 0 || (points == nullptr && count > 0))
        throw InvalidArgumentException(QStringLiteral("point array of %1 elements").arg(count));
}
} // namespace kvdetail

// Sorts count points (any record with double x and y: tagDBPOINT, CDBPoint) by x, or by
// y. Two coordinates closer than 1e-11 count as equal for the order; the sort runs on
// the exact values (ties broken by the other coordinate), which is one of the orders
// that tolerance allows and, unlike a tolerant comparison, a strict weak order.
template <typename Point>
void SortDBPointsByX(Point* points, qsizetype count)
{
    kvdetail::CheckPointArray(points, count);
    std::sort(points, points + count, [](const Point& a, const Point& b) {
        if (kvdetail::LessWithNaNLast(a.x, b.x) || kvdetail::LessWithNaNLast(b.x, a.x))
            return kvdetail::LessWithNaNLast(a.x, b.x);
        return kvdetail::LessWithNaNLast(a.y, b.y);
    });
}

template <typename Point>
void SortDBPointsByY(Point* points, qsizetype count)
{
    kvdetail::CheckPointArray(points, count);
    std::sort(points, points + count, [](const Point& a, const Point& b) {
        if (kvdetail::LessWithNaNLast(a.y, b.y) || kvdetail::LessWithNaNLast(b.y, a.y))
            return kvdetail::LessWithNaNLast(a.y, b.y);
        return kvdetail::LessWithNaNLast(a.x, b.x);
    });
}

// ---- Text -----------------------------------------------------------------------------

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
// True when the text survives conversion to code page 932 (the program's ANSI code
// page) and back unchanged.
[[nodiscard]] bool IsAnsiRepresentable(QStringView text);

// Replaces with the replacement character every character not allowed in a file name
// on Windows or Linux: control characters (U+0000-U+001F, U+007F), \ / : * ? " < > |.
// A name that is "." or ".." is replaced whole (each dot), so a name taken from a font
// can never leave the folder it is put in (with '_' when the replacement is a dot). A
// replacement that is itself not allowed becomes '_'. Returns true when anything was
// replaced.
bool ReplaceInvalidFileNameChars(QString& name, QChar replacement);

// The first character whose Shift-JIS code is machine dependent; 0 when none.
[[nodiscard]] uint16_t FindMachineDependentChar(QStringView text);
// NEC row 13 (0x8740-0x879C), NEC-selected IBM extensions (0xED40-0xEEFC) and IBM
// extensions (0xFA40-0xFC4B): codes that only some systems show.
[[nodiscard]] bool IsMachineDependentShiftJIS(uint32_t sjis);

// Decodes the escapes of RTF text into out (emptied first): \'hh gives the byte hh;
// \u with an optional sign and decimal digits gives the number's low 16 bits as two
// bytes, high first (at most 6 characters of sign and digits count, further digits
// are skipped; the one character after the number is dropped); a backslash before
// any other character gives that character; a backslash ending the text is dropped;
// other bytes are copied. Returns true when a \u escape was met.
bool UnescapeRtfText(QByteArrayView rtf, QByteArray& out);

// Replaces a registry family name (for example "Yu Gothic") by its Japanese form
// ("游ゴシック"); other names stay.
void LocalizeFontFamilyName(QString& name);

// The UTF-16 of one or two code points (0 = absent; a surrogate pair above U+FFFF;
// a value above U+10FFFF is left out).
[[nodiscard]] QString CodePointsToUTF16(uint32_t first, uint32_t second);
// Below U+10000: high 0 and low the code point; up to U+10FFFF the surrogate pair;
// above, the outputs are left unchanged.
void CodePointToSurrogates(uint32_t codePoint, uint16_t& high, uint16_t& low);
// The code point of a surrogate pair; 0 when high or low is not a surrogate of its kind.
[[nodiscard]] uint32_t SurrogatesToCodePoint(uint32_t high, uint32_t low);
