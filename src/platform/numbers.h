#pragma once
// The number rules the program relies on, in one place: rounding half away from
// zero, truncation toward zero, keeping the low 16 bits of a value, and clamping.
// A double that is NaN or infinite never reaches a raw cast: NaN becomes 0 and an
// infinity the nearest end of the target range.

#include <cmath>
#include <cstdint>
#include <limits>

namespace kvnum {

// Converts a double to an integer type, truncating toward zero and clamping to the
// type's range; NaN gives 0.
template <typename Int>
constexpr Int TruncateClamped(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr double lo = double(std::numeric_limits<Int>::min());
    constexpr double hi = double(std::numeric_limits<Int>::max());
    if (v <= lo)
        return std::numeric_limits<Int>::min();
    if (v >= hi)
        return std::numeric_limits<Int>::max();
    return Int(v);
}

// Rounds half away from zero (2.5 → 3, -2.5 → -3) and clamps to the type's range.
template <typename Int>
constexpr Int RoundClamped(double v)
{
    if (std::isnan(v))
        return 0;
    return TruncateClamped<Int>(v < 0 ? v - 0.5 : v + 0.5);
}

inline int32_t Round(double v) { return RoundClamped<int32_t>(v); }
inline int32_t Truncate(double v) { return TruncateClamped<int32_t>(v); }

// Font-unit coordinates: rounded or truncated, clamped to the signed 16-bit range.
inline int16_t RoundToInt16(double v) { return RoundClamped<int16_t>(v); }
inline int16_t TruncateToInt16(double v) { return TruncateClamped<int16_t>(v); }

// The low 16 bits of a value, as a stored 16-bit field keeps them (wraps, by design).
inline int16_t LowInt16(int64_t v) { return int16_t(uint16_t(uint64_t(v) & 0xFFFFu)); }
inline uint16_t LowUInt16(int64_t v) { return uint16_t(uint64_t(v) & 0xFFFFu); }

} // namespace kvnum
