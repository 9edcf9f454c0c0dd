// The freehand tools driven through the edit view with QTest, offscreen: a pencil
// stroke becomes a contour that follows it, the thick pencil a closed outline around
// it, the eraser removes what it crosses, the knife cuts and the glue joins, the lasso
// selects, the cut select leaves a floating piece and the remainder, the zoom tool
// frames; every edit leaves exactly one undo step.

#include "editview/kanvelview.h"
#include "editview/cutselecttool.h"
#include "editview/thickpenciltool.h"

#include "document/kanveldoc.h"
#include "editview/selectionops.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/apppaths.h"
#include "platform/settingsstore.h"
#include "pointlists.h"
#include "testenv.h"
#include "require.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using ipafonts::kIpaexGothic;
using pointlists::Pt;
using pointlists::Square;

// Counts end flags, so a contour still left open at the back of the list adds nothing: an open
// pencil stroke on an empty glyph counts as 0.
int ContourCount(const std::vector<CGlyphPoint>& pts)
{
    return int(std::count_if(pts.begin(), pts.end(), [](const CGlyphPoint& p) { return p.IsContourEnd(); }));
}

// Distance from p to the segment a–b.
double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    // Projects p onto the line through a and b and clamps the parameter to the segment. For a =
    // (0, 0), b = (10, 0) and p = (13, 4), t is 1.3, clamped to 1, and the distance is hypot(3, 4)
    // = 5. A segment of zero length takes t = 0, which avoids the division and measures to a.
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// The contour's curve, sampled finely (quadratics with implied on-curve points).
std::vector<QPointF> SampleContour(const std::vector<CGlyphPoint>& pts, int s, int e)
{
    const int n = e - s + 1;
    // Wraps the index within s..e, negative values included, so at(n) is the first point again and
    // the walk below closes the contour by itself.
    auto at = [&](int k) { return pts[size_t(s + ((k % n) + n) % n)]; };
    std::vector<QPointF> out;
    // The walk takes the contour's first point as on-curve, so s must not be a control point.
    QPointF pen(at(0).x, at(0).y);
    out.push_back(pen);
    for (int k = 1; k <= n; ++k) {
        const CGlyphPoint p = at(k);
        if (p.IsOnCurve()) {
            pen = QPointF(p.x, p.y);
            out.push_back(pen);
            continue;
        }
        // A control point followed by an on-curve point ends its curve there. Between two control
        // points the curve ends at their midpoint, so (0, 0) and (100, 0) imply (50, 0).
        const CGlyphPoint q = at(k + 1);
        const QPointF c(p.x, p.y);
        const QPointF end = q.IsOnCurve() ? QPointF(q.x, q.y) : (c + QPointF(q.x, q.y)) / 2;
        // Starts at 1 because the pen position is already in the list; i = 20 gives t = 1 and
        // lands exactly on the end point.
        for (int i = 1; i <= 20; ++i) {
            const double t = i / 20.0;
            out.push_back((1 - t) * (1 - t) * pen + 2 * t * (1 - t) * c + t * t * end);
        }
        // When q was on-curve it has just served as the end of the curve, so the index skips it;
        // otherwise q is the next control point and must still be visited.
        pen = end;
        if (q.IsOnCurve())
            ++k;
    }
    return out;
}

class FreehandToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // rely on an opened document.
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
    }

    // Swaps the first view's outline and tool directly in the document, without an edit, and
    // resets undo before the view is built. Tests take their base step count afterwards and
    // compare differences. The view is constructed on m_doc, and since it is local to the test
    // body it is destroyed before the fixture's document.
    std::unique_ptr<CKanvelView> MakeView(std::vector<CGlyphPoint> points, int toolMode)
    {
        CCharData& c = m_doc.m_arrViewData[0].m_charData;
        c.m_arrPoints = std::move(points);
        c.m_nToolMode = toolMode;
        c.m_nPrevToolMode = kToolSelect;
        m_doc.ResetViewUndo(0);
        auto view = std::make_unique<CKanvelView>(m_doc, 0);
        view->resize(800, 700);
        view->show();
        // ASSERT macros need a void function, so this one reports a failure and still returns the
        // view.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // The mapping is read on each call, so the result follows a zoom change. Device points are
    // whole pixels, so a font point may not come back exactly.
    static QPoint At(const CKanvelView& view, int x, int y) { return view.Mapping().FontToDevice(x, y); }

    // A drag through the given font points, one move per point.
    static void Drag(CKanvelView& view, const std::vector<QPoint>& fontPoints, Qt::KeyboardModifiers mods = {})
    {
        // Mouse events go to the viewport, the widget that receives them in a scroll area.
        QWidget* vp = view.viewport();
        QTest::mousePress(vp, Qt::LeftButton, mods, At(view, fontPoints.front().x(), fontPoints.front().y()));
        // The press has already covered point 0. The release repeats the last point, and the
        // modifiers go with the press and release only. The list must not be empty.
        for (size_t i = 1; i < fontPoints.size(); ++i)
            QTest::mouseMove(vp, At(view, fontPoints[i].x(), fontPoints[i].y()));
        QTest::mouseRelease(vp, Qt::LeftButton, mods, At(view, fontPoints.back().x(), fontPoints.back().y()));
    }

    size_t UndoSteps(const CKanvelView& view) const { return view.ViewData().m_arrUndo.size(); }

    // Members are built in this order and destroyed in reverse, so the host exists for the
    // document's whole life.
    FakeHost m_fakeHost;
    CKanvelDoc m_doc;
};

TEST_F(FreehandToolTest, PencilStrokeBecomesAContourAlongIt)
{
    auto view = MakeView({}, kToolPencil);
    const size_t before = UndoSteps(*view);
    // A closed loop: an ellipse that ends where it began.
    std::vector<QPoint> stroke;
    // The bound is inclusive: steps 0 and 72 both give (1500, 800), which makes the loop close
    // exactly.
    for (int i = 0; i <= 72; ++i) {
        const double a = 2 * std::numbers::pi * i / 72;
        stroke.emplace_back(int(std::lround(1000 + 500 * std::cos(a))), int(std::lround(800 + 300 * std::sin(a))));
    }
    Drag(*view, stroke);
    const auto& pts = view->CurrentChar().m_arrPoints;
    ASSERT_EQ(ContourCount(pts), 1);
    EXPECT_TRUE(pts.front().IsContourStart() && pts.back().IsContourEnd());
    EXPECT_EQ(UndoSteps(*view), before + 1);
    EXPECT_EQ(view->CurrentChar().m_bContourClosed, 1);
    // Within the fitter's tolerance (2 pixels) of the stroke, plus the rounding of the
    // pointer and of the points to whole units.
    const double tolerance = 3.0 / view->Zoom() + 2.0;
    // Both directions are measured. Stroke to curve finds parts of the stroke that the contour
    // misses; curve to stroke finds places where the contour strays from it.
    const std::vector<QPointF> curve = SampleContour(pts, 0, int(pts.size()) - 1);
    double worst = 0;
    for (const QPoint& s : stroke) {
        double best = 1e9;
        for (size_t k = 1; k < curve.size(); ++k)
            best = std::min(best, SegmentDistance(QPointF(s), curve[k - 1], curve[k]));
        worst = std::max(worst, best);
    }
    EXPECT_LE(worst, tolerance) << "zoom " << view->Zoom();
    for (const QPointF& c : curve) {
        double best = 1e9;
        for (size_t k = 1; k < stroke.size(); ++k)
            best = std::min(best, SegmentDistance(c, QPointF(stroke[k - 1]), QPointF(stroke[k])));
        EXPECT_LE(best, tolerance + 2.0);
    }
}

TEST_F(FreehandToolTest, OpenPencilStrokeStaysOpenAndTheNextContinuesIt)
{
    auto view = MakeView({}, kToolPencil);
    Drag(*view, {{200, 200}, {400, 250}, {600, 200}, {800, 150}});
    // A reference to the live outline, so it shows the second stroke too; the count and last point
    // are copied below before that stroke changes them.
    const auto& pts = view->CurrentChar().m_arrPoints;
    ASSERT_GE(pts.size(), 2u);
    EXPECT_TRUE(pts.front().IsContourStart());
    EXPECT_FALSE(pts.back().IsContourEnd());
    EXPECT_EQ(view->CurrentChar().m_bContourClosed, 0);
    const size_t count = pts.size();
    const QPoint last(pts.back().x, pts.back().y);
    // Starting on the open contour's last point continues it without repeating it.
    Drag(*view, {last, {900, 400}, {950, 700}});
    EXPECT_GT(pts.size(), count);
    EXPECT_FALSE(pts[count].x == last.x() && pts[count].y == last.y());
    // Counts starts rather than ends, because an open contour carries no end flag. A second start
    // would mean the new stroke began its own contour.
    EXPECT_EQ(std::count_if(pts.begin(), pts.end(), [](const CGlyphPoint& p) { return p.IsContourStart(); }), 1);
    // One entry is there before the first stroke, and each of the two strokes adds one.
    EXPECT_EQ(UndoSteps(*view), 3u);
}

TEST_F(FreehandToolTest, ThickPencilDrawsAClosedOutlineAroundTheStroke)
{
    auto view = MakeView({}, kToolThickPencil);
    static_cast<KvThickPencilTool*>(view->Tool(kToolThickPencil))->SetPenIndex(3);
    const size_t before = UndoSteps(*view);
    Drag(*view, {{200, 500}, {500, 520}, {800, 500}, {1100, 480}, {1400, 500}});
    const auto& pts = view->CurrentChar().m_arrPoints;
    ASSERT_GE(ContourCount(pts), 1);
    EXPECT_TRUE(pts.back().IsContourEnd());
    // std::min and std::max need both arguments of one type, so these match the point's coordinate
    // type; they start at its opposite extremes so that the first point replaces both.
    int16_t yMin = 32767, yMax = -32768;
    for (const CGlyphPoint& p : pts) {
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    // 32 * 2048 is 65536, and shifting right by 10 gives 64. The stroke itself spans y 480 to 520,
    // so the expected height is 2 * 64 + 40 = 168, give or take 30.
    const int a = (32 * 2048) >> 10;   // half width of "中" at 2048 units per em
    EXPECT_NEAR(yMax - yMin, 2 * a + 40, 30);
    EXPECT_EQ(UndoSteps(*view), before + 1);
}

TEST_F(FreehandToolTest, EraserRemovesWhatItCrosses)
{
    auto view = MakeView({Pt(100, 100, 0x0101), Pt(100, 900, 1), Pt(500, 900, 1), Pt(900, 900, 1), Pt(900, 100, 0x0201)},
                         kToolEraser);
    const size_t before = UndoSteps(*view);
    // The path runs over (100, 900) and (500, 900) and stops short of (900, 900), so three of the
    // five points remain.
    Drag(*view, {{100, 850}, {100, 900}, {300, 900}, {500, 900}});
    const auto& pts = view->CurrentChar().m_arrPoints;
    ASSERT_EQ(pts.size(), 3u);
    for (const CGlyphPoint& p : pts)
        EXPECT_FALSE((p.x == 100 && p.y == 900) || (p.x == 500 && p.y == 900));
    EXPECT_EQ(ContourCount(pts), 1);
    EXPECT_EQ(UndoSteps(*view), before + 1);
    // Erasing what is left ends the tool.
    view->CurrentChar().m_nToolMode = kToolEraser;
    // This drag starts and ends on two of the three remaining points; the next one starts on the
    // last, (900, 100).
    Drag(*view, {{100, 100}, {900, 900}});
    Drag(*view, {{900, 100}, {900, 150}});
    EXPECT_TRUE(view->CurrentChar().m_arrPoints.empty());
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect);
}

TEST_F(FreehandToolTest, KnifeCutsAndGlueJoinsEachInOneStep)
{
    auto view = MakeView(Square(300, 100, 500, 1300), kToolKnife);
    size_t steps = UndoSteps(*view);
    // The line at y = 700 crosses both long sides, x = 300 and x = 500, so the bar falls into two
    // closed pieces.
    Drag(*view, {{100, 700}, {700, 700}});
    EXPECT_EQ(ContourCount(view->CurrentChar().m_arrPoints), 2);
    EXPECT_EQ(UndoSteps(*view), ++steps);

    view->CurrentChar().m_nToolMode = kToolGlue;
    // Runs from inside the upper piece to inside the lower one, across the cut.
    Drag(*view, {{400, 900}, {400, 500}});
    EXPECT_EQ(ContourCount(view->CurrentChar().m_arrPoints), 1);
    EXPECT_EQ(UndoSteps(*view), ++steps);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect) << "one contour left: the glue ends";

    // A knife line that crosses one edge only opens the contour there.
    view->CurrentChar().m_nToolMode = kToolKnife;
    // At x = 400 the line goes from y = 1500 down to 1100 and meets only the top edge at 1300.
    Drag(*view, {{400, 1500}, {400, 1100}});
    EXPECT_FALSE(view->CurrentChar().m_arrPoints.back().IsContourEnd());
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolOnCurvePoint);
    EXPECT_EQ(view->CurrentChar().m_bContourClosed, 0);
    EXPECT_EQ(UndoSteps(*view), ++steps);

    // A line that meets nothing changes nothing and takes no step.
    view->CurrentChar().m_nToolMode = kToolKnife;
    // A copy, not a reference; otherwise the outline would be compared with itself.
    const auto before = view->CurrentChar().m_arrPoints;
    Drag(*view, {{1000, 100}, {1000, 900}});
    EXPECT_EQ(view->CurrentChar().m_arrPoints, before);
    EXPECT_EQ(UndoSteps(*view), steps);
}

TEST_F(FreehandToolTest, LassoSelectsThePointsInsideAndEnds)
{
    auto view = MakeView(Square(100, 100, 900, 900), kToolLasso);
    const size_t before = UndoSteps(*view);
    // The path is left open, from (40, 500) back to (20, 20), so the selection depends on the tool
    // closing it.
    Drag(*view, {{20, 20}, {40, 40}, {1000, 40}, {1000, 500}, {40, 500}});
    const auto& pts = view->CurrentChar().m_arrPoints;
    // The lower corners (100, 100) and (900, 100) lie inside, the upper ones outside.
    EXPECT_TRUE(pts[0].flags & kPointSelected);
    // The square runs up its left side first, so indices 0 and 3 are the lower corners and 1 and 2
    // the upper ones.
    EXPECT_TRUE(pts[3].flags & kPointSelected);
    EXPECT_FALSE(pts[1].flags & kPointSelected);
    EXPECT_FALSE(pts[2].flags & kPointSelected);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect);
    EXPECT_EQ(UndoSteps(*view), before) << "a selection is no edit";
    EXPECT_TRUE(static_cast<KvLassoTool*>(view->Tool(kToolLasso))->Polygon().empty());
}

TEST_F(FreehandToolTest, CutSelectLeavesAFloatingPieceThatDropsAsOneStep)
{
    auto view = MakeView(Square(300, 100, 500, 1300), kToolCutSelect);
    const size_t before = UndoSteps(*view);
    std::vector<QPoint> lasso;
    // The ellipse spans x 100 to 700 and y 500 to 900. It is wider than the bar but shorter, so it
    // takes out the middle and leaves a piece above and one below.
    for (int i = 0; i < 48; ++i) {
        const double a = 2 * std::numbers::pi * i / 48;
        lasso.emplace_back(int(std::lround(400 + 300 * std::cos(a))), int(std::lround(700 + 200 * std::sin(a))));
    }
    lasso.push_back(lasso.front());
    Drag(*view, lasso);
    const CViewData& data = view->ViewData();
    ASSERT_FALSE(data.m_arrDragPoints.empty());
    EXPECT_EQ(ContourCount(data.m_arrDragPoints), 1);
    EXPECT_EQ(ContourCount(data.m_arrPreDragPoints), 2);
    for (const CGlyphPoint& p : data.m_arrDragPoints)
        EXPECT_TRUE(p.flags & kPointSelected);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolSelect);
    EXPECT_EQ(view->CurrentChar().m_arrPoints, Square(300, 100, 500, 1300)) << "the glyph itself is not changed yet";
    EXPECT_EQ(UndoSteps(*view), before);
    // The select tool drags the piece by its outline and drops it: one edit.
    Drag(*view, {{300, 700}, {600, 700}, {1000, 700}});
    // The two remaining pieces plus the dropped one, which moved 700 units right and so lies clear
    // of the bar.
    EXPECT_EQ(ContourCount(view->CurrentChar().m_arrPoints), 3);
    EXPECT_EQ(UndoSteps(*view), before + 1);
}

TEST_F(FreehandToolTest, ZoomClickDoublesAndReturnsToThePreviousTool)
{
    auto view = MakeView(Square(100, 100, 900, 900), kToolZoom);
    // Replaces the select tool set by MakeView, so that returning to the previous tool can be told
    // from falling back to select.
    view->CurrentChar().m_nPrevToolMode = kToolKnife;
    const double zoom = view->Zoom();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(*view, 500, 500));
    // The doubled zoom is cut to two decimals, not rounded, and capped at the maximum: 0.337
    // doubles to 0.674 and becomes 0.67.
    EXPECT_NEAR(view->Zoom(), std::min(double(int(zoom * 2 * 100)) / 100, view->Mapping().MaxZoom()), 1e-9);
    EXPECT_EQ(view->CurrentChar().m_nToolMode, kToolKnife);
    ASSERT_FALSE(view->ZoomHistory().empty());
    EXPECT_DOUBLE_EQ(view->ZoomHistory().back(), zoom);
}

TEST_F(FreehandToolTest, MouseDataFileHoldsThePolygonAsATable)
{
    auto view = MakeView({}, kToolSelect);
    std::vector<QPoint> polygon;
    // Twelve points are one more than a row holds, so the expected text shows the wrap after the
    // eleventh pair.
    for (int i = 0; i < 12; ++i)
        polygon.emplace_back(i, 100 + i);
    KvCutSelectTool::WriteMouseDataFile(polygon);
    QString docs;
    ASSERT_TRUE(GetSpecialFolderPath(5, docs));
    QFile file(docs + QStringLiteral("/Kanvelマウスデータ.txt"));
    // Opened without text mode, so the comparison sees the raw bytes, line ends included.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("POINT g_ptDoCutGlyphFreeSelectMouseData[] = {\n"
                                         "0,100,1,101,2,102,3,103,4,104,5,105,6,106,7,107,8,108,9,109,10,110,\n"
                                         "11,111,};\n\n"));
}

} // namespace
