// The pencils' geometry: fitting a stroke into font units and the thick pencil's
// outline.

#include "geometry/pencilfit.h"

#include "surgerytestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using geotest::Contours;
using geotest::On;
using geotest::Outline;

Outline Line(std::initializer_list<std::pair<int, int>> pts)
{
    Outline o;
    for (const auto& [x, y] : pts)
        o.push_back(On(x, y));
    o.front().flags |= kPointContourStart;
    return o;
}

void Bounds(const Outline& o, int& x0, int& y0, int& x1, int& y1)
{
    x0 = y0 = 32767;
    x1 = y1 = -32768;
    for (const CGlyphPoint& p : o) {
        x0 = std::min(x0, int(p.x));
        y0 = std::min(y0, int(p.y));
        x1 = std::max(x1, int(p.x));
        y1 = std::max(y1, int(p.y));
    }
}

TEST(PencilFit, PenWidthTable)
{
    EXPECT_EQ(ThickPenHalfWidth(3, 1000), 31);
    EXPECT_EQ(ThickPenHalfWidth(0, 2048), 16);
    EXPECT_EQ(ThickPenHalfWidth(6, 2048), 192);
    EXPECT_EQ(ThickPenHalfWidth(9, 1000), 31);    // outside the list: the middle width
    EXPECT_EQ(ThickPenHalfWidth(-1, 1000), 31);
    EXPECT_EQ(ThickPenHalfWidth(0, 16), 1);       // never 0
}

TEST(PencilFit, StraightStrokeGivesARectangleAroundIt)
{
    Outline out;
    ASSERT_TRUE(FitFreehandStroke(Line({{0, 0}, {50, 0}, {100, 0}}), out, 10, 1000));
    ASSERT_EQ(Contours(out).size(), 1u);
    int x0, y0, x1, y1;
    Bounds(out, x0, y0, x1, y1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(y0, -10);
    EXPECT_EQ(y1, 10);
    EXPECT_LT(geotest::SignedArea2(out, 0, int(out.size()) - 1), 0) << "clockwise";
}

TEST(PencilFit, CornersAreMitredAndSharpOnesLimited)
{
    // A right angle: the mitre points lie a·√2 from the corner.
    Outline out;
    ASSERT_TRUE(FitFreehandStroke(Line({{0, 0}, {100, 0}, {100, 100}}), out, 10, 1000));
    bool outer = false, inner = false;
    for (const CGlyphPoint& p : out) {
        outer |= p.x == 110 && p.y == -10;
        inner |= p.x == 90 && p.y == 10;
    }
    EXPECT_TRUE(outer && inner);

    // A turn back by 160 degrees: the mitre is cut at 2a.
    Outline sharp;
    const double ang = 20.0 * std::numbers::pi / 180.0;
    ASSERT_TRUE(FitFreehandStroke(Line({{0, 0}, {200, 0}, {int(200 - 200 * std::cos(ang)), int(200 * std::sin(ang))}}),
                                  sharp, 10, 1000));
    int x0, y0, x1, y1;
    Bounds(sharp, x0, y0, x1, y1);
    EXPECT_LE(x1, 200 + 20 + 1);
}

TEST(PencilFit, HooksAtTheEndsAreTrimmed)
{
    // A short hook back at the end (within 1.2·a) is cut off before the outline is built.
    Outline out;
    ASSERT_TRUE(FitFreehandStroke(Line({{0, 0}, {100, 0}, {200, 0}, {195, 8}}), out, 10, 1000));
    int x0, y0, x1, y1;
    Bounds(out, x0, y0, x1, y1);
    EXPECT_EQ(x1, 200);
    EXPECT_EQ(y1, 10);
    // Fewer than three points left: nothing.
    Outline none;
    EXPECT_FALSE(FitFreehandStroke(Line({{0, 0}, {100, 0}}), none, 10, 1000));
    EXPECT_TRUE(none.empty());
}

TEST(PencilFit, ThinningDropsClosePointsAndShortContours)
{
    Outline o = geotest::Contour({{0, 0}, {0, 2}, {0, 100}, {100, 100}, {100, 0}, {2, 0}});
    o.push_back(On(500, 500, kPointContourStart));
    o.push_back(On(501, 500));
    o.push_back(On(501, 501, kPointContourEnd));
    ThinOutContourPoints(o, (1000 * 6) >> 10);
    ASSERT_EQ(o.size(), 4u);
    EXPECT_TRUE(o.front().IsContourStart());
    EXPECT_TRUE(o.back().IsContourEnd());
    EXPECT_EQ((2048 * 6) >> 10, 12);
}

// Stroke points are pixels at the view's zoom: at zoom 20 a stroke near x = 2000
// font units lies near pixel 40000, past any 16-bit coordinate. It must come out where
// it was drawn.
TEST(PencilFit, StrokeAtHighZoomFarFromTheOriginDoesNotWrap)
{
    std::vector<KvStrokePoint> stroke;
    for (int i = 0; i <= 60; ++i)
        stroke.push_back({40000 + i * 20, 30000 + int(std::lround(300 * std::sin(i / 60.0 * std::numbers::pi)))});
    const Outline fitted = FitStrokeToFontPoints(stroke, 20.0);
    ASSERT_GE(fitted.size(), 2u);
    for (const CGlyphPoint& p : fitted) {
        EXPECT_GE(p.x, 1995);
        EXPECT_LE(p.x, 2065);
        EXPECT_GE(p.y, 1495);
        EXPECT_LE(p.y, 1520);
    }
    EXPECT_EQ(fitted.front().x, 2000);
    EXPECT_EQ(fitted.front().y, 1500);
    EXPECT_TRUE(fitted.front().IsOnCurve() && fitted.back().IsOnCurve());
}

} // namespace
