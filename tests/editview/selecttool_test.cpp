// The select tool driven through the edit view with QTest, offscreen: clicks select
// the point under the pointer, a band selects the points inside it, a drag moves a
// point by the mapped distance with exactly one undo step (undo and redo bring back
// both states), a lost capture ends the drag as a release would, a curve dragged near
// its end stays in the edit range, a triple click selects a contour with the contours
// nested in it, and an editing state that does not exist is reported, not fatal.
// Last, the whole way on a real font: open IPAex Gothic, move points with the mouse,
// save, reopen and find them moved, with ots-sanitize's approval of the file.

#include "editview/kanvelview.h"

#include "document/kanveldoc.h"
#include "editview/selectionops.h"
#include "editview/selecttool.h"
#include "fakehost.h"
#include "fontwritechecks.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "pointlists.h"
#include "recordinghost.h"
#include "testenv.h"
#include "require.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using editviewtest::RecordingHost;
using ipafonts::kIpaexGothic;
using pointlists::Pt;

// What the undo and redo commands do to an editing state: the current character
// becomes the history entry one step back or forward.
bool StepHistory(CViewData& view, int step)
{
    const int to = view.m_nUndoPos + step;
    if (to < 0 || to >= int(view.m_arrUndo.size()))
        return false;
    view.m_nUndoPos = to;
    view.m_charData = view.m_arrUndo[size_t(to)];
    return true;
}

std::vector<QPoint> Positions(const std::vector<CGlyphPoint>& points)
{
    std::vector<QPoint> out;
    for (const CGlyphPoint& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

class SelectToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }

    // A view on editing state 0 showing two squares: an outer one with a square hole.
    std::unique_ptr<CKanvelView> MakeView()
    {
        CCharData& c = m_doc.m_arrViewData[0].m_charData;
        c.m_arrPoints = {Pt(100, 100, 0x0101), Pt(900, 100, 1), Pt(900, 900, 1), Pt(100, 900, 0x0201),
                         Pt(400, 400, 0x0101), Pt(400, 600, 1), Pt(600, 600, 1), Pt(600, 400, 0x0201)};
        m_doc.ResetViewUndo(0);
        auto view = std::make_unique<CKanvelView>(m_doc, 0);
        view->SetHost(&m_host);
        view->resize(800, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    static QPoint At(const CKanvelView& view, int x, int y) { return view.Mapping().FontToDevice(x, y); }

    FakeHost m_fakeHost;
    CKanvelDoc m_doc;
    RecordingHost m_host;
};

TEST_F(SelectToolTest, AClickSelectsThePointUnderThePointer)
{
    auto view = MakeView();
    QWidget* vp = view->viewport();
    const auto& points = view->CurrentChar().m_arrPoints;
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 900, 900) + QPoint(2, -2));
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(points), 1);
    EXPECT_TRUE(points[2].flags & kPointSelected);
    EXPECT_EQ(view->TargetPointIndex(), 2);
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), 1u) << "a selection is not an edit";
    EXPECT_FALSE(view->HasMouseCapture());
    // Another point: the selection moves there; Ctrl adds; a click on nothing clears.
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 100, 100));
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(points), 1);
    EXPECT_TRUE(points[0].flags & kPointSelected);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, At(*view, 600, 600));
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(points), 2);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, At(*view, 600, 600));
    EXPECT_FALSE(points[6].flags & kPointSelected) << "Ctrl-click on a selected point unselects it";
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 250, 250));
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(points), 0);
    EXPECT_FALSE(m_doc.IsModified());
}

// While a point is pressed or dragged the rulers mark its position, in the picture
// itself (a repaint keeps them), and the release takes the marks away.
TEST_F(SelectToolTest, TheRulersMarkAPressedPointUntilItIsReleased)
{
    auto view = MakeView();
    QWidget* vp = view->viewport();
    ASSERT_GT(view->m_nRulerHeight, 0) << "the rulers are shown by default";
    const auto strips = [&] {
        const QImage shown = vp->grab().toImage();
        return std::pair{shown.copy(0, 0, shown.width(), view->m_nRulerHeight),
                         shown.copy(0, 0, view->m_nRulerWidth, shown.height())};
    };
    // The columns of the horizontal ruler (rows of the vertical one) that differ.
    const auto changed = [](const QImage& a, const QImage& b, bool columns) {
        std::vector<int> at;
        const int n = columns ? a.width() : a.height();
        for (int i = 0; i < n; ++i) {
            bool differs = false;
            for (int j = 0; j < (columns ? a.height() : a.width()) && !differs; ++j)
                differs = columns ? a.pixel(i, j) != b.pixel(i, j) : a.pixel(j, i) != b.pixel(j, i);
            if (differs)
                at.push_back(i);
        }
        return at;
    };
    const auto [top0, left0] = strips();
    const QPoint point = At(*view, 600, 600);
    QTest::mousePress(vp, Qt::LeftButton, {}, point);
    const auto [top1, left1] = strips();
    const std::vector<int> columns = changed(top0, top1, true);
    const std::vector<int> rows = changed(left0, left1, false);
    ASSERT_FALSE(columns.empty()) << "no marker on the horizontal ruler";
    ASSERT_FALSE(rows.empty()) << "no marker on the vertical ruler";
    EXPECT_LE(std::abs(columns.front() - point.x()), 8);
    EXPECT_LE(std::abs(columns.back() - point.x()), 8);
    EXPECT_LE(std::abs(rows.front() - point.y()), 8);
    EXPECT_LE(std::abs(rows.back() - point.y()), 8);

    // Dragged, the marks follow the point.
    const QPoint moved = At(*view, 700, 500);
    QTest::mouseMove(vp, moved);
    const auto [top2, left2] = strips();
    const std::vector<int> columns2 = changed(top0, top2, true);
    ASSERT_FALSE(columns2.empty());
    EXPECT_LE(std::abs(columns2.front() - moved.x()), 8);
    EXPECT_LE(std::abs(columns2.back() - moved.x()), 8);

    QTest::mouseRelease(vp, Qt::LeftButton, {}, moved);
    const auto [top3, left3] = strips();
    EXPECT_TRUE(changed(top0, top3, true).empty()) << "the marks stay after the release";
    EXPECT_TRUE(changed(left0, left3, false).empty()) << "the marks stay after the release";
}

TEST_F(SelectToolTest, ARubberBandSelectsThePointsInsideIt)
{
    auto view = MakeView();
    QWidget* vp = view->viewport();
    const auto& points = view->CurrentChar().m_arrPoints;
    const QPoint from = At(*view, 300, 300), to = At(*view, 700, 1000);
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    EXPECT_EQ(static_cast<KvSelectTool*>(view->Tool(kToolSelect))->Gesture(), KvSelectGesture::RubberBand);
    QTest::mouseMove(vp, (from + to) / 2);
    QTest::mouseMove(vp, to);
    // The band is on the overlay buffer: one of its corners is drawn there.
    const QImage& overlay = view->OverlayBuffer();
    ASSERT_FALSE(overlay.isNull());
    EXPECT_NE(overlay.pixel(from) & 0xFFFFFF, 0xFFFFFFu);
    overlay.save(testenv::BinaryDir() + QStringLiteral("/editview_rubberband.png"));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    view->grab().toImage().save(testenv::BinaryDir() + QStringLiteral("/editview_selected.png"));
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(points), 4);
    for (int i = 4; i < 8; ++i)
        EXPECT_TRUE(points[size_t(i)].flags & kPointSelected) << i;
    EXPECT_TRUE(view->ViewData().m_bSelBoxValid);
    EXPECT_EQ(view->ViewData().m_nSelLeft, 400);
    EXPECT_EQ(view->ViewData().m_nSelTop, 600);
    // A band of no width selects nothing and leaves no box.
    QTest::mouseClick(vp, Qt::LeftButton, {}, At(*view, 250, 250));
    QTest::mousePress(vp, Qt::LeftButton, {}, At(*view, 300, 300));
    QTest::mouseMove(vp, At(*view, 300, 1000));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, At(*view, 300, 1000));
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(points), 0);
    EXPECT_FALSE(view->ViewData().m_bSelBoxValid);
}

TEST_F(SelectToolTest, ADragMovesThePointByTheMappedDistanceWithOneUndoStep)
{
    auto view = MakeView();
    QWidget* vp = view->viewport();
    CViewData& data = view->ViewData();
    const std::vector<CGlyphPoint> before = data.m_charData.m_arrPoints;
    const QPoint start = At(*view, 900, 100);
    const QPoint end = start + QPoint(37, -23);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    for (int k = 1; k <= 4; ++k)
        QTest::mouseMove(vp, start + (end - start) * k / 4);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);

    const QPoint expected = KvMouseInput::SnapToGrid(m_doc.m_prefs.nGridSize, view->Mapping().DeviceToFont(end));
    const auto& points = data.m_charData.m_arrPoints;
    EXPECT_EQ(QPoint(points[1].x, points[1].y), expected);
    EXPECT_NE(expected, QPoint(900, 100));
    for (size_t i = 0; i < points.size(); ++i) {
        if (i != 1) {
            EXPECT_EQ(QPoint(points[i].x, points[i].y), QPoint(before[i].x, before[i].y)) << i;
        }
    }
    ASSERT_EQ(data.m_arrUndo.size(), 2u) << "one snapshot for the whole drag";
    EXPECT_EQ(data.m_nUndoPos, 1);
    EXPECT_EQ(data.m_charData.m_bModified, 1);
    EXPECT_TRUE(m_doc.IsModified());

    const std::vector<QPoint> moved = Positions(points);
    ASSERT_TRUE(StepHistory(data, -1));
    EXPECT_EQ(Positions(data.m_charData.m_arrPoints), Positions(before));
    ASSERT_TRUE(StepHistory(data, +1));
    EXPECT_EQ(Positions(data.m_charData.m_arrPoints), moved);

    // With the inner square selected, dragging one of its points moves all four alike.
    KvSelectionOps::SelectNone(data.m_charData.m_arrPoints);
    for (int i = 4; i < 8; ++i)
        data.m_charData.m_arrPoints[size_t(i)].flags |= kPointSelected;
    const std::vector<QPoint> beforeGroup = Positions(data.m_charData.m_arrPoints);
    const QPoint p = At(*view, 400, 400);
    QTest::mousePress(vp, Qt::LeftButton, {}, p);
    QTest::mouseMove(vp, p + QPoint(20, 0));
    QTest::mouseMove(vp, p + QPoint(40, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, p + QPoint(40, 0));
    const auto& group = data.m_charData.m_arrPoints;
    const int dx = group[4].x - beforeGroup[4].x();
    EXPECT_GT(dx, 0);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(group[size_t(i)].x - beforeGroup[size_t(i)].x(), dx) << i;
        EXPECT_EQ(group[size_t(i)].y, beforeGroup[size_t(i)].y()) << i;
    }
    EXPECT_EQ(data.m_arrUndo.size(), 3u);
}

// A press that turns the select tool into the rotate and skew tool (the setting that
// switches to it as soon as the selection has extent) still drags its point to the
// end: the gesture belongs to the tool that began it.
TEST_F(SelectToolTest, ADragThatSwitchesToTheRotateToolAsItStartsGoesOnToItsEnd)
{
    auto view = MakeView();
    m_doc.m_prefs.bAutoOnRetouchRotate = 1;
    QWidget* vp = view->viewport();
    CViewData& data = view->ViewData();
    std::vector<CGlyphPoint>& points = data.m_charData.m_arrPoints;
    for (int i = 4; i < 8; ++i)
        points[size_t(i)].flags |= kPointSelected;
    const std::vector<QPoint> before = Positions(points);
    const QPoint p = At(*view, 400, 400);
    QTest::mousePress(vp, Qt::LeftButton, {}, p);
    EXPECT_EQ(data.m_charData.m_nToolMode, kToolRotateSkew);
    ASSERT_TRUE(view->HasMouseCapture());
    QTest::mouseMove(vp, p + QPoint(20, 0));
    QTest::mouseMove(vp, p + QPoint(40, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, p + QPoint(40, 0));
    EXPECT_FALSE(view->HasMouseCapture());
    const int dx = points[4].x - before[4].x();
    EXPECT_GT(dx, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x - before[i].x(), i >= 4 ? dx : 0) << i;
        EXPECT_EQ(points[i].y, before[i].y()) << i;
    }
    EXPECT_EQ(data.m_arrUndo.size(), 2u) << "one step for the drag";
    EXPECT_EQ(data.m_charData.m_nToolMode, kToolRotateSkew);
}

TEST_F(SelectToolTest, ALostCaptureEndsTheDragAsAReleaseWould)
{
    auto view = MakeView();
    QWidget* vp = view->viewport();
    CViewData& data = view->ViewData();
    const QPoint start = At(*view, 100, 900);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(30, 0));
    ASSERT_TRUE(view->HasMouseCapture());
    ASSERT_EQ(data.m_charData.m_bModified, 0);
    // The window loses the focus in the middle of the drag.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view.get(), &out);
    EXPECT_FALSE(view->HasMouseCapture());
    EXPECT_EQ(data.m_charData.m_bModified, 1);
    EXPECT_EQ(data.m_arrUndo.size(), 2u);
    EXPECT_GT(data.m_charData.m_arrPoints[3].x, 100);
    // The release that comes later changes nothing more.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(60, 0));
    EXPECT_EQ(data.m_arrUndo.size(), 2u);
    EXPECT_EQ(data.m_charData.m_arrPoints[3].x, data.m_arrUndo[1].m_arrPoints[3].x);
}

TEST_F(SelectToolTest, ACurveDraggedNearItsImpliedEndStaysInTheEditRange)
{
    auto view = MakeView();
    QWidget* vp = view->viewport();
    // A contour of control points only: every curve ends at an implied point, so no
    // press on it is a mere click.
    CCharData& c = view->CurrentChar();
    c.m_arrPoints = {Pt(100, 100, 0x0100), Pt(900, 100, 0), Pt(900, 900, 0), Pt(100, 900, 0x0200)};
    m_doc.ResetViewUndo(0);
    view->viewport()->update();
    KvHitTester tester = view->HitTester();
    // Walk back along the curve through (100, 100) from its implied end (500, 100)
    // until the pointer finds it near that end.
    QPoint press;
    for (int x = 499; x > 400; --x) {
        const QPoint logical = view->Mapping().DeviceToLogical(At(*view, x, 101));
        const auto hit = tester.HitTestOutlineSegment(c.m_arrPoints, kGlyphSegmentTolerance, logical);
        if (hit && hit->segment == 3 && hit->position > 0.97) {
            press = At(*view, x, 101);
            break;
        }
    }
    ASSERT_FALSE(press.isNull());
    QTest::mousePress(vp, Qt::LeftButton, {}, press);
    ASSERT_EQ(static_cast<KvSelectTool*>(view->Tool(kToolSelect))->Gesture(), KvSelectGesture::CurveDrag);
    QTest::mouseMove(vp, press + QPoint(-300, 300));
    QTest::mouseMove(vp, press + QPoint(300, 400));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, press + QPoint(300, 400));
    for (const CGlyphPoint& p : c.m_arrPoints) {
        EXPECT_LE(std::abs(int(p.x)), 20000);
        EXPECT_LE(std::abs(int(p.y)), 20000);
    }
    EXPECT_LE(view->ViewData().m_arrUndo.size(), 2u);
}

TEST_F(SelectToolTest, ATripleClickSelectsTheContourAndTheContoursInsideIt)
{
    auto view = MakeView();
    QWidget* vp = view->viewport();
    uint32_t now = 10000;
    view->SetTickSource([&] { return now; });
    const QPoint onEdge = At(*view, 500, 100);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, onEdge);
    now += 300;
    QTest::mouseClick(vp, Qt::LeftButton, {}, onEdge);
    EXPECT_EQ(KvSelectionOps::CountSelectedPoints(view->CurrentChar().m_arrPoints), 8);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolRotateSkew);
}

TEST_F(SelectToolTest, TheMiddleButtonPansAndTheHoverCursorFindsPoints)
{
    auto view = MakeView();
    QWidget* vp = view->viewport();
    const int scrollX = view->Mapping().ScrollX();
    ASSERT_GT(scrollX, 10);
    QTest::mousePress(vp, Qt::MiddleButton, {}, QPoint(400, 300));
    QTest::mouseMove(vp, QPoint(410, 300));
    QTest::mouseRelease(vp, Qt::MiddleButton, {}, QPoint(410, 300));
    EXPECT_EQ(view->Mapping().ScrollX(), scrollX - 10) << "the content follows the pointer";
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect);
    EXPECT_FALSE(view->HasMouseCapture());

    QTest::mouseMove(vp, At(*view, 900, 900) + QPoint(3, 0));
    EXPECT_EQ(view->HoverCursorId(), kCursorOverPoint);
    QTest::mouseMove(vp, At(*view, 250, 250));
    EXPECT_EQ(view->HoverCursorId(), kCursorArrow);

    // A double click on a guide away from the outline targets it and opens its
    // properties.
    view->m_arrVertGuides.push_back(CGuideLine(1300, 0.0));
    int dialogs = 0;
    view->SetGuideDialogRunner([&](CGuideLine&, bool vertical, QWidget*) {
        ++dialogs;
        EXPECT_TRUE(vertical);
        return false;
    });
    QTest::mouseDClick(vp, Qt::LeftButton, {}, At(*view, 1300, 500));
    EXPECT_EQ(view->TargetVerticalGuide(), 0);
    EXPECT_EQ(view->TargetHorizontalGuide(), -1);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(SelectToolTest, AnEditingStateOutsideTheDocumentIsReportedNotFatal)
{
    CKanvelView view(m_doc, 7);
    view.SetHost(&m_host);
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    m_host.m_errors.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_FALSE(m_host.m_errors.isEmpty());
    EXPECT_FALSE(view.HasMouseCapture());
}

TEST(SelectToolEndToEnd, PointsMovedWithTheMouseAreSavedAndPassTheSanitizer)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic) && fontwrite::CheckersInstalled()) << "IPAex Gothic, fontTools or ots-sanitize missing";
    FakeHost host;
    const QString dir = testenv::MakeTempDir(QStringLiteral("mousesave"));
    const QString path = dir + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(kIpaexGothic, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    std::vector<QPoint> expected;
    uint32_t code = 0;
    int32_t codeType = kCodeTypeUnicode;
    {
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        CKanvelView view(doc, 0);
        view.resize(900, 800);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        code = uint32_t(view.CurrentChar().m_nCode);
        codeType = view.CurrentChar().m_nCodeType;
        const auto& points = view.CurrentChar().m_arrPoints;
        ASSERT_GT(points.size(), 10u);
        // Two on-curve points with nothing else near them, each dragged its own way.
        const KvHitTester tester = view.HitTester();
        int moved = 0;
        for (int i = 0; i < int(points.size()) && moved < 2; ++i) {
            if (!points[size_t(i)].IsOnCurve())
                continue;
            const QPoint device = view.Mapping().FontToDevice(points[size_t(i)].x, points[size_t(i)].y);
            const QPoint logical = view.Mapping().DeviceToLogical(device);
            if (tester.HitTestPoint(points, logical, 12, 12) != i)
                continue;   // a neighbour close by: the click could land on it
            bool alone = true;
            for (int j = 0; j < int(points.size()) && alone; ++j)
                alone = j == i || tester.HitTestPoint({points[size_t(j)]}, logical, 12, 12) < 0;
            if (!alone)
                continue;
            const QPoint offset = moved == 0 ? QPoint(15, -11) : QPoint(-9, 14);
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, device + QPoint(40, 40));   // clear
            QTest::mousePress(view.viewport(), Qt::LeftButton, {}, device);
            QTest::mouseMove(view.viewport(), device + offset / 2);
            QTest::mouseMove(view.viewport(), device + offset);
            QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, device + offset);
            ++moved;
        }
        ASSERT_EQ(moved, 2);
        expected = Positions(points);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    EXPECT_EQ(fontwrite::RunOts(path).exitCode, 0) << fontwrite::RunOts(path).output;

    CKanvelDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    const uint16_t glyph = reopened.FindGlyphIndex(code, 0, codeType, false);
    std::vector<CGlyphPoint> points;
    reopened.ReadGlyphOfIndex(points, glyph, reopened.m_fontFile.Reader());
    EXPECT_EQ(Positions(points), expected);
}

} // namespace
