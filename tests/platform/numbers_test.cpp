/*
 * Checks the kvnum conversions to integers: halves round away from zero, NaN becomes 0, and
 * doubles out of range stop at the nearest limit.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

TEST(Numbers, RoundingTruncationAndClampingFollowOneRule)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(kvnum::Round(2.5), 3);
    EXPECT_EQ(kvnum::Round(-2.5), -3);
    EXPECT_EQ(kvnum::Round(2.4999), 2);
    EXPECT_EQ(kvnum::Truncate(-2.9), -2);
    EXPECT_EQ(kvnum::Round(nan), 0);
    EXPECT_EQ(kvnum::Truncate(inf), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(kvnum::Truncate(-inf), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(kvnum::RoundToInt16(40000.0), 32767);
    EXPECT_EQ(kvnum::RoundToInt16(-40000.0), -32768);
    // The low functions cut instead of clamping: 0x18000 leaves 0x8000, which is -32768 when
    // signed.
    EXPECT_EQ(kvnum::LowInt16(0x18000), -32768);
    EXPECT_EQ(kvnum::LowUInt16(-1), 0xFFFF);
}
