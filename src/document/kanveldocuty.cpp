/*
 * Searches and sorts integer and string arrays, parses, cleans and formats text, and converts
 * between code points, UTF-16 and Shift-JIS codes. The searching functions rest on a binary
 * search, so their arrays must already be ascending; an array ordered by Shift-JIS code or
 * descending does not qualify. Character references, the hexadecimal test and RTF escapes share
 * one digit decoder. Results come back as new strings, through output parameters or by editing the
 * argument in place, and several functions leave their outputs untouched when the input is
 * refused.
 */
#include "document/kanveldocuty.h"

#include "document/codeconvert.h"
#include "platform/codepage932.h"
#include "platform/numbers.h"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

// ---- Sorted arrays -------------------------------------------------------------------

qsizetype InsertSortedUnique(CDWordArray& array, uint32_t value)
{
    // One search answers both questions: whether the value is present and where it belongs.
    // Inserting 8 into {3, 7, 9} stops at 9, returns 2 and leaves {3, 7, 8, 9}.
    const auto it = std::lower_bound(array.begin(), array.end(), value);
    if (it != array.end() && *it == value)
        return -1;
    // Taken before the insertion, which may reallocate the vector and invalidate the iterator.
    const qsizetype index = qsizetype(it - array.begin());
    array.insert(it, value);
    return index;
}

namespace {

template <typename Array, typename Value>
qsizetype FindSorted(const Array& array, Value value)
{
    // The search stops at the first element not below value, which may be larger, so equality is
    // still tested. Looking for 6 in {2, 5, 9} stops at 9 and gives -1.
    const auto it = std::lower_bound(array.begin(), array.end(), value);
    return (it != array.end() && *it == value) ? qsizetype(it - array.begin()) : -1;
}

} // namespace

qsizetype FindSortedDWord(const CDWordArray& array, uint32_t value) { return FindSorted(array, value); }

qsizetype FindSortedWord(const CWordArray& array, uint16_t value) { return FindSorted(array, value); }

qsizetype RemoveSortedDWord(CDWordArray& array, uint32_t value)
{
    // The search finds the first of equal elements, so removing 4 from {4, 4, 6} returns 0 and
    // leaves {4, 6}.
    const qsizetype index = FindSorted(array, value);
    if (index >= 0)
        array.erase(array.begin() + index);
    return index;
}

qsizetype LowerBoundWord(const uint16_t* values, qsizetype count, uint16_t key)
{
    if (count < 0 || (values == nullptr && count > 0))
        throw InvalidArgumentException(QStringLiteral("word array of %1 elements").arg(count));
    // A null pointer is accepted with a count of 0 and never reaches the pointer arithmetic below.
    if (count == 0)
        return 0;
    // In {10, 20, 30} key 20 gives 1, key 25 gives 2 and key 31 gives 3, which is the count and
    // not a readable index.
    return qsizetype(std::lower_bound(values, values + count, key) - values);
}

void SortDWordArray(CDWordArray& array) { std::sort(array.begin(), array.end()); }

void SortDWordArrayByShiftJIS(CDWordArray& array)
{
    // The pair compares the code first and the Unicode value only on a tie, which makes the order
    // complete. U+4E9C (0x889F) comes before U+4E00 (0x88EA), so the result is no longer ascending
    // by value and must not be passed to FindSortedDWord.
    auto key = [](uint32_t unicode) {
        uint32_t code = 0;
        UnicodeCharToShiftJIS(unicode, code);
        return std::pair<uint32_t, uint32_t>(code, unicode);
    };
    std::sort(array.begin(), array.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
}

void SortWordArray(CWordArray& array, bool descending)
{
    // A descending result cannot be searched with FindSortedWord or LowerBoundWord, which expect
    // ascending values.
    if (descending)
        std::sort(array.begin(), array.end(), std::greater<uint16_t>());
    else
        std::sort(array.begin(), array.end());
}

void SortStringArray(CStringArray& array)
{
    std::sort(array.begin(), array.end(), [](const QString& a, const QString& b) {
        // Comparing units rather than code points places a surrogate pair, which starts at 0xD800
        // or above, before characters such as U+FF01.
        return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
    });
}

// ---- Text -----------------------------------------------------------------------------

namespace {

// The value of a digit in the base, or -1.
int DigitValue(QChar c, int base)
{
    // Only ASCII digits count; full-width ones give -1. Any base other than 16 is treated as
    // decimal.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (base == 16 && u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (base == 16 && u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

bool ParseNumericCharRef(const QString& text, qsizetype& pos, uint32_t& value)
{
    const qsizetype n = text.size();
    if (pos < 0 || pos >= n)
        throw InvalidArgumentException(QStringLiteral("position %1 outside a text of %2 characters").arg(pos).arg(n));
    if (text[pos] != u'&' || pos + 1 >= n || text[pos + 1] != u'#')
        return false;
    qsizetype i = pos + 2;
    int base = 10;
    if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    }
    const qsizetype firstDigit = i;
    constexpr uint64_t kSaturated = std::numeric_limits<uint32_t>::max();
    uint64_t number = 0;
    // The number is at most 0xFFFFFFFF before each multiplication, so the 64-bit product cannot
    // overflow. Digits beyond saturation are still consumed, which keeps the end position right.
    for (int d; i < n && (d = DigitValue(text[i], base)) >= 0; ++i)
        number = std::min<uint64_t>(number * uint64_t(base) + uint64_t(d), kSaturated);
    if (i == firstDigit)
        return false;
    value = uint32_t(number);
    // The position is left on the last character consumed, so a loop that advances by one
    // continues correctly. From 0, "&#x41;" gives 0x41 and position 5, the semicolon; "&#65 "
    // gives 65 and position 3.
    pos = (i < n && text[i] == u';') ? i : i - 1;
    return true;
}

void TrimTrailingSpaces(QString& text)
{
    qsizetype end = text.size();
    // The test of end keeps a text made only of spaces from being read before its start. Tabs and
    // the ideographic space U+3000 stay.
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
}

QString CopyWithoutSpaces(QStringView source)
{
    QString out;
    out.reserve(source.size());
    for (QChar c : source) {
        if (c != u' ')
            out.append(c);
    }
    return out;
}

void SplitString(QStringView text, QChar separator, CStringArray& pieces)
{
    // The pieces are dropped before the text is read, so text must not be a view into one of them.
    pieces.clear();
    qsizetype start = 0;
    // The index runs one past the last character so that the final run is also stored. "a,,b,"
    // gives "a" and "b", as empty runs are skipped.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            if (i > start)
                pieces.append(text.mid(start, i - start).toString());
            start = i + 1;
        }
    }
}

QString FullWidthToHalfWidthDigits(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            out.append(QChar(u'0' + (u - 0xFF10)));
        else if (u == 0xFF0E)
            out.append(u'.');
        else if (u == 0xFF0B)
            out.append(u'+');
        else if (u == 0xFF0D)
            out.append(u'-');
        else
            out.append(c);
    }
    return out;
}

QString FormatNumberWithCommas(int32_t value)
{
    const int64_t wide = value;   // -2147483648 has no positive int32 counterpart
    const QString digits = QString::number(wide < 0 ? -wide : wide);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come form whole groups. For 1234567 that is at
        // index 1, with six left, and at index 4, with three left, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(u',');
        out.append(digits[i]);
    }
    // Added last, so the sign does not disturb the grouping: -123456 becomes -123,456 without a
    // comma after the minus.
    if (wide < 0)
        out.prepend(u'-');
    return out;
}

QString FormatByteSize(uint64_t bytes)
{
    struct Unit {
        uint64_t size;
        const char* suffix;
    };
    static constexpr std::array<Unit, 4> kUnits = {{
        {uint64_t(1) << 40, " TB"}, {uint64_t(1) << 30, " GB"}, {uint64_t(1) << 20, " MB"}, {uint64_t(1) << 10, " KB"},
    }};
    for (const Unit& unit : kUnits) {
        // Units run from largest to smallest and the comparison is strict, so a size equal to a
        // unit is shown in the next smaller one: 1024 gives "1024 Bytes", 1536 gives "1.50 KB" and
        // 1048576 gives "1024 KB".
        if (bytes > unit.size) {
            const double scaled = double(bytes) / double(unit.size);
            const char* format = scaled < 10 ? "%.2f%s" : scaled < 100 ? "%.1f%s" : "%.0f%s";
            return QString::asprintf(format, scaled, unit.suffix);
        }
    }
    // At most 1024 remains here, so the cast to int loses nothing.
    return QString::asprintf("%d Bytes", int(bytes));
}

bool IsAsciiString(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool IsHexString(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return DigitValue(c, 16) >= 0; });
}

bool IsAnsiRepresentable(QStringView text)
{
    const Cp932Result encoded = UnicodeToCp932(text);
    if (encoded.usedDefaultChar)
        return false;
    // The round trip catches a character that was encoded as a different one without the default
    // character being used. Bytes that do not decode give false as well.
    const std::optional<QString> back = Cp932ToUnicode(encoded.bytes);
    return back && *back == text;
}

namespace {

bool IsInvalidFileNameChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F)
        return true;   // control characters, NUL included
    switch (u) {
    case u'\\': case u'/': case u':':               // separators
    case u'*': case u'?':                            // wildcards
    case u'"': case u'<': case u'>': case u'|':      // not allowed in a Windows name
        return true;
    default:
        return false;
    }
}

} // namespace

bool ReplaceInvalidFileNameChars(QString& name, QChar replacement)
{
    // Settled before the loop, which would otherwise write a forbidden character into the name and
    // still report it replaced.
    if (IsInvalidFileNameChar(replacement))
        replacement = u'_';
    bool replaced = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsInvalidFileNameChar(name[i])) {
            name[i] = replacement;
            replaced = true;
        }
    }
    // "." and ".." name the folder itself and its parent.
    if (name == u"." || name == u"..") {
        // Tested after the loop because the loop itself can produce such a name: "::" with a dot
        // as replacement becomes ".." and then "__".
        name.fill(replacement == u'.' ? QChar(u'_') : replacement);
        replaced = true;
    }
    return replaced;
}

bool IsMachineDependentShiftJIS(uint32_t sjis)
{
    // Whole codes are compared, with no check that the second byte is a valid trail byte, so the
    // argument should be a real Shift-JIS code. In code page 932, U+2460 is 0x8740, the first code
    // of the first range.
    return (sjis >= 0x8740 && sjis <= 0x879C) || (sjis >= 0xED40 && sjis <= 0xEEFC)
        || (sjis >= 0xFA40 && sjis <= 0xFC4B);
}

uint16_t FindMachineDependentChar(QStringView text)
{
    for (QChar c : text) {
        uint32_t code = 0;
        // Each UTF-16 unit is converted by itself, so the halves of a surrogate pair are looked up
        // separately.
        if (UnicodeCharToShiftJIS(c.unicode(), code) == 2 && IsMachineDependentShiftJIS(code))
            return c.unicode();
    }
    return 0;
}

bool UnescapeRtfText(QByteArrayView rtf, QByteArray& out)
{
    // Emptied before the input is read, so rtf must not be a view of out.
    out.clear();
    out.reserve(rtf.size());
    bool metUnicode = false;
    const qsizetype n = rtf.size();
    // Both helpers include the bounds test, which lets the code below look several bytes ahead
    // near the end of the text.
    auto isDigit = [&](qsizetype i) { return i < n && rtf[i] >= '0' && rtf[i] <= '9'; };
    auto hexValue = [&](qsizetype i) { return i < n ? DigitValue(QChar(uchar(rtf[i])), 16) : -1; };
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c != '\\') {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break;   // a backslash ending the text escapes nothing
        const char e = rtf[i + 1];
        // Both hexadecimal digits must be there: \'82 gives the byte 0x82, while an incomplete
        // escape falls through to the end of the loop and gives just the apostrophe.
        if (e == '\'' && hexValue(i + 2) >= 0 && hexValue(i + 3) >= 0) {
            out.append(char(hexValue(i + 2) * 16 + hexValue(i + 3)));
            i += 4;
            continue;
        }
        const qsizetype signAt = i + 2;
        const bool hasSign = signAt < n && (rtf[signAt] == '-' || rtf[signAt] == '+');
        const qsizetype digitsAt = signAt + (hasSign ? 1 : 0);
        if (e == 'u' && isDigit(digitsAt)) {
            // \uN: at most 6 characters of sign and digits make the number ("-32768" fits);
            // any further digits belong to it but are not counted.
            const int maxDigits = hasSign ? 5 : 6;
            int64_t number = 0;
            qsizetype j = digitsAt;
            for (int kept = 0; isDigit(j); ++j) {
                // The cap keeps the number below a million however long the run of digits is,
                // while j still moves past all of them.
                if (kept < maxDigits) {
                    number = number * 10 + (rtf[j] - '0');
                    ++kept;
                }
            }
            if (hasSign && rtf[signAt] == '-')
                number = -number;
            // The conversion to unsigned wraps a negative number modulo 65536, as RTF writes units
            // above 32767. -32768 becomes 0x8000 and the bytes 80 00; 12354 becomes 0x3042 and the
            // bytes 30 42.
            const uint16_t unit = uint16_t(uint64_t(number) & 0xFFFF);
            out.append(char(unit >> 8));
            out.append(char(unit & 0xFF));
            metUnicode = true;
            i = j + 1;   // the character ending the number (usually the fallback character) is dropped
            continue;
        }
        out.append(e);   // \\, \{, \} and any other escaped character stand for themselves
        i += 2;
    }
    return metUnicode;
}

void LocalizeFontFamilyName(QString& name)
{
    struct Row {
        const char16_t* english;
        const char16_t* japanese;
    };
    static constexpr Row kRows[] = {
        {u"MS Mincho & MS PMincho", u"ＭＳ 明朝 & ＭＳ Ｐ明朝"},
        {u"MS Gothic & MS PGothic & MS UI Gothic", u"ＭＳ ゴシック & ＭＳ Ｐゴシック & MS UI Gothic"},
        {u"Meiryo & Meiryo Italic & Meiryo UI & Meiryo UI Italic",
         u"メイリオ & メイリオ イタリック & Meiryo UI & Meiryo UI Italic"},
        {u"Meiryo Bold & Meiryo Bold Italic & Meiryo UI Bold & Meiryo UI Bold Italic",
         u"メイリオ ボールド& メイリオ ボールド イタリック & Meiryo UI Bold & Meiryo UI Bold Italic"},
        {u"Yumin", u"游明朝"},
        {u"Yumin Demibold", u"游明朝 Demibold"},
        {u"Yumin Light", u"游明朝 Light"},
        {u"Yu Gothic Bold", u"游ゴシック Bold"},
        {u"Yu Gothic Light", u"游ゴシック Light"},
        {u"Yu Gothic", u"游ゴシック"},
        {u"Arphic Gyokailenmentai Heavy JIS", u"AR行楷連綿体H"},
        {u"Arphic Gyokailenmentai Light JIS", u"AR行楷連綿体L"},
        {u"Yu Mincho", u"游明朝"},
        {u"Yu Mincho Demibold", u"游明朝 Demibold"},
        {u"Yu Mincho Light", u"游明朝 Light"},
        {u"Yu Gothic Bold & Yu Gothic UI Semibold & Yu Gothic UI Bold",
         u"游ゴシック Bold & Yu Gothic UI Semibold & Yu Gothic UI Bold"},
        {u"Yu Gothic Light & Yu Gothic UI Light", u"游ゴシック Light & Yu Gothic UI Light"},
        {u"Yu Gothic Medium & Yu Gothic UI Regular", u"游ゴシック Medium & Yu Gothic UI Regular"},
        {u"Yu Gothic Regular & Yu Gothic UI Semilight", u"游ゴシック Regular & Yu Gothic UI Semilight"},
        {u"MS Gothic & MS UI Gothic & MS PGothic", u"ＭＳ ゴシック & MS UI Gothic & ＭＳ Ｐゴシック"},
        {u"Yu Mincho Regular", u"游明朝 Regular"},
        {u"Yu Gothic Bold & Yu Gothic UI Bold & Yu Gothic UI Semibold",
         u"游ゴシック Bold & Yu Gothic UI Bold & Yu Gothic UI Semibold"},
        {u"UD Digi Kyokasho N-B & UD Digi Kyokasho NP-B & UD Digi Kyokasho NK-B",
         u"UD デジタル 教科書体 N-B & UD デジタル 教科書体 NP-B & UD デジタル 教科書体 NK-B"},
        {u"UD Digi Kyokasho N-R & UD Digi Kyokasho NP-R & UD Digi Kyokasho NK-R",
         u"UD デジタル 教科書体 N-R & UD デジタル 教科書体 NP-R & UD デジタル 教科書体 NK-R"},
    };
    for (const Row& row : kRows) {
        // The whole name must match, case included, so "Yu Gothic" does not catch "Yu Gothic Bold"
        // and the order of rows does not matter. The same families joined in another order need a
        // row of their own.
        if (name == QStringView(row.english)) {
            name = QString::fromUtf16(row.japanese);
            return;
        }
    }
}

void CodePointToSurrogates(uint32_t codePoint, uint16_t& high, uint16_t& low)
{
    if (codePoint < 0x10000) {
        high = 0;
        low = uint16_t(codePoint);
    } else if (codePoint <= 0x10FFFF) {
        // For U+20BB7, v is 0x10BB7; its upper ten bits, 0x42, give 0xD842 and its lower ten,
        // 0x3B7, give 0xDFB7.
        const uint32_t v = codePoint - 0x10000;
        high = uint16_t(0xD800 + (v >> 10));
        low = uint16_t(0xDC00 + (v & 0x3FF));
    }
}

uint32_t SurrogatesToCodePoint(uint32_t high, uint32_t low)
{
    // Zero is unambiguous as a refusal, since a valid pair gives at least 0x10000.
    if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
        return 0;
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

QString CodePointsToUTF16(uint32_t first, uint32_t second)
{
    QString out;
    for (uint32_t cp : {first, second}) {
        // Values above 0x10FFFF must be skipped here, because CodePointToSurrogates would leave
        // low at 0 and a NUL would be appended.
        if (cp == 0 || cp > 0x10FFFF)
            continue;
        uint16_t high = 0;
        uint16_t low = 0;
        CodePointToSurrogates(cp, high, low);
        // A high of 0 marks a code point that needs one unit. 0x845B followed by 0xE0100 gives the
        // three units 845B, DB40 and DD00.
        if (high != 0)
            out.append(QChar(high));
        out.append(QChar(low));
    }
    return out;
}
