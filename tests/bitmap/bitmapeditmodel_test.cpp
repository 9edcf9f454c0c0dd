// The bitmap editor's tools, selections, undo pictures and zoom, driven through the
// model as the view forwards the mouse, without any window.

#include "bitmap/bitmapeditmodel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bmpedit {

// A white w x h picture, bit value 1 black.
CDib WhitePicture(int w, int h)
{
    CDib dib(w, h, 1);
    dib.ColorTable()[0] = {0xFF, 0xFF, 0xFF, 0};
    dib.ColorTable()[1] = {0, 0, 0, 0};
    dib.Clear();
    return dib;
}

std::set<std::pair<int, int>> BlackPixels(const CDib& dib)
{
    std::set<std::pair<int, int>> pixels;
    const bool zeroDark = dib.IsZeroDark();
    for (int y = 0; y < dib.AbsHeight(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            if (dib.IsBlack(x, y, zeroDark))
                pixels.insert({x, y});
    return pixels;
}

bool SamePixels(const CDib& a, const CDib& b) { return BlackPixels(a) == BlackPixels(b); }

// Whether the pixels form one piece when only side neighbours count.
bool FourConnected(const std::set<std::pair<int, int>>& pixels)
{
    if (pixels.empty())
        return true;
    std::set<std::pair<int, int>> seen{*pixels.begin()};
    std::vector<std::pair<int, int>> todo{*pixels.begin()};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        for (const auto& n : {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}})
            if (pixels.count(n) && seen.insert(n).second)
                todo.push_back(n);
    }
    return seen.size() == pixels.size();
}

struct Editor {
    explicit Editor(int w = 64, int h = 48)
    {
        pictures.image = WhitePicture(w, h);
        pictures.undo.Reset(pictures.image);
    }
    void Drag(KvBmpTool tool, std::vector<QPoint> path, KvBmpMouse mouse = {})
    {
        if (model.Tool() != tool)
            model.SetTool(tool);
        model.Press(path.front(), mouse);
        for (size_t i = 1; i < path.size(); ++i)
            model.Drag(path[i], mouse);
        model.Release(path.back(), mouse);
    }
    KvBitmapPictures pictures;
    KvBitmapEditModel model{pictures};
};

}   // namespace bmpedit

using namespace bmpedit;

TEST(BitmapEditRaster, IntegerLinesStepTheLongAxisAndFourConnectedPathsHaveNoDiagonalSteps)
{
    struct Case {
        QPoint a, b;
        bool four;
        std::vector<QPoint> expected;
    };
    const std::vector<Case> cases = {
        {{0, 0}, {3, 0}, false, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{3, 3}, {0, 0}, false, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},   // from the smaller end
        {{0, 0}, {2, 2}, true, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}},
        {{0, 0}, {4, 1}, false, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {{5, 5}, {5, 5}, true, {{5, 5}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerLinePoints(c.a, c.b, c.four), c.expected) << c.a.x() << "," << c.a.y();
    }
    for (const QPoint& end : {QPoint(17, 9), QPoint(-13, 21), QPoint(8, -30)}) {
        const std::vector<QPoint> path = IntegerLinePoints({0, 0}, end, true);
        for (size_t i = 1; i < path.size(); ++i)
            EXPECT_EQ((path[i] - path[i - 1]).manhattanLength(), path[i] == path[i - 1] ? 0 : 1);
    }
}

TEST(BitmapEditRaster, StampsHaveTheirDocumentedFootprints)
{
    const KvStamp disc7 = BrushStamp(KvBrushKind::Circle, 7);
    const int rowCounts[7] = {3, 5, 7, 7, 7, 5, 3};
    for (int row = 0; row < 7; ++row) {
        int count = 0;
        for (int x = 0; x < 7; ++x)
            count += disc7.IsSet(x, row);
        EXPECT_EQ(count, rowCounts[row]);
    }
    const KvStamp rising = BrushStamp(KvBrushKind::Rising, 3);
    const KvStamp falling = BrushStamp(KvBrushKind::Falling, 3);
    EXPECT_TRUE(rising.IsSet(0, 0) && rising.IsSet(2, 2) && !rising.IsSet(2, 0));
    EXPECT_TRUE(falling.IsSet(0, 2) && falling.IsSet(2, 0) && !falling.IsSet(0, 0));
    const KvStamp four = BrushStamp(KvBrushKind::Circle, 4);
    EXPECT_FALSE(four.IsSet(0, 0) || four.IsSet(3, 3) || four.IsSet(0, 3) || four.IsSet(3, 0));
    EXPECT_TRUE(four.IsSet(1, 0) && four.IsSet(0, 1));

    // Stamped at (10, 10) a size-4 eraser covers 8..11 in both axes.
    CDib dib = WhitePicture(20, 20);
    KvMonoPainter(dib).Stamp(EraserStamp(4), 10, 10, true);
    std::set<std::pair<int, int>> square;
    for (int y = 8; y < 12; ++y)
        for (int x = 8; x < 12; ++x)
            square.insert({x, y});
    EXPECT_EQ(BlackPixels(dib), square);
}

TEST(BitmapEditTools, BrushAndEraserStrokesLeaveNoGaps)
{
    // The thin diagonal brushes touch only at corners from one step to the next
    // unless the path is 4-connected; a fast diagonal drag must still give one piece.
    for (KvBrushKind kind : {KvBrushKind::Rising, KvBrushKind::Falling}) {
        for (int size : BrushSizes(kind)) {
            Editor e;
            e.model.SetBrush(kind, size);
            e.Drag(KvBmpTool::Brush, {{5, 5}, {40, 30}, {50, 10}});
            EXPECT_TRUE(FourConnected(BlackPixels(e.pictures.image))) << int(kind) << " size " << size;
        }
    }
    // The eraser's squares on an 8-connected path: an all-black picture erased along a
    // diagonal keeps no black pixel between consecutive stamps.
    Editor e;
    e.pictures.image.Clear();
    KvMonoPainter(e.pictures.image).Rectangle({0, 0}, {64, 48}, 1, true, KvShapeFill::Solid);
    e.model.SetEraserSize(4);
    e.Drag(KvBmpTool::Eraser, {{10, 10}, {30, 30}}, {.right = true});   // the right button erases too
    for (int i = 10; i <= 30; ++i)
        EXPECT_TRUE(e.pictures.image.IsWhite(i, i, e.pictures.image.IsZeroDark())) << i;
    EXPECT_EQ(e.pictures.undo.Count(), 2);
}

TEST(BitmapEditTools, RightButtonDrawsWhiteAndFillsBlackRegionsWhite)
{
    Editor e;
    e.model.SetLineWidth(1);
    e.Drag(KvBmpTool::Pen, {{5, 5}, {20, 5}});
    EXPECT_EQ(BlackPixels(e.pictures.image).size(), 16u);   // both ends included
    e.Drag(KvBmpTool::Pen, {{10, 5}, {12, 5}}, {.right = true});
    EXPECT_EQ(BlackPixels(e.pictures.image).size(), 13u);

    Editor f;
    f.model.SetFillStyle(KvShapeFill::Solid);
    f.Drag(KvBmpTool::Rectangle, {{10, 10}, {20, 20}});
    ASSERT_EQ(BlackPixels(f.pictures.image).size(), 100u);
    f.model.SetTool(KvBmpTool::Fill);
    f.model.Press({15, 15}, {.right = true});
    EXPECT_TRUE(BlackPixels(f.pictures.image).empty());
    f.model.Press({1, 1}, {});   // the white background filled black
    EXPECT_EQ(BlackPixels(f.pictures.image).size(), size_t(64 * 48));
    EXPECT_EQ(f.pictures.undo.Count(), 4);
}

TEST(BitmapEditTools, ShapesFollowFillStylesAndShiftMakesSquaresAndCircles)
{
    Editor e;
    e.model.SetLineWidth(3);
    e.model.SetFillStyle(KvShapeFill::Outline);
    e.Drag(KvBmpTool::Rectangle, {{10, 10}, {20, 30}});
    // An inside frame: 10..19 by 10..29 less its 4 x 14 inside.
    EXPECT_EQ(BlackPixels(e.pictures.image).size(), size_t(10 * 20 - 4 * 14));
    EXPECT_TRUE(e.pictures.image.IsWhite(15, 20, false));
    EXPECT_FALSE(e.model.PreviewShown());

    // Shift: a circle whose diameter is the smaller drag extent.
    Editor c;
    c.model.SetFillStyle(KvShapeFill::Solid);
    c.Drag(KvBmpTool::Ellipse, {{10, 40}, {30, 10}, {40, 20}}, {.shift = true});
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (const auto& [x, y] : BlackPixels(c.pictures.image)) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(maxX - minX + 1, 20);
    EXPECT_EQ(maxY - minY + 1, 20);
    EXPECT_EQ(minX, 10);
    EXPECT_EQ(maxY, 39);

    // Fill style 1 on black: a black outline with a white inside.
    Editor o;
    o.pictures.image.Clear();
    KvMonoPainter(o.pictures.image).Rectangle({0, 0}, {64, 48}, 1, true, KvShapeFill::Solid);
    o.model.SetLineWidth(1);
    o.model.SetFillStyle(KvShapeFill::OutlineOtherInside);
    o.Drag(KvBmpTool::Rectangle, {{10, 10}, {15, 15}});
    EXPECT_EQ(BlackPixels(o.pictures.image).size(), size_t(64 * 48 - 9));
}

TEST(BitmapEditTools, PolygonClosesWithinFourUnitsOfItsFirstVertex)
{
    struct Case {
        int zoom;
        QPoint release;
        bool closes;
    };
    const std::vector<Case> cases = {
        {100, {14, 14}, true},   // 4 units away in both axes
        {100, {15, 10}, false},  // 5 units: a new vertex
        {100, {10, 15}, false},
        {200, {24, 24}, true},   // units are logical: at 200 % the first vertex is at 20
        {200, {25, 20}, false},
    };
    for (const Case& c : cases) {
        Editor e;
        e.model.SetZoom(c.zoom);
        e.model.SetLineWidth(1);
        e.model.SetTool(KvBmpTool::Polygon);
        const QPoint first(10 * c.zoom / 100, 10 * c.zoom / 100);
        e.model.Press(first, {});
        e.model.Release(first, {});   // one vertex: nothing to close yet
        EXPECT_EQ(e.model.PolygonVertices().size(), 1u);
        for (const QPoint p : {QPoint(40, 10), QPoint(40, 40)}) {
            const QPoint logical = p * c.zoom / 100;
            e.model.Press(logical, {});
            e.model.Release(logical, {});
        }
        e.model.Press(c.release, {});
        e.model.Release(c.release, {});
        EXPECT_EQ(e.model.PolygonIdle(), c.closes) << c.zoom << " " << c.release.x() << "," << c.release.y();
        EXPECT_EQ(e.pictures.undo.Count(), c.closes ? 2 : 1);
        EXPECT_EQ(e.model.PolygonVertices().size(), c.closes ? 0u : 4u);
    }
}

TEST(BitmapEditTools, OneVertexPolygonIsDroppedWhenPendingWorkFinishes)
{
    Editor e;
    e.model.SetTool(KvBmpTool::Polygon);
    e.model.Press({10, 10}, {});
    e.model.Release({10, 10}, {});
    ASSERT_TRUE(e.model.PreviewShown());
    e.model.CommitPendingEdits();
    EXPECT_TRUE(e.model.PolygonIdle());
    EXPECT_FALSE(e.model.PreviewShown());
    EXPECT_TRUE(BlackPixels(e.pictures.image).empty());
    EXPECT_EQ(e.pictures.undo.Count(), 1);
}

TEST(BitmapEditTools, CurveTakesThreeStrokesAndDrawsOnceAtTheThird)
{
    Editor e;
    e.model.SetLineWidth(1);
    e.Drag(KvBmpTool::Curve, {{5, 5}, {30, 5}, {55, 5}});        // start and end
    EXPECT_EQ(e.model.CurvePhase(), 1);
    e.Drag(KvBmpTool::Curve, {{20, 40}, {15, 45}});              // both controls
    EXPECT_EQ(e.model.CurvePhase(), 2);
    EXPECT_TRUE(BlackPixels(e.pictures.image).empty());          // only the preview so far
    EXPECT_TRUE(e.model.PreviewShown());
    e.Drag(KvBmpTool::Curve, {{40, 40}, {45, 45}});              // the second control
    EXPECT_EQ(e.model.CurvePhase(), 0);
    EXPECT_EQ(e.pictures.undo.Count(), 2);

    CDib expected = WhitePicture(64, 48);
    KvMonoPainter(expected).Bezier({QPoint(5, 5), QPoint(15, 45), QPoint(45, 45), QPoint(55, 5)}, 1, true);
    EXPECT_TRUE(SamePixels(e.pictures.image, expected));
}

TEST(BitmapEditSelection, MovingAddsOneUndoPictureAndLaterMovesReplaceIt)
{
    Editor e;
    KvMonoPainter(e.pictures.image).Rectangle({10, 10}, {14, 14}, 1, true, KvShapeFill::Solid);
    e.pictures.undo.Reset(e.pictures.image);
    const CDib original = e.pictures.image;

    e.Drag(KvBmpTool::RectSelect, {{8, 8}, {20, 20}});
    ASSERT_TRUE(e.model.IsFloating());
    EXPECT_EQ(e.model.SelectionRect(), QRect(QPoint(8, 8), QPoint(20, 20)));
    EXPECT_TRUE(BlackPixels(e.pictures.image).empty());   // lifted
    EXPECT_EQ(e.pictures.undo.Count(), 1);

    e.Drag(KvBmpTool::RectSelect, {{12, 12}, {22, 12}});   // moved 10 right
    EXPECT_EQ(e.pictures.undo.Count(), 2);
    e.Drag(KvBmpTool::RectSelect, {{22, 12}, {22, 32}});   // and 20 up
    EXPECT_EQ(e.pictures.undo.Count(), 2);
    CDib moved = WhitePicture(64, 48);
    KvMonoPainter(moved).Rectangle({20, 30}, {24, 34}, 1, true, KvShapeFill::Solid);
    EXPECT_TRUE(SamePixels(e.pictures.undo.At(1), moved));

    e.model.CommitPendingEdits();
    EXPECT_TRUE(SamePixels(e.pictures.image, moved));
    EXPECT_TRUE(e.pictures.undo.Undo(e.pictures.image));
    EXPECT_TRUE(SamePixels(e.pictures.image, original));
}

TEST(BitmapEditSelection, TooSmallDragsSelectNothingAndAnUnmovedLiftChangesNothing)
{
    Editor e;
    KvMonoPainter(e.pictures.image).Rectangle({10, 10}, {30, 30}, 1, true, KvShapeFill::Solid);
    e.pictures.undo.Reset(e.pictures.image);
    const CDib original = e.pictures.image;
    e.Drag(KvBmpTool::RectSelect, {{10, 10}, {11, 40}});   // 1 unit wide
    EXPECT_FALSE(e.model.IsFloating());
    e.Drag(KvBmpTool::FreeSelect, {{10, 10}, {30, 30}});   // a lasso of two points
    EXPECT_FALSE(e.model.IsFloating());
    EXPECT_TRUE(SamePixels(e.pictures.image, original));

    e.Drag(KvBmpTool::RectSelect, {{5, 5}, {40, 40}});
    ASSERT_TRUE(e.model.IsFloating());
    e.model.SetTool(KvBmpTool::Pen);   // finishes pending work: the lift goes back
    EXPECT_TRUE(SamePixels(e.pictures.image, original));
    EXPECT_EQ(e.pictures.undo.Count(), 1);
}

TEST(BitmapEditSelection, LassoLiftsOnlyItsInsideAndPastesByTheBackgroundSwitch)
{
    for (const bool transparent : {false, true}) {
        Editor e;
        KvMonoPainter(e.pictures.image).Rectangle({0, 0}, {64, 48}, 1, true, KvShapeFill::Solid);
        e.model.SetTransparentBackground(transparent);
        // A triangle lasso.
        e.Drag(KvBmpTool::FreeSelect, {{10, 10}, {30, 10}, {10, 30}});
        ASSERT_TRUE(e.model.IsFloating());
        ASSERT_TRUE(e.model.IsLassoSelection());
        const bool zeroDark = e.pictures.image.IsZeroDark();
        EXPECT_TRUE(e.pictures.image.IsWhite(12, 12, zeroDark));   // inside: lifted
        EXPECT_TRUE(e.pictures.image.IsBlack(28, 28, zeroDark));   // in the box but outside the lasso

        // Put a white area in the lifted picture and drop it back: with an opaque
        // background it whitens the picture inside the lasso only.
        CDib& selection = e.pictures.selection;
        KvMonoPainter(selection).Rectangle({0, 0}, {selection.Width(), selection.AbsHeight()}, 1, false,
                                           KvShapeFill::Solid);
        CDib target = WhitePicture(64, 48);
        KvMonoPainter(target).Rectangle({0, 0}, {64, 48}, 1, true, KvShapeFill::Solid);
        ASSERT_TRUE(e.model.PasteFloatingSelection(target));
        EXPECT_EQ(target.IsWhite(12, 12, target.IsZeroDark()), !transparent);
        EXPECT_TRUE(target.IsBlack(28, 28, target.IsZeroDark()));
    }
}

TEST(BitmapEditSelection, SelectAllAndPastedPicturesFloat)
{
    Editor e(20, 10);
    KvMonoPainter(e.pictures.image).Rectangle({2, 2}, {5, 5}, 1, true, KvShapeFill::Solid);
    const CDib original = e.pictures.image;
    e.model.SelectAll();
    EXPECT_EQ(e.model.SelectionRect(), QRect(0, 0, 20, 10));
    EXPECT_TRUE(BlackPixels(e.pictures.image).empty());
    EXPECT_EQ(e.pictures.undo.Count(), 1);
    e.model.CommitPendingEdits();
    EXPECT_TRUE(SamePixels(e.pictures.image, original));

    // A pasted picture larger than the canvas grows it and sits at the top-left.
    e.pictures.selection = WhitePicture(30, 4);
    KvMonoPainter(e.pictures.selection).Plot(0, 3, true);
    e.model.FinishEditsAndSelectRect();
    e.model.FloatPastedSelection();
    EXPECT_EQ(e.pictures.image.Width(), 30);
    EXPECT_EQ(e.pictures.image.AbsHeight(), 10);
    EXPECT_EQ(e.model.SelectionRect(), QRect(0, 6, 30, 4));
    EXPECT_EQ(e.model.Tool(), KvBmpTool::RectSelect);
    EXPECT_EQ(e.pictures.undo.Count(), 2);
    EXPECT_TRUE(e.pictures.undo.At(1).IsBlack(0, 9, e.pictures.undo.At(1).IsZeroDark()));
}

TEST(BitmapEditUndo, KeepsElevenPicturesAndDropsTheFutureOnPush)
{
    KvBitmapUndoList undo;
    CDib picture = WhitePicture(8, 8);
    undo.Reset(picture);
    for (int i = 0; i < 14; ++i) {
        KvMonoPainter(picture).Plot(i % 8, i / 8, true);
        undo.Push(picture);
    }
    EXPECT_EQ(undo.Count(), KvBitmapUndoList::kMaxPictures);
    EXPECT_EQ(undo.Index(), 10);
    EXPECT_FALSE(undo.CanRedo());
    CDib current;
    EXPECT_TRUE(undo.Undo(current));
    EXPECT_TRUE(undo.Undo(current));
    EXPECT_EQ(BlackPixels(current).size(), 12u);
    EXPECT_TRUE(undo.CanRedo());
    undo.Push(WhitePicture(8, 8));
    EXPECT_EQ(undo.Count(), 10);
    EXPECT_FALSE(undo.CanRedo());
    while (undo.Undo(current)) {
    }
    EXPECT_EQ(undo.Index(), 0);
    EXPECT_EQ(BlackPixels(current).size(), 4u);   // the oldest kept: the first three went
}

TEST(BitmapEditZoom, LevelsWrapAndScrollingKeepsItsPointWithoutGoingNegative)
{
    EXPECT_EQ(KvBitmapZoom::Next(400), 25);
    EXPECT_EQ(KvBitmapZoom::Previous(25), 400);
    EXPECT_EQ(KvBitmapZoom::Next(50), 100);
    EXPECT_EQ(KvBitmapZoom::Previous(33), 25);
    for (int i = 0; i < KvBitmapZoom::kComboCount; ++i)
        EXPECT_EQ(KvBitmapZoom::ComboIndex(KvBitmapZoom::FromComboIndex(i, 100)), i);
    EXPECT_EQ(KvBitmapZoom::FromComboIndex(KvBitmapZoom::kInitialComboIndex, 50), 100);
    EXPECT_EQ(KvBitmapZoom::FromComboIndex(7, 50), 50);
    EXPECT_EQ(KvBitmapZoom::ComboIndex(400), 0);

    // A 1000-pixel picture, margins 10: at 100 % the client of 400 shows 300..700;
    // doubling keeps canvas point 500 in the middle.
    const int centre = (400 / 2 + 300) * 100 / 100;
    const int total200 = 1000 * 2 + 20;
    EXPECT_EQ(KvBitmapZoom::ScrollKeepingCentre(centre, 200, 400, total200), 800);
    // Near the start: never below 0; near the end: never past the canvas.
    EXPECT_EQ(KvBitmapZoom::ScrollKeepingCentre(50, 200, 400, total200), 0);
    EXPECT_EQ(KvBitmapZoom::ScrollKeepingCentre(1010, 200, 400, total200), total200 - 400);
    EXPECT_EQ(KvBitmapZoom::ScrollKeepingCentre(500, 25, 400, 270), 0);   // canvas smaller than the client
    // The zoom tool brings the clicked point to the centre.
    EXPECT_EQ(KvBitmapZoom::ScrollToPoint(300, 100, 100, 200, 400, total200), 600);
    EXPECT_EQ(KvBitmapZoom::ScrollToPoint(0, 10, 100, 400, 400, 4020), 0);
}

TEST(BitmapEditText, TextBoxesAreOneLineAtLeastAndStayOnThePicture)
{
    Editor e(100, 50);
    // A click: one line high and wide, growing upward (rows count from the bottom line)
    // and to the right from the click's pixel.
    EXPECT_EQ(e.model.TextBoxRect({20, 30}, {20, 30}, 16), QRect(QPoint(20, 30), QPoint(36, 46)));
    // Near the top it stops at the top line; near the right edge it stops there; near
    // the bottom it still starts at the click.
    EXPECT_EQ(e.model.TextBoxRect({95, 45}, {95, 45}, 16), QRect(QPoint(95, 45), QPoint(99, 49)));
    EXPECT_EQ(e.model.TextBoxRect({10, 0}, {10, 0}, 16), QRect(QPoint(10, 0), QPoint(26, 16)));
    // A drag lower than a line keeps its lower edge.
    EXPECT_EQ(e.model.TextBoxRect({10, 20}, {40, 25}, 16), QRect(QPoint(10, 20), QPoint(40, 36)));
    // Dragged beyond the picture on every side: kept inside.
    EXPECT_EQ(e.model.TextBoxRect({-30, -20}, {300, 200}, 16), QRect(QPoint(0, 0), QPoint(99, 49)));

    int calls = 0;
    e.model.SetTextRenderer([&](CDib& picture, const QRect& box, bool) {
        ++calls;
        KvMonoPainter(picture).Plot(box.left(), box.top(), true);
        return true;
    });
    e.Drag(KvBmpTool::Text, {{5, 5}, {300, 200}});
    EXPECT_TRUE(e.model.TextBoxVisible());
    e.model.SetTool(KvBmpTool::Pen);
    EXPECT_FALSE(e.model.TextBoxVisible());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.pictures.undo.Count(), 2);
    EXPECT_TRUE(e.pictures.image.IsBlack(5, 5, e.pictures.image.IsZeroDark()));
}

TEST(BitmapEditTools, LockedEditorIgnoresGesturesAndPressesOutsideArePassedOver)
{
    Editor e;
    e.model.SetLocked(true);
    EXPECT_FALSE(e.model.Press({10, 10}, {}));
    e.model.SetLocked(false);
    EXPECT_FALSE(e.model.Press({-1, 10}, {}));
    EXPECT_FALSE(e.model.Press({64, 10}, {}));
    EXPECT_TRUE(e.model.Press({63, 47}, {}));
    e.model.Release({63, 47}, {});
    EXPECT_EQ(e.pictures.undo.Count(), 2);
}

TEST(BitmapToolTable, EveryToolHasOneRowOneCommandAndAClass)
{
    std::set<int> commands;
    for (int i = 0; i <= int(KvBmpTool::Zoom); ++i) {
        const KvBitmapToolRow& row = BitmapToolRow(KvBmpTool(i));
        EXPECT_EQ(int(row.tool), i);
        EXPECT_TRUE(commands.insert(row.commandId).second) << "command of tool " << i << " used twice";
        ASSERT_NE(BitmapToolOfCommand(row.commandId), nullptr);
        EXPECT_EQ(BitmapToolOfCommand(row.commandId)->tool, row.tool);
        EXPECT_TRUE(row.make && row.tip && row.face) << i;
    }
    EXPECT_EQ(BitmapToolTable().size(), commands.size());
    EXPECT_EQ(BitmapToolOfCommand(0), nullptr);
}

TEST(BitmapEditTools, ZoomClicksOnThePictureAskTheViewAndCaptureNothing)
{
    Editor e;
    std::vector<std::pair<QPoint, bool>> asked;
    e.model.SetZoomRequest([&asked](QPoint logical, bool previous) { asked.push_back({logical, previous}); });
    e.model.SetTool(KvBmpTool::Zoom);
    EXPECT_FALSE(e.model.Press({10, 20}, {}));
    EXPECT_FALSE(e.model.Press({30, 5}, {.right = true}));
    EXPECT_FALSE(e.model.Press({500, 5}, {}));   // off the picture: nothing
    EXPECT_FALSE(e.model.HasCapture());
    const std::vector<std::pair<QPoint, bool>> expected{{{10, 20}, false}, {{30, 5}, true}};
    EXPECT_EQ(asked, expected);
}

// The tool whose press took the capture keeps the gesture: a tool chosen while the
// button is down takes over only at the next press.
TEST(BitmapEditTools, TheGestureStaysWithTheToolThatTookTheCapture)
{
    Editor e;
    e.model.SetTool(KvBmpTool::Pen);
    e.model.SetLineWidth(1);
    ASSERT_TRUE(e.model.Press({5, 5}, {}));
    e.model.SetTool(KvBmpTool::Eraser);
    e.model.Drag({20, 5}, {});
    e.model.Release({20, 5}, {});
    for (int x = 5; x <= 20; ++x)
        EXPECT_TRUE(e.pictures.image.IsBlack(x, 5, e.pictures.image.IsZeroDark())) << x;
    EXPECT_EQ(e.model.Tool(), KvBmpTool::Eraser);
    EXPECT_FALSE(e.model.HasCapture());
}
