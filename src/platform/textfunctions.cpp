/*
 * Parses, filters, formats and checks text by working on single UTF-16 units, with the results
 * returned or written into the caller's arguments. The character reference parser and the
 * hexadecimal check share DigitValue, and the file name cleaner puts its own replacement through
 * the same test as the name. The code page questions rest on the converters.
 */
#include "platform/textfunctions.h"

#include "platform/codeconvert.h"
#include "platform/codepage932.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

// The value of a digit in the base, or -1.
int DigitValue(QChar c, int base)
{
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
    // The clamp is applied after each digit in 64 bits: at most 0xFFFFFFFF times 16 plus 15 still
    // fits, so a long run of digits stays at the limit instead of wrapping to a small number. For
    // "&#x41;" the steps are 4, then 4 * 16 + 1 = 65.
    constexpr uint64_t kSaturated = std::numeric_limits<uint32_t>::max();
    uint64_t number = 0;
    for (int d; i < n && (d = DigitValue(text[i], base)) >= 0; ++i)
        number = std::min<uint64_t>(number * uint64_t(base) + uint64_t(d), kSaturated);
    if (i == firstDigit)
        return false;
    value = uint32_t(number);
    // pos ends on the last unit consumed, not after it, so a caller's loop must still step by one.
    // From position 0, "&#65;" leaves pos at 4 and "&#65" leaves it at 3.
    pos = (i < n && text[i] == u';') ? i : i - 1;
    return true;
}

void TrimTrailingSpaces(QString& text)
{
    qsizetype end = text.size();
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
    pieces.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The end of the text acts as a last separator and is tested first, so text[i] is not read
        // there. "a,,b" gives "a" and "b": at the second comma i equals start and nothing is
        // added.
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
        // A comma goes in where the digits still to come are a multiple of three: for 1234567
        // before index 1 (six left) and index 4 (three left), giving 1,234,567. The test i > 0
        // keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(u',');
        out.append(digits[i]);
    }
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
        // Units run from largest to smallest, so the first match is the largest that fits. The
        // comparison is strict: 1536 gives "1.50 KB", but exactly 1048576 is still "1024 KB".
        if (bytes > unit.size) {
            const double scaled = double(bytes) / double(unit.size);
            const char* format = scaled < 10 ? "%.2f%s" : scaled < 100 ? "%.1f%s" : "%.0f%s";
            return QString::asprintf(format, scaled, unit.suffix);
        }
    }
    // Only counts up to 1024 get here, so the cast to int loses nothing.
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
    // Checked before the loop, which could otherwise write a forbidden character into the name.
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
        // This runs after the loop because replacing can itself produce a dot name: "/" with '.'
        // as replacement becomes "." and then "_".
        name.fill(replacement == u'.' ? QChar(u'_') : replacement);
        replaced = true;
    }
    return replaced;
}

// ---- Code page 932 ---------------------------------------------------------------------

bool IsAnsiRepresentable(QStringView text)
{
    // The default character flag alone does not settle it: a character may be encoded as a
    // different, similar one, which shows only when the bytes are converted back and compared.
    // Bytes that fail to convert back count as not representable.
    const Cp932Result encoded = UnicodeToCp932(text);
    if (encoded.usedDefaultChar)
        return false;
    const std::optional<QString> back = Cp932ToUnicode(encoded.bytes);
    return back && *back == text;
}

bool IsMachineDependentShiftJIS(uint32_t sjis)
{
    return (sjis >= 0x8740 && sjis <= 0x879C) || (sjis >= 0xED40 && sjis <= 0xEEFC)
        || (sjis >= 0xFA40 && sjis <= 0xFC4B);
}

uint16_t FindMachineDependentChar(QStringView text)
{
    for (QChar c : text) {
        uint32_t code = 0;
        if (UnicodeCharToShiftJIS(c.unicode(), code) == 2 && IsMachineDependentShiftJIS(code))
            return c.unicode();
    }
    return 0;
}
