// The rectangle and ellipse contours: the exact points and flags in both windings, the
// corners in any order, and the automatic winding (a hole inside an outline, an
// outline again inside its hole, outside when only partly inside, an unfinished
// contour not counted), overridden by a palette choice. The windings are checked
// against the signed area too, so the tables cannot agree with a wrong formula.

#include "editview/shapecontours.h"
#include "shapetestutil.h"

#include <gtest/gtest.h>

namespace {

using shapetest::Plain;
using shapetest::PlainPoint;
using shapetest::SignedArea2;

std::vector<CGlyphPoint> Square(int l, int b, int r, int t, bool clockwise)
{
    std::vector<CGlyphPoint> out;
    AppendRectangleContour(out, KvShapeBox::FromCorners(l, b, r, t), !clockwise);
    return out;
}

} // namespace

TEST(ShapeContours, RectangleCornersAndFlagsInBothWindings)
{
    std::vector<CGlyphPoint> cw;
    AppendRectangleContour(cw, KvShapeBox::FromCorners(0, 0, 100, 60), false);
    EXPECT_EQ(Plain(cw), (std::vector<PlainPoint>{{0, 0, 0x0101}, {0, 60, 0x0001}, {100, 60, 0x0001}, {100, 0, 0x0201}}));
    EXPECT_LT(SignedArea2(cw, 0, 3), 0) << "clockwise";

    std::vector<CGlyphPoint> ccw;
    AppendRectangleContour(ccw, KvShapeBox::FromCorners(0, 0, 100, 60), true);
    EXPECT_EQ(Plain(ccw), (std::vector<PlainPoint>{{0, 0, 0x0101}, {100, 0, 0x0001}, {100, 60, 0x0001}, {0, 60, 0x0201}}));
    EXPECT_GT(SignedArea2(ccw, 0, 3), 0) << "counter-clockwise";

    // Corners in any order give the same contour, appended after what is there.
    for (const auto& [x1, y1, x2, y2] : {std::array{100, 60, 0, 0}, std::array{0, 60, 100, 0}, std::array{100, 0, 0, 60}}) {
        std::vector<CGlyphPoint> again = Square(-50, -50, -10, -10, true);
        AppendRectangleContour(again, KvShapeBox::FromCorners(x1, y1, x2, y2), false);
        ASSERT_EQ(again.size(), 8u);
        EXPECT_EQ(Plain({again.begin() + 4, again.end()}), Plain(cw));
    }
}

TEST(ShapeContours, EllipsePointsAndFlagsInBothWindings)
{
    std::vector<CGlyphPoint> cw;
    AppendEllipseContour(cw, KvShapeBox::FromCorners(0, 0, 100, 100), false);
    // rx = ry = round(100 × tan 22.5° / 2) = round(20.71) = 21; centre (50, 50).
    EXPECT_EQ(Plain(cw), (std::vector<PlainPoint>{{0, 50, 0x0101},
                                          {0, 71, 0},
                                          {29, 100, 0},
                                          {50, 100, 0x0001},
                                          {71, 100, 0},
                                          {100, 71, 0},
                                          {100, 50, 0x0001},
                                          {100, 29, 0},
                                          {71, 0, 0},
                                          {50, 0, 0x0001},
                                          {29, 0, 0},
                                          {0, 29, 0x0200}}));
    EXPECT_LT(SignedArea2(cw, 0, 11), 0);

    std::vector<CGlyphPoint> ccw;
    AppendEllipseContour(ccw, KvShapeBox::FromCorners(100, 100, 0, 0), true);
    EXPECT_EQ(Plain(ccw), (std::vector<PlainPoint>{{0, 50, 0x0101},
                                           {0, 29, 0},
                                           {29, 0, 0},
                                           {50, 0, 0x0001},
                                           {71, 0, 0},
                                           {100, 29, 0},
                                           {100, 50, 0x0001},
                                           {100, 71, 0},
                                           {71, 100, 0},
                                           {50, 100, 0x0001},
                                           {29, 100, 0},
                                           {0, 71, 0x0200}}));
    EXPECT_GT(SignedArea2(ccw, 0, 11), 0);

    // Odd sizes and negative corners: the centre divides toward zero, the control
    // distances round half away from zero.
    std::vector<CGlyphPoint> odd;
    AppendEllipseContour(odd, KvShapeBox::FromCorners(-101, -7, 0, 0), false);
    EXPECT_EQ(odd[0].x, -101);
    EXPECT_EQ(odd[0].y, -3);   // (-7 + 0) / 2 toward zero
    EXPECT_EQ(odd[3].x, -50);  // (-101 + 0) / 2 toward zero
    EXPECT_EQ(odd[1].y, -3 + 1);   // ry = round(7 × 0.2071) = round(1.45) = 1
    EXPECT_EQ(odd[2].x, -50 - 21); // rx = round(101 × 0.2071) = round(20.92) = 21
}

TEST(ShapeContours, TheWindingFollowsTheContoursThatHoldTheShape)
{
    // An outer clockwise square with a counter-clockwise hole.
    std::vector<CGlyphPoint> glyph = Square(0, 0, 1000, 1000, true);
    const std::vector<CGlyphPoint> hole = Square(300, 300, 700, 700, false);
    glyph.insert(glyph.end(), hole.begin(), hole.end());

    struct Case {
        const char* what;
        KvShapeBox box;
        bool counterClockwise;
    };
    const Case cases[] = {
        {"outside everything", {1100, 100, 1200, 200}, false},
        {"inside the outline only: a hole", {50, 50, 200, 200}, true},
        {"inside the hole too: an outline again", {400, 400, 600, 600}, false},
        {"only partly inside the outline: outside", {900, 100, 1100, 200}, false},
        // Up to the outline's edges and corners, whichever they are: a hole.
        {"a corner on the outline's bottom left corner", {0, 0, 100, 100}, true},
        {"a corner on its top right corner", {900, 900, 1000, 1000}, true},
        {"a corner on its bottom right corner", {900, 0, 1000, 100}, true},
        {"two corners on its right edge", {900, 400, 1000, 500}, true},
        {"two corners on its top edge", {400, 900, 500, 1000}, true},
        {"the outline's own box", {0, 0, 1000, 1000}, true},
        {"up to the hole's edge from inside it: an outline again", {300, 300, 700, 400}, false},
        // Touching from outside: not inside.
        {"beside the outline's right edge", {1000, 100, 1100, 200}, false},
        {"above its top edge", {100, 1000, 200, 1100}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsShapeCounterClockwise(glyph, false, 0, RectangleTestPoints(c.box)), c.counterClockwise) << c.what;
        // A palette choice holds whatever lies under the shape.
        EXPECT_TRUE(IsShapeCounterClockwise(glyph, true, kShapeStyleCounterClockwise | kShapeStyleSquare,
                                            RectangleTestPoints(c.box)))
            << c.what;
        EXPECT_FALSE(IsShapeCounterClockwise(glyph, true, kShapeStyleFromCentre, RectangleTestPoints(c.box))) << c.what;
    }

    // The ellipse is tested at its side midpoints: the box's corners may stick out of a
    // round outline while the ellipse lies inside it.
    std::vector<CGlyphPoint> round;
    AppendEllipseContour(round, KvShapeBox::FromCorners(0, 0, 1000, 1000), false);
    const KvShapeBox nearlyAll{20, 20, 980, 980};
    EXPECT_EQ(CountContoursHolding(round, EllipseTestPoints(nearlyAll)), 1);
    EXPECT_EQ(CountContoursHolding(round, RectangleTestPoints(nearlyAll)), 0);

    // A contour still being drawn (no end point yet) holds nothing.
    std::vector<CGlyphPoint> open = Square(0, 0, 1000, 1000, true);
    open.back().flags &= uint16_t(~kPointContourEnd);
    EXPECT_EQ(CountContoursHolding(open, RectangleTestPoints({100, 100, 200, 200})), 0);
    // Nor does a start without its end followed by a complete contour.
    std::vector<CGlyphPoint> broken = {CGlyphPoint(int16_t(5), int16_t(5), uint16_t(0x0101))};
    const std::vector<CGlyphPoint> whole = Square(0, 0, 1000, 1000, true);
    broken.insert(broken.end(), whole.begin(), whole.end());
    EXPECT_EQ(CountContoursHolding(broken, RectangleTestPoints({100, 100, 200, 200})), 1);
}
