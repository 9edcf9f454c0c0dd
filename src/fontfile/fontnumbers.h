#pragma once
// The number formats of TrueType files: the table checksum, 16.16 Fixed and 2.14
// values, the 1904-based LONGDATETIME, and UTF-16 byte order. They hold no state.

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

// The TrueType table checksum: the sum modulo 2^32 of the bytes read as big-endian
// 32-bit words, a last partial word padded with zero bytes on the right.
[[nodiscard]] uint32_t CalcTableChecksum(const uint8_t* data, size_t length);
[[nodiscard]] uint32_t CalcTableChecksum(QByteArrayView bytes);
// The big-endian 32-bit value of the four bytes at data.
[[nodiscard]] uint32_t ReadUInt32BE(const uint8_t* data);
// Copies the bytes exchanging the two bytes of every 16-bit unit (UTF-16 byte order
// change). An odd count is taken as the next even count: the missing last byte is read
// as 0, so the result has the rounded size and its last unit is (0, last byte).
[[nodiscard]] QByteArray SwapBytePairs(QByteArrayView source);

// 16.16 Fixed of a double: value * 65536 truncated toward zero (clamped to 32 bits, NaN 0).
[[nodiscard]] int32_t DoubleToFixed(double value);
[[nodiscard]] double FixedToDouble(int32_t fixed);
// The signed integer part of a 16.16 Fixed (its high 16 bits), plus 1 when bit 15 is set.
[[nodiscard]] int32_t FixedToIntRounded(int32_t fixed);
// A 2.14 value times a coordinate, truncated toward zero.
[[nodiscard]] int32_t MulF2Dot14(int16_t coordinate, int16_t f2dot14);
// The largest k with 2^k not above n; 0 for n = 0.
[[nodiscard]] int FloorLog2(uint16_t n);
// Seconds since 1970-01-01 to seconds since 1904-01-01 (TrueType LONGDATETIME).
[[nodiscard]] int64_t UnixTimeToLongDateTime(int64_t unixSeconds);
