/*
 * Pulls one character, its face name and its character set out of a short piece of RTF by a single
 * forward scan. Each search starts where the one before it ended, so the parts must come in this
 * order: character set number, space, face name, semicolon, "\f0", text. The first part not found
 * ends the parse with nothing. The bytes decoded from the text then become a code point or a code
 * page 932 code.
 */
#include "interchange/richtextchar.h"

#include "platform/codepage932.h"
#include "platform/rtftext.h"

#include <QByteArray>

namespace {

bool IsTextEscape(char c)
{
    return c == '\'' || c == '\\' || c == 'u';
}

} // namespace

std::optional<KvRichTextChar> ParseRichTextChar(QByteArrayView rtf)
{
    // The text as a zero-terminated string.
    qsizetype length = 0;
    while (length < rtf.size() && rtf[length] != '\0')
        ++length;
    if (length == 0 || length > kMaxRichTextChars)
        return std::nullopt;
    const QByteArray s(rtf.data(), length);

    KvRichTextChar out;
    // The character set: at most three characters after "\fcharset", up to a space.
    static const QByteArray kCharset("\\fcharset");
    const qsizetype charset = s.indexOf(kCharset);
    if (charset < 0)
        return std::nullopt;
    const qsizetype numberAt = charset + kCharset.size();
    const qsizetype space = s.indexOf(' ', numberAt);
    if (space < 0)
        return std::nullopt;
    int value = 0;
    // "\fcharset128 " gives 128; a non-digit ends the number early, and no digit at all leaves 0.
    for (qsizetype i = numberAt; i < space && i < numberAt + 3; ++i) {
        if (s[i] < '0' || s[i] > '9')
            break;
        value = value * 10 + (s[i] - '0');
    }
    out.charSet = value;

    // The face name, up to ";": escapes decoded, the bytes read as code page 932.
    const qsizetype semicolon = s.indexOf(';', space + 1);
    if (semicolon < 0)
        return std::nullopt;
    QByteArray faceBytes;
    UnescapeRtfText(QByteArrayView(s).sliced(space + 1, std::min<qsizetype>(semicolon - space - 1, 127)), faceBytes);
    const qsizetype zero = faceBytes.indexOf('\0');
    if (zero >= 0)
        faceBytes.truncate(zero);
    out.faceName = Cp932ToUnicodeLossy(faceBytes).left(kMaxRichTextFaceName);

    // After the first "\f0", past its control words.
    const qsizetype f0 = s.indexOf("\\f0", semicolon + 1);
    if (f0 < 0)
        return std::nullopt;
    qsizetype i = f0 + 3;
    for (;;) {
        if (i >= s.size())
            return std::nullopt;
        if (s[i] == ' ')
            break;
        if (s[i] == '\\') {
            if (i + 1 < s.size() && IsTextEscape(s[i + 1]))
                break;
            // Steps over the backslash and the first letter only; the rest of the control word
            // passes one character at a time. In "\f0\fs24 A" the scan thus stops at the blank
            // before A.
            i += 2;
            continue;
        }
        ++i;
    }
    while (i < s.size() && s[i] == ' ')
        ++i;

    // The character text: up to "}" or a control word; escaped characters pass.
    const qsizetype textAt = i;
    for (;;) {
        if (i >= s.size())
            return std::nullopt;
        const char c = s[i];
        if (c == '}')
            break;
        if (c == '\\') {
            const char next = i + 1 < s.size() ? s[i + 1] : '\0';
            if (!IsTextEscape(next) && next != '{' && next != '}')
                break;
            // Taking both characters at once keeps an escaped "\}" from ending the text.
            i += 2;
            continue;
        }
        ++i;
    }
    QByteArray bytes;
    out.unicode = UnescapeRtfText(QByteArrayView(s).sliced(textAt, std::min<qsizetype>(i - textAt, 31)), bytes);

    const auto byteAt = [&bytes](qsizetype k) { return uint8_t(bytes[k]); };
    if (out.unicode) {
        if (bytes.size() < 2)
            return std::nullopt;
        const uint32_t unit = uint32_t(byteAt(0)) << 8 | byteAt(1);
        out.code = unit;
        // A high surrogate needs its low half to make one code point: D842 DFB7 gives 0x10BB7 +
        // 0x10000 = 0x20BB7. Without a valid low half the unit itself stays as the code.
        if (unit >= 0xD800 && unit <= 0xDBFF && bytes.size() >= 4) {
            const uint32_t low = uint32_t(byteAt(2)) << 8 | byteAt(3);
            if (low >= 0xDC00 && low <= 0xDFFF)
                out.code = (((unit - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
        }
    } else {
        if (bytes.isEmpty())
            return std::nullopt;
        out.code = byteAt(0);
        // Bytes 82 A0 form the pair 0x82A0; if either byte does not fit a pair, the first byte
        // alone is the code.
        if (bytes.size() >= 2 && Cp932IsLeadByte(byteAt(0)) && Cp932IsTrailByte(byteAt(1)))
            out.code = uint32_t(byteAt(0)) << 8 | byteAt(1);
    }
    return out;
}
