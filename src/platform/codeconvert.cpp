#include "platform/codeconvert.h"

#include "platform/codepage932.h"

#include <algorithm>
#include <array>

namespace {

// IBM extension runs of code page 932 and where each run's last code lands among
// the NEC-selected IBM extensions or NEC row 13: a code takes the first run whose
// last code is not below it and moves by (target - last).
struct IbmRun {
    uint16_t last;
    uint16_t target;
};
constexpr std::array<IbmRun, 15> kIbmToNec = {{
    {0xFA49, 0xEEF8}, {0xFA53, 0x875D}, {0xFA57, 0xEEFC}, {0xFA58, 0x878A}, {0xFA59, 0x8782},
    {0xFA5A, 0x8784}, {0xFA5B, 0x879A}, {0xFA7E, 0xED62}, {0xFA9B, 0xED7E}, {0xFAFC, 0xEDE0},
    {0xFB5B, 0xEDFC}, {0xFB7E, 0xEE62}, {0xFB9B, 0xEE7E}, {0xFBFC, 0xEEE0}, {0xFC4B, 0xEEEC},
}};

constexpr uint32_t kFirstIbmExtension = 0xFA40;

// Code page 1252 bytes 0x80-0x9F and their characters (bytes without a row are absent).
struct Cp1252Row {
    uint8_t byte;
    uint16_t unicode;
};
constexpr std::array<Cp1252Row, 25> kCp1252 = {{
    {0x80, 0x20AC}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
    {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160},
    {0x8B, 0x2039}, {0x8C, 0x0152}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C},
    {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC},
    {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9F, 0x0178},
}};

bool IsDoubleByteCode(uint32_t sjis)
{
    return sjis <= 0xFFFF && Cp932IsLeadByte(uint8_t(sjis >> 8)) && Cp932IsTrailByte(uint8_t(sjis & 0xFF));
}

} // namespace

bool IsPrivateUseCode(uint32_t unicode)
{
    return (unicode >= 0xE000 && unicode <= 0xF8FF) || (unicode >= 0xF0000 && unicode <= 0x10FFFD);
}

uint16_t ShiftJISToUnicodeChar(uint32_t sjis)
{
    if (sjis > 0xFFFF)
        return 0;
    // Every character of code page 932 lies in the BMP, so the value fits one unit.
    return uint16_t(Cp932DecodeCode(uint16_t(sjis)));
}

uint16_t JISToUnicodeChar(uint32_t jis)
{
    const uint32_t sjis = JISToShiftJIS(jis);
    return sjis == 0 ? 0 : ShiftJISToUnicodeChar(sjis);
}

int UnicodeCharToShiftJIS(uint32_t unit, uint32_t& code)
{
    code = 0;
    if (unit == 0)
        return 1;   // the NUL byte
    if (unit > 0xFFFF)
        return 0;
    const uint16_t sjis = Cp932EncodeChar(char32_t(unit));
    if (sjis == 0)
        return 0;
    code = sjis;
    return sjis < 0x100 ? 1 : 2;
}

uint32_t ShiftJISToJIS(uint32_t sjis)
{
    // The input must already be a lead byte with a trail byte: the IBM runs are contiguous
    // ranges of codes, and shifting an invalid code such as 0xFAFD would land on a valid one.
    if (!IsDoubleByteCode(sjis))
        return 0;
    if (sjis >= kFirstIbmExtension) {
        for (const IbmRun& run : kIbmToNec) {
            if (run.last >= sjis) {
                sjis = sjis + run.target - run.last;
                break;
            }
        }
        if (!IsDoubleByteCode(sjis))
            return 0;
    }
    const uint32_t lead = sjis >> 8;
    const uint32_t trail = sjis & 0xFF;
    // Each lead byte covers two rows: the odd row with trail bytes below 0x9F, the even row from 0x9F.
    uint32_t row = (lead <= 0x9F ? lead - 0x70 : lead - 0xB0) * 2;
    uint32_t cell;
    if (trail < 0x9F) {
        row -= 1;
        cell = trail - (trail >= 0x80 ? 0x20 : 0x1F);
    } else {
        cell = trail - 0x7E;
    }
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return 0;
    return row << 8 | cell;
}

uint32_t JISToShiftJIS(uint32_t jis)
{
    if (jis > 0xFFFF)
        return 0;
    const uint32_t row = jis >> 8;
    const uint32_t cell = jis & 0xFF;
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return 0;
    const uint32_t lead = ((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0);
    uint32_t trail;
    if (row & 1)
        trail = cell + (cell < 0x60 ? 0x1F : 0x20);   // odd row: 0x40..0x7E, then 0x80..0x9E
    else
        trail = cell + 0x7E;                           // even row: 0x9F..0xFC
    return lead << 8 | trail;
}

uint32_t Cp1252ToUnicode(uint32_t byte)
{
    for (const Cp1252Row& r : kCp1252) {
        if (r.byte == byte)
            return r.unicode;
    }
    return 0;
}

uint32_t UnicodeToCp1252(uint32_t unicode)
{
    for (const Cp1252Row& r : kCp1252) {
        if (r.unicode == unicode)
            return r.byte;
    }
    return 0;
}

QByteArray ShiftJISToUTF16BE(QByteArrayView sjis)
{
    QByteArray out;
    out.reserve(sjis.size() * 2);
    const qsizetype n = sjis.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(sjis[i]);
        uint16_t unit;
        if (Cp932IsLeadByte(b) && i + 1 < n && Cp932IsTrailByte(uint8_t(sjis[i + 1]))) {
            unit = ShiftJISToUnicodeChar(uint32_t(b) << 8 | uint8_t(sjis[i + 1]));
            ++i;
        } else if (b < 0x80) {
            unit = b;
        } else {
            unit = uint16_t(b - 0x140);   // modulo 0x10000: 0xA1..0xDF become U+FF61..U+FF9F
        }
        out.append(char(unit >> 8));
        out.append(char(unit & 0xFF));
    }
    return out;
}

QByteArray UTF16BEToShiftJIS(QByteArrayView utf16be, qsizetype maxBytes)
{
    QByteArray out;
    const qsizetype units = utf16be.size() / 2;
    out.reserve(maxBytes >= 0 ? std::min(maxBytes, units * 2) : units * 2);
    for (qsizetype i = 0; i < units; ++i) {
        const uint32_t unit = uint32_t(uint8_t(utf16be[2 * i])) << 8 | uint8_t(utf16be[2 * i + 1]);
        uint32_t code = 0;
        const int count = UnicodeCharToShiftJIS(unit, code);
        if (count == 0)
            continue;
        if (maxBytes >= 0 && out.size() + count > maxBytes)
            break;
        if (count == 2)
            out.append(char(code >> 8));
        out.append(char(code & 0xFF));
    }
    return out;
}
