// The cell region: fill rules, cell boundary rule, combination.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/region.h"

TEST(KvRegion, RectangleCoversLowEdgesNotHighOnes)
{
    const KvRegion r = KvRegion::FromRect(10, 20, 0, 0);   // corners in any order
    EXPECT_EQ(r.Area(), 200);
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_TRUE(r.Contains(9, 19));
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 20));
    EXPECT_FALSE(r.Contains(-1, 5));
    EXPECT_TRUE(KvRegion::FromRect(3, 3, 3, 9).IsEmpty());
    int32_t x0, y0, x1, y1;
    r.Bounds(x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 10);
    EXPECT_EQ(y1, 20);

    // The same square as a polygon, in either sense, gives the same cells.
    const KvRegion cw = KvRegion::FromPolygon({{0, 0}, {0, 20}, {10, 20}, {10, 0}}, KvFillRule::Winding);
    const KvRegion ccw = KvRegion::FromPolygon({{0, 0}, {10, 0}, {10, 20}, {0, 20}}, KvFillRule::Alternate);
    EXPECT_TRUE(cw == r);
    EXPECT_TRUE(ccw == r);
}

TEST(KvRegion, WindingAndAlternateRules)
{
    // Two overlapping squares drawn the same way: the overlap has winding 2.
    KvPath two = KvPath::Polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    const KvPath second = KvPath::Polygon({{5, 5}, {5, 15}, {15, 15}, {15, 5}});
    two.points.insert(two.points.end(), second.points.begin(), second.points.end());
    two.types.insert(two.types.end(), second.types.begin(), second.types.end());
    EXPECT_EQ(KvRegion::FromPath(two, KvFillRule::Winding).Area(), 175);
    EXPECT_EQ(KvRegion::FromPath(two, KvFillRule::Alternate).Area(), 150);
    EXPECT_FALSE(KvRegion::FromPath(two, KvFillRule::Alternate).Contains(7, 7));
    EXPECT_TRUE(KvRegion::FromPath(two, KvFillRule::Winding).Contains(7, 7));

    // A five-pointed star drawn in one stroke: its centre has winding 2.
    std::vector<KvPoint> star;
    for (int i = 0; i < 5; ++i) {
        const double a = std::numbers::pi / 2 + i * 4 * std::numbers::pi / 5;
        star.push_back({int32_t(std::lround(100 * std::cos(a))), int32_t(std::lround(100 * std::sin(a)))});
    }
    EXPECT_TRUE(KvRegion::FromPolygon(star, KvFillRule::Winding).Contains(0, 0));
    EXPECT_FALSE(KvRegion::FromPolygon(star, KvFillRule::Alternate).Contains(0, 0));
    EXPECT_TRUE(KvRegion::FromPolygon(star, KvFillRule::Alternate).Contains(0, 70));   // a point of the star
}

TEST(KvRegion, CurvesAndTheSingleCellTestAgree)
{
    // A circle of radius 100 from four cubic quarters.
    constexpr int32_t r = 100, k = 55;   // 0.5523·r
    KvPath circle;
    circle.MoveTo(r, 0);
    circle.BezierTo({r, k}, {k, r}, {0, r});
    circle.BezierTo({-k, r}, {-r, k}, {-r, 0});
    circle.BezierTo({-r, -k}, {-k, -r}, {0, -r});
    circle.BezierTo({k, -r}, {r, -k}, {r, 0});
    circle.CloseFigure();
    const KvRegion disc = KvRegion::FromPath(circle, KvFillRule::Winding);
    EXPECT_NEAR(double(disc.Area()), std::numbers::pi * r * r, 0.01 * std::numbers::pi * r * r);
    for (int32_t y = -105; y <= 105; y += 7)
        for (int32_t x = -105; x <= 105; x += 3)
            ASSERT_EQ(PathContainsCell(circle, KvFillRule::Winding, x, y), disc.Contains(x, y)) << x << "," << y;

    // Only some rows: the rest stays empty, the rows asked for are the same.
    const KvRegion band = KvRegion::FromPath(circle, KvFillRule::Winding, -10, 10);
    EXPECT_TRUE(band == disc.Intersected(KvRegion::FromRect(-200, -10, 200, 10)));
}

TEST(KvRegion, Combinations)
{
    const KvRegion a = KvRegion::FromRect(0, 0, 10, 10);
    const KvRegion b = KvRegion::FromRect(5, 5, 15, 15);
    EXPECT_EQ(a.Intersected(b).Area(), 25);
    EXPECT_EQ(a.United(b).Area(), 175);
    EXPECT_EQ(a.Subtracted(b).Area(), 75);
    EXPECT_EQ(a.Xored(b).Area(), 150);
    EXPECT_TRUE(a.Xored(a).IsEmpty());
    EXPECT_TRUE(a.Translated(5, 5).Intersected(b) == KvRegion::FromRect(5, 5, 15, 15));
    EXPECT_TRUE(a.United(b).Subtracted(b) == a.Subtracted(b));
    EXPECT_TRUE(KvRegion().United(a) == a);
    EXPECT_TRUE(a.Intersected(KvRegion::FromRect(20, 20, 30, 30)).IsEmpty());
}

TEST(KvRegion, FigureWithoutMoveStartsAtThePen)
{
    // A path whose figure begins with a line starts from the origin; every figure is
    // closed when filled. The triangle's cells below its diagonal are in (45), and so
    // are the ten whose centres lie on the diagonal, its left edge in every row.
    KvPath p;
    p.LineTo(10, 0);
    p.LineTo(10, 10);
    EXPECT_EQ(KvRegion::FromPath(p, KvFillRule::Winding).Area(), 55);
    KvPath nothing;
    EXPECT_TRUE(KvRegion::FromPath(nothing, KvFillRule::Winding).IsEmpty());
}
