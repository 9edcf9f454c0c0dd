// Corner rounding: the arc's touching points and control points for right, shallow
// and sharp corners, the radius shrunk to the shorter edge (with the neighbour it
// lands on not duplicated), flags passed to the arc's ends, the corners that cannot
// be rounded, and degenerate corners that must leave the outline as it was rather
// than produce points from NaN.

#include "document/cornerround.h"
#include "platform/exceptions.h"
#include "pointlists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using pointlists::E;
using pointlists::O;
using pointlists::P;
using pointlists::Pts;
using pointlists::S;
using pointlists::Show;

int OffCurveCount(const std::vector<CGlyphPoint>& points)
{
    int n = 0;
    for (const CGlyphPoint& p : points)
        n += p.IsOnCurve() ? 0 : 1;
    return n;
}

}   // namespace

TEST(RoundCorner, RightAngleUsesTheQuarterCircleControls)
{
    // Touching points 100 before and after the corner; control points 100·63/107
    // (58.9) from the corner, so about 41.1 from each touching point.
    std::vector<CGlyphPoint> points = Pts({{0, 0, S | O}, {0, 1000, O}, {1000, 1000, O}, {1000, 0, E | O}});
    ASSERT_EQ(RoundCorner(points, 1, 100), KvRoundResult::Rounded);
    EXPECT_EQ(Show(points), Show(Pts({{0, 0, S | O}, {0, 900, O}, {0, 941, 0}, {59, 1000, 0}, {100, 1000, O},
                                      {1000, 1000, O}, {1000, 0, E | O}})));
}

TEST(RoundCorner, RadiusShrinksToTheShorterEdgeWithoutADuplicate)
{
    struct Case {
        const char* what;
        std::vector<CGlyphPoint> in;
        int index;
        std::vector<CGlyphPoint> out;
    };
    const std::vector<Case> cases = {
        {"shorter edge before the corner: the arc starts on that neighbour",
         Pts({{0, 0, S | O}, {0, 950, O}, {0, 1000, O}, {1000, 1000, O}, {1000, 0, E | O}}), 2,
         Pts({{0, 0, S | O}, {0, 950, O}, {0, 971, 0}, {29, 1000, 0}, {50, 1000, O}, {1000, 1000, O}, {1000, 0, E | O}})},
        {"shorter edge after the corner", Pts({{0, 0, S | O}, {0, 1000, O}, {50, 1000, O}, {50, 0, E | O}}), 1,
         Pts({{0, 0, S | O}, {0, 950, O}, {0, 971, 0}, {29, 1000, 0}, {50, 1000, O}, {50, 0, E | O}})},
        {"both edges short and equal: both neighbours become the ends",
         Pts({{0, 0, S | O}, {0, 950, O}, {0, 1000, O}, {50, 1000, O}, {50, 0, E | O}}), 2,
         Pts({{0, 0, S | O}, {0, 950, O}, {0, 971, 0}, {29, 1000, 0}, {50, 1000, O}, {50, 0, E | O}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CGlyphPoint> points = c.in;
        ASSERT_EQ(RoundCorner(points, c.index, 100), KvRoundResult::Rounded);
        EXPECT_EQ(Show(points), Show(c.out));
    }
}

TEST(RoundCorner, ControlPointCountFollowsTheAngle)
{
    struct Case {
        const char* what;
        double degrees;
        int offCurve;
    };
    for (const Case& c : {Case{"nearly straight", 170.0, 1}, Case{"obtuse", 120.0, 2}, Case{"65", 65.0, 3},
                          Case{"50", 50.0, 4}, Case{"30", 30.0, 5}}) {
        SCOPED_TRACE(c.what);
        // The corner at the origin, its edges 1000 long, along the x axis and at the
        // angle.
        const double a = c.degrees * M_PI / 180.0;
        const double bx = std::lround(1000 * std::cos(a)), by = std::lround(1000 * std::sin(a));
        std::vector<CGlyphPoint> points = Pts({{1000, 0, S | O}, {0, 0, O}, {int(bx), int(by), E | O}});
        ASSERT_EQ(RoundCorner(points, 1, 100), KvRoundResult::Rounded);
        EXPECT_EQ(OffCurveCount(points), c.offCurve);
        EXPECT_EQ(points.size(), size_t(c.offCurve + 4));
        // Signed distance from the second edge's line, positive towards the first edge.
        const auto fromEdge2 = [&](const CGlyphPoint& q) { return (bx * q.y - by * q.x) / -1000.0; };
        // The arc's ends lie on the two edges, at the same distance from the corner.
        const CGlyphPoint& t1 = points[1];
        const CGlyphPoint& t2 = points[points.size() - 2];
        EXPECT_EQ(t1.y, 0);
        EXPECT_NEAR(fromEdge2(t2), 0.0, 0.75);
        EXPECT_NEAR(std::hypot(t1.x, t1.y), std::hypot(t2.x, t2.y), 1.5);
        // Every control point lies inside the corner, between the two edges.
        for (size_t i = 2; i + 2 < points.size(); ++i) {
            EXPECT_GE(points[i].y, -1);
            EXPECT_GE(fromEdge2(points[i]), -1.0);
        }
    }
}

TEST(RoundCorner, FlagsPassToTheArcsEnds)
{
    // The contour's start rounded: its first touching point starts the contour.
    std::vector<CGlyphPoint> start = Pts({{0, 1000, S | O}, {1000, 1000, O}, {1000, 0, O}, {0, 0, E | O}});
    ASSERT_EQ(RoundCorner(start, 0, 100), KvRoundResult::Rounded);
    EXPECT_EQ(Show(start), Show(Pts({{0, 900, S | O}, {0, 941, 0}, {59, 1000, 0}, {100, 1000, O}, {1000, 1000, O},
                                     {1000, 0, O}, {0, 0, E | O}})));
    // The contour's end rounded: its second touching point ends it.
    std::vector<CGlyphPoint> end = Pts({{0, 0, S | O}, {1000, 1000, O}, {1000, 0, O}, {0, 1000, E | O}});
    ASSERT_EQ(RoundCorner(end, 3, 100), KvRoundResult::Rounded);
    EXPECT_TRUE(end.front().IsContourStart());
    EXPECT_TRUE(end.back().IsContourEnd() && end.back().IsOnCurve());
    for (size_t i = 1; i + 1 < end.size(); ++i)
        EXPECT_FALSE(end[i].flags & (S | E));
}

TEST(RoundCorner, OnlyCornersBetweenOnCurveNeighboursAreRounded)
{
    const std::vector<CGlyphPoint> offNeighbour = Pts({{0, 0, S | O}, {0, 1000, O}, {1000, 1000, 0}, {1000, 0, E | O}});
    EXPECT_FALSE(CanRoundCorner(offNeighbour, 1));
    EXPECT_FALSE(CanRoundCorner(offNeighbour, 2));   // itself off-curve
    const std::vector<CGlyphPoint> coincident = Pts({{0, 0, S | O}, {0, 1000, O}, {0, 1000, O}, {1000, 0, E | O}});
    EXPECT_FALSE(CanRoundCorner(coincident, 1));
    const std::vector<CGlyphPoint> open = Pts({{0, 0, S | O}, {0, 1000, O}, {1000, 1000, O}});
    EXPECT_FALSE(CanRoundCorner(open, 0));   // no contour end before the start
    EXPECT_TRUE(CanRoundCorner(open, 1));
    std::vector<CGlyphPoint> copy = offNeighbour;
    EXPECT_EQ(RoundCorner(copy, 1, 100), KvRoundResult::NotACorner);
    EXPECT_EQ(copy, offNeighbour);
    EXPECT_THROW(RoundCorner(copy, 4, 100), InvalidArgumentException);
}

TEST(RoundCorner, DegenerateCornersLeaveTheOutlineAsItWas)
{
    struct Case {
        const char* what;
        std::vector<CGlyphPoint> in;
    };
    const std::vector<Case> cases = {
        // The cosine comes out a hair beyond -1: arccos must not give NaN.
        {"straight across the whole range", Pts({{-32767, -32767, S | O}, {0, 0, O}, {32767, 32767, E | O}})},
        {"straight with long and short edges", Pts({{-30000, -10000, S | O}, {3, 1, O}, {6, 2, E | O}})},
        {"straight", Pts({{0, 0, S | O}, {500, 0, O}, {1000, 0, E | O}})},
        {"folded back onto itself", Pts({{1000, 0, S | O}, {0, 0, O}, {2000, 0, E | O}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CGlyphPoint> points = c.in;
        EXPECT_NE(RoundCorner(points, 1, 100), KvRoundResult::Rounded);
        EXPECT_EQ(points, c.in);
    }
}

TEST(RoundCorner, RandomCornersGiveArcsNearTheirCorner)
{
    // Whatever the corner, the new points stay between the corner and its
    // neighbours: no NaN turned into 0 or into the edge of the 16-bit range.
    std::mt19937 random(61061);
    std::uniform_int_distribution<int> coordinate(-2000, 2000);
    int rounded = 0;
    for (int round = 0; round < 3000; ++round) {
        const CGlyphPoint a(int16_t(coordinate(random)), int16_t(coordinate(random)), uint16_t(S | O));
        const CGlyphPoint p(int16_t(coordinate(random) / 50), int16_t(coordinate(random) / 50), uint16_t(O));
        const CGlyphPoint b(int16_t(coordinate(random)), int16_t(coordinate(random)), uint16_t(E | O));
        std::vector<CGlyphPoint> points{a, p, b};
        if (!CanRoundCorner(points, 1))
            continue;
        if (RoundCorner(points, 1, 1 + int(random() % 1000)) != KvRoundResult::Rounded)
            continue;
        ++rounded;
        const int lo = std::min({a.x, p.x, b.x, a.y, p.y, b.y}) - 2;
        const int hi = std::max({a.x, p.x, b.x, a.y, p.y, b.y}) + 2;
        for (const CGlyphPoint& q : points) {
            ASSERT_GE(std::min<int>(q.x, q.y), lo) << "round " << round << ": " << Show(points);
            ASSERT_LE(std::max<int>(q.x, q.y), hi) << "round " << round << ": " << Show(points);
        }
        ASSERT_TRUE(points.front().IsContourStart());
        ASSERT_TRUE(points.back().IsContourEnd());
    }
    EXPECT_GT(rounded, 2000);
}
