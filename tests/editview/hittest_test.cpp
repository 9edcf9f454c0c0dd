// Hit tests of the edit view on small outlines at zoom 1 (a logical point is then a
// font point): point boxes and their tie-break, segments with their positions and
// curve halves, contours starting off-curve, guides, metric lines, ruler markers and
// the selection-box handles.

#include "editview/hittest.h"

#include "document/chardata.h"
#include "document/guideline.h"
#include "pointlists.h"

#include <gtest/gtest.h>

namespace {

using pointlists::Pt;

// A 100-unit square from (0, 0), counter-clockwise.
std::vector<CGlyphPoint> CounterClockwiseSquare(int x = 0, int y = 0, int size = 100)
{
    return {Pt(x, y, 0x0101), Pt(x + size, y, 1), Pt(x + size, y + size, 1), Pt(x, y + size, 0x0201)};
}

TEST(HitTest, PointBoxesAreInclusiveAndTheLastContourStartWins)
{
    const KvHitTester t(1.0);
    const std::vector<CGlyphPoint> square = CounterClockwiseSquare();
    EXPECT_EQ(t.HitTestPoint(square, {103, 97}, 3, 3), 2);
    EXPECT_EQ(t.HitTestPoint(square, {104, 100}, 3, 3), -1);
    EXPECT_EQ(t.HitTestPoint({}, {0, 0}, 3, 3), -1);

    // Two points at one place: the higher index, unless the lower one starts the last contour.
    std::vector<CGlyphPoint> pts = CounterClockwiseSquare();
    pts.push_back(Pt(100, 100, 0x0101));
    pts.push_back(Pt(100, 100, 1));
    EXPECT_EQ(t.HitTestPoint(pts, {100, 100}, 3, 3), 4);
    pts = {Pt(100, 100, 1), Pt(100, 100, 0x0201)};
    pts[0].flags |= 0x0100;
    EXPECT_EQ(t.HitTestPoint(pts, {100, 100}, 3, 3), 0);
    EXPECT_EQ(t.HitTestOnCurvePoint(CounterClockwiseSquare(), {0, 0}, 3, 3), 0);
    EXPECT_EQ(t.HitTestSelectedPoint(CounterClockwiseSquare(), {0, 0}, 3, 3), -1);
}

TEST(HitTest, StraightSegmentsReportTheirFirstPointAndPosition)
{
    const KvHitTester t(1.0);
    const std::vector<CGlyphPoint> square = CounterClockwiseSquare();
    struct Case {
        QPoint pt;
        int segment;
        double position;
    };
    const Case cases[] = {
        {{25, 2}, 0, 0.25},     // bottom edge
        {{101, 50}, 1, 0.5},    // right edge
        {{2, 75}, 3, 0.25},     // closing edge, from the last point back to the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        const auto hit = t.HitTestOutlineSegment(square, kGlyphSegmentTolerance, c.pt);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->segment, c.segment);
        EXPECT_NEAR(hit->position, c.position, 0.02);
    }
    EXPECT_FALSE(t.HitTestOutlineSegment(square, kGlyphSegmentTolerance, {50, 50}))
        << "inside the contour's box but far from its outline";
    EXPECT_FALSE(t.HitTestOutlineSegment(square, kGlyphSegmentTolerance, {50, 5}));
    // Tolerances 3.0 and 3.9 are both 3 whole pixels.
    EXPECT_TRUE(t.HitTestOutlineSegment(square, 3.9, {50, 3}));
    EXPECT_FALSE(t.HitTestOutlineSegment(square, 3.9, {50, 4}));
}

TEST(HitTest, AZeroLengthSegmentGivesPositionZero)
{
    const KvHitTester t(1.0);
    const std::vector<CGlyphPoint> pts = {Pt(0, 0, 0x0101), Pt(50, 50, 1), Pt(50, 50, 1), Pt(0, 100, 0x0201)};
    const auto hit = t.HitTestOutlineSegment(pts, kGlyphSegmentTolerance, {51, 50});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(std::isfinite(hit->position));
    // The band of a zero-length segment: 2 pixels left and right, the tolerance up and down.
    EXPECT_TRUE(t.IsNearLine({52, 53}, 50, 50, 50, 50, 3.0));
    EXPECT_FALSE(t.IsNearLine({53, 50}, 50, 50, 50, 50, 3.0));
    EXPECT_FALSE(t.IsNearLine({50, 54}, 50, 50, 50, 50, 3.0));
    const std::vector<CGlyphPoint> dot = {Pt(10, 10, 0x0101), Pt(10, 10, 0x0201)};
    const auto dotHit = t.HitTestOutlineSegment(dot, kGlyphSegmentTolerance, {10, 11});
    ASSERT_TRUE(dotHit);
    EXPECT_EQ(dotHit->position, 0.0);
}

TEST(HitTest, CurvesReportTheirHalfAndParameter)
{
    const KvHitTester t(1.0);
    // An arch from (0, 0) through control (100, 200) to (200, 0), closed by a line.
    const std::vector<CGlyphPoint> arch = {Pt(0, 0, 0x0101), Pt(100, 200, 0), Pt(200, 0, 0x0201)};
    const auto start = t.HitTestOutlineSegment(arch, kGlyphSegmentTolerance, {19, 36});   // near t = 0.1
    ASSERT_TRUE(start);
    EXPECT_EQ(start->segment, 0);
    EXPECT_EQ(start->endHalf, 0);
    EXPECT_NEAR(start->position, 0.1, 0.03);
    const auto end = t.HitTestOutlineSegment(arch, kGlyphSegmentTolerance, {180, 36});   // near t = 0.9
    ASSERT_TRUE(end);
    EXPECT_EQ(end->segment, 0);
    EXPECT_EQ(end->endHalf, 1);
    EXPECT_NEAR(end->position, 0.9, 0.03);
    // A tiny curve is still cut into pieces and found.
    const std::vector<CGlyphPoint> tiny = {Pt(0, 0, 0x0101), Pt(1, 1, 0), Pt(2, 0, 0x0201)};
    EXPECT_TRUE(t.HitTestOutlineSegment(tiny, kGlyphSegmentTolerance, {1, 1}));
}

TEST(HitTest, AContourStartingOffCurveStartsAtItsImpliedPoint)
{
    const KvHitTester t(1.0);
    // A square far away first, then a contour whose first point is a control point and
    // whose last point is on-curve: its first curve runs from that last point.
    std::vector<CGlyphPoint> pts = CounterClockwiseSquare(1000, 1000);
    const std::vector<CGlyphPoint> second = {Pt(100, 200, 0x0100), Pt(200, 0, 1), Pt(0, 0, 0x0201)};
    pts.insert(pts.end(), second.begin(), second.end());
    const auto hit = t.HitTestOutlineSegment(pts, kGlyphSegmentTolerance, {19, 36});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->segment, 6) << "the segment starts at the contour's last point, not outside it";
    // Nothing joins it to the previous contour.
    EXPECT_FALSE(t.HitTestOutlineSegment(pts, kGlyphSegmentTolerance, {500, 500}));
    // A closed contour of control points only.
    const std::vector<CGlyphPoint> round = {Pt(0, 0, 0x0100), Pt(100, 0, 0), Pt(100, 100, 0), Pt(0, 100, 0x0200)};
    const auto r = t.HitTestOutlineSegment(round, kGlyphSegmentTolerance, {50, 0});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->segment, 3);
}

TEST(HitTest, SelectedSegmentsNeedAllTheirPointsSelected)
{
    const KvHitTester t(1.0);
    std::vector<CGlyphPoint> square = CounterClockwiseSquare();
    square[0].flags |= kPointSelected;
    EXPECT_FALSE(t.HitTestSelectedSegment(square, 6.0, {50, 0}));
    square[1].flags |= kPointSelected;
    const auto hit = t.HitTestSelectedSegment(square, 6.0, {50, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->segment, 0);
    EXPECT_FALSE(t.HitTestSelectedSegment(square, 6.0, {100, 50}));
}

TEST(HitTest, GuidesMetricLinesAndRulerMarkers)
{
    const KvHitTester t(1.0);
    const KvLogicalRect client{-100, 500, 500, -100};
    std::vector<CGuideLine> guides = {CGuideLine(300, 0.0), CGuideLine(100, 10.0)};
    EXPECT_EQ(t.HitTestVerticalGuide(guides, {301, 200}, client), 0);
    EXPECT_EQ(t.HitTestVerticalGuide(guides, {305, 200}, client), -1);
    // The slanted guide crosses y = 0 at x = 100 and leans back as it rises.
    EXPECT_EQ(t.HitTestVerticalGuide(guides, {100, 0}, client), 1);
    EXPECT_EQ(t.HitTestVerticalGuide(guides, {100 - 35, 200}, client), 1);
    EXPECT_EQ(t.HitTestHorizontalGuide(guides, {0, 300}, client), 0);

    EXPECT_TRUE(t.IsOnVerticalMetricLine(1000, 1001));
    EXPECT_FALSE(t.IsOnVerticalMetricLine(1000, 1002));
    EXPECT_TRUE(t.IsOnHorizontalMetricLine(-120, -119));
    // Ruler markers in device points: only the top 8 pixels of the horizontal ruler.
    EXPECT_TRUE(t.HitTestHorizontalRulerMarker({103, 7}, 100));
    EXPECT_FALSE(t.HitTestHorizontalRulerMarker({103, 8}, 100));
    EXPECT_FALSE(t.HitTestHorizontalRulerMarker({104, 0}, 100));
    EXPECT_TRUE(t.HitTestVerticalRulerMarker({0, 96}, 100));
}

TEST(HitTest, SelectionBoxHandles)
{
    const KvHitTester t(1.0);
    CViewData view;
    view.m_charData.m_arrPoints = CounterClockwiseSquare();
    view.m_nSelLeft = 0;
    view.m_nSelBottom = 0;
    view.m_nSelRight = 100;
    view.m_nSelTop = 100;
    view.m_nTransformCenterX = -10;
    view.m_nTransformCenterY = 110;
    const KvHandleSizes z;
    struct Case {
        const char* what;
        QPoint pt;
        bool rotate;
        int cursor;
        int handle;
    };
    const Case cases[] = {
        {"bottom-left corner", {-10, -10}, false, kCursorSizeNesw, 7},
        {"top-right corner", {110, 110}, false, kCursorSizeNesw, 3},
        {"top-left corner", {-10, 110}, false, kCursorSizeNwse, 1},
        {"bottom middle", {50, -10}, false, kCursorSizeNs, 6},
        {"right middle", {110, 50}, false, kCursorSizeWe, 4},
        {"inside the box", {50, 50}, false, kCursorMove, 0},
        {"far away", {300, 300}, false, kCursorArrow, 0},
        {"centre over a corner handle, rotate mode", {-10, 110}, true, kCursorTransformCentre, 0},
        {"rotate handle", {-32 + 4, 100 + 32 - 4}, true, kCursorRotate, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KvHandleHit hit = HitTestSelectionHandles(t, view, c.pt, c.rotate, z, true);
        EXPECT_EQ(hit.cursorId, c.cursor);
        EXPECT_EQ(hit.handle, c.handle);
    }
    // Clicks inside the box away from selected segments and points do not move it when
    // the internal click is off.
    EXPECT_EQ(HitTestSelectionHandles(t, view, {50, 50}, false, z, false).cursorId, kCursorArrow);
    // A box of zero width keeps only its top and bottom middle handles.
    view.m_nSelRight = 0;
    EXPECT_EQ(HitTestSelectionHandles(t, view, {-10, -10}, false, z, true).cursorId, kCursorArrow);
    EXPECT_EQ(HitTestSelectionHandles(t, view, {0, -10}, false, z, true).cursorId, kCursorSizeNs);
    EXPECT_EQ(HitTestSelectionHandles(t, view, {-10, 50}, false, z, true).cursorId, kCursorArrow);
}

} // namespace
