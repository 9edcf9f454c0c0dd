// Every way the edit view changes an outline marks the document modified, so that
// 上書き保存 is offered and quitting asks before the change is lost. Each tool of the
// tool table is fed the gestures a user makes (clicks on empty space, on a corner and
// on the start of the contour being drawn, drags across a stroke and from one stroke to
// the other, double clicks, a Ctrl double click, a right click) on a glyph the document
// holds unmodified, once with its contours closed and once with the last one still
// open, as the knife leaves it or as a save before it left it. Whatever changes the
// points (their selection aside) or records an undo step must leave the document
// modified; the ways a contour being drawn is completed are named on their own.

#include "editview/kanvelview.h"

#include "document/kanveldoc.h"
#include "document/toolmode.h"
#include "editview/tooltable.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "require.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using ipafonts::kIpaexGothic;
using pointlists::Pt;
using pointlists::Square;

// Two strokes, each a square, side by side.
std::vector<CGlyphPoint> ClosedOutline()
{
    std::vector<CGlyphPoint> points = Square(100, 100, 400, 400);
    const std::vector<CGlyphPoint> right = Square(600, 100, 900, 400);
    points.insert(points.end(), right.begin(), right.end());
    return points;
}

// The left square, and the right one opened along its top edge: an open path from its
// top right corner down, across and up to its top left corner.
std::vector<CGlyphPoint> OpenOutline()
{
    std::vector<CGlyphPoint> points = Square(100, 100, 400, 400);
    points.insert(points.end(), {Pt(900, 400, 0x0101), Pt(900, 100, 1), Pt(600, 100, 1), Pt(600, 400, 1)});
    return points;
}

// The points as an edit sees them: a change of selection alone is no edit.
bool SameOutline(const std::vector<CGlyphPoint>& a, const std::vector<CGlyphPoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y || (a[i].flags & ~kPointSelected) != (b[i].flags & ~kPointSelected))
            return false;
    }
    return true;
}

class EditMarksTest : public ::testing::Test {
public:   // the gestures below drive the view through these
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
        ASSERT_TRUE(m_doc.OnOpenDocument(kIpaexGothic));
        m_view = std::make_unique<CKanvelView>(m_doc, 0);
        m_view->resize(800, 700);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        // Whatever a gesture asks is answered as a user who goes on would, without a
        // window of its own: the shape dialogs with a size, the others cancelled.
        m_view->SetPopupRunner([](QMenu&, int, QPoint) { return 0; });
        m_view->SetShapeSizeAsker([](KvShapeKind, QSize initial) { return std::optional<QSize>(initial); });
        m_view->SetGuideDialogRunner([](CGuideLine&, bool, QWidget*) { return false; });
        m_view->SetQuestionRunner([](const QString&) { return false; });
        m_view->SetTransformDialogRunner([](QDialog&) { return 0; });
        // The view's clock moves on by seconds between gestures: a press never counts
        // as the second of a double click begun by the gesture before.
        m_view->SetTickSource([this] { return m_ticks; });
    }

    // The glyph as the document holds it right after opening or saving: nothing
    // modified, one undo step, the tool given.
    void Reset(const std::vector<CGlyphPoint>& points, int32_t toolMode)
    {
        CCharData& c = m_doc.m_arrViewData[0].m_charData;
        c.m_arrPoints = points;
        c.m_nToolMode = toolMode;
        c.m_nPrevToolMode = kToolSelect;
        c.m_bContourClosed = points.back().IsContourEnd() ? 1 : 0;
        m_doc.ResetViewUndo(0);
        m_ticks += 10000;
        m_view->ViewData().m_arrDragPoints.clear();
        m_view->ViewData().m_bSelBoxValid = 0;
        for (CViewData& v : m_doc.m_arrViewData)
            v.m_charData.m_bModified = 0;
        for (CCharTblData& record : m_doc.m_arrCharTbl)
            record.m_bModified = 0;
        m_doc.m_bFontInfoModified = 0;
        ASSERT_FALSE(m_doc.IsModified());
        m_view->viewport()->update();
    }

    QPoint At(int x, int y) const { return m_view->Mapping().FontToDevice(x, y); }

    void Click(int x, int y, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, mods, At(x, y));
    }

    void Drag(QPoint from, QPoint to)
    {
        QWidget* vp = m_view->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, At(from.x(), from.y()));
        for (int i = 1; i <= 4; ++i) {
            const QPoint p = from + (to - from) * i / 4;
            QTest::mouseMove(vp, At(p.x(), p.y()));
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, At(to.x(), to.y()));
    }

    // The double click event alone, as the window system sends it after the press and
    // release of its first click.
    void DoubleClick(int x, int y, Qt::KeyboardModifiers mods = {})
    {
        const QPointF device = At(x, y);
        QMouseEvent event(QEvent::MouseButtonDblClick, device, m_view->viewport()->mapToGlobal(device),
                          Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(m_view->viewport(), &event);
        QMouseEvent release(QEvent::MouseButtonRelease, device, m_view->viewport()->mapToGlobal(device),
                            Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(m_view->viewport(), &release);
    }

    void RightClick(int x, int y)
    {
        const QPoint device = At(x, y);
        QContextMenuEvent event(QContextMenuEvent::Mouse, device, m_view->viewport()->mapToGlobal(device));
        QApplication::sendEvent(m_view->viewport(), &event);
    }

    FakeHost m_fakeHost;
    CKanvelDoc m_doc;
    std::unique_ptr<CKanvelView> m_view;
    uint32_t m_ticks = 0;
};

struct Gesture {
    const char* what;
    std::function<void(EditMarksTest&)> run;
};

// What each tool is fed, each on a fresh glyph.
const std::vector<Gesture>& Gestures()
{
    static const std::vector<Gesture> gestures = {
        {"click on empty space", [](EditMarksTest& t) { t.Click(500, 700); }},
        {"click on a corner", [](EditMarksTest& t) { t.Click(100, 100); }},
        {"click on the open path's start", [](EditMarksTest& t) { t.Click(900, 400); }},
        {"drag across the left stroke", [](EditMarksTest& t) { t.Drag({250, 50}, {250, 450}); }},
        {"drag from one stroke to the other", [](EditMarksTest& t) { t.Drag({250, 250}, {750, 250}); }},
        {"drag a corner", [](EditMarksTest& t) { t.Drag({400, 400}, {450, 480}); }},
        {"drag across the right stroke's top", [](EditMarksTest& t) { t.Drag({750, 500}, {750, 300}); }},
        {"double click on empty space", [](EditMarksTest& t) { t.DoubleClick(500, 700); }},
        {"double click on a corner", [](EditMarksTest& t) { t.DoubleClick(400, 400); }},
        {"Ctrl double click on a corner", [](EditMarksTest& t) { t.DoubleClick(400, 400, Qt::ControlModifier); }},
        {"right click", [](EditMarksTest& t) { t.RightClick(500, 700); }},
    };
    return gestures;
}

TEST_F(EditMarksTest, EveryGestureThatChangesTheOutlineMarksTheDocumentModified)
{
    int edits = 0;
    for (const KvToolInfo& tool : ToolTable()) {
        for (const bool open : {false, true}) {
            for (const Gesture& gesture : Gestures()) {
                SCOPED_TRACE(std::string(tool.menuText ? tool.menuText : "zoom") + (open ? ", open contour, " : ", ")
                             + gesture.what);
                const std::vector<CGlyphPoint> start = open ? OpenOutline() : ClosedOutline();
                ASSERT_NO_FATAL_FAILURE(Reset(start, tool.mode));
                const size_t undoSteps = m_view->ViewData().m_arrUndo.size();
                gesture.run(*this);
                const CViewData& v = m_view->ViewData();
                const bool changed = !SameOutline(v.m_charData.m_arrPoints, start) || v.m_arrUndo.size() != undoSteps;
                edits += changed ? 1 : 0;
                if (changed) {
                    EXPECT_TRUE(m_doc.IsModified()) << pointlists::Show(v.m_charData.m_arrPoints);
                }
            }
        }
    }
    EXPECT_GT(edits, 20) << "the gestures hardly edit anything: the sweep shows little";
}

// The ways a contour being drawn is completed, each from a document that holds it
// unmodified: the click on its start point (on-curve and off-curve tools, the line and
// the polygon), the double click and the right click.
TEST_F(EditMarksTest, CompletingAContourMarksTheDocumentModified)
{
    struct Case {
        const char* what;
        int32_t tool;
        std::function<void(EditMarksTest&)> run;
    };
    const Case cases[] = {
        {"on-curve tool, click on the start", kToolOnCurvePoint, [](EditMarksTest& t) { t.Click(900, 400); }},
        {"off-curve tool, click on the start", kToolOffCurvePoint, [](EditMarksTest& t) { t.Click(900, 400); }},
        {"on-curve tool, double click", kToolOnCurvePoint, [](EditMarksTest& t) { t.DoubleClick(500, 700); }},
        {"pencil, double click", kToolPencil, [](EditMarksTest& t) { t.DoubleClick(500, 700); }},
        {"on-curve tool, right click", kToolOnCurvePoint, [](EditMarksTest& t) { t.RightClick(500, 700); }},
        {"line tool, right click", kToolLine, [](EditMarksTest& t) { t.RightClick(500, 700); }},
        {"polygon tool, right click", kToolPolygon, [](EditMarksTest& t) { t.RightClick(500, 700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Reset(OpenOutline(), c.tool));
        const size_t undoSteps = m_view->ViewData().m_arrUndo.size();
        c.run(*this);
        const std::vector<CGlyphPoint>& points = m_view->CurrentChar().m_arrPoints;
        ASSERT_TRUE(points.back().IsContourEnd()) << pointlists::Show(points);
        EXPECT_EQ(points.size(), OpenOutline().size());
        EXPECT_EQ(m_view->ViewData().m_arrUndo.size(), undoSteps + 1);
        EXPECT_TRUE(m_doc.IsModified());
    }
}

} // namespace
