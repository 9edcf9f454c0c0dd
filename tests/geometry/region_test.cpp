// The cell region: fill rules, cell boundary rule, combination.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/region.h"
#include "testenv.h"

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

namespace {

// Seeded random numbers that are the same on every machine.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : m_seed(seed) {}
    int32_t Between(int32_t lo, int32_t hi)   // both included
    {
        m_seed = m_seed * 1664525u + 1013904223u;
        return lo + int32_t((m_seed >> 8) % uint32_t(hi - lo + 1));
    }

private:
    uint32_t m_seed;
};

// A path of several figures of lines and cubics, some without a move of their own,
// winding many times across a box of `size` units at (x0, y0).
KvPath RandomPath(Lcg& random, int32_t x0, int32_t y0, int32_t size, int segments)
{
    KvPath path;
    const auto at = [&] { return KvPoint{x0 + random.Between(0, size), y0 + random.Between(0, size)}; };
    for (int i = 0; i < segments; ++i) {
        const int pick = random.Between(0, 9);
        if (i == 0 || pick == 0)
            path.Add(at(), kPathMoveTo);
        else if (pick < 5)
            path.Add(at(), kPathLineTo);
        else
            path.BezierTo(at(), at(), at());
        if (random.Between(0, 7) == 0)
            path.CloseFigure();
    }
    return path;
}

} // namespace

TEST(KvRegion, FilledRowsAgreeWithTheCellByCellWinding)
{
    // Regions of tangled paths, cell by cell against the winding counted for each cell
    // alone: few crossings over a wide row and many over a narrow one, both rules, the
    // whole path and a band of its rows; paths across the reach of the compact edge
    // records and far beyond it. FindPathWinding's runs give the same cells and never
    // touch or overlap within a row.
    struct Case {
        int32_t x0, y0, size;
        int segments;
    };
    const Case cases[] = {{0, 0, 40, 6},
                          {-30, 5, 60, 40},
                          {100, -100, 25, 120},
                          {-32768, 32700, 67, 30},
                          {(1 << 26) - 50, -(1 << 26), 50, 40},   // as far as the compact records reach
                          {(1 << 27) + 5, -(1 << 27) - 60, 50, 40},   // 32 bits would not hold it in 1/16 units
                          {-2000000000, 2000000000 - 60, 50, 30}};
    Lcg random(2024);
    for (const Case& c : cases) {
        for (int round = 0; round < 6; ++round) {
            const KvPath path = RandomPath(random, c.x0, c.y0, c.size, c.segments);
            if (round % int(testenv::kCaseSampleStep) != 0)
                continue;   // drawn, so that the paths checked are the same in every build
            SCOPED_TRACE(testing::Message() << "box at " << c.x0 << "," << c.y0 << " round " << round);
            const int32_t bandFrom = c.y0 + c.size / 3, bandTo = c.y0 + c.size / 2;
            for (const KvFillRule rule : {KvFillRule::Winding, KvFillRule::Alternate}) {
                const KvRegion whole = KvRegion::FromPath(path, rule);
                const KvRegion band = KvRegion::FromPath(path, rule, bandFrom, bandTo);
                for (int32_t y = c.y0 - 2; y <= c.y0 + c.size + 2; ++y) {
                    for (int32_t x = c.x0 - 2; x <= c.x0 + c.size + 2; ++x) {
                        const bool in = PathContainsCell(path, rule, x, y);
                        ASSERT_EQ(whole.Contains(x, y), in) << x << "," << y;
                        ASSERT_EQ(band.Contains(x, y), in && y >= bandFrom && y < bandTo) << x << "," << y;
                    }
                }
                KvRegion runs;
                int32_t lastRow = INT32_MIN, lastEnd = INT32_MIN;
                FindPathWinding(path, {0, 0}, 0, 0, [&](int32_t row, int32_t x0, int32_t x1, int winding) {
                    EXPECT_LT(x0, x1);
                    EXPECT_NE(winding, 0);
                    EXPECT_GE(row, lastRow);
                    if (row == lastRow) {
                        EXPECT_LE(lastEnd, x0);
                    }
                    lastRow = row;
                    lastEnd = x1;
                    if (rule == KvFillRule::Winding || winding % 2 != 0)
                        runs = runs.United(KvRegion::FromRect(x0, row, x1, row + 1));
                    return false;
                });
                EXPECT_TRUE(runs == whole);
            }
        }
    }
}

TEST(KvRegion, FarPolygonsFillAsTheSameNearTheOrigin)
{
    // Tangled polygons moved whole units away give the same cells moved the same way:
    // up to the reach of the compact edge records, past the reach where 32 bits would
    // no longer hold a coordinate in 1/16 units, and near the ends of the range.
    const KvPoint offsets[] = {{(1 << 26) - 60, -(1 << 26)}, {(1 << 27) + 5, -(1 << 27) - 60},
                               {-2000000000, 2000000000 - 60}, {2000000000, -2000000000}};
    Lcg random(77);
    for (int round = 0; round < 4; ++round) {
        std::vector<KvPoint> polygon;
        for (int i = 0; i < 12; ++i)
            polygon.push_back({random.Between(0, 50), random.Between(0, 50)});
        for (const KvFillRule rule : {KvFillRule::Winding, KvFillRule::Alternate}) {
            const KvRegion near = KvRegion::FromPolygon(polygon, rule);
            ASSERT_FALSE(near.IsEmpty());
            for (const KvPoint& by : offsets) {
                SCOPED_TRACE(testing::Message() << "round " << round << " moved by " << by.x << "," << by.y);
                std::vector<KvPoint> moved = polygon;
                for (KvPoint& p : moved)
                    p = {p.x + by.x, p.y + by.y};
                EXPECT_TRUE(KvRegion::FromPolygon(moved, rule) == near.Translated(by.x, by.y));
                const KvPoint cell = {polygon[0].x + by.x, polygon[0].y + by.y};
                EXPECT_EQ(PathContainsCell(KvPath::Polygon(moved), rule, cell.x, cell.y),
                          near.Contains(polygon[0].x, polygon[0].y));
            }
        }
    }
}

TEST(KvRegion, WindingRunsCarrySignAndPenAndStopWhenAsked)
{
    // A square up its left side winds +1; drawn twice, +2; the other way round, −1.
    const KvPath up = KvPath::Polygon({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    const KvPath down = KvPath::Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    KvPath twice = up;
    twice.points.insert(twice.points.end(), up.points.begin(), up.points.end());
    twice.types.insert(twice.types.end(), up.types.begin(), up.types.end());
    const auto windings = [](const KvPath& p, KvPoint pen) {
        std::vector<int> w;
        FindPathWinding(p, pen, 0, 0, [&](int32_t, int32_t, int32_t, int winding) {
            w.push_back(winding);
            return false;
        });
        return w;
    };
    EXPECT_EQ(windings(up, {0, 0}), std::vector<int>(4, 1));
    EXPECT_EQ(windings(twice, {0, 0}), std::vector<int>(4, 2));
    EXPECT_EQ(windings(down, {0, 0}), std::vector<int>(4, -1));

    // A figure without a move starts at the pen: from (0, 0) the lines (0, 4), (4, 4)
    // close a triangle; from (4, 0) they draw the square.
    KvPath noMove;
    noMove.LineTo(0, 0);
    noMove.LineTo(0, 4);
    noMove.LineTo(4, 4);
    noMove.CloseFigure();
    const auto cells = [&](KvPoint pen) {
        int64_t n = 0;
        FindPathWinding(noMove, pen, 0, 0, [&](int32_t, int32_t x0, int32_t x1, int) {
            n += x1 - x0;
            return false;
        });
        return n;
    };
    EXPECT_EQ(cells({0, 0}), 6);   // centres above the diagonal; those on it lie right of it
    EXPECT_EQ(cells({4, 0}), 16);

    // Stops at the first run asked for; rows limited as FromPath limits them.
    int visited = 0;
    EXPECT_TRUE(FindPathWinding(up, {0, 0}, 0, 0, [&](int32_t row, int32_t, int32_t, int) {
        ++visited;
        return row == 1;
    }));
    EXPECT_EQ(visited, 2);
    EXPECT_FALSE(FindPathWinding(up, {0, 0}, 5, 9, [](int32_t, int32_t, int32_t, int) { return true; }));
}
