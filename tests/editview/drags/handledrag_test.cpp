// The drags of the select tool driven through the edit view with QTest, offscreen:
// the selection box's handles scale the selection (the opposite edge fixed, Shift
// keeping the ratio on a corner, Alt about the centre, a drag that would turn the box
// inside out ignored); metric lines change the advance and the left edge with one
// undo step that brings back outline and advance together; a guide pulled out of a
// ruler appears and, dragged back onto it, goes; a guide whose gesture is lost goes
// back where it was. The scale geometry is also checked directly, case by case.

#include "editview/kanvelview.h"

#include "commands/doccommands.h"
#include "editview/activeedit.h"
#include "document/kanveldoc.h"
#include "editview/handledrag.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "require.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;
constexpr uint16_t kGlyph = 10;

using pointlists::Pt;

// Copies the coordinates and drops the flags, so a list taken before or during a drag stays as it
// was while the outline goes on changing.
std::vector<QPoint> Positions(const std::vector<CGlyphPoint>& points)
{
    std::vector<QPoint> out;
    for (const CGlyphPoint& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

// Runs mouse gestures against a real view and document. Expected values are worked out from the
// same pixels through the view's own mapping, so the tests do not depend on a particular zoom or
// scroll position.
class DragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
        // With snapping on, results could land on grid positions instead of the font units that
        // DeviceToFont gives for the pointer, and the exact comparisons would fail.
        m_doc.m_prefs.bSnapToGrid = 0;   // the pointer's own font units
    }

    // A view showing an outer square 100..900 with a hole 400..600; the hole selected
    // when asked.
    std::unique_ptr<CKanvelView> MakeView(bool selectHole)
    {
        CCharData& c = m_doc.m_arrViewData[0].m_charData;
        // Indexes 0 to 3 are the outer square and 4 to 7 the hole. The tests rely on this order: 4
        // is (400, 400), 5 is (400, 600), 6 is (600, 600) and 7 is (600, 400).
        c.m_arrPoints = {Pt(100, 100, 0x0101), Pt(900, 100, 1), Pt(900, 900, 1), Pt(100, 900, 0x0201),
                         Pt(400, 400, 0x0101), Pt(400, 600, 1), Pt(600, 600, 1), Pt(600, 400, 0x0201)};
        if (selectHole) {
            for (int i = 4; i < 8; ++i)
                c.m_arrPoints[size_t(i)].flags |= kPointSelected;
        }
        c.m_nGlyphIndex = kGlyph;
        c.m_bWidthLock = c.m_bVertMetricsLock = c.m_bVertCenterLock = 1;   // tests unlock what they drag
        // Taken from the font, so the glyph's copy of the advance and the document's agree at the
        // start; the metric tests compare both.
        c.m_nAdvanceWidth = int16_t(m_doc.GetAdvanceWidth(kGlyph));
        // Comes after the setup, so the outline above does not count as an edit. The undo list
        // then holds one entry, which is why the tests expect size 1 for no edit and 2 for one
        // edit.
        m_doc.ResetViewUndo(0);
        auto view = std::make_unique<CKanvelView>(m_doc, 0);
        view->resize(800, 700);
        view->show();
        // show() can return before the window is up, and the mouse events below need an exposed
        // one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        if (selectHole) {
            // The flags alone do not set the box. This call works it out from the selected points,
            // here 400 to 600 both ways, and HandleAt reads the result.
            EXPECT_TRUE(view->Selection().UpdateSelectionBox(true));
        }
        return view;
    }

    // At and Font are inverse only up to rounding to whole pixels and whole font units. Tests
    // therefore turn device points back through Font for their expected values instead of using
    // the nominal font distance.
    static QPoint Device(const CKanvelView& view, QPoint logical) { return view.Mapping().LogicalToDevice(logical); }
    static QPoint At(const CKanvelView& view, int x, int y) { return view.Mapping().FontToDevice(x, y); }
    static QPoint Font(const CKanvelView& view, QPoint device) { return view.Mapping().DeviceToFont(device); }

    // The device point of a resize handle (1 top-left, clockwise) of the view's box.
    static QPoint HandleAt(const CKanvelView& view, int handle)
    {
        const CViewData& v = view.ViewData();
        const double z = view.Zoom();
        // Font units times the zoom give logical coordinates, with y growing upwards. At zoom 0.5
        // the hole's box runs from 200 to 300, so handle 4 sits at (300 + ox, 250), a little
        // outside the edge.
        const int l = int(std::lround(v.m_nSelLeft * z)), r = int(std::lround(v.m_nSelRight * z));
        const int b = int(std::lround(v.m_nSelBottom * z)), t = int(std::lround(v.m_nSelTop * z));
        const int ox = view.m_nHandleOffX, oy = view.m_nHandleOffY;
        // Listed in handle order, so the index is the handle minus one and the handle must be 1 to
        // 8. Odd numbers are corners; 2, 4, 6 and 8 are the top, right, bottom and left edges.
        const QPoint logical[] = {{l - ox, t + oy}, {(l + r) / 2, t + oy}, {r + ox, t + oy}, {r + ox, (b + t) / 2},
                                  {r + ox, b - oy}, {(l + r) / 2, b - oy}, {l - ox, b - oy}, {l - ox, (b + t) / 2}};
        return Device(view, logical[handle - 1]);
    }

    // Press, move in steps, release, with the keys held throughout.
    static void Drag(QWidget* vp, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(vp, Qt::LeftButton, keys, from);
        for (int k = 1; k <= 3; ++k) {
            // Built by hand because QTest::mouseMove takes no modifier keys. The three steps end
            // exactly on the target: a drag by (40, 25) moves by (13, 8), (27, 17) and (40, 25).
            // The global position is left at zero, so just the local one means anything.
            QMouseEvent move(QEvent::MouseMove, QPointF(from + (to - from) * k / 3), QPointF(),
                             Qt::NoButton, Qt::LeftButton, keys);
            QApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, keys, to);
    }

    // Declared before the document, so it exists while the document is built and until it is gone.
    FakeHost m_fakeHost;
    CKanvelDoc m_doc;
};

} // namespace

// --- The scale geometry ---------------------------------------------------------------------

TEST(ScaleBoxForHandle, EdgesFollowThePointerAsTheHandleSays)
{
    const KvScaleBox box{100, 200, 300, 600};   // 200 wide, 400 high, centre (200, 400)
    struct Case {
        const char* what;
        int handle;
        QPoint delta;
        bool shift, alt;
        bool valid;
        KvScaleBox expect;
        QPoint fixed;
    };
    // Boxes read left, bottom, right, top. An edge handle ignores the other axis, whose fixed
    // coordinate is 1 and has no effect at a ratio of 1. Meeting edges are refused as well: handle
    // 8 moved by 200 puts the left edge at 300, right on the opposite one.
    const Case cases[] = {
        {"right edge, left fixed", 4, {50, 999}, false, false, true, {100, 200, 350, 600}, {100, 1}},
        {"top edge, bottom fixed", 2, {999, -100}, false, false, true, {100, 200, 300, 500}, {1, 200}},
        {"top-left corner, bottom-right fixed", 1, {-20, 40}, false, false, true, {80, 200, 300, 640}, {300, 200}},
        {"left edge past the right edge", 8, {200, 0}, false, false, false, {}, {}},
        {"bottom edge past the top", 6, {0, 400}, false, false, false, {}, {}},
        // Bottom-right: width ×1.5, height ×1.25 → both take 1.5 from the top-left.
        {"corner with Shift takes the larger ratio", 5, {100, -100}, true, false, true, {100, 0, 400, 600}, {100, 600}},
        {"Shift on an edge changes nothing more", 4, {100, 0}, true, false, true, {100, 200, 400, 600}, {100, 1}},
        {"right edge with Alt mirrors the left", 4, {50, 0}, false, true, true, {50, 200, 350, 600}, {200, 400}},
        {"Alt: the edge may not reach the centre", 4, {-100, 0}, false, true, false, {}, {}},
        // Top-right with Alt: width ×1.5 (by the right edge), height ×1.1 → 1.5 both ways.
        {"corner with Shift and Alt scales uniformly about the centre", 3, {50, 20}, true, true, true,
         {50, 100, 350, 700}, {200, 400}},
    };
    for (const Case& c : cases) {
        const KvScaleDrag r = ScaleBoxForHandle(box, c.handle, c.delta, c.shift, c.alt);
        EXPECT_EQ(r.valid, c.valid) << c.what;
        // A refused drag has no box to compare, and a wrong verdict has been reported just above.
        if (!c.valid || !r.valid)
            continue;
        EXPECT_EQ(QList<int>({r.box.left, r.box.bottom, r.box.right, r.box.top}),
                  QList<int>({c.expect.left, c.expect.bottom, c.expect.right, c.expect.top}))
            << c.what;
        EXPECT_EQ(QPoint(r.fixedX, r.fixedY), c.fixed) << c.what;
        // The ratio has to match the new size over the old one, such as 250 / 200 for the first
        // case. Exact comparison works because equal fractions divide to the same double, whether
        // given as 250 / 200 or 5 / 4.
        EXPECT_EQ(double(r.numX) / r.denX, double(c.expect.right - c.expect.left) / 200) << c.what;
        EXPECT_EQ(double(r.numY) / r.denY, double(c.expect.top - c.expect.bottom) / 400) << c.what;
    }
}

// --- Handle drags through the mouse -----------------------------------------------------------

TEST_F(DragTest, TheRightHandleScalesTheSelectionWithTheLeftEdgeFixed)
{
    auto view = MakeView(true);
    QWidget* vp = view->viewport();
    const QPoint from = HandleAt(*view, 4);
    const QPoint to = from + QPoint(40, 25);
    // The difference of two converted points, not the conversion of 40 pixels: each point is
    // rounded to a font unit by itself. The 25 pixels downwards must have no effect on an edge
    // handle.
    const int dx = Font(*view, to).x() - Font(*view, from).x();
    ASSERT_GT(dx, 0);
    Drag(vp, from, to);
    const auto& p = view->CurrentChar().m_arrPoints;
    // The scale factor about the left edge. If dx were 50, k would be 1.25 and the right edge 400
    // + 200 × 1.25 = 650, the same as 600 + dx.
    const double k = double(200 + dx) / 200;
    EXPECT_EQ(p[4].x, 400) << "the left edge stays";
    EXPECT_EQ(p[6].x, 600 + dx);
    EXPECT_EQ(p[6].y, 600) << "heights keep";
    EXPECT_NEAR(p[6].x, 400 + 200 * k, 1);
    EXPECT_EQ(Positions(p).at(2), QPoint(900, 900)) << "unselected points stay";
    const CViewData& data = view->ViewData();
    EXPECT_EQ(data.m_nSelRight, 600 + dx) << "the release recomputes the box";
    EXPECT_EQ(data.m_arrUndo.size(), 2u) << "one undo step";
    EXPECT_FALSE(view->HasMouseCapture());
}

TEST_F(DragTest, ShiftKeepsTheRatioAndAltScalesAboutTheCentre)
{
    auto view = MakeView(true);
    QWidget* vp = view->viewport();
    // Bottom-right corner with Shift: mostly rightwards, so the width's ratio wins.
    QPoint from = HandleAt(*view, 5);
    QPoint to = from + QPoint(60, 6);
    Drag(vp, from, to, Qt::ShiftModifier);
    const auto& p = view->CurrentChar().m_arrPoints;
    const int w = p[6].x - p[4].x, h = p[6].y - p[4].y;
    // The fixed corner is point 5 at (400, 600). Point 4 shares its x and point 6 its y, so these
    // two checks pin both of its coordinates.
    EXPECT_EQ(p[4].x, 400);
    EXPECT_EQ(p[6].y, 600) << "the top-left corner stays";
    EXPECT_GT(w, 200);
    EXPECT_NEAR(double(w) / h, 1.0, 0.02) << "the square stays a square";

    // Alt on the right edge: both sides move out alike.
    auto view2 = MakeView(true);
    // MakeView has written the same outline into the same view data again, so the drag with Shift
    // leaves nothing behind for this part.
    QWidget* vp2 = view2->viewport();
    from = HandleAt(*view2, 4);
    to = from + QPoint(30, 0);
    Drag(vp2, from, to, Qt::AltModifier);
    const auto& q = view2->CurrentChar().m_arrPoints;
    // If the left side goes to 400 - d and the right to 600 + d, their sum stays 1000 whatever d
    // is, so the pixel distance need not be known.
    EXPECT_EQ(q[4].x + q[6].x, 1000) << "centred on x = 500";
    EXPECT_GT(q[6].x, 600);
    EXPECT_EQ(q[5].y, 600);
}

TEST_F(DragTest, ADragThatWouldTurnTheBoxInsideOutIsIgnored)
{
    auto view = MakeView(true);
    QWidget* vp = view->viewport();
    const QPoint from = HandleAt(*view, 8);   // left edge
    const QPoint valid = from + QPoint(20, 0);
    const QPoint past = At(*view, 700, 500);  // beyond the right edge at 600
    // The press, moves and release are sent one by one here, because the outline is checked
    // between the moves.
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, valid);
    const std::vector<QPoint> scaled = Positions(view->CurrentChar().m_arrPoints);
    EXPECT_GT(scaled[4].x(), 400);
    QTest::mouseMove(vp, past);
    EXPECT_EQ(Positions(view->CurrentChar().m_arrPoints), scaled) << "the last scaled state stays";
    QTest::mouseMove(vp, from);
    // Each move scales the outline as it was at the press. Scaling the previous result again would
    // pile up rounding, and the edge might not return to exactly 400.
    EXPECT_EQ(view->CurrentChar().m_arrPoints[4].x, 400) << "coming back resumes from the press";
    QTest::mouseRelease(vp, Qt::LeftButton, {}, from);
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), 1u) << "ended where it began: no undo step";
}

TEST_F(DragTest, TheMoveHandleMovesTheSelectionAndItsCentre)
{
    auto view = MakeView(true);
    QWidget* vp = view->viewport();
    // The middle of the hole's box, where the handle that moves the selection sits.
    const QPoint from = At(*view, 500, 500);
    const QPoint to = from + QPoint(30, -20);
    const QPoint d = Font(*view, to) - Font(*view, from);
    Drag(vp, from, to);
    const auto& p = view->CurrentChar().m_arrPoints;
    EXPECT_EQ(QPoint(p[4].x, p[4].y), QPoint(400, 400) + d);
    EXPECT_EQ(QPoint(p[0].x, p[0].y), QPoint(100, 100));
    EXPECT_EQ(QPoint(view->ViewData().m_nTransformCenterX, view->ViewData().m_nTransformCenterY),
              QPoint(500, 500) + d);
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), 2u);
}

// --- Metric lines -----------------------------------------------------------------------------

TEST_F(DragTest, TheLeftLineMovesTheOutlineAndTheAdvanceAndUndoBringsBothBack)
{
    auto view = MakeView(false);
    QWidget* vp = view->viewport();
    CCharData& c = view->CurrentChar();
    // MakeView locks the metrics, so the one under test is unlocked first. The undo list is then
    // reset to start again from a single entry.
    c.m_bWidthLock = 0;
    m_doc.ResetViewUndo(0);
    const int advance = c.m_nAdvanceWidth;
    ASSERT_GT(advance, 100);
    const std::vector<QPoint> before = Positions(c.m_arrPoints);
    const QPoint from = At(*view, 0, 300);
    const QPoint to = At(*view, 30, 300);
    // The drag starts on the line at x = 0, so the font x under the end point is already the
    // distance moved.
    const int shift = Font(*view, to).x();
    ASSERT_GT(shift, 0);
    Drag(vp, from, to, Qt::ShiftModifier);
    // The left line is the glyph's origin, so moving it right by the shift moves the outline left
    // by as much. With a shift of 30 and an advance of 1000, x = 100 becomes 70, the advance 970
    // and the centre 485.
    EXPECT_EQ(c.m_arrPoints[0].x, 100 - shift);
    EXPECT_EQ(c.m_arrPoints[6].x, 600 - shift);
    EXPECT_EQ(c.m_nAdvanceWidth, advance - shift);
    EXPECT_EQ(m_doc.GetAdvanceWidth(kGlyph), advance - shift);
    EXPECT_EQ(c.m_nVertCenter, (advance - shift) / 2);
    ASSERT_EQ(view->ViewData().m_arrUndo.size(), 2u);

    // The advance is kept both in the glyph and in the font, and one undo has to restore the two
    // together with the outline.
    OnEditUndo(*EditOfView(*view));
    EXPECT_EQ(Positions(view->CurrentChar().m_arrPoints), before);
    EXPECT_EQ(view->CurrentChar().m_nAdvanceWidth, advance);
    EXPECT_EQ(m_doc.GetAdvanceWidth(kGlyph), advance) << "the font's advance comes back with the glyph";
}

TEST_F(DragTest, TheAdvanceLineFollowsThePointerAndUndoRestoresIt)
{
    auto view = MakeView(false);
    QWidget* vp = view->viewport();
    CCharData& c = view->CurrentChar();
    c.m_bWidthLock = 0;
    m_doc.ResetViewUndo(0);
    const int advance = c.m_nAdvanceWidth;
    const QPoint from = At(*view, advance, 300);
    const QPoint to = from + QPoint(-40, 0);
    // The advance becomes the font x under the pointer itself, not the old advance plus a
    // distance.
    const int expected = Font(*view, to).x();
    QTest::mousePress(vp, Qt::LeftButton, Qt::ShiftModifier, from);
    QTest::mouseMove(vp, to);
    // Checked before the release, since the document's advance already changes while the button is
    // held.
    EXPECT_EQ(m_doc.GetAdvanceWidth(kGlyph), expected) << "the font follows during the drag";
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::ShiftModifier, to);
    EXPECT_EQ(c.m_nAdvanceWidth, expected);
    EXPECT_EQ(c.m_nVertCenter, expected / 2);
    EXPECT_EQ(c.m_bModified, 1);
    OnEditUndo(*EditOfView(*view));
    EXPECT_EQ(m_doc.GetAdvanceWidth(kGlyph), advance);
    EXPECT_EQ(view->CurrentChar().m_nAdvanceWidth, advance);
}

TEST_F(DragTest, TheTopLineStopsAtTheBottomLine)
{
    auto view = MakeView(false);
    QWidget* vp = view->viewport();
    CCharData& c = view->CurrentChar();
    c.m_bVertMetrics = 1;
    c.m_bVertMetricsLock = 0;
    c.m_nVertTop = 880;
    c.m_nVertBottom = 120;
    m_doc.ResetViewUndo(0);
    Drag(vp, At(*view, 300, 880), At(*view, 300, -400), Qt::ShiftModifier);
    // The bottom is stored as a distance below the baseline, so 120 puts its line at y = -120. The
    // pointer goes on to -400, but the top stops at that line.
    EXPECT_EQ(c.m_nVertTop, -120) << "raised to the bottom line";
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), 2u);
}

// --- Guide lines ------------------------------------------------------------------------------

TEST_F(DragTest, AGuidePulledFromTheRulerAppearsAndDraggedBackItGoes)
{
    auto view = MakeView(false);
    QWidget* vp = view->viewport();
    ASSERT_TRUE(view->bDispScale);
    // The press lands halfway down the top ruler; a drag that starts there creates a horizontal
    // guide instead of a selection band.
    const QPoint ruler(300, view->m_nRulerHeight / 2);
    const QPoint canvas(300, 350);
    Drag(vp, ruler, canvas);
    ASSERT_EQ(view->m_arrHorzGuides.size(), 1u);
    EXPECT_TRUE(view->m_arrVertGuides.empty());
    EXPECT_EQ(view->m_arrHorzGuides[0].m_nOffset, Font(*view, canvas).y());
    EXPECT_FALSE(view->HasMouseCapture());
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), 1u) << "guides are no edit";

    // The left ruler gives a vertical guide.
    Drag(vp, QPoint(view->m_nRulerWidth / 2, 400), QPoint(450, 400));
    ASSERT_EQ(view->m_arrVertGuides.size(), 1u);
    EXPECT_EQ(view->m_arrVertGuides[0].m_nOffset, Font(*view, QPoint(450, 400)).x());

    // Grabbed on the canvas and dropped on its ruler, the horizontal guide goes.
    Drag(vp, QPoint(600, 350), QPoint(600, view->m_nRulerHeight / 2));
    // The guide was pulled down at x = 300 and grabbed at x = 600: without a tilt it runs across
    // the whole view and can be taken anywhere along it.
    EXPECT_TRUE(view->m_arrHorzGuides.empty());
    ASSERT_EQ(view->m_arrVertGuides.size(), 1u);

    // A tilted guide dropped on the ruler stays.
    view->m_arrVertGuides[0].m_dAngle = 10.0;
    const int offset = view->m_arrVertGuides[0].m_nOffset;
    // A vertical guide's offset is its x on the baseline, so this point lies on the guide at
    // whatever angle it leans.
    const QPoint onGuide = view->Mapping().FontToDevice(offset, 0);
    Drag(vp, onGuide, QPoint(view->m_nRulerWidth / 2, onGuide.y()));
    EXPECT_EQ(view->m_arrVertGuides.size(), 1u);

    // A locked guide is not dragged: the press becomes a band.
    view->m_arrVertGuides[0].m_bLocked = 1;
    // Upright again, so that the lock is the one thing that keeps the guide from being dragged.
    view->m_arrVertGuides[0].m_dAngle = 0.0;
    view->m_arrVertGuides[0].m_nOffset = 700;
    Drag(vp, At(*view, 700, 300), At(*view, 750, 300));
    EXPECT_EQ(view->m_arrVertGuides[0].m_nOffset, 700);
}

TEST_F(DragTest, AGuideLyingFlatIsTakenWhereItCrossesTheViewAndNowhereElse)
{
    // Steeper than any guide the program makes: a vertical guide at 90 degrees lies
    // along the baseline, its band's corners far beyond any coordinate. Only its
    // stretch inside the view counts, as drawing takes it.
    auto view = MakeView(false);
    QWidget* vp = view->viewport();
    // 90, -90 and 270 describe the same line. At 89.999999 the slope is finite but about 57
    // million, so the guide still rises by far less than a unit across the view.
    for (const double angle : {90.0, -90.0, 89.999999, 270.0}) {
        SCOPED_TRACE(angle);
        view->m_arrVertGuides = {CGuideLine(300, angle)};
        // The point where the guide would pass if it stood upright at x = 300. Testing the offset
        // without the angle would pick it up here.
        const QPoint away = At(*view, 300, 400);
        QTest::mousePress(vp, Qt::LeftButton, {}, away);
        EXPECT_EQ(view->m_arrVertGuides.size(), 1u) << "no guide under the pointer";
        QTest::mouseRelease(vp, Qt::LeftButton, {}, away);
        const QPoint onBaseline = At(*view, 600, 0);
        QTest::mousePress(vp, Qt::LeftButton, {}, onBaseline);
        // A guide that is picked up leaves its array for the time of the drag, so an empty array
        // shows that the press found it.
        EXPECT_TRUE(view->m_arrVertGuides.empty()) << "the guide is picked up where it lies";
        QTest::mouseRelease(vp, Qt::LeftButton, {}, onBaseline);
    }
    // A horizontal guide standing upright runs down the view at x = 0.
    view->m_arrVertGuides.clear();
    view->m_arrHorzGuides = {CGuideLine(300, 90.0)};
    QTest::mousePress(vp, Qt::LeftButton, {}, At(*view, 500, 300));
    EXPECT_EQ(view->m_arrHorzGuides.size(), 1u) << "not where it crosses x = 0 at 0 degrees";
    QTest::mouseRelease(vp, Qt::LeftButton, {}, At(*view, 500, 300));
}

TEST_F(DragTest, AGuideMovedLessThanTwoPixelsKeepsItsOffsetAndALostGestureTakesItBack)
{
    auto view = MakeView(false);
    QWidget* vp = view->viewport();
    view->m_arrHorzGuides = {CGuideLine(777, 0.0), CGuideLine(250, 0.0)};
    // The y of the second guide. Taking the one at index 1 lets the checks below see that it
    // returns to its own place and not to the front.
    const QPoint onGuide(500, view->Mapping().FontToDevice(0, 250).y());
    Drag(vp, onGuide, onGuide + QPoint(0, 1));
    // One pixel may be worth several font units, so without the two-pixel limit a mere click could
    // shift the guide.
    ASSERT_EQ(view->m_arrHorzGuides.size(), 2u);
    EXPECT_EQ(view->m_arrHorzGuides[1].m_nOffset, 250);

    // The window loses the focus in the middle of a drag.
    QTest::mousePress(vp, Qt::LeftButton, {}, onGuide);
    QTest::mouseMove(vp, onGuide + QPoint(0, -60));
    ASSERT_TRUE(view->HasMouseCapture());
    EXPECT_EQ(view->m_arrHorzGuides.size(), 1u) << "the guide travels outside its array";
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // Sent to the view itself, not to the viewport that gets the mouse events. sendEvent returns
    // after the event was handled, so the result can be checked at once.
    QApplication::sendEvent(view.get(), &out);
    EXPECT_FALSE(view->HasMouseCapture());
    ASSERT_EQ(view->m_arrHorzGuides.size(), 2u);
    EXPECT_EQ(view->m_arrHorzGuides[1].m_nOffset, 250) << "back where it was";
    EXPECT_EQ(view->m_arrHorzGuides[0].m_nOffset, 777);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, onGuide + QPoint(0, -60));
    EXPECT_EQ(view->m_arrHorzGuides.size(), 2u) << "the late release adds nothing";
}
