// Equation solvers and plane geometry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/solvers.h"

namespace {

std::vector<double> Roots(int n, double r1, double r2, double r3 = 0.0)
{
    std::vector<double> all{r1, r2, r3};
    all.resize(size_t(std::max(n, 0)));
    return all;
}

} // namespace

TEST(SolveQuadratic, RootsComeLargerMagnitudeFirst)
{
    struct Case {
        double a, b, c;
        std::vector<double> roots;   // in the solver's order
    };
    const Case cases[] = {
        {1, -3, 2, {2, 1}},
        {1, 3, 2, {-2, -1}},
        {1, 2, 1, {-1}},        // double root
        {1, 0, 1, {}},          // complex roots
        {0, 2, -4, {2}},        // linear
        {1e-12, 2, -4, {2}},    // a counts as zero
        {2, 0, -8, {-2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "x² + " << c.b << "x + " << c.c);
        double r1 = 99, r2 = 99;
        const int n = SolveQuadratic(c.a, c.b, c.c, r1, r2);
        ASSERT_EQ(n, int(c.roots.size()));
        const std::vector<double> got = Roots(n, r1, r2);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.roots[i], 1e-12);
    }
}

TEST(SolveQuadratic, NoEquationLeftGivesNoRoot)
{
    // a and b both vanish: there is nothing to solve, and no infinite or NaN root may
    // reach the callers that place crossings with it.
    for (double b : {0.0, 1e-12, -5e-12}) {
        double r1 = 7, r2 = 7;
        EXPECT_EQ(SolveQuadratic(0.0, b, 3.0, r1, r2), 0) << b;
        EXPECT_EQ(r1, 7);
    }
}

TEST(SolveCubic, RootsOfTheThreeCases)
{
    struct Case {
        double a, b, c, d;
        std::vector<double> roots;   // sorted for comparison
    };
    const Case cases[] = {
        {1, -6, 11, -6, {1, 2, 3}},   // three real roots
        {1, 0, 0, -8, {2}},           // one real root
        {1, -3, 3, -1, {1}},          // triple root
        {1, -4, 5, -2, {1, 2}},       // double root 1 and root 2
        {0, 1, -3, 2, {1, 2}},        // a = 0: the quadratic
        {2, -12, 22, -12, {1, 2, 3}}, // not normalised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        double r[3] = {0, 0, 0};
        const int n = SolveCubic(c.a, c.b, c.c, c.d, r[0], r[1], r[2]);
        ASSERT_EQ(n, int(c.roots.size()));
        std::vector<double> got(r, r + n);
        std::sort(got.begin(), got.end());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.roots[i], 1e-5);
    }
}

TEST(SolveCubic, RootsAreRootsOverAGrid)
{
    // Property: every reported root satisfies the equation, over a spread of cubics.
    for (double p = -3; p <= 3; p += 0.75) {
        for (double q = -3; q <= 3; q += 0.75) {
            double r[3];
            const int n = SolveCubic(1.0, p, q, -1.0, r[0], r[1], r[2]);
            ASSERT_GE(n, 1);
            for (int i = 0; i < n; ++i) {
                ASSERT_TRUE(std::isfinite(r[i]));
                const double v = r[i] * r[i] * r[i] + p * r[i] * r[i] + q * r[i] - 1.0;
                EXPECT_NEAR(v, 0.0, 1e-6 * (1 + std::fabs(r[i]) * std::fabs(r[i]) * std::fabs(r[i])))
                    << "p " << p << " q " << q << " root " << r[i];
            }
        }
    }
}

TEST(CubeRoot, SignAndMagnitude)
{
    EXPECT_DOUBLE_EQ(CubeRoot(-27), -3);
    EXPECT_DOUBLE_EQ(CubeRoot(8), 2);
    EXPECT_EQ(CubeRoot(0), 0);
    EXPECT_NEAR(CubeRoot(0.001), 0.1, 1e-15);
    EXPECT_NEAR(CubeRoot(1e30), 1e10, 1e-3);
}

TEST(AngleBetweenVectors, RightParallelAndDegenerate)
{
    constexpr double pi = std::numbers::pi;
    EXPECT_DOUBLE_EQ(AngleBetweenVectors(1, 0, 0, 1), pi / 2);
    EXPECT_EQ(AngleBetweenVectors(0, 0, 3, 4), 0);
    EXPECT_EQ(AngleBetweenVectors(3, 4, 1e-12, 0), 0);
    // Parallel and opposite vectors whose quotient rounds past ±1: never NaN.
    for (double k : {0.1, 3.0, 7.7, 1e5}) {
        EXPECT_EQ(AngleBetweenVectors(0.3 * k, 0.7 * k, 0.3, 0.7), 0.0) << k;
        EXPECT_DOUBLE_EQ(AngleBetweenVectors(-0.3 * k, -0.7 * k, 0.3, 0.7), pi) << k;
    }
    EXPECT_DOUBLE_EQ(AngleAtVertex(1, 0, 0, 0, 0, 1), pi / 2);
}

TEST(PlaneGeometry, DistancesCrossingsAndPointsOnLines)
{
    EXPECT_DOUBLE_EQ(SquaredDistanceToLine(0, 0, 10, 0, 5, 3), 9);
    EXPECT_DOUBLE_EQ(SquaredDistanceToLine(0, 0, 10, 10, 10, 0), 50);
    EXPECT_DOUBLE_EQ(SquaredDistanceToLine(2, 2, 2, 2, 5, 6), 25);   // no line: from the point

    CDBPoint x(-1, -1);
    EXPECT_TRUE(IntersectLines({0, 0}, {10, 10}, {0, 10}, {10, 0}, x));
    EXPECT_DOUBLE_EQ(x.x, 5);
    EXPECT_DOUBLE_EQ(x.y, 5);
    CDBPoint untouched(42, 43);
    EXPECT_FALSE(IntersectLines({0, 0}, {10, 0}, {0, 1}, {10, 1}, untouched));
    EXPECT_EQ(untouched.x, 42);
    EXPECT_EQ(untouched.y, 43);

    CDBPoint q1, q2;
    PointsAtDistanceOnLine({0, 0}, {10, 0}, 5, q1, q2);
    EXPECT_TRUE(q1 == CDBPoint(-5, 0));
    EXPECT_TRUE(q2 == CDBPoint(5, 0));
    PointsAtDistanceOnLine({10, 10}, {7, 6}, 10, q1, q2);   // a 3-4-5 direction
    EXPECT_NEAR(q1.x, 16, 1e-12);
    EXPECT_NEAR(q1.y, 18, 1e-12);
    EXPECT_NEAR(q2.x, 4, 1e-12);
    EXPECT_NEAR(q2.y, 2, 1e-12);
    PointsAtDistanceOnLine({3, 4}, {3, 4}, 10, q1, q2);
    EXPECT_TRUE(q1 == CDBPoint(3, 4) && q2 == CDBPoint(3, 4));
}

TEST(SideTests, SameSideOfDirectionAndTangent)
{
    EXPECT_TRUE(SameSideOfDirection(0, 0, 1, 0, 1, 1, 2, 3));
    EXPECT_FALSE(SameSideOfDirection(0, 0, 1, 0, 1, 1, 1, -1));
    EXPECT_TRUE(SameSideOfDirection(0, 0, 1, 0, 1, -1, 5, -0.1));
    EXPECT_FALSE(SameSideOfDirection(0, 0, 1, 0, 5, 0, 1, 1));   // on the line: neither side
    // Angles are not reduced: with the direction pointing left, a point below-left has
    // an angle near −π, outside both half-planes around θ ≈ π, so the pair does not
    // count as one side although both lie below the line.
    EXPECT_FALSE(SameSideOfDirection(0, 0, -1, 0.001, -1, -1, -2, -1));

    // Tangent of the arch (0,0) (5,10) (10,0) at its top is horizontal.
    EXPECT_TRUE(SameSideOfCurveTangent(0, 0, 5, 10, 10, 0, 0.5, 2, 9, 8, 8));
    EXPECT_FALSE(SameSideOfCurveTangent(0, 0, 5, 10, 10, 0, 0.5, 2, 9, 8, 3));
}

TEST(DBPoint, EqualityToleranceAndConversions)
{
    EXPECT_TRUE(CDBPoint(0, 0) == CDBPoint(5e-12, -5e-12));
    EXPECT_TRUE(CDBPoint(0, 0) != CDBPoint(2e-11, 0));
    EXPECT_TRUE((CDBPoint(1, 2) == tagDBPOINT{1, 2}));

    const CGlyphPoint g(int16_t(-32768), int16_t(32767), uint16_t(kPointOnCurve | kPointContourEnd));
    const CDBGlyphPoint d(g);
    EXPECT_EQ(d.x, -32768.0);
    EXPECT_EQ(d.y, 32767.0);
    EXPECT_EQ(d.flags, g.flags);

    CIntersectPoint r(1, 2, kPointOnCurve);
    r.serial = 9;
    r.kind = kCrossingRecord;
    r.partnerIndex = 4;
    const CIntersectPoint copy = r;
    EXPECT_EQ(copy.serial, 9);
    EXPECT_EQ(copy.partnerIndex, 4);
    r = d;   // from a plain point: the bookkeeping goes back to its defaults
    EXPECT_EQ(r.serial, 0);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.partnerIndex, -1);
    EXPECT_EQ(r.sourceIndex, -1);
    EXPECT_EQ(r.x, -32768.0);

    const CDBGlyphPointExt e(g);
    EXPECT_EQ(e.serial, -1);
    EXPECT_EQ(e.link, -1);
    EXPECT_EQ(e.sourceIndex, -1);
    EXPECT_EQ(e.crossing, 0);
    EXPECT_EQ(e.sideClass, 0);
}
