// The display and zoom commands: the zoom rules with their history and fit flag on a
// view whose bounds and 0.01 steps are the edit view's own mapping, the zoom box's
// number, the zoom list, the slider's positions, and a slider drag on the real frame
// that records one history entry when it is let go.

#include "document/kanveldoc.h"
#include "document/toolmode.h"
#include "editview/kanvelview.h"
#include "editview/viewmapping.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/statusbar.h"
#include "shell/toolbar.h"
#include "shell/toolbarbuttons.h"
#include "shell/toolbarset.h"
#include "shell/viewcommands.h"
#include "shell/zoomtable.h"

#include "shellfixture.h"
#include "testenv.h"
#include "testfiles.h"
#include "testfontbuilder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using namespace kvcmd;

// A view of em units per em and VIEWMAG_MAXBASE maxBase, zooming through the edit
// view's mapping (its bounds and its cut to whole percentages).
class FakeZoomView final : public KvZoomView {
public:
    FakeZoomView(int em, int64_t maxBase, double zoom)
    {
        m_em = em;
        m_mapping.SetFont(uint16_t(em), uint16_t(em * 4 / 5), uint16_t(em * 4 / 5));
        m_mapping.SetMaxBase(maxBase);
        m_mapping.SetCanvasFromFont(uint16_t(em), int16_t(em * 4 / 5));
        m_mapping.SetClientSize(QSize(800, 600));
        m_mapping.ZoomAtPoint(zoom, true, 0, 0);
    }
    double Zoom() const override { return m_mapping.Zoom(); }
    double MinZoom() const override { return m_mapping.MinZoom(); }
    double MaxZoom() const override { return m_mapping.MaxZoom(); }
    void ZoomAboutCentre(double zoom) override { m_mapping.ZoomAtPoint(zoom, true, 0, 0); }
    void ZoomToFit() override { m_mapping.ZoomAtPoint(kFitZoom, true, 0, 0); }
    bool IsFitToWindow() const override { return m_fit; }
    void SetFitToWindow(bool on) override { m_fit = on; }
    std::vector<double>& ZoomHistory() override { return m_history; }
    int UnitsPerEm() const override { return m_em; }
    CCharData& Char() override { return m_char; }
    void UpdateToolCursor() override { ++m_cursorUpdates; }

    static constexpr double kFitZoom = 0.5;
    int m_em;
    KvViewMapping m_mapping;
    bool m_fit = true;
    std::vector<double> m_history;
    CCharData m_char;
    int m_cursorUpdates = 0;
};

TEST(ViewZoomRules, ZoomInAndOutWithTheirHistory)
{
    // 256 units per em and VIEWMAG_MAXBASE 80: the zoom lies in 0.48 .. 80.
    {
        SCOPED_TRACE("Shift doubles up to the maximum; plain zoom out returns to the history");
        FakeZoomView v(256, 80, 40);
        ZoomIn(v, true);
        EXPECT_DOUBLE_EQ(v.Zoom(), 80);
        EXPECT_EQ(v.m_history, std::vector<double>{40});
        EXPECT_FALSE(v.m_fit);
        ZoomOut(v, false);
        EXPECT_DOUBLE_EQ(v.Zoom(), 40);
        EXPECT_TRUE(v.m_history.empty());
    }
    {
        SCOPED_TRACE("zoom in at the maximum only clears the fit flag");
        FakeZoomView v(256, 80, 80);
        v.m_char.m_nToolMode = kToolSelect;
        ZoomIn(v, false);
        EXPECT_FALSE(v.m_fit);
        EXPECT_EQ(v.m_char.m_nToolMode, kToolSelect);
        EXPECT_DOUBLE_EQ(v.Zoom(), 80);
    }
    {
        SCOPED_TRACE("plain zoom in chooses the zoom tool and remembers the tool; zoom out ends it");
        FakeZoomView v(256, 80, 2);
        v.m_char.m_nToolMode = kToolEraser;
        ZoomIn(v, false);
        EXPECT_EQ(v.m_char.m_nToolMode, kToolZoom);
        EXPECT_EQ(v.m_char.m_nPrevToolMode, kToolEraser);
        EXPECT_EQ(v.m_cursorUpdates, 1);
        EXPECT_DOUBLE_EQ(v.Zoom(), 2);
        ZoomOut(v, false);
        EXPECT_EQ(v.m_char.m_nToolMode, kToolEraser);
    }
    {
        SCOPED_TRACE("a temporary tool is not remembered as the one to return to");
        FakeZoomView v(256, 80, 2);
        v.m_char.m_nToolMode = kToolScroll;
        v.m_char.m_nPrevToolMode = kToolSelect;
        ZoomIn(v, false);
        EXPECT_EQ(v.m_char.m_nPrevToolMode, kToolSelect);
    }
    // Zoom out with an empty history: to level 100 (256 / em) from above it, else to
    // the minimum 122.88 / em (a bound, not cut to whole percentages).
    struct Case {
        int em;
        double from;
        double to;
    };
    for (const Case& c : {Case{256, 3, 1}, Case{256, 1, 0.48}, Case{256, 0.7, 0.48}, Case{1000, 0.5, 0.25},
                          Case{1000, 0.25, 0.12288}, Case{2048, 0.2, 0.12}, Case{2048, 0.12, 0.06}}) {
        SCOPED_TRACE(testing::Message() << c.em << " from " << c.from);
        FakeZoomView v(c.em, 80, c.from);
        ZoomOut(v, false);
        EXPECT_NEAR(v.Zoom(), c.to, 1e-9);
    }
    {
        SCOPED_TRACE("at the minimum zoom out does nothing but clear the fit flag");
        FakeZoomView v(256, 80, 0.48);
        v.m_history = {2};
        ZoomOut(v, false);
        EXPECT_DOUBLE_EQ(v.Zoom(), 0.48);
        EXPECT_EQ(v.m_history, std::vector<double>{2});
        EXPECT_FALSE(v.m_fit);
    }
    {
        SCOPED_TRACE("Shift halves and trims the history with the new zoom");
        FakeZoomView v(256, 80, 8);
        v.m_history = {1, 3.9, 6};
        ZoomOut(v, true);
        EXPECT_DOUBLE_EQ(v.Zoom(), 4);
        EXPECT_EQ(v.m_history, (std::vector<double>{1}));   // 3.9 × 1.05 ≥ 4 goes too
    }
}

TEST(ViewZoomRules, LevelStepsFitAndF4)
{
    FakeZoomView v(1000, 80, 0.3);
    ZoomStepIn(v);
    EXPECT_DOUBLE_EQ(v.Zoom(), 0.33);
    EXPECT_EQ(v.m_history, std::vector<double>{0.3});
    EXPECT_FALSE(v.m_fit);
    ZoomStepOut(v);
    EXPECT_DOUBLE_EQ(v.Zoom(), 0.25);
    EXPECT_TRUE(v.m_history.empty());   // 0.3 × 1.05 ≥ 0.25

    // No level beyond the last: nothing happens, not even the fit flag.
    FakeZoomView top(1000, 80, 20.48);
    ZoomStepIn(top);
    EXPECT_DOUBLE_EQ(top.Zoom(), 20.48);
    EXPECT_TRUE(top.m_fit);
    EXPECT_TRUE(top.m_history.empty());

    // Fit toggles: cleared it does nothing more; set it fits, ends the zoom tool and
    // trims the history.
    FakeZoomView f(256, 80, 4);
    f.m_history = {0.25, 0.49};
    f.m_char.m_nToolMode = kToolZoom;
    f.m_char.m_nPrevToolMode = kToolKnife;
    FitToWindow(f);
    EXPECT_FALSE(f.m_fit);
    EXPECT_DOUBLE_EQ(f.Zoom(), 4);
    FitToWindow(f);
    EXPECT_TRUE(f.m_fit);
    EXPECT_DOUBLE_EQ(f.Zoom(), FakeZoomView::kFitZoom);
    EXPECT_EQ(f.m_char.m_nToolMode, kToolKnife);
    EXPECT_EQ(f.m_history, std::vector<double>{0.25});

    // F4 from a fitted view: fit cleared, then the zoom tool.
    FakeZoomView g(256, 80, 4);
    FitThenZoomIn(g, false);
    EXPECT_FALSE(g.m_fit);
    EXPECT_DOUBLE_EQ(g.Zoom(), 4);
    EXPECT_EQ(g.m_char.m_nToolMode, kToolZoom);
    // F4 from an unfitted view: fitted, then the zoom tool, fit flag cleared.
    FakeZoomView h(256, 80, 4);
    h.m_fit = false;
    FitThenZoomIn(h, false);
    EXPECT_FALSE(h.m_fit);
    EXPECT_DOUBLE_EQ(h.Zoom(), FakeZoomView::kFitZoom);
    EXPECT_EQ(h.m_char.m_nToolMode, kToolZoom);
}

TEST(ViewZoomRules, SetActiveViewZoomRecordsOnlyRealChanges)
{
    FakeZoomView v(1000, 80, 1);
    SetActiveViewZoom(v, 204, true, v.Zoom());
    EXPECT_DOUBLE_EQ(v.Zoom(), 2.04);
    EXPECT_EQ(v.m_history, std::vector<double>{1});
    EXPECT_FALSE(v.m_fit);
    SetActiveViewZoom(v, 204, true, v.Zoom());   // no change: no entry
    EXPECT_EQ(v.m_history, std::vector<double>{1});
    SetActiveViewZoom(v, 102, false, v.Zoom());   // not recorded
    EXPECT_EQ(v.m_history, std::vector<double>{1});
    SetActiveViewZoom(v, 100, true, v.Zoom());   // down: trimmed (1 × 1.05 ≥ 1)
    EXPECT_TRUE(v.m_history.empty());
    // Bounds hold: 0 (letters in the box) and negative values give the minimum, huge
    // ones the maximum.
    for (const int percent : {0, -5, INT_MIN}) {
        SetActiveViewZoom(v, percent, true, v.Zoom());
        EXPECT_DOUBLE_EQ(v.Zoom(), v.MinZoom()) << percent;
    }
    SetActiveViewZoom(v, INT_MAX, true, v.Zoom());
    EXPECT_DOUBLE_EQ(v.Zoom(), v.MaxZoom());
    // A stored VIEWMAG_MAXBASE below 1 is ignored: the default 80 bounds the zoom.
    for (const int64_t stored : {int64_t(0), int64_t(-3)}) {
        FakeZoomView w(256, stored, 1);
        SetActiveViewZoom(w, INT_MAX, true, w.Zoom());
        EXPECT_DOUBLE_EQ(w.Zoom(), 80) << stored;
    }
}

TEST(ViewZoomRules, ZoomBoxTextGivesItsLeadingInteger)
{
    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c : {Case{"150%", 150}, Case{"  42", 42}, Case{"+7x", 7}, Case{"-12", -12}, Case{"abc", 0},
                          Case{"", 0}, Case{"%150", 0}, Case{"2147483647", INT_MAX},
                          Case{"99999999999999999999999", INT_MAX}, Case{"-2147483648", INT_MIN},
                          Case{"-99999999999999999999", INT_MIN}}) {
        EXPECT_EQ(ParseZoomRatio(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

TEST(ViewZoomRules, ZoomListAndSliderPositions)
{
    EXPECT_EQ(ZoomListPercents(1000),
              (std::vector<int>{12, 25, 33, 51, 67, 76, 102, 153, 204, 256, 307, 409, 512, 1024, 2048}));
    EXPECT_EQ(ZoomListPercents(2048), (std::vector<int>{6, 12, 16, 25, 33, 37, 50, 75, 100, 125, 150, 200, 250,
                                                        500, 1000}));
    // The item 25% of a 1000-unit font sets the zoom 0.25.
    FakeZoomView v(1000, 80, 1);
    SetActiveViewZoom(v, ZoomListPercents(1000)[1], true, v.Zoom());
    EXPECT_DOUBLE_EQ(v.Zoom(), 0.25);

    // Every slider position: ten steps between neighbouring levels, the level × 256 /
    // em rounded half away from zero.
    const auto& L = KvZoomTable::kLevels;
    for (const int em : {256, 1000, 2048}) {
        for (int pos = 0; pos <= 140; ++pos) {
            const size_t i = size_t(pos / 10);
            const double level = i < 14 ? L[i] + (pos % 10) * (L[i + 1] - L[i]) / 10.0 : L[14];
            EXPECT_EQ(KvZoomTable::SliderToZoom(pos, em), int(std::round(level * 256 / em))) << em << " " << pos;
        }
    }
    // Samples written out: 1000 units, position 15 lies half way from 100 to 132 (116
    // → 29.696 → 30); 2048 units, position 5 is 74 → 9.25 → 9; 1000 units, position
    // 1 is 53.2 → 13.6192 → 14.
    EXPECT_EQ(KvZoomTable::SliderToZoom(15, 1000), 30);
    EXPECT_EQ(KvZoomTable::SliderToZoom(5, 2048), 9);
    EXPECT_EQ(KvZoomTable::SliderToZoom(1, 1000), 14);
    EXPECT_EQ(KvZoomTable::SliderToZoom(140, 256), 8000);
}

// --- The real frame -----------------------------------------------------------------------

struct ZoomShell : shelltest::Shell {
    CKanvelView* View() const
    {
        QMdiSubWindow* sub = frame->MdiClient()->activeSubWindow();
        auto* child = sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
        return child ? child->GetActiveOutlineView() : nullptr;
    }
};

QString FontOf256Units()
{
    std::vector<testfont::Table> tables = testfont::MinimalFont();
    testfont::SetTable(tables, testfont::Tag("head"), testfont::Head(0, 0x00010000, 256));
    const QString path = testenv::MakeTempDir() + QStringLiteral("/em256.ttf");
    EXPECT_TRUE(testfiles::WriteFile(path, testfont::ToQByteArray(testfont::BuildSfnt(tables))));
    return path;
}

QPoint SliderPoint(QSlider* slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    return handle.center();
}

TEST(ViewZoomCommands, SliderDragWritesOneHistoryEntryOnRelease)
{
    ZoomShell s;
    ASSERT_NE(s.app.OpenDocumentFile(FontOf256Units()), nullptr);
    CKanvelView* view = s.View();
    ASSERT_NE(view, nullptr);
    s.app.Commands().UpdateActions();
    ASSERT_TRUE(CommandRouter().Execute(kZoomListFirst + 1));
    ASSERT_DOUBLE_EQ(view->Zoom(), 1.0);
    view->ZoomHistory().clear();
    s.app.Commands().UpdateActions();

    KvMainFrameBars bars = MainFrameBars(*s.frame);
    auto* slider = qobject_cast<QSlider*>(bars.view->widgetForAction(bars.view->Slider()));
    ASSERT_NE(slider, nullptr);
    ASSERT_EQ(slider->value(), 10);
    // Level 100 (position 10) to level 200 (position 30), through position 20.
    QTest::mousePress(slider, Qt::LeftButton, {}, SliderPoint(slider, 10));
    ASSERT_TRUE(slider->isSliderDown());
    QTest::mouseMove(slider, SliderPoint(slider, 20));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.32);
    QTest::mouseMove(slider, SliderPoint(slider, 30));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->Zoom(), 2.0);
    EXPECT_TRUE(view->ZoomHistory().empty()) << "no entry while the slider is held";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, SliderPoint(slider, 30));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->Zoom(), 2.0);
    EXPECT_EQ(view->ZoomHistory(), std::vector<double>{1.0});
    EXPECT_FALSE(view->IsFitToWindow());

    // Zoom out returns to the zoom the drag began with.
    ASSERT_TRUE(CommandRouter().Execute(kViewZoomOut));
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.0);
    EXPECT_TRUE(view->ZoomHistory().empty());
}

// The zoom box takes a typed value on Enter, shows the longest zoom whole, and follows
// a zoom that a resize made; the status bar forgets the pointer's coordinates with the
// last window.
TEST(ViewZoomCommands, TheZoomBoxTakesATypedValueAndFollowsTheFitOfAResize)
{
    ZoomShell s;
    ASSERT_NE(s.app.OpenDocumentFile(FontOf256Units()), nullptr);
    CKanvelView* view = s.View();
    ASSERT_NE(view, nullptr);
    s.frame->resize(900, 700);
    s.frame->show();
    shelltest::Shell::Settle();
    s.app.Commands().UpdateActions();
    KvMainFrameBars bars = MainFrameBars(*s.frame);
    auto* combo = qobject_cast<QComboBox*>(bars.view->widgetForAction(bars.view->Combo()));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->lineEdit(), nullptr);

    // The widest zoom fits the field.
    EXPECT_GE(combo->lineEdit()->width(), combo->lineEdit()->fontMetrics().horizontalAdvance(QStringLiteral("2000%")));

    // A value the list does not hold, typed and entered.
    combo->lineEdit()->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("137"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.37);
    // A value of the list, typed and entered.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("200%"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->Zoom(), 2.0);

    // Fitted to the window, then the window grows: the box shows the new zoom.
    view->setFocus();
    ASSERT_TRUE(CommandRouter().Execute(kViewFitWindow));
    s.app.Commands().UpdateActions();
    const double before = view->Zoom();
    QMdiSubWindow* sub = s.frame->MdiClient()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    if (sub->isMaximized())
        s.frame->resize(s.frame->width() + 400, s.frame->height() + 300);
    else
        sub->resize(sub->width() + 400, sub->height() + 300);
    shelltest::Shell::Settle();
    ASSERT_NE(view->Zoom(), before);
    EXPECT_EQ(combo->currentText(), QStringLiteral("%1%").arg(int(view->Zoom() * 100 + 0.000001)));

    // The pointer's coordinates go with the last window.
    s.frame->SetStatusPaneTexts(QStringLiteral("586"), QStringLiteral("1493"));
    sub->close();
    shelltest::Shell::Settle();
    EXPECT_TRUE(bars.status->PaneLabel(2)->text().isEmpty());
    EXPECT_TRUE(bars.status->PaneLabel(3)->text().isEmpty());
}

} // namespace
