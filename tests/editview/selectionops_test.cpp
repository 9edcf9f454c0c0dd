// Selection operations on small outlines, the stroke-width estimate on shapes of known
// width, rubber-band figures that cancel out when drawn twice, and the rules of the
// mouse input frame (grid snap, edit range, triple-click timing, tool continuation).

#include "editview/mouseinput.h"
#include "editview/rubberband.h"
#include "editview/selectionops.h"

#include "geometry/region.h"
#include "platform/exceptions.h"
#include "pointlists.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using pointlists::Pt;

// Four on-curve points in the order (l, b), (r, b), (r, t), (l, t). Bit 0 marks an on-curve point,
// 0x0100 the first point of a contour and 0x0200 the last, so every call yields one complete
// contour that can be appended to others.
std::vector<CGlyphPoint> Rect(int l, int b, int r, int t)
{
    return {Pt(l, b, 0x0101), Pt(r, b, 1), Pt(r, t, 1), Pt(l, t, 0x0201)};
}

// Reduces each point's flags to its selection bit, so that one comparison checks the whole
// outline, including the points that must stay unselected.
std::vector<bool> Selected(const std::vector<CGlyphPoint>& pts)
{
    std::vector<bool> out;
    for (const CGlyphPoint& p : pts)
        out.push_back(p.flags & kPointSelected);
    return out;
}

// Points 0 to 3 form the square from x = 0 to 100 and points 4 to 7 the one from x = 200 to 300.
// The expected vectors below rely on this numbering.
std::vector<CGlyphPoint> TwoRects()
{
    std::vector<CGlyphPoint> pts = Rect(0, 0, 100, 100);
    const std::vector<CGlyphPoint> second = Rect(200, 0, 300, 100);
    pts.insert(pts.end(), second.begin(), second.end());
    return pts;
}

TEST(SelectionOps, WholeOutlineContourAndCurve)
{
    std::vector<CGlyphPoint> pts = TwoRects();
    EXPECT_TRUE(KvSelectionOps::SelectAll(pts));
    // The result tells whether anything changed, not whether points are selected: with all eight
    // selected already, a second call returns false.
    EXPECT_FALSE(KvSelectionOps::SelectAll(pts));
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(pts), 8);
    EXPECT_TRUE(KvSelectionOps::SelectNone(pts));
    EXPECT_FALSE(KvSelectionOps::HasSelectedPoints(pts));

    // Point 6 belongs to the second contour, so points 4 to 7 are taken and the first contour is
    // left alone.
    KvSelectionOps::SelectContourOfPoint(pts, 6);
    EXPECT_EQ(Selected(pts), (std::vector<bool>{0, 0, 0, 0, 1, 1, 1, 1}));
    KvSelectionOps::InvertSelection(pts);
    EXPECT_EQ(Selected(pts), (std::vector<bool>{1, 1, 1, 1, 0, 0, 0, 0}));

    // An off-curve point between two on-curve points: the three points; the off-curve
    // last point of a contour also takes the contour's start.
    std::vector<CGlyphPoint> curve = {Pt(0, 0, 0x0101), Pt(50, 80, 0), Pt(100, 0, 1), Pt(50, -80, 0x0200)};
    KvSelectionOps::SelectCurveAroundPoint(curve, 1);
    EXPECT_EQ(Selected(curve), (std::vector<bool>{1, 1, 1, 0}));
    // Cleared first, so that point 1 from the call before cannot show up in the next expected
    // vector.
    KvSelectionOps::SelectNone(curve);
    KvSelectionOps::SelectCurveAroundPoint(curve, 3);
    EXPECT_EQ(Selected(curve), (std::vector<bool>{1, 0, 1, 1}));
    KvSelectionOps::UnselectCurveAroundPoint(curve, 3);
    EXPECT_FALSE(KvSelectionOps::HasSelectedPoints(curve));

    // The eight points have the indexes 0 to 7. 8 is the first index past the end and -1 the last
    // one before the start, and both must throw.
    EXPECT_THROW(KvSelectionOps::SelectContourOfPoint(pts, 8), InvalidArgumentException);
    EXPECT_THROW(KvSelectionOps::SelectCurveAroundPoint(pts, -1), InvalidArgumentException);
}

TEST(SelectionOps, ShiftClickFillsTowardsTheSelection)
{
    // A ten-point contour; point 5 is clicked, points 7 (two ahead) and 0 (five behind) are selected.
    std::vector<CGlyphPoint> base;
    // Every point is on-curve. Only point 0 carries the contour start and only point 9 the contour
    // end, so all ten points are one contour.
    for (int i = 0; i < 10; ++i)
        base.push_back(Pt(i * 10, (i % 2) * 10, (i == 0 ? 0x0100 : 0) | (i == 9 ? 0x0200 : 0) | 1));
    base[7].flags |= kPointSelected;
    base[0].flags |= kPointSelected;

    std::vector<CGlyphPoint> pts = base;
    KvSelectionOps::SelectRangeInContour(pts, 5, false);
    // Point 7 is 2 steps away and point 0 is 5, so the nearer one wins and point 6 is filled in.
    // Point 0 keeps its selection, but nothing between it and point 5 is taken.
    EXPECT_EQ(Selected(pts), (std::vector<bool>{1, 0, 0, 0, 0, 1, 1, 1, 0, 0}));
    pts = base;
    // With true the range runs to the other neighbour: points 1 to 4 are filled back to point 0,
    // and point 6 stays unselected although point 7 is still selected.
    KvSelectionOps::SelectRangeInContour(pts, 5, true);
    EXPECT_EQ(Selected(pts), (std::vector<bool>{1, 1, 1, 1, 1, 1, 0, 1, 0, 0}));
    // Nothing else selected in the contour: only the point.
    pts = TwoRects();
    pts[0].flags |= kPointSelected;
    // Point 5 is in the second square and the selected point 0 in the first. The search stops at
    // the contour, so no range is built across the two.
    KvSelectionOps::SelectRangeInContour(pts, 5, false);
    EXPECT_EQ(Selected(pts), (std::vector<bool>{1, 0, 0, 0, 0, 1, 0, 0}));
}

TEST(SelectionOps, BandsAndRegions)
{
    // The band covers the left half of the first square.
    const KvBand band{-10, -10, 50, 110};
    std::vector<CGlyphPoint> pts = TwoRects();
    EXPECT_TRUE(KvSelectionOps::SelectPointsInBand(pts, band));
    // Only x = 0 lies within -10 to 50, which gives points 0 and 3. Points 1 and 2 are at x = 100.
    EXPECT_EQ(Selected(pts), (std::vector<bool>{1, 0, 0, 1, 0, 0, 0, 0}));
    pts = TwoRects();
    // The same band now takes all four points of the square, because a part of the contour within
    // it is enough.
    EXPECT_TRUE(KvSelectionOps::SelectContoursTouchingBand(pts, band));
    EXPECT_EQ(Selected(pts), (std::vector<bool>{1, 1, 1, 1, 0, 0, 0, 0}));
    pts = TwoRects();
    // Points 1 and 2 lie outside the band, so the first square is not wholly inside and nothing
    // changes.
    EXPECT_FALSE(KvSelectionOps::SelectContoursInsideBand(pts, band));
    // The y values come in descending order, 150 then -1, and the band still works. Its right edge
    // is 301 because an edge at 300 would leave out the points at x = 300.
    EXPECT_TRUE(KvSelectionOps::SelectContoursInsideBand(pts, KvBand{150, 150, 301, -1}));
    EXPECT_EQ(Selected(pts), (std::vector<bool>{0, 0, 0, 0, 1, 1, 1, 1}));
    // The larger edges are outside the band.
    pts = TwoRects();
    EXPECT_TRUE(KvSelectionOps::SelectPointsInBand(pts, KvBand{100, 100, 150, 150}));
    EXPECT_EQ(Selected(pts), (std::vector<bool>{0, 0, 1, 0, 0, 0, 0, 0}));
    pts = TwoRects();
    // Point 2 at (100, 100) counted when it lay on the smaller edges of the band above. Here it
    // lies on the larger ones and is left out, so two adjoining bands never both take a point on
    // their common edge.
    EXPECT_FALSE(KvSelectionOps::SelectPointsInBand(pts, KvBand{50, 50, 100, 100}));

    const KvRegion region = KvRegion::FromRect(-5, -5, 50, 105);
    pts = TwoRects();
    EXPECT_TRUE(KvSelectionOps::SelectContoursTouchingRegion(pts, region));
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(pts), 4);
    pts = TwoRects();
    // The region ends at x = 50 and the first square reaches 100, so it is touched, as above, but
    // not contained.
    EXPECT_FALSE(KvSelectionOps::SelectContoursInsideRegion(pts, region));
}

TEST(SelectionOps, NestedContoursAreFound)
{
    std::vector<CGlyphPoint> pts = Rect(0, 0, 300, 300);
    const std::vector<CGlyphPoint> inner = Rect(100, 100, 200, 200);
    const std::vector<CGlyphPoint> outside = Rect(400, 0, 500, 100);
    pts.insert(pts.end(), inner.begin(), inner.end());
    pts.insert(pts.end(), outside.begin(), outside.end());
    // Points 0 to 3 are the outer square. Only the square within it is selected: neither the outer
    // square itself nor the one beside it is taken.
    KvSelectionOps::SelectContoursNestedIn(pts, 0, 3);
    EXPECT_EQ(Selected(pts), (std::vector<bool>{0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST(SelectionOps, StrokeWidthOfWhollySelectedContours)
{
    // A vertical bar 40 wide and 400 high, and a horizontal bar 300 wide and 60 high.
    std::vector<CGlyphPoint> pts = Rect(0, 0, 40, 400);
    const std::vector<CGlyphPoint> bar = Rect(100, 0, 400, 60);
    pts.insert(pts.end(), bar.begin(), bar.end());
    EXPECT_EQ(KvSelectionOps::EstimateStrokeWidth(pts), (std::pair<int32_t, int32_t>(0, 0)));
    pts[0].flags |= kPointSelected;
    EXPECT_EQ(KvSelectionOps::EstimateStrokeWidth(pts), (std::pair<int32_t, int32_t>(0, 0)))
        << "a partly selected contour is not measured";
    KvSelectionOps::SelectContourOfPoint(pts, 0);
    // The first value is measured across the rows and the second along the columns, so a single
    // bar gives its own width and height.
    const auto [h, v] = KvSelectionOps::EstimateStrokeWidth(pts);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(v, 400);
    KvSelectionOps::SelectAll(pts);
    // 340 of the 400 rows lie above the horizontal bar and cross 40 units only. 300 columns cross
    // the horizontal bar with 60, against 40 columns that cross the vertical one with 400.
    const auto both = KvSelectionOps::EstimateStrokeWidth(pts);
    EXPECT_EQ(both.first, 40) << "most rows cross the vertical bar only";
    EXPECT_EQ(both.second, 60) << "most columns cross the horizontal bar only";
}

TEST(MouseInput, GridSnapEditRangeTripleClickAndContinuation)
{
    using namespace KvMouseInput;
    struct Snap {
        int grid;
        int in;
        int out;
    };
    // With grid 4 the results fit adding 2 and rounding down: -3 becomes -1, then -4. With grid 5
    // the same -3 gives 0, not the nearest multiple -5, as adding 2 and dividing toward zero
    // would. Grids 1 and 0 leave 7 as it is.
    const Snap snaps[] = {{4, -2, 0}, {4, -3, -4}, {4, 2, 4}, {4, -6, -4}, {5, -3, 0}, {5, 3, 5},
                          {1, 7, 7},  {0, 7, 7},   {-1, 7, 0}};
    for (const Snap& s : snaps) {
        SCOPED_TRACE(testing::Message() << "grid " << s.grid << " at " << s.in);
        EXPECT_EQ(SnapToGrid(s.grid, {s.in, s.in}), QPoint(s.out, s.out));
    }
    EXPECT_EQ(ClampToEditRange({20001, -30000}), QPoint(20000, -20000));
    // The third click must come less than 500 ticks after the reference time: 499 counts, 500 does
    // not.
    EXPECT_TRUE(IsTripleClick(1499, 1000));
    EXPECT_FALSE(IsTripleClick(1500, 1000));
    // The unsigned difference 5 - 0xFFFFFFF0 is 21 modulo 2^32, well under the limit. A signed or
    // wider subtraction would break this.
    EXPECT_TRUE(IsTripleClick(5, 0xFFFFFFF0u)) << "the tick counter wraps";

    CCharData c;
    for (int setting = 0; setting <= 1; ++setting) {
        for (int repeat = 0; repeat <= 1; ++repeat) {
            c.m_nToolMode = kToolLine;
            c.m_bToolRepeat = repeat;
            ApplyToolContinuation(c, setting != 0);
            // The repeat flag reverses the setting. The line tool goes back to the select tool
            // when both are 0 or both are 1, and stays when they differ.
            EXPECT_EQ(c.m_nToolMode, setting == repeat ? kToolSelect : kToolLine);
        }
    }
}

TEST(RubberBand, FiguresDrawnTwiceLeaveThePictureAsItWas)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        KvCanvas c(image);
        c.SetViewportOrigin({20, 180});
        c.SelectPen(kBlackPen);
        c.MoveTo(0, 0);
        c.LineTo(150, 150);   // something under the bands
    }
    // The copy has its own pixels, so drawing into the image later cannot alter the reference.
    const QImage before = image.copy();
    KvCanvas canvas(image);
    canvas.SetViewportOrigin({20, 180});
    const double z = 0.5;
    KvRubberBand::DrawBandRect(canvas, z, 10, 10, 200, 150);
    // Shows that the first call draws something. Without this check, two calls that do nothing
    // would pass as well.
    EXPECT_NE(image, before);
    KvRubberBand::DrawBandRect(canvas, z, 200, 150, 10, 10);   // the same frame, corners swapped
    EXPECT_EQ(image, before);
    KvRubberBand::DrawBandEllipse(canvas, z, 0, 0, 120, 80);
    KvRubberBand::DrawBandEllipse(canvas, z, 120, 80, 0, 0);
    EXPECT_EQ(image, before);
    KvRubberBand::DrawBandLine(canvas, z, 0, 0, 250, 30);
    KvRubberBand::DrawBandLine(canvas, z, 0, 0, 250, 30);
    EXPECT_EQ(image, before);
    const std::array<QPoint, 4> quad{QPoint(0, 0), QPoint(100, 20), QPoint(120, 120), QPoint(10, 90)};
    KvRubberBand::DrawBandQuad(canvas, z, quad);
    EXPECT_NE(image, before);
    KvRubberBand::DrawBandQuad(canvas, z, quad);
    EXPECT_EQ(image, before);
    KvRubberBand::DrawBoxBand(canvas, z, 0, 0, 90, 90);
    KvRubberBand::DrawBoxBand(canvas, z, 0, 0, 90, 90);
    EXPECT_EQ(image, before);
    // The figures must hand the canvas back with its drawing mode and pen as they were, or
    // whatever is drawn next would come out wrong.
    EXPECT_EQ(canvas.Rop2(), KvRop2::CopyPen);
    EXPECT_EQ(canvas.CurrentPen(), kBlackPen);
}

} // namespace
