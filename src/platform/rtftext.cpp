#include "platform/rtftext.h"

#include <charconv>
#include <cstdint>

namespace {

// The value of a hexadecimal digit, or -1.
int HexDigitValue(char c)
{
    int value = -1;
    std::from_chars(&c, &c + 1, value, 16);   // locale-independent; value stays -1 for a non-digit
    return value;
}

} // namespace

bool UnescapeRtfText(QByteArrayView rtf, QByteArray& out)
{
    out.clear();
    out.reserve(rtf.size());
    bool metUnicode = false;
    const qsizetype n = rtf.size();
    auto isDigit = [&](qsizetype i) { return i < n && rtf[i] >= '0' && rtf[i] <= '9'; };
    auto hexValue = [&](qsizetype i) { return i < n ? HexDigitValue(rtf[i]) : -1; };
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
                if (kept < maxDigits) {
                    number = number * 10 + (rtf[j] - '0');
                    ++kept;
                }
            }
            if (hasSign && rtf[signAt] == '-')
                number = -number;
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
