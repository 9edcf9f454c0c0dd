#include "fontfile/fontnumbers.h"

#include "platform/exceptions.h"
#include "platform/numbers.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

uint64_t FromBigEndian64(uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(v);
    else
        return v;
}

} // namespace

uint32_t ReadUInt32BE(const uint8_t* data)
{
    return uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | uint32_t(data[3]);
}

uint32_t CalcTableChecksum(const uint8_t* data, size_t length)
{
    if (length == 0)
        return 0;
    if (data == nullptr)
        throw InvalidArgumentException(QStringLiteral("%1 バイトのチェックサムを計算するデータがありません。").arg(qulonglong(length)));
    // Two words per load, each turned around in a register: a font is summed whole at
    // every save, several megabytes of it.
    uint32_t sum = 0;
    size_t i = 0;
    for (; length - i >= 8; i += 8) {
        uint64_t pair = 0;
        std::memcpy(&pair, data + i, 8);
        pair = FromBigEndian64(pair);
        sum += uint32_t(pair >> 32) + uint32_t(pair);
    }
    for (; length - i >= 4; i += 4)
        sum += ReadUInt32BE(data + i);
    if (i < length) {
        uint8_t last[4] = {0, 0, 0, 0};   // the partial word, padded with zero bytes on the right
        std::copy(data + i, data + length, last);
        sum += ReadUInt32BE(last);
    }
    return sum;
}

uint32_t CalcTableChecksum(QByteArrayView bytes)
{
    return CalcTableChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()));
}

QByteArray SwapBytePairs(QByteArrayView source)
{
    const qsizetype n = source.size();
    QByteArray out(n + (n & 1), '\0');
    for (qsizetype i = 0; i < n; i += 2) {
        out[i] = i + 1 < n ? source[i + 1] : '\0';
        out[i + 1] = source[i];
    }
    return out;
}

int32_t DoubleToFixed(double value) { return kvnum::Truncate(value * 65536.0); }

double FixedToDouble(int32_t fixed) { return double(fixed) / 65536.0; }

int32_t FixedToIntRounded(int32_t fixed)
{
    const int16_t integerPart = int16_t(uint16_t(uint32_t(fixed) >> 16));
    return integerPart + ((uint32_t(fixed) & 0x8000u) ? 1 : 0);
}

int32_t MulF2Dot14(int16_t coordinate, int16_t f2dot14)
{
    // The signed 16-bit reading is exactly the 2.14 format: top two bits the integer part
    // (00 0, 01 1, 10 -2, 11 -1), the low 14 bits the fraction in units of 1/16384.
    return kvnum::Truncate(double(f2dot14) / 16384.0 * double(coordinate));
}

int FloorLog2(uint16_t n)
{
    int k = 0;
    while (n > 1) {
        n >>= 1;
        ++k;
    }
    return k;
}

namespace {

constexpr bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Seconds from 1904-01-01 to 1970-01-01, counted a year at a time.
constexpr int64_t SecondsFrom1904To1970()
{
    int64_t days = 0;
    for (int year = 1904; year < 1970; ++year)
        days += IsLeapYear(year) ? 366 : 365;
    return days * 86400;
}
static_assert(SecondsFrom1904To1970() == 2082844800);

} // namespace

int64_t UnixTimeToLongDateTime(int64_t unixSeconds)
{
    // Wraps like the stored 64-bit field instead of overflowing for absurd inputs.
    return int64_t(uint64_t(unixSeconds) + uint64_t(SecondsFrom1904To1970()));
}
