// The main frame's bars on the offscreen platform: the zoom box, the tool-bar slider
// and the status-bar slider agree on the zoom levels for fonts of several sizes; the
// buttons are the commands' actions; the drawing bar's corner drop-down; the floating
// palettes; the slider copies; the tool-tip rule; the status bar's progress layout.

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "framework/doctemplate.h"
#include "platform/settingsstore.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"
#include "shell/statusbar.h"
#include "shell/toolbar.h"
#include "shell/toolbarbuttons.h"
#include "shell/toolbarimages.h"
#include "shell/toolbarset.h"
#include "shell/zoomtable.h"

#include "fakehost.h"
#include "shellfixture.h"
#include "testenv.h"
#include "testfiles.h"
#include "testfontbuilder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace kvcmd;

struct BarsShell : shelltest::Shell {
    KvMainFrameBars Bars() const { return MainFrameBars(*frame); }
    CKanvelView* View() const
    {
        QMdiSubWindow* sub = frame->MdiClient()->activeSubWindow();
        auto* child = sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
        return child ? child->GetActiveOutlineView() : nullptr;
    }
    void Update() { app.Commands().UpdateActions(); }
};

// A small font of that many units per em, written for the test.
QString FontWithUnitsPerEm(uint16_t em)
{
    std::vector<testfont::Table> tables = testfont::MinimalFont();
    testfont::SetTable(tables, testfont::Tag("head"), testfont::Head(0, 0x00010000, em));
    const QString path = testenv::MakeTempDir() + QStringLiteral("/em%1.ttf").arg(em);
    EXPECT_TRUE(testfiles::WriteFile(path, testfont::ToQByteArray(testfont::BuildSfnt(tables))));
    return path;
}

QStringList ComboItems(QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList ConvertedLevels(int em)
{
    QStringList out;
    for (const int level : KvZoomTable::kLevels)
        out << QStringLiteral("%1%").arg(KvZoomTable::Converted(level, em));
    return out;
}

} // namespace

TEST(Bars, ZoomBoxAndSlidersAgreeOnTheLevelsOfTheFont)
{
    for (const uint16_t em : {uint16_t(1000), uint16_t(2048), uint16_t(16384)}) {
        SCOPED_TRACE(em);
        BarsShell s;
        KvDocument* doc = s.app.OpenDocumentFile(FontWithUnitsPerEm(em));
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(s.frame->m_pOutlineDoc, nullptr);
        ASSERT_EQ(s.frame->m_pOutlineDoc->m_head.unitsPerEm, em);
        CKanvelView* view = s.View();
        ASSERT_NE(view, nullptr);
        s.Update();

        KvMainFrameBars bars = s.Bars();
        const std::vector<QComboBox*> combos = bars.view->Combo()->Combos();
        ASSERT_EQ(combos.size(), 1u);
        QComboBox* combo = combos.front();
        QSlider* statusSlider = bars.status->ZoomSlider();
        EXPECT_EQ(ComboItems(combo), ConvertedLevels(em));
        EXPECT_TRUE(statusSlider->isEnabled());
        EXPECT_TRUE(bars.view->Slider()->isEnabled());

        // Each level the view takes shows alike in the box, both sliders and the label.
        for (const int level : KvZoomTable::kLevels) {
            view->ZoomAtPoint(KvZoomTable::Converted(level, em) / 100.0, true, 0, 0);
            s.Update();
            const int shown = int(view->Zoom() * 100 + 0.000001);
            const int position = KvZoomTable::ZoomToSlider(shown, em);
            EXPECT_EQ(combo->currentText(), QStringLiteral("%1%").arg(shown)) << level;
            EXPECT_EQ(CSliderButton::GetPos(33411), position) << level;
            EXPECT_EQ(statusSlider->value(), position) << level;
            EXPECT_EQ(bars.status->ZoomLabel()->text(), QStringLiteral("%1%").arg(shown)) << level;
            EXPECT_GE(position, 0);
            EXPECT_LE(position, KvZoomTable::kSliderMax);
        }

        // Moving the status-bar slider zooms the view; the box and the tool-bar slider follow.
        statusSlider->setValue(60);
        statusSlider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCoreApplication::processEvents();
        s.Update();
        const int zoomed = KvZoomTable::SliderToZoom(61, em);
        if (zoomed > 0) {
            EXPECT_EQ(int(view->Zoom() * 100 + 0.000001), zoomed);
            EXPECT_EQ(combo->currentText(), QStringLiteral("%1%").arg(zoomed));
        }
        EXPECT_EQ(bars.status->ZoomLabel()->text(), QStringLiteral("%1%").arg(zoomed));

        // Choosing a level in the box zooms the view.
        combo->setCurrentIndex(8);
        emit combo->textActivated(combo->itemText(8));
        s.Update();
        const int chosen = KvZoomTable::Converted(KvZoomTable::kLevels[8], em);
        if (chosen > 0) {
            EXPECT_EQ(int(view->Zoom() * 100 + 0.000001), chosen);
        }

    }
}

// The zoom label names the edit window's zoom and nothing once no edit window is left;
// the next window's zoom shows again even when it is the same. The coordinates go when
// the pointer leaves the edit window.
TEST(Bars, TheZoomLabelAndTheCoordinatesShowOnlyWhatIsThere)
{
    BarsShell s;
    ASSERT_NE(s.app.OpenDocumentFile(FontWithUnitsPerEm(1000)), nullptr);
    CKanvelView* view = s.View();
    ASSERT_NE(view, nullptr);
    s.frame->show();
    s.Update();
    CMeterStatusBar* bar = s.Bars().status;
    const QString zoom = QStringLiteral("%1%").arg(int(view->Zoom() * 100 + 0.000001));
    EXPECT_EQ(bar->ZoomLabel()->text(), zoom);

    QTest::mouseMove(view->viewport(), view->viewport()->rect().center());
    s.frame->SetStatusPaneTexts(QStringLiteral("X=1"), QStringLiteral("Y=2"));   // as a move shows them
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view->viewport(), &leave);
    EXPECT_TRUE(bar->PaneLabel(2)->text().isEmpty());
    EXPECT_TRUE(bar->PaneLabel(3)->text().isEmpty());

    QMdiSubWindow* sub = s.frame->MdiClient()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    sub->close();
    shelltest::Shell::Settle();
    s.Update();
    EXPECT_TRUE(bar->ZoomLabel()->text().isEmpty());
    EXPECT_FALSE(bar->ZoomLabel()->isEnabled());

    ASSERT_NE(s.app.OpenDocumentFile(FontWithUnitsPerEm(1000)), nullptr);
    shelltest::Shell::Settle();
    s.Update();
    ASSERT_NE(s.View(), nullptr);
    EXPECT_EQ(bar->ZoomLabel()->text(), QStringLiteral("%1%").arg(int(s.View()->Zoom() * 100 + 0.000001)));
    EXPECT_TRUE(bar->ZoomLabel()->isEnabled());
}

// A zoom typed into the box and Enter: the view zooms, the keyboard goes back to the
// edit window, and the box shows the zooms that follow.
TEST(Bars, AZoomTypedIntoTheBoxGivesTheKeyboardBackToTheView)
{
    BarsShell s;
    ASSERT_NE(s.app.OpenDocumentFile(FontWithUnitsPerEm(1000)), nullptr);
    CKanvelView* view = s.View();
    ASSERT_NE(view, nullptr);
    s.frame->show();
    QApplication::setActiveWindow(s.frame);
    s.Update();
    QComboBox* combo = s.Bars().view->Combo()->Combos().front();
    combo->lineEdit()->setFocus();
    ASSERT_TRUE(combo->lineEdit()->hasFocus());
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("777%"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    s.Update();
    EXPECT_EQ(int(view->Zoom() * 100 + 0.000001), 777);
    EXPECT_FALSE(combo->lineEdit()->hasFocus());
    EXPECT_TRUE(view->hasFocus());
    view->ZoomAtPoint(0.12, true, 0, 0);
    s.Update();
    EXPECT_EQ(combo->currentText(), QStringLiteral("12%"));
}

TEST(Bars, ButtonsAreTheCommandsActionsWithImagesAndTips)
{
    BarsShell s;
    KvMainFrameBars bars = s.Bars();
    ASSERT_NE(bars.main, nullptr);
    ASSERT_NE(bars.draw1, nullptr);
    ASSERT_NE(bars.status, nullptr);
    EXPECT_EQ(bars.Docked().size(), 6u);

    // A button is the registry's action: its state follows the update handlers.
    QToolButton* open = bars.main->ButtonOf(kFileOpen);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->defaultAction(), s.app.Commands().FindAction(kFileOpen));
    s.Update();
    EXPECT_TRUE(open->isEnabled());
    QToolButton* select = bars.draw1->ButtonOf(32773);
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(select->isEnabled());   // no outline window: nobody answers the tool
    EXPECT_EQ(select->toolTip(), QStringLiteral("選択"));
    EXPECT_EQ(s.app.Commands().FindAction(32818)->statusTip(), QStringLiteral("長方形（ShiftｷｰONで正方形）を描画"));
    EXPECT_EQ(bars.view->ButtonOf(kViewOtherNew)->toolTip(), QStringLiteral("他の文字：別ウィンドウ"));
    EXPECT_EQ(s.app.Commands().FindAction(kFileOpen)->toolTip(), QStringLiteral("開く"));
    EXPECT_EQ(bars.main->ButtonOf(kFileOpen)->toolTip(), QStringLiteral("開く"));

    // The buttons shown only on request stand hidden in their bars.
    for (const int id : OptionalToolBarButtons(kvcmd::kIdwFileToolBar)) {
        EXPECT_FALSE(bars.file->IsOptionalButtonShown(id)) << id;
        const QToolButton* b = bars.file->ButtonOf(id);
        EXPECT_TRUE(!b || !b->isVisible()) << id;
    }
    EXPECT_FALSE(bars.main->IsOptionalButtonShown(kMacroDialog));

    // Every button has its own picture at the four sizes.
    for (const int windowId : {kvcmd::kIdwMainToolBar, kvcmd::kIdwFileToolBar, kvcmd::kIdwEditToolBar, kvcmd::kIdwViewToolBar, kvcmd::kIdwDrawToolBar1,
                               kvcmd::kIdwDrawToolBar2, kvcmd::kIdwSubToolBar1, kvcmd::kIdwSubToolBar2}) {
        for (const int id : ToolBarButtons(windowId)) {
            const bool plugin = (id >= kFilterFirst && id < kFilterFirst + 10)
                                || (id >= kExternalToolFirst && id < kExternalToolFirst + 3);
            if (id <= 0 || plugin)
                continue;   // plug-ins and outside tools get numbered tiles
            EXPECT_TRUE(HasToolbarImage(id)) << id;
        }
    }
    for (const int kind : {0, 1, 2, 3}) {
        const int size = ToolbarImageSize(kind);
        const QImage image = DrawToolbarImage(32818, size);
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_NE(image, DrawToolbarImage(32820, size));
    }
    EXPECT_EQ(ToolbarImageSize(0), 16);
    EXPECT_EQ(ToolbarImageSize(3), 48);

    // The character buttons drop their menus down; the items are made as they open.
    QToolButton* other = bars.view->ButtonOf(kViewOtherNew);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->menu(), nullptr);
    emit other->menu()->aboutToShow();
    ASSERT_EQ(other->menu()->actions().size(), 1);
    EXPECT_EQ(other->menu()->actions().front()->text(), QStringLiteral("（なし）"));
    SetCharacterMenuBuilder([](int id, QMenu* menu) { menu->addAction(QStringLiteral("Unicode: %1").arg(id)); });
    emit other->menu()->aboutToShow();
    ASSERT_EQ(other->menu()->actions().size(), 1);
    EXPECT_EQ(other->menu()->actions().front()->text(), QStringLiteral("Unicode: 33155"));
    SetCharacterMenuBuilder({});
}

TEST(Bars, DrawingBarCornerFloatsTheShapePalette)
{
    // The hot corner is the last two fifths of the width and of the height.
    EXPECT_EQ(DropDownHotArea(QRect(0, 0, 25, 25)), QRect(QPoint(15, 15), QPoint(24, 24)));
    EXPECT_EQ(DropDownHotArea(QRect(10, 20, 23, 22)), QRect(QPoint(10 + 23 - 8, 20 + 22 - 8), QPoint(32, 41)));

    BarsShell s;
    KvMainFrameBars bars = s.Bars();
    std::vector<int> ran;
    // The drawing tools belong to the outline view; a target stands in for it here.
    struct Tools : KvCommandMap {
        explicit Tools(std::vector<int>& ran)
        {
            for (const int id : {32818, 32820, 32821})
                On(id, [&ran, id] { ran.push_back(id); });
        }
    } tools(ran);
    const auto previous = CommandRouter().SetChainProvider([&tools] { return KvCommandRouter::Chain{&tools}; });
    s.Update();

    QToolButton* rect = bars.draw1->ButtonOf(32818);
    ASSERT_NE(rect, nullptr);
    ASSERT_TRUE(rect->isEnabled());
    const QRect r = rect->rect();
    // A press in the upper-left part is a plain click.
    QTest::mouseClick(rect, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(ran, std::vector<int>{32818});
    EXPECT_FALSE(bars.sub1->isVisible());
    // A press in the lower-right corner runs the command and floats the palette there.
    ran.clear();
    QTest::mousePress(rect, Qt::LeftButton, {}, QPoint(r.width() - 2, r.height() - 2));
    EXPECT_EQ(ran, std::vector<int>{32818});
    EXPECT_TRUE(bars.sub1->isVisible());
    EXPECT_FALSE(bars.sub2->isVisible());
    EXPECT_EQ(bars.sub1->Columns(), 4);
    EXPECT_EQ(bars.sub1->Buttons().size(), 8u);
    // Its size: four buttons a row, two rows.
    const QSize button = bars.sub1->Buttons().front()->size();
    EXPECT_EQ(bars.sub1->sizeHint(), QSize(button.width() * 4 + 4, button.height() * 2 + 4));

    // A click on a disabled button of the palette (no target answers the directions)
    // hides it, as does a click on its empty part.
    QToolButton* direction = bars.sub1->Buttons().front();
    ASSERT_FALSE(direction->isEnabled());
    QTest::mouseClick(direction, Qt::LeftButton);
    EXPECT_FALSE(bars.sub1->isVisible());
    bars.sub1->FloatAt(QPoint(50, 50));
    QTest::mouseClick(bars.sub1, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(bars.sub1->isVisible());

    // The ellipse corner floats the other palette; a straight line floats none.
    QToolButton* ellipse = bars.draw1->ButtonOf(32820);
    QTest::mousePress(ellipse, Qt::LeftButton, {}, QPoint(ellipse->width() - 2, ellipse->height() - 2));
    EXPECT_TRUE(bars.sub2->isVisible());
    bars.sub2->hide();
    QToolButton* line = bars.draw1->ButtonOf(32821);
    ran.clear();
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(line->width() - 2, line->height() - 2));
    EXPECT_EQ(ran, std::vector<int>{32821});
    EXPECT_FALSE(bars.sub1->isVisible() || bars.sub2->isVisible());
    CommandRouter().SetChainProvider(previous);
}

// The buttons of both shape palettes put their prompts in the main window's status
// bar when the pointer is on them, as the buttons of the bars do.
TEST(Bars, ShapePaletteButtonsShowTheirPromptsInTheStatusBar)
{
    BarsShell s;
    KvMainFrameBars bars = s.Bars();
    struct Directions : KvCommandMap {
        Directions()
        {
            for (const int id : {32869, 32868})
                On(id, [] {});
        }
    } directions;
    const auto previous = CommandRouter().SetChainProvider([&directions] { return KvCommandRouter::Chain{&directions}; });
    s.Update();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.frame));
    // A button an earlier press left held would keep the pointer with that press's window.
    if (QApplication::mouseButtons() != Qt::NoButton)
        QTest::mouseRelease(s.frame, Qt::LeftButton, {}, QPoint(1, 1));
    const std::pair<CSubToolBar*, QString> cases[] = {{bars.sub1, QStringLiteral("時計回りに長方形を描画")},
                                                      {bars.sub2, QStringLiteral("時計回りに楕円を描画")}};
    for (const auto& [palette, prompt] : cases) {
        // Beside the frame, so that the pointer meets the palette and nothing under it.
        palette->FloatAt(s.frame->frameGeometry().topRight() + QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(palette));
        QToolButton* button = palette->Buttons().front();
        // The pointer comes from the palette's edge onto the button.
        QTest::mouseMove(palette, QPoint(1, 1));
        QTest::mouseMove(button, button->rect().center());
        QApplication::processEvents();
        EXPECT_TRUE(button->underMouse());
        EXPECT_EQ(s.frame->statusBar()->currentMessage(), prompt);
        palette->hide();
    }
    CommandRouter().SetChainProvider(previous);
}

TEST(Bars, SliderCopiesShowOneValueAndOnlyTheMovedOneReports)
{
    std::vector<int> notified;
    CSliderButton::SetNotifier([&notified](int id) { notified.push_back(id); });
    {
        EXPECT_EQ(CSliderButton::GetPos(4242), -1);   // no slider has a control yet
        QWidget window;
        KvToolBar a(QStringLiteral("a"), {}, &window);
        KvToolBar b(QStringLiteral("b"), {}, &window);
        CSliderButton one(4242, 0);
        a.addAction(&one);
        CSliderButton two(4242, 0);
        b.addAction(&two);
        one.SetRange(0, 140);
        EXPECT_EQ(two.RangeMax(), 140);   // the range reached the other copy
        window.show();
        auto* sliderA = qobject_cast<QSlider*>(a.widgetForAction(&one));
        auto* sliderB = qobject_cast<QSlider*>(b.widgetForAction(&two));
        ASSERT_NE(sliderA, nullptr);
        ASSERT_NE(sliderB, nullptr);
        EXPECT_EQ(sliderA->width(), CSliderButton::kDefaultWidth);
        EXPECT_EQ(sliderA->height(), CSliderButton::kHeight);

        sliderB->setFocus();
        QTest::keyClick(sliderB, Qt::Key_Right);
        QCoreApplication::processEvents();
        EXPECT_EQ(sliderA->value(), sliderB->value());
        EXPECT_EQ(sliderB->value(), 1);
        EXPECT_EQ(notified, std::vector<int>{4242});
        EXPECT_EQ(CSliderButton::GetPos(4242), 1);

        notified.clear();
        CSliderButton::SetPos(4242, 30);   // set by the program: no report
        EXPECT_EQ(sliderA->value(), 30);
        EXPECT_EQ(sliderB->value(), 30);
        EXPECT_TRUE(notified.empty());
    }
    CSliderButton::SetNotifier({});
}

TEST(Bars, ToolTipsShowOnlyWhileTheirWindowsAreActive)
{
    QWidget frame, main, other, dialog(&main, Qt::Dialog);
    EXPECT_TRUE(ToolTipAllowed(KvToolTipRule::A, &frame, &frame, &main, nullptr));
    EXPECT_TRUE(ToolTipAllowed(KvToolTipRule::A, &main, &frame, &main, nullptr));
    EXPECT_TRUE(ToolTipAllowed(KvToolTipRule::A, &dialog, &frame, &main, nullptr));   // a window of the main frame
    EXPECT_FALSE(ToolTipAllowed(KvToolTipRule::B, &main, &frame, &main, nullptr));
    EXPECT_FALSE(ToolTipAllowed(KvToolTipRule::A, &other, &frame, &main, nullptr));
    EXPECT_FALSE(ToolTipAllowed(KvToolTipRule::A, nullptr, &frame, &main, nullptr));   // another program active
    // A window made without a parent that the main frame owns (the character table).
    QWidget table;
    EXPECT_FALSE(ToolTipAllowed(KvToolTipRule::A, &table, &frame, &main, nullptr));
    SetOwnerWindow(table, &main);
    EXPECT_TRUE(ToolTipAllowed(KvToolTipRule::A, &table, &main, &main, nullptr));
    EXPECT_FALSE(ToolTipAllowed(KvToolTipRule::B, &table, &frame, &main, nullptr));
    {
        QWidget gone;
        SetOwnerWindow(table, &gone);
    }
    EXPECT_FALSE(ToolTipAllowed(KvToolTipRule::A, &table, &frame, &main, nullptr));
}

TEST(Bars, StatusBarProgressAndZoomLabel)
{
    // The pane layout of the progress protocol.
    KvStatusPaneLayout idle{{200, 300, 50, 50}, {true, false, false, false}};
    const auto start = StatusProgressLayout(0, idle);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->widths[0], 150);
    EXPECT_FALSE(start->stretch[0]);
    EXPECT_EQ(start->widths[1], 0);
    EXPECT_EQ(start->widths[2], 0);
    EXPECT_TRUE(start->stretch[3]);
    EXPECT_EQ(start->widths[3], 200 + 300 + 50 - 150);
    const auto end = StatusProgressLayout(-1, *start);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->stretch[0]);
    EXPECT_EQ(end->widths[1], 300);
    EXPECT_EQ(end->widths[3], 50);
    EXPECT_FALSE(end->stretch[3]);
    EXPECT_FALSE(StatusProgressLayout(5, idle));

    BarsShell s;
    CMeterStatusBar* bar = s.Bars().status;
    EXPECT_FALSE(bar->ZoomSlider()->isEnabled());   // no font
    EXPECT_TRUE(bar->ZoomLabel()->text().isEmpty());   // no zoom to name, not a lone "%"
    s.frame->SetStatusProgress(0, 0, QStringLiteral("読み込み中..."));
    EXPECT_TRUE(bar->IsMeterShown());
    EXPECT_FALSE(bar->Pane(1)->isVisible());
    EXPECT_EQ(bar->PaneLabel(0)->text(), QStringLiteral("読み込み中..."));
    s.frame->SetStatusProgress(1, 250, QString());
    EXPECT_EQ(bar->Meter()->value(), 100);
    s.frame->SetStatusProgress(1, 40, QString());
    EXPECT_EQ(bar->Meter()->value(), 40);
    s.frame->SetStatusProgress(-1, 0, QString());
    EXPECT_FALSE(bar->IsMeterShown());
    EXPECT_TRUE(bar->Pane(1)->isVisible());
    EXPECT_TRUE(bar->PaneLabel(0)->text().isEmpty());

    // The zoom shown without a font changes nothing.
    bar->SetZoomPercent(120);
    EXPECT_TRUE(bar->ZoomLabel()->text().isEmpty());
}

TEST(Bars, ZoomSliderArithmeticBeyond8192UnitsPerEm)
{
    // Above 8192 units per em neighbouring levels convert to one value: the position
    // is that of the level, never a division by zero.
    for (const int em : {8193, 16384, 65535}) {
        for (int z = 0; z <= 200; ++z) {
            const int p = KvZoomTable::ZoomToSlider(z, em);
            EXPECT_GE(p, 0);
            EXPECT_LE(p, KvZoomTable::kSliderMax);
        }
    }
    KvZoomSliderLogic logic;
    EXPECT_FALSE(logic.OnZoomShown(2, 0));       // no font
    EXPECT_EQ(logic.OnZoomShown(2, 16384), KvZoomTable::ZoomToSlider(2, 16384));
    EXPECT_FALSE(logic.OnZoomShown(2, 16384));   // the one shown last

    // unitsPerEm 256: position 15 is 116 %; 116 % goes back to 15.
    KvZoomSliderLogic at256;
    const auto apply = at256.OnScroll(15, KvZoomSliderLogic::Code::Track, 256);
    ASSERT_TRUE(apply);
    EXPECT_EQ(apply->zoom, 116);
    EXPECT_DOUBLE_EQ(apply->dragStart, 1.16);
    EXPECT_FALSE(apply->endTrack);
    const auto endDrag = at256.OnScroll(20, KvZoomSliderLogic::Code::EndTrack, 256);
    ASSERT_TRUE(endDrag);
    EXPECT_DOUBLE_EQ(endDrag->dragStart, 1.16);   // the drag's start is kept to its end
    EXPECT_TRUE(endDrag->endTrack);
    EXPECT_EQ(at256.DragStartZoom(), 0);
    // A page step starts its drag at the zoom shown before it.
    const auto page = at256.OnScroll(30, KvZoomSliderLogic::Code::Page, 256);
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(page->dragStart, endDrag->zoom / 100.0);
    KvZoomSliderLogic back;
    EXPECT_EQ(back.OnZoomShown(116, 256), 15);
    EXPECT_FALSE(back.OnScroll(3, KvZoomSliderLogic::Code::Line, 0));   // no font, nothing
}

TEST(Bars, OptionalButtonsShowOnRequestAndAreKeptInTheSettings)
{
    {
        BarsShell s;
        KvMainFrameBars bars = s.Bars();
        // Every bar holds the buttons of its list, all hidden at first.
        for (QToolBar* bar : bars.Docked()) {
            auto* kv = qobject_cast<KvToolBar*>(bar);
            ASSERT_NE(kv, nullptr);
            const std::vector<int> expected = OptionalToolBarButtons(kv->WindowId());
            EXPECT_EQ(kv->OptionalButtons(), expected) << kv->WindowId();
            for (const int id : expected)
                EXPECT_FALSE(kv->IsOptionalButtonShown(id));
        }

        // The list names the buttons as the add-or-remove list does; filter and tool
        // slots with nothing behind them are not offered.
        QMenu list;
        bars.file->FillButtonsMenu(&list);
        QStringList texts;
        for (QAction* a : list.actions()) {
            if (!a->isSeparator())
                texts << a->text();
        }
        EXPECT_TRUE(texts.contains(QStringLiteral("インポート：CSVファイル")));
        EXPECT_TRUE(texts.contains(QStringLiteral("エクスポート：1文字Webフォント")));
        EXPECT_EQ(texts.back(), QStringLiteral("ツール バーのリセット(&R)"));
        EXPECT_EQ(OptionalButtonLabel(kFilterFirst + 1, {QStringLiteral("太字"), QStringLiteral("白抜き")}, {}, {}),
                  QStringLiteral("フィルタ2(白抜き)"));
        EXPECT_EQ(OptionalButtonLabel(kFilterFirst + 2, {QStringLiteral("太字"), QStringLiteral("白抜き")}, {}, {}),
                  QString());
        EXPECT_EQ(OptionalButtonLabel(kExternalToolFirst, {}, {QStringLiteral("メモ帳")}, {}),
                  QStringLiteral("ツール1(メモ帳)"));
        EXPECT_EQ(OptionalButtonLabel(kExternalToolFirst + 1, {}, {QStringLiteral("メモ帳")}, {}), QString());
        EXPECT_EQ(OptionalButtonLabel(kFilterSettings, {}, {}, {}), QStringLiteral("フィルタ：環境設定..."));

        // Showing one from the list puts it on the bar; its click runs its command, and
        // the command's action keeps its place in the menus.
        QAction* csv = nullptr;
        for (QAction* a : list.actions()) {
            if (a->objectName().toInt() == kFileImportCsv)
                csv = a;
        }
        ASSERT_NE(csv, nullptr);
        csv->trigger();
        EXPECT_TRUE(bars.file->IsOptionalButtonShown(kFileImportCsv));
        QToolButton* button = bars.file->ButtonOf(kFileImportCsv);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->defaultAction()->isVisible());
        EXPECT_NE(button->defaultAction(), s.app.Commands().FindAction(kFileImportCsv));
        EXPECT_TRUE(s.app.Commands().FindAction(kFileImportCsv)->isVisible());
        s.Update();
        EXPECT_EQ(button->isEnabled(), s.app.Commands().FindAction(kFileImportCsv)->isEnabled());
        bars.main->ShowOptionalButton(kRunCharMap, true);
        QToolButton* charMap = bars.main->ButtonOf(kRunCharMap);
        ASSERT_NE(charMap, nullptr);
        s.Update();
        EXPECT_TRUE(charMap->isEnabled());
        QSignalSpy ran(s.app.Commands().FindAction(kRunCharMap), &QAction::triggered);
        charMap->click();
        EXPECT_EQ(ran.size(), 1);

        // Kept with the window's placement; a reset hides them again.
        s.frame->close();
        EXPECT_TRUE(bars.file->IsOptionalButtonShown(kFileImportCsv));
        s.frame->HideOptionalButtons();
        EXPECT_FALSE(bars.file->IsOptionalButtonShown(kFileImportCsv));
    }
    {
        // The next start shows what the user had shown.
        BarsShell s;
        s.frame->LoadBarState();
        KvMainFrameBars bars = s.Bars();
        EXPECT_TRUE(bars.file->IsOptionalButtonShown(kFileImportCsv));
        EXPECT_TRUE(bars.main->IsOptionalButtonShown(kRunCharMap));
        EXPECT_FALSE(bars.main->IsOptionalButtonShown(kMacroDialog));
        bars.file->HideOptionalButtons();
        EXPECT_FALSE(bars.file->IsOptionalButtonShown(kFileImportCsv));
        // A separator never stands at an edge or beside another one.
        for (QToolBar* bar : bars.Docked()) {
            bool lastVisibleWasSeparator = true;
            for (QAction* a : bar->actions()) {
                if (!a->isVisible())
                    continue;
                if (a->isSeparator()) {
                    EXPECT_FALSE(lastVisibleWasSeparator) << bar->objectName().toStdString();
                }
                lastVisibleWasSeparator = a->isSeparator();
            }
            EXPECT_FALSE(lastVisibleWasSeparator) << bar->objectName().toStdString();
        }
        // A damaged saved state changes nothing.
        RegWriteString(QStringLiteral("FrameWindow"), QStringLiteral("ToolBarState"), QStringLiteral("@@not base64"));
        RegWriteString(QStringLiteral("FrameWindow"), QStringLiteral("ToolBarButtons"),
                       QStringLiteral("x,359,359:abc,1:2,359:32838"));
        s.frame->LoadBarState();
        EXPECT_TRUE(bars.file->IsOptionalButtonShown(kFileImportCsv));
        EXPECT_TRUE(bars.main->isVisible());
    }
}

TEST(Bars, SubitemBarPlacesItsWindowBelowTheRows)
{
    // Five buttons of 24 x 22 in rows of two: three rows; the window one margin below.
    KvSubitemLayout l = SubitemToolBarLayout(QSize(100, 200), QSize(24, 22), 5, 7, 5, 65);
    ASSERT_EQ(l.buttons.size(), 5u);
    EXPECT_EQ(l.buttons[0], QRect(7, 5, 24, 22));
    EXPECT_EQ(l.buttons[1], QRect(31, 5, 24, 22));
    EXPECT_EQ(l.buttons[4], QRect(7, 49, 24, 22));
    EXPECT_EQ(l.subitem, QRect(7, 5 + 66 + 5, 86, 65));
    EXPECT_EQ(l.size, QSize(2 * 24 + 14, 65 + 10 + 3 * 22));
    // Rows that reach the bottom leave no room: an empty rectangle.
    EXPECT_TRUE(SubitemToolBarLayout(QSize(100, 71), QSize(24, 22), 5, 7, 5, 65).subitem.isEmpty());
    EXPECT_EQ(SubitemToolBarLayout(QSize(100, 50), QSize(24, 22), 0, 7, 5, 65).size, QSize(62, 75));

    QMainWindow window;
    auto* bar = new CSubitemToolBar(QStringLiteral("sub"), &window);
    window.addToolBar(Qt::LeftToolBarArea, bar);
    QAction a1(QStringLiteral("a")), a2(QStringLiteral("b")), a3(QStringLiteral("c"));
    a1.setObjectName(QStringLiteral("1"));
    for (QAction* a : {&a1, &a2, &a3})
        bar->AddCommand(a);
    auto* item = new QWidget;
    bar->SetSubitemWindow(item);
    window.resize(300, 400);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(item->objectName(), QStringLiteral("112"));
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->height(), bar->SubitemHeight());
    const QWidget* first = bar->findChild<QToolButton*>(QStringLiteral("1"));
    ASSERT_NE(first, nullptr);
    // Three buttons make two rows; the window stands one margin below them.
    EXPECT_EQ(first->geometry(), QRect(bar->MarginX(), bar->MarginY(), 24, 22));
    EXPECT_EQ(item->y(), bar->MarginY() + 2 * 22 + bar->MarginY());
}

TEST(Bars, CoordinatePanesHoldTheirLongestText)
{
    BarsShell s;
    CMeterStatusBar* status = s.Bars().status;
    s.frame->SetStatusPaneTexts(QStringLiteral("X=-32768"), QStringLiteral("Y=-32768"));
    QCoreApplication::processEvents();
    for (const int pane : {2, 3}) {
        QLabel* label = status->PaneLabel(pane);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << pane;
        EXPECT_GE(status->Pane(pane)->width(), 50);
    }
    // A longer reading widens its pane instead of being cut.
    const QString wide = QStringLiteral("X=-32768 (-32768)");
    s.frame->SetStatusPaneTexts(wide, QStringLiteral("Y=1"));
    QCoreApplication::processEvents();
    EXPECT_GE(status->PaneLabel(2)->width(), status->PaneLabel(2)->fontMetrics().horizontalAdvance(wide));
    // The progress protocol still takes the panes away and gives them back.
    status->SetStatusProgress(0, 0, QStringLiteral("保存中..."));
    EXPECT_FALSE(status->Pane(2)->isVisibleTo(status));
    status->SetStatusProgress(-1, 0, QString());
    EXPECT_TRUE(status->Pane(2)->isVisibleTo(status));
    EXPECT_GE(status->Pane(2)->width(), 50);
}

TEST(Bars, TheFrameRefillsTheZoomBoxAndTheCharacterMenus)
{
    BarsShell s;
    KvMainFrameBars bars = s.Bars();
    const std::vector<QComboBox*> combos = bars.view->Combo()->Combos();
    ASSERT_EQ(combos.size(), 1u);
    combos.front()->addItem(QStringLiteral("stale"));
    s.frame->RefreshZoomBox();
    EXPECT_EQ(combos.front()->count(), 0);

    // The character buttons list the history the selection dialogs keep.
    RegWriteDWORD(QStringLiteral("SelectOtherChar_Unicode"), QStringLiteral("CodeListHistrySize"), 2);
    RegWriteString(QStringLiteral("SelectOtherChar_Unicode"), QStringLiteral("CodeListHistry0"), QStringLiteral("3,6f22,0"));
    RegWriteString(QStringLiteral("SelectOtherChar_Unicode"), QStringLiteral("CodeListHistry1"),
                   QStringLiteral("1,889f,1"));
    QToolButton* same = bars.view->ButtonOf(kViewOtherSame);
    ASSERT_NE(same, nullptr);
    emit same->menu()->aboutToShow();
    QStringList items;
    for (QAction* a : same->menu()->actions())
        items << a->text() + QLatin1Char('=') + a->objectName();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Unicode: 6F22=33261"), QStringLiteral("SJIS: 889F  縦書き=33262")}));
    RegWriteDWORD(QStringLiteral("SelectOtherChar_Unicode"), QStringLiteral("CodeListHistrySize"), 0);
}

TEST(Bars, HelpOpensTheManualBesideTheProgram)
{
    const QString root = testenv::MakeTempDir(QStringLiteral("help"));
    const QString program = root + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/help")));
    EXPECT_EQ(FindHelpFile(program), QString());
    // The project's description is no manual: a build without its manual has none.
    ASSERT_TRUE(testfiles::WriteFile(root + QStringLiteral("/README.md"), "build steps"));
    ASSERT_TRUE(testfiles::WriteFile(program + QStringLiteral("/README.md"), "build steps"));
    EXPECT_EQ(FindHelpFile(program), QString());
    ASSERT_TRUE(testfiles::WriteFile(program + QStringLiteral("/help/index.html"), "<html></html>"));
    const QString page = FindHelpFile(program);
    EXPECT_TRUE(page.endsWith(QStringLiteral("/help/index.html")));
    EXPECT_EQ(HelpUrl(page, 0x10084).fragment(), QStringLiteral("hid-10084"));
    EXPECT_TRUE(HelpUrl(page, 0).fragment().isEmpty());
    EXPECT_TRUE(HelpUrl(root + QStringLiteral("/README.md"), 0x10084).fragment().isEmpty());
}
