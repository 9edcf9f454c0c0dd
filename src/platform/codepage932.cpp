#include "platform/codepage932.h"

#include "platform/largebuffer.h"

#include <QStringDecoder>

#include <vector>

namespace {

constexpr char16_t kUndefinedChar = 0x30FB;   // '・', put for an undefined code by the lossy decoder

// The character of a single byte, or kLeadByte.
uint16_t SingleByteChar(uint8_t b) { return cp932table::kSingleByte[b]; }

// The character of a double-byte code; 0 when undefined or when the trail byte is no trail byte.
uint16_t DoubleByteChar(uint8_t lead, uint8_t trail)
{
    if (!Cp932IsTrailByte(trail))
        return 0;
    const uint8_t row = cp932table::kLeadRow[lead];
    if (row == cp932table::kNoRow || row >= cp932table::kRowCount)
        return 0;
    return cp932table::kDoubleByte[row][trail - 0x40];
}

// Lead bytes in the order their codes are preferred when several decode to one
// character: JIS X 0208 rows, NEC row 13, IBM extensions, NEC-selected IBM
// extensions, the user-defined area. Within a lead byte, the lower trail byte wins.
std::vector<uint8_t> LeadBytesByPreference()
{
    std::vector<uint8_t> order;
    auto add = [&](int first, int last) {
        for (int b = first; b <= last; ++b)
            order.push_back(uint8_t(b));
    };
    add(0x81, 0x84);
    add(0x88, 0x9F);
    add(0xE0, 0xEA);
    add(0x87, 0x87);
    add(0xFA, 0xFC);
    add(0xED, 0xEE);
    add(0xF0, 0xF9);
    // Lead bytes that lead no code today (0x85, 0x86, 0xEB, 0xEC, 0xEF) close the list, so a
    // regenerated table with more rows still encodes every character it decodes.
    for (int b : {0x85, 0x86, 0xEB, 0xEC, 0xEF})
        order.push_back(uint8_t(b));
    return order;
}

// The encoder: code of every BMP character, 0 for none (U+0000 is handled by the caller).
// Built once from the decoding rows, so the two directions cannot disagree.
const std::vector<uint16_t>& EncodeTable()
{
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> codes = PresentVector<uint16_t>(0x10000, 0);
        for (int b = 1; b < 0x100; ++b) {
            const uint16_t u = SingleByteChar(uint8_t(b));
            if (u != cp932table::kLeadByte && codes[u] == 0)
                codes[u] = uint16_t(b);
        }
        for (uint8_t lead : LeadBytesByPreference()) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const uint16_t u = DoubleByteChar(lead, uint8_t(trail));
                if (u != 0 && codes[u] == 0)
                    codes[u] = uint16_t(lead << 8 | trail);
            }
        }
        return codes;
    }();
    return table;
}

// Decodes; calls onInvalid() for each invalid sequence, which returns false to stop.
template <typename OnInvalid>
bool Decode(QByteArrayView bytes, QString& out, OnInvalid onInvalid)
{
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(bytes[i]);
        const uint16_t single = SingleByteChar(b);
        if (single != cp932table::kLeadByte) {
            out.append(QChar(single));
            continue;
        }
        if (i + 1 < n && Cp932IsTrailByte(uint8_t(bytes[i + 1]))) {
            const uint16_t u = DoubleByteChar(b, uint8_t(bytes[i + 1]));
            ++i;   // a lead byte with a trail byte is one code, defined or not
            if (u != 0) {
                out.append(QChar(u));
                continue;
            }
        }
        if (!onInvalid(out))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> Cp932ToUnicode(QByteArrayView bytes)
{
    QString out;
    if (!Decode(bytes, out, [](QString&) { return false; }))
        return std::nullopt;
    return out;
}

QString Cp932ToUnicodeLossy(QByteArrayView bytes)
{
    QString out;
    Decode(bytes, out, [](QString& o) {
        o.append(QChar(kUndefinedChar));
        return true;
    });
    return out;
}

std::optional<QString> DecodeMarkedText(QByteArrayView bytes)
{
    const auto byteAt = [&](qsizetype i) { return uint8_t(bytes[i]); };
    if (bytes.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF)
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.size() < 2)
        return std::nullopt;
    const bool little = byteAt(0) == 0xFF && byteAt(1) == 0xFE;
    const bool big = byteAt(0) == 0xFE && byteAt(1) == 0xFF;
    if (!little && !big)
        return std::nullopt;
    QString text;
    const qsizetype units = (bytes.size() - 2) / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const uint8_t a = byteAt(2 + 2 * i), b = byteAt(3 + 2 * i);
        text.append(QChar(big ? char16_t((a << 8) | b) : char16_t((b << 8) | a)));
    }
    return text;
}

QString DecodeUtf8OrCp932Text(QByteArrayView bytes)
{
    if (std::optional<QString> marked = DecodeMarkedText(bytes))
        return *std::move(marked);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return Cp932ToUnicodeLossy(bytes);
}

uint16_t Cp932EncodeChar(char32_t cp)
{
    if (cp == 0 || cp > 0xFFFF)
        return 0;
    return EncodeTable()[cp];
}

char32_t Cp932DecodeCode(uint16_t code)
{
    if (code < 0x100) {
        const uint16_t u = SingleByteChar(uint8_t(code));
        return u == cp932table::kLeadByte ? 0 : u;
    }
    return DoubleByteChar(uint8_t(code >> 8), uint8_t(code & 0xFF));
}

Cp932Result UnicodeToCp932(QStringView text, char defaultChar)
{
    Cp932Result result;
    result.bytes.reserve(text.size() * 2);
    const auto& table = EncodeTable();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;   // a character above U+FFFF: no code, one default character for the pair
            result.bytes.append(defaultChar);
            result.usedDefaultChar = true;
            continue;
        }
        const uint16_t code = u == 0 ? 0 : table[u];
        if (u != 0 && code == 0) {
            result.bytes.append(defaultChar);
            result.usedDefaultChar = true;
        } else if (code < 0x100) {
            result.bytes.append(char(code));
        } else {
            result.bytes.append(char(code >> 8));
            result.bytes.append(char(code & 0xFF));
        }
    }
    return result;
}
