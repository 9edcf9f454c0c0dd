// The named tolerances' comparisons: strict at the bound, and never true for NaN, as
// every test written with them relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/tolerances.h"

// NaN compares false with everything, so a test of the form "difference below the bound" refuses
// it, while the negated form "not above the bound" would let it through.
TEST(Tolerances, ComparisonsAreStrictAndRefuseNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double a, b;
        bool samePoint, nearPoint, sameParameter, approximatelyEqual;
    };
    // The rows widen the gap step by step, so each tolerance is held between a row that passes and
    // one that fails. Doubles just below 32768 lie 2^-38, about 3.6e-12, apart, so the second row
    // needs the exact tolerance to be wider than one such step.
    const Case cases[] = {
        {"equal", 5, 5, true, true, true, true},
        {"a rounding step apart at the 16-bit limit", 32767, std::nextafter(32767.0, 0.0), true, true, true, true},
        {"just inside the exact tolerance", 0, 0.9e-11, true, true, true, true},
        {"twice the exact tolerance", 0, 2e-11, false, true, false, false},
        {"just inside the near tolerance", 0, 0.9e-6, false, true, false, false},
        {"twice the near tolerance", 0, 2e-6, false, false, false, false},
        {"a font unit", 100, 101, false, false, false, false},
        {"NaN", nan, nan, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SameCoordinate(c.a, c.b), c.samePoint);
        // The gap goes first into x and then into y, with the other coordinate equal, so a
        // comparison that skipped one axis would fail one of the two lines.
        EXPECT_EQ(SamePoint(c.a, 7.0, c.b, 7.0), c.samePoint);
        EXPECT_EQ(SamePoint(7.0, c.a, 7.0, c.b), c.samePoint);
        EXPECT_EQ(NearPoint(c.a, 7.0, c.b, 7.0), c.nearPoint);
        EXPECT_EQ(NearPoint(7.0, c.a, 7.0, c.b), c.nearPoint);
        EXPECT_EQ(SameParameter(c.a, c.b), c.sameParameter);
        EXPECT_EQ(ApproximatelyEqual(c.a, c.b), c.approximatelyEqual);
    }
    // At the bound itself nothing is the same: the comparisons are strict.
    EXPECT_FALSE(SameCoordinate(0, kSamePointFontUnits));
    EXPECT_FALSE(NearPoint(0, 0, kNearPointFontUnits, 0));
    EXPECT_FALSE(SameParameter(0, kParameterTolerance));
    EXPECT_FALSE(ApproximatelyZero(kSolverZero));
    EXPECT_FALSE(ApproximatelyZero(nan));
}

TEST(Tolerances, PointRecordsCompareByTheirCoordinates)
{
    struct P {
        double x, y;
    };
    EXPECT_TRUE(SamePoint(P{1, 2}, P{1 + 0.5e-11, 2}));
    // 1e-9 lies between the two tolerances: too far for SamePoint, close enough for NearPoint on
    // the next line.
    EXPECT_FALSE(SamePoint(P{1, 2}, P{1, 2 + 1e-9}));
    EXPECT_TRUE(NearPoint(P{1, 2}, P{1, 2 + 1e-9}));
    EXPECT_FALSE(NearPoint(P{1, 2}, P{1 + 1e-5, 2}));
}
