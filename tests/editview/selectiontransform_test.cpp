// The selection box, the transform centre and the transforms of selected points,
// against hand-computed cases; the clamping policy at the edge of the 16-bit range;
// and the undo protocol of an editing state.

#include "editview/selectiontransform.h"
#include "pointlists.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr uint16_t kSel = kPointSelected;

// Everything except the points keeps its default value. The cases below that set no transform
// centre rely on it starting at (0, 0).
CViewData ViewWith(std::vector<CGlyphPoint> points)
{
    CViewData v;
    v.m_charData.m_arrPoints = std::move(points);
    return v;
}

using pointlists::Pt;

// A selected on-curve point, what most cases transform.
CGlyphPoint SelectedPt(int x, int y)
{
    return Pt(x, y, kSel | kPointOnCurve);
}

TEST(SelectionBox, OnePositionHasNoExtentAndKeepsTheCentre)
{
    // Two selected points share one position. The box is found and the points are counted as two,
    // since the count looks at points and not at places, but the box has no extent.
    CViewData v = ViewWith({SelectedPt(5, 5), SelectedPt(5, 5), Pt(9, 9, kPointOnCurve)});
    v.m_nTransformCenterX = 77;
    KvSelectionEditor e(v);
    EXPECT_TRUE(e.ComputeSelectionBox());
    EXPECT_FALSE(e.HasSelectionExtent());
    EXPECT_TRUE(e.HasTwoSelectedPoints());
    // The argument true asks for the centre to be set too. With no extent the call returns false,
    // marks the box invalid and leaves the centre at 77.
    EXPECT_FALSE(e.UpdateSelectionBox(true));
    EXPECT_EQ(v.m_bSelBoxValid, 0);
    EXPECT_EQ(v.m_nTransformCenterX, 77);
}

TEST(SelectionBox, NoSelectionLeavesTheBoxAlone)
{
    CViewData v = ViewWith({Pt(1, 2, kPointOnCurve)});
    // A marker value: if the call wrote to the box without a selection, 11 would be lost.
    v.m_nSelLeft = 11;
    KvSelectionEditor e(v);
    EXPECT_FALSE(e.ComputeSelectionBox());
    EXPECT_EQ(v.m_nSelLeft, 11);
    EXPECT_FALSE(e.HasSelectedPoints());
}

TEST(SelectionBox, CentreDividesTowardZero)
{
    // The x sum is odd and negative to show the rounding: -3 / 2 gives -1 toward zero, where
    // rounding down would give -2.
    CViewData v = ViewWith({SelectedPt(-3, 0), SelectedPt(0, 4)});
    KvSelectionEditor e(v);
    ASSERT_TRUE(e.UpdateSelectionBox(true));
    EXPECT_EQ(v.m_bSelBoxValid, 1);
    EXPECT_EQ(v.m_nSelLeft, -3);
    EXPECT_EQ(v.m_nSelBottom, 0);
    EXPECT_EQ(v.m_nSelRight, 0);
    EXPECT_EQ(v.m_nSelTop, 4);
    EXPECT_EQ(v.m_nTransformCenterX, -1);   // (-3 + 0) / 2
    EXPECT_EQ(v.m_nTransformCenterY, 2);
}

TEST(SelectionBox, ReferencePointsOrderAnUnorderedBand)
{
    CViewData v;
    // Left is larger than right and bottom larger than top, as in a band drawn backwards. The view
    // has no points, so the result comes from the box fields alone.
    v.m_nSelLeft = 10;
    v.m_nSelRight = -10;
    v.m_nSelBottom = 20;
    v.m_nSelTop = 0;
    // Entry 0 is the smallest x with the largest y, entry 4 the middle, and entry 8 the largest x
    // with the smallest y. The edges must be ordered first, or entries 0 and 8 would swap their x
    // values.
    const auto r = KvSelectionEditor(v).GetSelectionReferencePoints();
    EXPECT_EQ(r[0], QPoint(-10, 20));
    EXPECT_EQ(r[4], QPoint(0, 10));
    EXPECT_EQ(r[8], QPoint(10, 0));
}

TEST(SelectionTransforms, HandComputedCases)
{
    struct Case {
        const char* what;
        CGlyphPoint point;
        std::function<void(KvSelectionEditor&)> apply;
        QPoint expected;
    };
    // Positive angles turn the x axis toward the y axis; at 45 degrees 10 becomes 7.07, rounded to
    // 7. A horizontal skew subtracts y times the tangent from x, a vertical one adds x times the
    // tangent to y. Scaling by 50/100 turns 3 into 1.5 and then 2, and -3 into -2, so halves round
    // away from zero.
    const Case cases[] = {
        {"rotate 90", SelectedPt(10, 0), [](KvSelectionEditor& e) { e.RotateSelectedPoints(90); }, {0, 10}},
        {"rotate 45", SelectedPt(10, 0), [](KvSelectionEditor& e) { e.RotateSelectedPoints(45); }, {7, 7}},
        {"rotate -90", SelectedPt(10, 0), [](KvSelectionEditor& e) { e.RotateSelectedPoints(-90); }, {0, -10}},
        {"skew horizontal 45", SelectedPt(0, 10), [](KvSelectionEditor& e) { e.SkewSelectionHorizontal(45); }, {-10, 10}},
        {"skew vertical 45", SelectedPt(10, 0), [](KvSelectionEditor& e) { e.SkewSelectionVertical(45); }, {10, 10}},
        {"scale half up", SelectedPt(3, 0), [](KvSelectionEditor& e) { e.ScaleSelectedPoints(0, 0, 50, 100, 50, 100); }, {2, 0}},
        {"scale half down", SelectedPt(-3, 0), [](KvSelectionEditor& e) { e.ScaleSelectedPoints(0, 0, 50, 100, 50, 100); }, {-2, 0}},
        {"move", SelectedPt(3, 4), [](KvSelectionEditor& e) { e.MoveSelectedPoints(-10, 6); }, {-7, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view for each case, so that no points or centre carry over from the case before.
        CViewData v = ViewWith({c.point, Pt(50, 50, kPointOnCurve | kPointContourEnd)});
        KvSelectionEditor e(v);
        c.apply(e);
        const auto& pts = v.m_charData.m_arrPoints;
        EXPECT_EQ(QPoint(pts[0].x, pts[0].y), c.expected);
        // Only the position may change. The selection must survive, or a second transform would
        // find nothing to work on.
        EXPECT_EQ(pts[0].flags, c.point.flags);
        EXPECT_EQ(pts[1], Pt(50, 50, kPointOnCurve | kPointContourEnd));   // unselected: untouched
    }
}

TEST(SelectionTransforms, RotationTurnsAboutTheCentre)
{
    CViewData v = ViewWith({SelectedPt(110, 100)});
    v.m_nTransformCenterX = 100;
    v.m_nTransformCenterY = 100;
    // The point lies 10 to the right of the centre and ends 10 to the left of it, at 90. Turning
    // about the origin would have given (-110, -100).
    KvSelectionEditor(v).RotateSelectedPoints(180);
    EXPECT_EQ(v.m_charData.m_arrPoints[0].x, 90);
    EXPECT_EQ(v.m_charData.m_arrPoints[0].y, 100);
    // Rotation leaves the centre where it is, unlike scaling, which moves it.
    EXPECT_EQ(v.m_nTransformCenterX, 100);
}

TEST(SelectionTransforms, ScaleMovesTheCentreWithThePoints)
{
    CViewData v = ViewWith({SelectedPt(10, 10)});
    v.m_nTransformCenterX = 20;
    v.m_nTransformCenterY = 30;
    // The first pair is the fixed point (0, 0), followed by the x factor 200/100 and the y factor
    // 300/100. The point goes from (10, 10) to (20, 30), and the centre from (20, 30) to (40, 90)
    // by the same factors.
    KvSelectionEditor(v).ScaleSelectedPoints(0, 0, 200, 100, 300, 100);
    EXPECT_EQ(v.m_charData.m_arrPoints[0].x, 20);
    EXPECT_EQ(v.m_charData.m_arrPoints[0].y, 30);
    EXPECT_EQ(v.m_nTransformCenterX, 40);
    EXPECT_EQ(v.m_nTransformCenterY, 90);
    // A zero denominator is no scale at all.
    KvSelectionEditor(v).ScaleSelectedPoints(0, 0, 1, 0, 1, 0);
    EXPECT_EQ(v.m_charData.m_arrPoints[0].x, 20);
}

TEST(SelectionTransforms, ResultsPastTheCoordinateRangeAreClampedNeverWrapped)
{
    // One policy for every transform: a point pushed past ±32767 stops at the edge.
    struct Case {
        const char* what;
        std::function<void(KvSelectionEditor&)> apply;
        QPoint expected;
    };
    // All cases start from (20000, -20000). The move gives 50000 and -90000; kept in 16 bits
    // without a clamp, 50000 would turn into -15536. The skews add or subtract 20000 times tan 60,
    // about 34641, and so reach 54641 and -54641, while the other coordinate stays as it was.
    const Case cases[] = {
        {"move", [](KvSelectionEditor& e) { e.MoveSelectedPoints(30000, -70000); }, {32767, -32768}},
        {"scale", [](KvSelectionEditor& e) { e.ScaleSelectedPoints(0, 0, 1000, 1, 1000, 1); }, {32767, -32768}},
        {"rotate",
         [](KvSelectionEditor& e) {
             // The centre has to be off the origin for a half turn to leave the range. The point
             // is then (40000, -40000) away from it and would land on (-60000, 60000).
             e.MoveTransformCentre(-20000, 20000);
             e.RotateSelectedPoints(180);
         },
         {-32768, 32767}},
        {"skew horizontal", [](KvSelectionEditor& e) { e.SkewSelectionHorizontal(60); }, {32767, -20000}},
        {"skew vertical", [](KvSelectionEditor& e) { e.SkewSelectionVertical(-60); }, {20000, -32768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CViewData v = ViewWith({SelectedPt(20000, -20000)});
        KvSelectionEditor e(v);
        c.apply(e);
        const CGlyphPoint& p = v.m_charData.m_arrPoints[0];
        EXPECT_EQ(QPoint(p.x, p.y), c.expected);
    }
    // The drag variants follow the same rule.
    CViewData v = ViewWith({SelectedPt(30000, 0)});
    CCharData copy = v.m_charData;
    // The shear is the pointer's y movement, 2, divided by its x distance from the centre, 1. The
    // 30000 of the copied point therefore becomes 60000 before the clamp.
    KvSelectionEditor(v).SkewVerticalByDrag(copy, 0, 0, 1, 2);   // shear 2: y = 60000
    EXPECT_EQ(v.m_charData.m_arrPoints[0].y, 32767);
}

TEST(SelectionTransforms, DragVariantsRecomputeFromTheCopy)
{
    CViewData v = ViewWith({SelectedPt(10, 0), Pt(0, 10, kPointOnCurve)});
    // The state at the start of the drag. Each step reads its positions from here and writes the
    // result into the view.
    const CCharData copy = v.m_charData;
    KvSelectionEditor e(v);
    // A quarter turn: start on the x axis, pointer on the y axis.
    e.RotateSelectionByDrag(copy, 50, 0, 0, 50);
    EXPECT_EQ(QPoint(v.m_charData.m_arrPoints[0].x, v.m_charData.m_arrPoints[0].y), QPoint(0, 10));
    // Again from the copy, not from the moved point: no accumulation.
    e.RotateSelectionByDrag(copy, 50, 0, 0, 50);
    // Had the second call started from the moved point, the result would be (-10, 0).
    EXPECT_EQ(QPoint(v.m_charData.m_arrPoints[0].x, v.m_charData.m_arrPoints[0].y), QPoint(0, 10));
    EXPECT_EQ(v.m_charData.m_arrPoints[1].x, 0);   // not selected

    CViewData s = ViewWith({SelectedPt(0, 10)});
    const CCharData sCopy = s.m_charData;
    KvSelectionEditor se(s);
    se.SkewHorizontalByDrag(sCopy, 0, 20, 10, 20);   // 10 across at height 20: shear 1/2
    EXPECT_EQ(s.m_charData.m_arrPoints[0].x, 5);
    // The shear is divided by the pointer's height above the centre, which is 0 here. That case
    // counts as no shear, and the 5 from the call before goes back to the copy's 0.
    se.SkewHorizontalByDrag(sCopy, 0, 20, 10, 0);    // the pointer on the centre's line
    EXPECT_EQ(s.m_charData.m_arrPoints[0].x, 0);
    // The single-point forms take the start, the pointer and the point, in that order, and return
    // the new position. The shear is 10/20, so a point at height 10 moves by 5.
    EXPECT_EQ(se.SkewPointHorizontalByDrag(0, 20, 10, 20, 0, 10), QPoint(5, 10));
    EXPECT_EQ(se.SkewPointVerticalByDrag(20, 0, 20, 10, 10, 0), QPoint(10, 5));
    // The pointer's x equals that of the centre, so the divisor is 0 and the point stays put, as
    // in the horizontal case.
    EXPECT_EQ(se.SkewPointVerticalByDrag(20, 0, 0, 10, 10, 0), QPoint(10, 0));
    // atan2(0, 0) counts as 0: a pointer on the centre turns by minus the start angle.
    EXPECT_EQ(se.RotatePointByDrag(0, 0, 0, 0, 10, 0), QPoint(10, 0));
    EXPECT_EQ(se.RotatePointByDrag(10, 0, 0, 10, 10, 0), QPoint(0, 10));
}

TEST(SelectionTransforms, ACopyOfAnotherSizeMovesNothing)
{
    CViewData v = ViewWith({SelectedPt(10, 0)});
    // The copy is empty while the view has one point. Points are matched by index, so with unequal
    // sizes the drag must do nothing rather than read past the end of the copy.
    CCharData copy;
    KvSelectionEditor(v).RotateSelectionByDrag(copy, 50, 0, 0, 50);
    EXPECT_EQ(v.m_charData.m_arrPoints[0].x, 10);
}

TEST(SelectionTransforms, FloatingCopyMovesOnItsOwn)
{
    CViewData v = ViewWith({SelectedPt(1, 1)});
    v.m_arrDragPoints = {SelectedPt(5, 5), Pt(6, 6, kPointOnCurve)};
    // The move works on the floating points alone: the selected one goes from 5 to 7 and the
    // unselected one stays at 6. The selected point of the outline itself keeps its place.
    KvSelectionEditor(v).MoveSelectedDragPoints(2, 3);
    EXPECT_EQ(v.m_arrDragPoints[0].x, 7);
    EXPECT_EQ(v.m_arrDragPoints[1].x, 6);
    EXPECT_EQ(v.m_charData.m_arrPoints[0].x, 1);
}

TEST(UndoProtocol, PushDropsTheRedoPartAndBecomesThePosition)
{
    CViewData v;
    CCharData c;
    c.m_nCode = 1;
    PushUndoSnapshot(v, c);   // from an empty history (-1): exactly one entry
    ASSERT_EQ(v.m_arrUndo.size(), 1u);
    EXPECT_EQ(v.m_nUndoPos, 0);
    for (int code = 2; code <= 4; ++code) {
        c.m_nCode = code;
        PushUndoSnapshot(v, c);
    }
    EXPECT_EQ(v.m_arrUndo.size(), 4u);
    EXPECT_EQ(v.m_nUndoPos, 3);
    // Two undos, then a new edit: the two undone states are gone.
    v.m_nUndoPos = 1;
    c.m_nCode = 9;
    // The entries after position 1, codes 3 and 4, are cut off before 9 is added. That leaves
    // three entries, with the position on the new last one.
    PushUndoSnapshot(v, c);
    ASSERT_EQ(v.m_arrUndo.size(), 3u);
    EXPECT_EQ(v.m_nUndoPos, 2);
    EXPECT_EQ(v.m_arrUndo[0].m_nCode, 1);
    EXPECT_EQ(v.m_arrUndo[1].m_nCode, 2);
    EXPECT_EQ(v.m_arrUndo[2].m_nCode, 9);
    // Pushing an entry of the history itself is safe.
    v.m_nUndoPos = 0;
    // With the position at 0, entries 1 and 2 are cut off, and entry 2 is the very one being
    // pushed. Its content must be taken before the cut; the 9 found at index 1 shows that it
    // survives.
    PushUndoSnapshot(v, v.m_arrUndo[2]);
    ASSERT_EQ(v.m_arrUndo.size(), 2u);
    EXPECT_EQ(v.m_arrUndo[1].m_nCode, 9);
}

} // namespace
