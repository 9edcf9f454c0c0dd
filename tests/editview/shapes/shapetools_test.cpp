// The point and shape tools driven through the edit view with QTest, offscreen: each
// tool builds its contour with the right direction and point flags and leaves exactly
// one undo step per edit (the polygon one for the whole contour); the rectangle and
// ellipse follow the square, circle and from-centre styles and the click-for-a-size
// dialog; the point tools complete a contour on its start point and by double click
// and then follow the continuation rule; alignment, insertion, guide lines and the
// measure do what they say and return to the right tool.
// Last, a rectangle and an ellipse drawn into a real IPAex Gothic character: a hole
// inside the stroke, an outline again inside the counter.

#include "editview/kanvelview.h"
#include "editview/pointtool.h"

#include "recordinghost.h"
#include "document/kanveldoc.h"
#include "editview/selectionops.h"
#include "editview/shapecontours.h"
#include "editview/shapesizedlg.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "shapetestutil.h"
#include "testenv.h"
#include "require.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using editviewtest::RecordingHost;
using ipafonts::kIpaexGothic;
using pointlists::Pt;
using shapetest::Plain;
using shapetest::PlainPoint;
using shapetest::SignedArea2;

class ShapeToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
        m_doc.m_prefs.bSnapToGrid = 1;
        m_doc.m_prefs.nGridSize = 20;
    }

    // A view on editing state 0 with the given points, at zoom 1/4 (every multiple of
    // 4 font units is a whole pixel), in the tool mode.
    std::unique_ptr<CKanvelView> MakeView(std::vector<CGlyphPoint> points, int32_t mode)
    {
        CCharData& c = m_doc.m_arrViewData[0].m_charData;
        c.m_arrPoints = std::move(points);
        c.m_bContourClosed = 1;
        c.m_nToolMode = mode;
        m_doc.ResetViewUndo(0);
        auto view = std::make_unique<CKanvelView>(m_doc, 0);
        view->SetHost(&m_host);
        view->resize(900, 800);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->ZoomAtPoint(0.25, true, 0, 0);
        view->bPaletteToolContinue = 0;
        return view;
    }

    static QPoint At(const CKanvelView& view, int x, int y) { return view.Mapping().FontToDevice(x, y); }

    static void Drag(CKanvelView& view, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QWidget* vp = view.viewport();
        QTest::mousePress(vp, Qt::LeftButton, mods, from);
        QTest::mouseMove(vp, (from + to) / 2);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, mods, to);
    }

    static size_t UndoCount(const CKanvelView& view) { return view.ViewData().m_arrUndo.size(); }

    FakeHost m_fakeHost;
    CKanvelDoc m_doc;
    RecordingHost m_host;
};

TEST_F(ShapeToolTest, ARectangleDragAddsAClockwiseOutlineAndInsideItAHole)
{
    auto view = MakeView({}, kToolRectangle);
    Drag(*view, At(*view, 200, 200), At(*view, 1000, 600));
    const auto& points = view->CurrentChar().m_arrPoints;
    EXPECT_EQ(Plain(points),
              (std::vector<PlainPoint>{{200, 200, 0x0101}, {200, 600, 1}, {1000, 600, 1}, {1000, 200, 0x0201}}));
    EXPECT_EQ(UndoCount(*view), 2u) << "one undo step";
    EXPECT_TRUE(view->CurrentChar().m_bModified);
    EXPECT_FALSE(view->HasMouseCapture());
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect) << "chosen once: used once";
    EXPECT_EQ(view->CurrentChar().m_bContourClosed, 1);

    // Dragged from the bottom-right up to the top-left inside it: a hole.
    view->CurrentChar().m_nToolMode = kToolRectangle;
    Drag(*view, At(*view, 800, 300), At(*view, 400, 500));
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(Plain(points, 4),
              (std::vector<PlainPoint>{{400, 300, 0x0101}, {800, 300, 1}, {800, 500, 1}, {400, 500, 0x0201}}));
    EXPECT_GT(SignedArea2(points, 4, 7), 0) << "counter-clockwise";
    EXPECT_EQ(UndoCount(*view), 3u);

    // A palette choice overrides the rule: clockwise although inside the outline.
    CCharData& c = view->CurrentChar();
    c.m_nToolMode = kToolRectangle;
    c.m_bShapeDirectionChosen = 1;
    c.m_nRectStyle = 0;
    Drag(*view, At(*view, 240, 240), At(*view, 320, 320));
    ASSERT_EQ(points.size(), 12u);
    EXPECT_LT(SignedArea2(points, 8, 11), 0);
}

TEST_F(ShapeToolTest, TheEllipseFollowsTheCircleAndFromCentreStyles)
{
    auto view = MakeView({}, kToolEllipse);
    CCharData& c = view->CurrentChar();
    c.m_bShapeDirectionChosen = 1;
    c.m_nEllipseStyle = kShapeStyleSquare;   // clockwise circle from a corner
    // 300 right and 500 up: a circle of diameter 500 both ways.
    Drag(*view, At(*view, 400, 400), At(*view, 700, 900));
    const auto& points = c.m_arrPoints;
    ASSERT_EQ(points.size(), 12u);
    int l = INT_MAX, r = INT_MIN, b = INT_MAX, t = INT_MIN;
    for (const CGlyphPoint& p : points) {
        l = std::min<int>(l, p.x), r = std::max<int>(r, p.x), b = std::min<int>(b, p.y), t = std::max<int>(t, p.y);
    }
    EXPECT_EQ(QRect(QPoint(l, b), QPoint(r, t)), QRect(QPoint(400, 400), QPoint(900, 900)));
    EXPECT_EQ(Plain(points).front(), (PlainPoint{400, 650, 0x0101}));
    EXPECT_EQ(points.back().flags, 0x0200);
    EXPECT_LT(SignedArea2(points, 0, 11), 0);
    EXPECT_EQ(UndoCount(*view), 2u);

    // From the centre, counter-clockwise, not square: the pointer is one corner, the
    // other mirrored through the press.
    c.m_nToolMode = kToolEllipse;
    c.m_nEllipseStyle = kShapeStyleFromCentre | kShapeStyleCounterClockwise;
    Drag(*view, At(*view, 1200, 1200), At(*view, 1300, 1260));
    ASSERT_EQ(points.size(), 24u);
    EXPECT_EQ(Plain(points, 12).front(), (PlainPoint{1100, 1200, 0x0101}));
    EXPECT_EQ(Plain(points, 12)[6], (PlainPoint{1300, 1200, 0x0001}));
    EXPECT_GT(SignedArea2(points, 12, 23), 0);
}

TEST_F(ShapeToolTest, AClickAsksForTheSizeAndAShapeOutOfRangeIsNotAdded)
{
    auto view = MakeView({}, kToolRectangle);
    QWidget* vp = view->viewport();
    std::vector<std::pair<KvShapeKind, QSize>> asked;
    std::optional<QSize> answer = QSize(100, 100);
    view->SetShapeSizeAsker([&](KvShapeKind shape, QSize initial) {
        asked.emplace_back(shape, initial);
        return answer;
    });
    // The click is the top-left corner (y up).
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 200, 400));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(KvShapeKind::Rectangle, QSize(100, 100)));
    const auto& points = view->CurrentChar().m_arrPoints;
    EXPECT_EQ(Plain(points),
              (std::vector<PlainPoint>{{200, 300, 0x0101}, {200, 400, 1}, {300, 400, 1}, {300, 300, 0x0201}}));
    EXPECT_EQ(UndoCount(*view), 2u);

    // With Alt the shape is centred on the click; a width of 1 gives a half width of 1.
    view->CurrentChar().m_nToolMode = kToolEllipse;
    answer = QSize(1, 40);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::AltModifier, At(*view, 1000, 1000));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].first, KvShapeKind::Ellipse);
    ASSERT_EQ(points.size(), 16u);
    EXPECT_EQ(Plain(points, 4).front(), (PlainPoint{999, 1000, 0x0101}));
    EXPECT_EQ(Plain(points, 4)[6], (PlainPoint{1001, 1000, 0x0001}));
    EXPECT_EQ(Plain(points, 4)[3], (PlainPoint{1000, 1020, 0x0001}));

    // Cancelled: nothing added, no undo step, and the tool still ends.
    view->CurrentChar().m_nToolMode = kToolRectangle;
    answer.reset();
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 400, 400));
    EXPECT_EQ(points.size(), 16u);
    EXPECT_EQ(UndoCount(*view), 3u);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect);

    // A size reaching past the edit range adds nothing.
    view->CurrentChar().m_nToolMode = kToolRectangle;
    answer = QSize(9999, 9999);
    KvPointerPos far;
    far.logical = QPoint(0, 0);
    far.font = far.snapped = QPoint(15000, 0);
    const KvToolEvent event{QPoint(), far, {}, false};
    view->ActiveTool()->Press(event);
    view->ActiveTool()->Release(event);
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_EQ(points.size(), 16u);
    EXPECT_EQ(UndoCount(*view), 3u);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect);
}

TEST_F(ShapeToolTest, TheSizeDialogShowsItsCaptionAndRefusesSizesOutsideItsRange)
{
    auto view = MakeView({}, kToolRectangle);
    QStringList captions;
    QStringList startValues;
    // Answers the dialog: first a width of 0 (refused, the dialog stays), then 1.
    auto answer = [&](const QString& width, bool thenOk) {
        QDialog* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return false;
        captions << dlg->windowTitle();
        auto* w = dlg->findChild<QLineEdit*>(QStringLiteral("1266"));
        auto* h = dlg->findChild<QLineEdit*>(QStringLiteral("1267"));
        startValues << w->text() + QLatin1Char('x') + h->text();
        w->setText(width);
        dlg->findChild<QPushButton*>(QStringLiteral("1"))->click();
        if (thenOk && dlg->isVisible()) {
            w->setText(QStringLiteral("1"));
            dlg->findChild<QPushButton*>(QStringLiteral("1"))->click();
        }
        return true;
    };
    QTimer::singleShot(0, [&] { answer(QStringLiteral("0"), true); });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 200, 400));
    EXPECT_EQ(captions, QStringList{QStringLiteral("長方形")});
    EXPECT_EQ(startValues, QStringList{QStringLiteral("100x100")});
    ASSERT_EQ(m_fakeHost.m_messages.size(), 1u);
    EXPECT_EQ(m_fakeHost.m_messages[0].text, QStringLiteral("1 から 9999 までの整数を入力してください。"));
    EXPECT_EQ(Plain(view->CurrentChar().m_arrPoints),
              (std::vector<PlainPoint>{{200, 300, 0x0101}, {200, 400, 1}, {201, 400, 1}, {201, 300, 0x0201}}));

    // The ellipse's dialog; cancelled.
    view->CurrentChar().m_nToolMode = kToolEllipse;
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            captions << dlg->windowTitle();
            dlg->findChild<QPushButton*>(QStringLiteral("2"))->click();
        }
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 600, 400));
    EXPECT_EQ(captions.back(), QStringLiteral("楕円"));
    EXPECT_EQ(view->CurrentChar().m_arrPoints.size(), 4u);

    // The checks on their own.
    uint32_t w = 7, h = 7;
    EXPECT_FALSE(ValidateShapeSize(QStringLiteral(" 9999 "), QStringLiteral("1"), w, h));
    EXPECT_EQ(w, 9999u);
    EXPECT_EQ(ValidateShapeSize(QStringLiteral("10000"), QStringLiteral("1"), w, h)->focusId, kIdcShapeWidth);
    EXPECT_EQ(ValidateShapeSize(QStringLiteral("5"), QStringLiteral(""), w, h)->message,
              QStringLiteral("正の整数を入力してください。"));
    EXPECT_EQ(ValidateShapeSize(QStringLiteral("5"), QStringLiteral("-3"), w, h)->focusId, kIdcShapeHeight);
    EXPECT_EQ(w, 9999u) << "refused values are not taken";
}

TEST_F(ShapeToolTest, OnCurvePointsCompleteOnTheirStartPointAndTheToolEnds)
{
    auto view = MakeView({}, kToolOnCurvePoint);
    QWidget* vp = view->viewport();
    const auto& points = view->CurrentChar().m_arrPoints;
    const QPoint corners[] = {At(*view, 200, 200), At(*view, 200, 600), At(*view, 600, 600), At(*view, 600, 200)};
    for (const QPoint& p : corners)
        QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    EXPECT_EQ(Plain(points), (std::vector<PlainPoint>{{200, 200, 0x0101}, {200, 600, 1}, {600, 600, 1}, {600, 200, 1}}));
    EXPECT_EQ(view->CurrentChar().m_bContourClosed, 0);
    EXPECT_EQ(UndoCount(*view), 5u) << "one step per point";
    // Shift keeps the next point on one of eight directions from the last one.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, At(*view, 420, 220));
    EXPECT_EQ(Plain(points).back(), (PlainPoint{420, 200, 1}));
    // The start point completes the contour; chosen once, the tool ends.
    QTest::mouseClick(vp, Qt::LeftButton, {}, corners[0]);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points.back().flags, 0x0201);
    EXPECT_EQ(view->CurrentChar().m_bContourClosed, 1);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect);
    EXPECT_EQ(UndoCount(*view), 7u);
}

TEST_F(ShapeToolTest, OffCurvePointsChosenTwiceCompleteIntoTheOnCurveTool)
{
    auto view = MakeView({}, kToolOffCurvePoint);
    CCharData& c = view->CurrentChar();
    c.m_bToolRepeat = 1;
    QWidget* vp = view->viewport();
    for (const QPoint& p : {At(*view, 200, 200), At(*view, 400, 600), At(*view, 600, 200)})
        QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    EXPECT_EQ(Plain(c.m_arrPoints), (std::vector<PlainPoint>{{200, 200, 0x0100}, {400, 600, 0}, {600, 200, 0}}));
    // A double click completes it: its first press adds the point there, its second
    // none (the window system sends press, release, press, double click, release).
    const QPoint last = At(*view, 800, 400);
    QTest::mouseClick(vp, Qt::LeftButton, {}, last);
    QTest::mousePress(vp, Qt::LeftButton, {}, last);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, last);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, last);
    ASSERT_EQ(c.m_arrPoints.size(), 4u);
    EXPECT_EQ(c.m_arrPoints.back().flags, 0x0200);
    EXPECT_EQ(c.m_nToolMode, kToolOnCurvePoint);
    // Another double click finds nothing open: no empty undo step.
    const size_t undo = UndoCount(*view);
    EXPECT_FALSE(static_cast<KvPointTool*>(view->Tool(kToolOnCurvePoint))->CompleteDrawnContour());
    EXPECT_EQ(UndoCount(*view), undo);
}

TEST_F(ShapeToolTest, APolygonKeepsTheCaptureAndTakesOneUndoStep)
{
    auto view = MakeView({}, kToolPolygon);
    QWidget* vp = view->viewport();
    CCharData& c = view->CurrentChar();
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 200, 200));
    EXPECT_TRUE(view->HasMouseCapture()) << "held between the clicks";
    QTest::mouseMove(vp, At(*view, 300, 500));
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 300, 500));
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 700, 500));
    EXPECT_EQ(UndoCount(*view), 1u) << "no step before the polygon is complete";
    EXPECT_TRUE(c.m_bModified);
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 200, 200));
    EXPECT_FALSE(view->HasMouseCapture());
    EXPECT_EQ(Plain(c.m_arrPoints), (std::vector<PlainPoint>{{200, 200, 0x0101}, {300, 500, 1}, {700, 500, 0x0201}}));
    EXPECT_EQ(UndoCount(*view), 2u);
    EXPECT_EQ(c.m_nToolMode, kToolSelect);
}

TEST_F(ShapeToolTest, LinesContinueFromTheLastPointAndCloseOnTheStart)
{
    auto view = MakeView({}, kToolLine);
    CCharData& c = view->CurrentChar();
    Drag(*view, At(*view, 200, 200), At(*view, 200, 800));
    EXPECT_EQ(Plain(c.m_arrPoints), (std::vector<PlainPoint>{{200, 200, 0x0101}, {200, 800, 1}}));
    EXPECT_EQ(UndoCount(*view), 2u);
    // From the last point: no point added at the press.
    c.m_nToolMode = kToolLine;
    Drag(*view, At(*view, 200, 800), At(*view, 800, 800));
    EXPECT_EQ(Plain(c.m_arrPoints).size(), 3u);
    // Back to the start: complete.
    c.m_nToolMode = kToolLine;
    Drag(*view, At(*view, 800, 800), At(*view, 200, 200));
    EXPECT_EQ(Plain(c.m_arrPoints), (std::vector<PlainPoint>{{200, 200, 0x0101}, {200, 800, 1}, {800, 800, 0x0201}}));
    EXPECT_EQ(c.m_bContourClosed, 1);
    EXPECT_EQ(UndoCount(*view), 4u);
}

TEST_F(ShapeToolTest, AlignmentLinesTheSelectedPointsUpOnceAndReturnsToSelect)
{
    auto view = MakeView({Pt(200, 200, 0x0501), Pt(260, 600, 0x0401), Pt(600, 640, 0x0001), Pt(640, 200, 0x0201)},
                         kToolAlignVertical);
    CCharData& c = view->CurrentChar();
    c.m_bToolRepeat = 1;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 400, 900));
    EXPECT_EQ(c.m_arrPoints[0].x, 400);
    EXPECT_EQ(c.m_arrPoints[1].x, 400);
    EXPECT_EQ(c.m_arrPoints[2].x, 600) << "not selected";
    EXPECT_EQ(c.m_nToolMode, kToolSelect) << "always once";
    EXPECT_EQ(UndoCount(*view), 2u);
    // Horizontally onto the y of the point under the pointer.
    c.m_nToolMode = kToolAlignHorizontal;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 600, 640));
    EXPECT_EQ(c.m_arrPoints[0].y, 640);
    EXPECT_EQ(c.m_arrPoints[1].y, 640);
    EXPECT_EQ(UndoCount(*view), 3u);
}

TEST_F(ShapeToolTest, InsertingIntoTheLastSegmentMovesTheEndFlag)
{
    auto view = MakeView({Pt(200, 200, 0x0101), Pt(200, 600, 1), Pt(600, 600, 1), Pt(600, 200, 0x0201)},
                         kToolInsertOnCurvePoint);
    CCharData& c = view->CurrentChar();
    // On the closing segment (600,200) → (200,200), off the grid: the point is not snapped.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 412, 200));
    ASSERT_EQ(c.m_arrPoints.size(), 5u);
    EXPECT_EQ(Plain(c.m_arrPoints, 3), (std::vector<PlainPoint>{{600, 200, 0x0001}, {412, 200, 0x0601}}));
    EXPECT_EQ(UndoCount(*view), 2u);
    EXPECT_EQ(c.m_nToolMode, kToolSelect);

    // An off-curve point into a side, the tool chosen twice stays.
    c.m_nToolMode = kToolInsertOffCurvePoint;
    c.m_bToolRepeat = 1;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 400, 600));
    ASSERT_EQ(c.m_arrPoints.size(), 6u);
    EXPECT_EQ(Plain(c.m_arrPoints)[2], (PlainPoint{400, 600, 0}) ) << "the press after it cleared the selection";
    EXPECT_EQ(c.m_nToolMode, kToolInsertOffCurvePoint);
    EXPECT_EQ(UndoCount(*view), 3u);
    // A press on no segment does nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 1400, 1400));
    EXPECT_EQ(c.m_arrPoints.size(), 6u);
}

TEST_F(ShapeToolTest, GuideLinesAreHorizontalUpTo45DegreesAndTheToolReturns)
{
    auto view = MakeView({}, kToolGuideLine);
    CCharData& c = view->CurrentChar();
    c.m_nPrevToolMode = kToolPencil;
    const size_t horz = view->m_arrHorzGuides.size(), vert = view->m_arrVertGuides.size();
    // About 30 degrees: a horizontal guide at that angle.
    Drag(*view, At(*view, 200, 400), At(*view, 200 + 1732, 400 + 1000));
    ASSERT_EQ(view->m_arrHorzGuides.size(), horz + 1);
    const CGuideLine& h = view->m_arrHorzGuides.back();
    const KvShapeTool& tool = *static_cast<KvShapeTool*>(view->Tool(kToolGuideLine));
    const QPoint a = tool.Anchor(), b = tool.Current();
    const double angle = std::atan2(double(b.y() - a.y()), double(b.x() - a.x())) * 180 / M_PI;
    EXPECT_NEAR(h.m_dAngle, 30.0, 0.2);
    EXPECT_NEAR(h.m_dAngle, std::round(angle * 100) / 100, 1e-9) << "to 0.01 degree";
    EXPECT_EQ(h.m_nOffset, int(std::lround(a.y() - a.x() * double(b.y() - a.y()) / (b.x() - a.x()))));
    EXPECT_EQ(c.m_nToolMode, kToolPencil) << "back to the tool it came from";
    EXPECT_EQ(UndoCount(*view), 1u) << "a guide is no edit";

    // About 60 degrees, right to left: a vertical guide at -30.
    c.m_nToolMode = kToolGuideLine;
    Drag(*view, At(*view, 1200, 1800), At(*view, 200, 1800 - 1732));
    ASSERT_EQ(view->m_arrVertGuides.size(), vert + 1);
    EXPECT_NEAR(view->m_arrVertGuides.back().m_dAngle, -30.0, 0.2);
    EXPECT_EQ(view->m_arrVertGuides.back().m_bLocked, 0);

    // A zero-length drag adds nothing and the tool stays.
    c.m_nToolMode = kToolGuideLine;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 400, 400));
    EXPECT_EQ(view->m_arrHorzGuides.size(), horz + 1);
    EXPECT_EQ(view->m_arrVertGuides.size(), vert + 1);
    EXPECT_EQ(c.m_nToolMode, kToolGuideLine);
}

TEST_F(ShapeToolTest, TheMeasureDrawsItsLineAndChangesNothing)
{
    auto view = MakeView({Pt(200, 200, 0x0101), Pt(200, 600, 1), Pt(600, 600, 1), Pt(600, 200, 0x0201)}, kToolMeasure);
    CCharData& c = view->CurrentChar();
    c.m_nPrevToolMode = kToolRotateSkew;
    const std::vector<CGlyphPoint> before = c.m_arrPoints;
    QWidget* vp = view->viewport();
    // Pressed near a point, the measure starts on it.
    QTest::mousePress(vp, Qt::LeftButton, {}, At(*view, 200, 200) + QPoint(2, 1));
    EXPECT_EQ(static_cast<KvShapeTool*>(view->Tool(kToolMeasure))->Anchor(), QPoint(200, 200));
    QTest::mouseMove(vp, At(*view, 900, 900));
    const QImage& overlay = view->OverlayBuffer();
    const QPoint mid = At(*view, 550, 550);
    EXPECT_NE(overlay.pixel(mid) & 0xFFFFFF, 0xFFFFFFu) << "the length label at the middle";
    overlay.save(testenv::BinaryDir() + QStringLiteral("/editview_measure.png"));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, At(*view, 900, 900));
    EXPECT_EQ(c.m_arrPoints, before);
    EXPECT_EQ(UndoCount(*view), 1u);
    EXPECT_EQ(c.m_nToolMode, kToolSelect) << "from the rotate tool it returns to select";
}

// A rectangle and an ellipse drawn into 口 of IPAex Gothic: the rectangle inside the
// left stroke becomes a hole, the ellipse in the counter an outline again.
TEST_F(ShapeToolTest, ShapesInARealCharacterWindAsTheirPlaceAsks)
{
    CCharData& c = m_doc.m_arrViewData[0].m_charData;
    c.m_nCode = 0x53E3;
    c.m_nCodeType = kCodeTypeUnicode;
    c.m_nGlyphIndex = m_doc.FindGlyphIndex(0x53E3, 0, kCodeTypeUnicode, false);
    ASSERT_NE(c.m_nGlyphIndex, kNoGlyph);
    std::vector<CGlyphPoint> glyph;
    m_doc.ReadGlyph(glyph, 0x53E3, 0, kCodeTypeUnicode, false, m_doc.m_fontFile.Reader());
    ASSERT_FALSE(glyph.empty());
    auto view = MakeView(glyph, kToolRectangle);
    view->ZoomToFitWindow();
    int l = INT_MAX, r = INT_MIN, b = INT_MAX, t = INT_MIN;
    for (const CGlyphPoint& p : glyph)
        l = std::min<int>(l, p.x), r = std::max<int>(r, p.x), b = std::min<int>(b, p.y), t = std::max<int>(t, p.y);
    // Inside the left stroke (a few units in from its outer edge), and in the middle
    // of the counter.
    m_doc.m_prefs.bSnapToGrid = 0;
    const int sx = l + 20, sy = (b + t) / 2;
    Drag(*view, At(*view, sx, sy - 100), At(*view, sx + 60, sy + 100));
    c.m_nToolMode = kToolEllipse;
    const int cx = (l + r) / 2, cy = (b + t) / 2;
    Drag(*view, At(*view, cx - 200, cy - 150), At(*view, cx + 200, cy + 150));
    const auto& points = view->CurrentChar().m_arrPoints;
    ASSERT_EQ(points.size(), glyph.size() + 16);
    EXPECT_GT(SignedArea2(points, glyph.size(), glyph.size() + 3), 0) << "a hole in the stroke";
    EXPECT_LT(SignedArea2(points, glyph.size() + 4, glyph.size() + 15), 0) << "an outline in the counter";
    EXPECT_EQ(UndoCount(*view), 3u);
    view->RenderPicture();
    view->PictureBuffer().save(testenv::BinaryDir() + QStringLiteral("/editview_shapes_in_kuchi.png"));
}

} // namespace
