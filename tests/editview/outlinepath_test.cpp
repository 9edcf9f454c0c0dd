// Drawing lists of an outline: lines and quadratic curves as cubics, contours that
// start off-curve drawn from their implied on-curve point, the contour still being
// drawn kept apart, and the bold lists of selected segments.

#include "editview/outlinepath.h"

#include "framework/canvas.h"
#include "pointlists.h"

#include <gtest/gtest.h>

namespace {

using pointlists::Pt;

TEST(OutlineLists, ALineContourIsOneClosedFigure)
{
    const std::vector<CGlyphPoint> pts = {Pt(0, 0, 0x0101), Pt(0, 10, 1), Pt(10, 10, 1), Pt(10, 0, 0x0201)};
    const KvOutlineLists lists = BuildOutlineLists(pts, 2.0, false);
    EXPECT_TRUE(lists.open.empty());
    ASSERT_EQ(lists.closed.points.size(), 4u);
    EXPECT_EQ(lists.closed.points[2], QPoint(20, 20));
    EXPECT_EQ(lists.closed.types,
              (std::vector<uint8_t>{kDrawMoveTo, kDrawLineTo, kDrawLineTo, kDrawLineTo | kDrawCloseFigure}));
}

TEST(OutlineLists, TwoControlPointsMeetAtTheirMidpoint)
{
    // on (0,0), off (0,30), off (30,30), on (30,0) end.
    const std::vector<CGlyphPoint> pts = {Pt(0, 0, 0x0101), Pt(0, 30, 0), Pt(30, 30, 0), Pt(30, 0, 0x0201)};
    const KvOutlineLists lists = BuildOutlineLists(pts, 1.0, false);
    // move, curve to (15, 30), curve to (30, 0) closing.
    ASSERT_EQ(lists.closed.points.size(), 7u);
    EXPECT_EQ(lists.closed.points[1], QPoint(0, 20));    // (2Q + P) / 3
    EXPECT_EQ(lists.closed.points[2], QPoint(5, 30));    // (2Q + E) / 3
    EXPECT_EQ(lists.closed.points[3], QPoint(15, 30));
    EXPECT_EQ(lists.closed.points[6], QPoint(30, 0));
    EXPECT_EQ(lists.closed.types.back(), kDrawBezierTo | kDrawCloseFigure);
}

TEST(OutlineLists, AContourStartingOffCurveStartsAtItsImpliedPoint)
{
    // First contour: a square. Second: off-curve first, on-curve last (100, 0).
    const std::vector<CGlyphPoint> pts = {Pt(0, 0, 0x0101),     Pt(0, 10, 1),   Pt(10, 10, 1),
                                          Pt(10, 0, 0x0201),    Pt(50, 50, 0x0100), Pt(100, 50, 0),
                                          Pt(100, 0, 0x0201)};
    const KvOutlineLists lists = BuildOutlineLists(pts, 1.0, false);
    ASSERT_GE(lists.closed.points.size(), 5u);
    // The second figure begins with a move to its last (on-curve) point, never joined
    // to the first figure.
    EXPECT_EQ(lists.closed.types[4], kDrawMoveTo);
    EXPECT_EQ(lists.closed.points[4], QPoint(100, 0));

    // All control points: the figure starts at the midpoint of the last and first.
    const std::vector<CGlyphPoint> ring = {Pt(0, 10, 0x0100), Pt(10, 0, 0), Pt(0, -10, 0), Pt(-10, 0, 0x0200)};
    const KvOutlineLists r = BuildOutlineLists(ring, 1.0, false);
    ASSERT_EQ(r.closed.types.front(), kDrawMoveTo);
    EXPECT_EQ(r.closed.points.front(), QPoint(-5, 5));
    EXPECT_EQ(r.closed.points.back(), QPoint(-5, 5));   // closes where it began
    EXPECT_EQ(r.closed.points.size(), 1u + 4 * 3);
}

TEST(OutlineLists, TheContourBeingDrawnIsOpenAndApart)
{
    const std::vector<CGlyphPoint> pts = {Pt(0, 0, 0x0101), Pt(0, 10, 1), Pt(10, 0, 0x0201), Pt(20, 0, 0x0101),
                                          Pt(30, 10, 0), Pt(40, 0, 1), Pt(50, 10, 0)};
    const KvOutlineLists lists = BuildOutlineLists(pts, 1.0, false);
    EXPECT_EQ(lists.closed.points.size(), 3u);
    // The open run: move, one curve; the trailing control point waits for its end.
    ASSERT_EQ(lists.open.points.size(), 4u);
    EXPECT_EQ(lists.open.types.front(), kDrawMoveTo);
    EXPECT_EQ(lists.open.points.back(), QPoint(40, 0));
    for (uint8_t t : lists.open.types)
        EXPECT_FALSE(t & kDrawCloseFigure);
}

TEST(OutlineLists, AOnePointContourDrawsNothingButAMove)
{
    const KvOutlineLists lists = BuildOutlineLists({Pt(5, 5, 0x0301)}, 1.0, false);
    EXPECT_EQ(lists.closed.types, std::vector<uint8_t>{kDrawMoveTo});
}

TEST(OutlineLists, WhollySelectedContoursAreLeftToTheBoldList)
{
    const int s = kPointSelected;
    const std::vector<CGlyphPoint> pts = {Pt(0, 0, 0x0101 | s), Pt(0, 10, 1 | s), Pt(10, 0, 0x0201 | s),
                                          Pt(20, 0, 0x0101),     Pt(20, 10, 1),     Pt(30, 0, 0x0201)};
    const KvOutlineLists lists = BuildOutlineLists(pts, 1.0, true);
    ASSERT_EQ(lists.closed.points.size(), 3u);
    EXPECT_EQ(lists.closed.points[0], QPoint(20, 0));
    const KvDrawList bold = BuildSelectedSegments(pts, 1.0);
    ASSERT_FALSE(bold.empty());
    EXPECT_EQ(bold.points.front(), QPoint(0, 0));
    EXPECT_EQ(bold.points.back(), QPoint(0, 0));   // closed back to the start
    EXPECT_EQ(bold.types.front(), kDrawMoveTo);
}

TEST(SelectedSegments, AnUnselectedPointBreaksTheFigure)
{
    const int s = kPointSelected;
    // Square: points 0, 1, 2 selected, 3 not: segments 0-1 and 1-2 only.
    const std::vector<CGlyphPoint> pts = {Pt(0, 0, 0x0101 | s), Pt(0, 10, 1 | s), Pt(10, 10, 1 | s), Pt(10, 0, 0x0201)};
    const KvDrawList bold = BuildSelectedSegments(pts, 1.0);
    EXPECT_EQ(bold.points, (std::vector<QPoint>{{0, 0}, {0, 10}, {10, 10}}));
    EXPECT_EQ(bold.types, (std::vector<uint8_t>{kDrawMoveTo, kDrawLineTo, kDrawLineTo}));
}

} // namespace
