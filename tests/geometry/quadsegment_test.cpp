// Quadratic segment mathematics.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "geometry/quadsegment.h"

namespace {

struct Quad {
    double x0, y0, x1, y1, x2, y2;
};
constexpr Quad kArch{0, 0, 5, 10, 10, 0};   // top at (5, 5), t = 0.5

tagDBPOINT At(const Quad& q, double t)
{
    tagDBPOINT p;
    QuadPointAt(q.x0, q.y0, q.x1, q.y1, q.x2, q.y2, t, p.x, p.y);
    return p;
}

} // namespace

TEST(QuadSegment, FlattenGivesTheEndsExactly)
{
    std::vector<tagDBPOINT> pts;
    FlattenQuadSegment(0, 0, 2, 4, 4, 0, 4, pts);
    const std::vector<std::pair<double, double>> expected = {{0, 0}, {1, 1.5}, {2, 2}, {3, 1.5}, {4, 0}};
    ASSERT_EQ(pts.size(), expected.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_DOUBLE_EQ(pts[i].x, expected[i].first);
        EXPECT_DOUBLE_EQ(pts[i].y, expected[i].second);
    }
    for (int n : {1, 0, -3}) {
        FlattenQuadSegment(0, 0, 2, 4, 4, 0, n, pts);
        ASSERT_EQ(pts.size(), 2u);
        EXPECT_EQ(pts[1].x, 4);
    }
}

TEST(QuadSegment, LengthBoxAndExtrema)
{
    EXPECT_EQ(QuadSegmentLength(0, 0, 0.2, 0.3, 0.4, 0.1), 0.0);   // under one unit of polygon
    EXPECT_NEAR(QuadSegmentLength(0, 0, 5, 0, 10, 0), 10.0, 1e-12);
    // The arch's length lies between its chord and its control polygon.
    const double arch = QuadSegmentLength(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2);
    EXPECT_GT(arch, 10.0);
    EXPECT_LT(arch, 2 * std::hypot(5, 10));
    EXPECT_NEAR(arch, 14.789, 0.01);   // ∫|Q'| for this arch

    double l, t, r, b;
    QuadBoundingBox(0, 0, 5, 10, 10, 0, l, t, r, b);
    EXPECT_EQ(l, 0);
    EXPECT_DOUBLE_EQ(t, 5);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 0);
    QuadBoundingBox(0, 0, 5, 5, 10, 10, l, t, r, b);   // a straight segment
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 10);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 0);

    EXPECT_DOUBLE_EQ(QuadExtremumParamY(0, 0, 5, 10, 10, 0), 0.5);
    const double none = QuadExtremumParamX(0, 0, 5, 5, 10, 10);   // x' never vanishes
    EXPECT_FALSE(0 < none && none < 1);
}

TEST(QuadSegment, SplittingKeepsTheCurve)
{
    std::vector<tagDBPOINT> five;
    SplitQuadSegmentAt(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, 0.5, five);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_DOUBLE_EQ(five[2].x, 5);
    EXPECT_DOUBLE_EQ(five[2].y, 5);

    std::vector<tagDBPOINT> pts{{-1, -1}};   // appended to, not replaced
    SplitQuadSegmentAtParams(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, {0.25, 0.5}, pts);
    ASSERT_EQ(pts.size(), 1u + 7u);
    // Piece j is points 2j..2j+2 of what was appended; each is the curve between its
    // parameters.
    const double bounds[] = {0.0, 0.25, 0.5, 1.0};
    for (int j = 0; j < 3; ++j) {
        const tagDBPOINT* p = &pts[1 + 2 * size_t(j)];
        const Quad piece{p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y};
        for (double s : {0.0, 0.3, 0.7, 1.0}) {
            const tagDBPOINT a = At(piece, s);
            const tagDBPOINT b = At(kArch, bounds[j] + s * (bounds[j + 1] - bounds[j]));
            EXPECT_NEAR(a.x, b.x, 1e-12) << j << " " << s;
            EXPECT_NEAR(a.y, b.y, 1e-12) << j << " " << s;
        }
    }
    pts.clear();
    SplitQuadSegmentAtParams(1, 2, 3, 4, 5, 6, {}, pts);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[1].x, 3);
}

TEST(QuadSegment, NearestParameterAndOnCurveTest)
{
    const tagDBPOINT q = At(kArch, 0.25);
    EXPECT_NEAR(QuadNearestParam(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, q.x, q.y), 0.25, 1e-6);
    const double beyond = QuadNearestParam(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, -3, -4);
    EXPECT_GT(beyond, 0.0);
    EXPECT_LT(beyond, 1e-8);

    // Points far beyond any glyph, and no point at all: the search still ends, inside
    // the segment's range.
    for (const tagDBPOINT far : {tagDBPOINT{1e5, 1e5}, tagDBPOINT{-60000, 30000}, tagDBPOINT{1e300, 0},
                                 tagDBPOINT{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        const double t = QuadNearestParam(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, far.x, far.y);
        EXPECT_TRUE(t >= 0.0 && t <= 1.0) << far.x;
    }
    EXPECT_NEAR(QuadNearestParam(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, 1e5, 0), 1.0, 1e-8);

    double t = -7;
    EXPECT_TRUE(IsPointOnQuadSegment(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, 5, 5.004, 0.005, &t));
    EXPECT_NEAR(t, 0.5, 1e-3);
    // The tolerance is strict: exactly that far in y fails, and t stays as it was.
    t = -7;
    EXPECT_FALSE(IsPointOnQuadSegment(0, 0, 5, 0, 10, 0, 5, 0.25, 0.25, &t));
    EXPECT_EQ(t, -7);
    EXPECT_TRUE(IsPointOnQuadSegment(0, 0, 5, 0, 10, 0, 5, 0.2499, 0.25));
}

TEST(QuadSegment, PerpendicularFootAndDistance)
{
    double t = -7, d = -7;
    EXPECT_TRUE(QuadFootParam(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, 5, 12, t));
    EXPECT_NEAR(t, 0.5, 1e-9);
    EXPECT_TRUE(QuadPointDistance(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, 5, 12, d, t));
    EXPECT_NEAR(d, 7, 1e-9);

    // On a straight segment, a point behind its start has no foot on it: the only
    // stationary point lies at a negative parameter.
    d = -7;
    EXPECT_FALSE(QuadPointDistance(0, 0, 5, 0, 10, 0, -5, 3, d, t));
    EXPECT_EQ(d, -7);
    EXPECT_EQ(t, -1);
    // Beyond the end: the smallest non-negative stationary point, capped at 32767.
    EXPECT_FALSE(QuadFootParam(0, 0, 5, 0, 10, 0, 25, 3, t));
    EXPECT_NEAR(t, 2.5, 1e-9);
}

TEST(QuadSegment, UnitRangeRootsKeepTheirValues)
{
    double t1 = -7, t2 = -7;
    // (t + 5e-12)(t − 0.5): both count, the first passed on unclamped.
    EXPECT_EQ(SolveQuadParamsInUnitRange(1, 5e-12 - 0.5, -2.5e-12, t1, t2), 2);
    EXPECT_TRUE((std::fabs(t1 + 5e-12) < 1e-20 && std::fabs(t2 - 0.5) < 1e-12)
                || (std::fabs(t2 + 5e-12) < 1e-20 && std::fabs(t1 - 0.5) < 1e-12));
    // Linear: t = 1 + 5e-12 counts and stays as it is.
    EXPECT_EQ(SolveQuadParamsInUnitRange(0, 1, -(1 + 5e-12), t1, t2), 1);
    EXPECT_EQ(t1, 1 + 5e-12);
    EXPECT_EQ(SolveQuadParamsInUnitRange(0, 1, -1.5, t1, t2), 0);
    EXPECT_EQ(SolveQuadParamsInUnitRange(0, 0, 3, t1, t2), 0);   // no equation: no root
}

TEST(QuadSegment, CrossingsWithSegments)
{
    double t1 = -1, x1 = -1, y1 = -1, t2 = -1, x2 = -1, y2 = -1;
    // A vertical line through the arch's top.
    EXPECT_EQ(IntersectQuadWithSegment(0, 0, 5, 10, 10, 0, 5, -1, 5, 10, t1, x1, y1, t2, x2, y2), 1);
    EXPECT_NEAR(t1, 0.5, 1e-12);
    EXPECT_NEAR(y1, 5, 1e-12);
    // A segment ending 5e-8 short of the crossing still counts (box slack 1e-7); one
    // ending 2e-7 short does not.
    EXPECT_EQ(IntersectQuadWithSegment(0, 0, 5, 10, 10, 0, 5, -1, 5, 5 - 5e-8, t1, x1, y1, t2, x2, y2), 1);
    EXPECT_EQ(IntersectQuadWithSegment(0, 0, 5, 10, 10, 0, 5, -1, 5, 5 - 2e-7, t1, x1, y1, t2, x2, y2), 0);
    // A horizontal line meets the arch twice; a short piece of it only near the second
    // crossing reports that one in the first slot.
    EXPECT_EQ(IntersectQuadWithSegment(0, 0, 5, 10, 10, 0, -1, 2.5, 11, 2.5, t1, x1, y1, t2, x2, y2), 2);
    EXPECT_NEAR(std::min(x1, x2), 5 - 5 * std::sqrt(0.5), 1e-9);
    t1 = x1 = -1;
    EXPECT_EQ(IntersectQuadWithSegment(0, 0, 5, 10, 10, 0, 8, 2.5, 11, 2.5, t1, x1, y1, t2, x2, y2), 1);
    EXPECT_NEAR(x1, 5 + 5 * std::sqrt(0.5), 1e-9);
    // A slanted segment x + 2y = 10 meets the arch at t = 1/4 and at its own end (10, 0),
    // which counts: the segment's ends are inside its box.
    EXPECT_EQ(IntersectQuadWithSegment(0, 0, 5, 10, 10, 0, 0, 5, 10, 0, t1, x1, y1, t2, x2, y2), 2);
    for (const auto& [t, x, y] : {std::tuple{t1, x1, y1}, std::tuple{t2, x2, y2}}) {
        const tagDBPOINT p = At(kArch, t);
        EXPECT_NEAR(p.x, x, 1e-12);
        EXPECT_NEAR(p.x + 2 * p.y, 10, 1e-9);
    }
    EXPECT_NEAR(std::min(t1, t2), 0.25, 1e-12);
}

TEST(QuadSegment, OrientationSign)
{
    EXPECT_EQ(OrientationSign(0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(OrientationSign(0, 0, 0, 1, 1, 0), -1);
    EXPECT_EQ(OrientationSign(0, 0, 1, 0, 2, 5e-11), 0);   // cross product 1e-10·0.5
    EXPECT_EQ(OrientationSign(0, 0, 1, 1, 2, 2), 0);
    EXPECT_NEAR(QuadTangentAngle(kArch.x0, kArch.y0, kArch.x1, kArch.y1, kArch.x2, kArch.y2, 0.5), 0.0, 1e-15);
}
