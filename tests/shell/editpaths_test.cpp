// Edit commands reached the way the user reaches them in the real main frame and child
// frames: the point popup's 削除 on the point under the pointer, 数値入力 by a Ctrl
// double click on a point (or a plain one when the options ask for it), the mirror and
// centring keys of the drawing-tool menu, the status texts of the edit commands, and
// the character table's ヘルプ.

#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/viewpopup.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "platform/stringtable.h"
#include "shell/charopen.h"
#include "shell/chartablehost.h"
#include "shell/pluginlist.h"

#include "require.h"
#include "shellfixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace kvcmd;

// 口 of IPA Gothic in the active outline window of the real frames.
struct EditShell : shelltest::Shell {
    KvFontDocument* font = nullptr;

    bool OpenGlyph()
    {
        font = OpenIpag();
        if (!font || !OpenCharInEditor(*font, false, {0x53E3, 0, 3, false}))
            return false;
        Settle();
        return frame->ActiveOutlineView() != nullptr;
    }
    CKanvelView& View() const { return *frame->ActiveOutlineView(); }
};

} // namespace

TEST(EditPaths, ThePointPopupsDeleteRemovesThePointUnderItAsOneUndoStep)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    EditShell s;
    ASSERT_TRUE(s.OpenGlyph());
    CKanvelView& view = s.View();
    const std::vector<CGlyphPoint> before = view.CurrentChar().m_arrPoints;
    ASSERT_GE(before.size(), 4u);
    const int32_t undoBefore = view.ViewData().m_nUndoPos;

    // The popup chooses 削除 as a click would, if the item is enabled.
    bool offered = false;
    int shownMenu = 0;
    view.SetPopupRunner([&](QMenu& menu, int menuId, QPoint) {
        shownMenu = menuId;
        for (QAction* a : menu.actions()) {
            if (a->data().toInt() == kPopupDeletePoint)
                offered = a->isEnabled();
        }
        return kPopupDeletePoint;
    });
    const size_t target = 1;   // a point of the first contour, which has more than three
    const QPoint device = view.Mapping().FontToDevice(before[target].x, before[target].y) + QPoint(1, 1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, device, view.viewport()->mapToGlobal(device));
    QApplication::sendEvent(view.viewport(), &event);

    EXPECT_EQ(shownMenu, kPopupPoint);
    EXPECT_TRUE(offered);
    std::vector<CGlyphPoint> expected = before;
    expected.erase(expected.begin() + target);
    const std::vector<CGlyphPoint>& after = view.CurrentChar().m_arrPoints;
    ASSERT_EQ(after.size(), expected.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x, expected[i].x) << i;
        EXPECT_EQ(after[i].y, expected[i].y) << i;
    }
    EXPECT_TRUE(view.CurrentChar().m_bModified);
    EXPECT_EQ(view.ViewData().m_nUndoPos, undoBefore + 1);
    EXPECT_EQ(view.ViewData().m_arrUndo.size(), size_t(undoBefore) + 2);
    ASSERT_TRUE(CommandRouter().Execute(kEditUndo));
    EXPECT_EQ(view.CurrentChar().m_arrPoints, before);
}

// The character table draws a glyph open in an edit window as the window has it: an
// edit there, and its undo, show in the table at once, not when it is next activated.
// What shows is the grid's picture: the grid itself must be painted again (a repaint
// of the window around it leaves the grid as it was).
TEST(EditPaths, TheCharacterTableFollowsAnEditAndItsUndoAtOnce)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    EditShell s;
    ASSERT_TRUE(s.OpenGlyph());
    CKanvelView& view = s.View();
    ASSERT_TRUE(CommandRouter().Execute(kViewCharTable));
    CCharTableWnd* table = CurrentCharTable();
    ASSERT_NE(table, nullptr);
    QWidget* grid = table->findChild<QWidget*>(QStringLiteral("grid"));
    ASSERT_NE(grid, nullptr);
    table->SelectChar(0x53E3, kTableCodeUnicode);
    s.frame->activateWindow();
    EditShell::Settle();
    const QImage shown = table->BackBuffer();
    ASSERT_FALSE(shown.isNull());

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    grid->installEventFilter(&counter);

    // The point popup's 削除, as a right click chooses it.
    const std::vector<CGlyphPoint> before = view.CurrentChar().m_arrPoints;
    view.SetPopupRunner([](QMenu&, int, QPoint) { return kPopupDeletePoint; });
    const QPoint device = view.Mapping().FontToDevice(before[1].x, before[1].y) + QPoint(1, 1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, device, view.viewport()->mapToGlobal(device));
    QApplication::sendEvent(view.viewport(), &event);
    ASSERT_EQ(view.CurrentChar().m_arrPoints.size(), before.size() - 1);
    EditShell::Settle();
    EXPECT_GE(counter.paints, 1) << "the edit did not reach the grid";
    EXPECT_NE(table->BackBuffer(), shown) << "the grid still shows the glyph as it was";

    // 元に戻す from the menu.
    counter.paints = 0;
    s.app.Commands().Action(kEditUndo)->trigger();
    EditShell::Settle();
    ASSERT_EQ(view.CurrentChar().m_arrPoints, before);
    EXPECT_GE(counter.paints, 1) << "the undo did not reach the grid";
    EXPECT_EQ(table->BackBuffer(), shown) << "the grid does not show the glyph the undo brought back";

    // Input that changes no outline repaints nothing.
    counter.paints = 0;
    s.app.Commands().RequestUpdate();
    EditShell::Settle();
    EXPECT_EQ(counter.paints, 0);
    grid->removeEventFilter(&counter);
}

// A double click on a point with Ctrl held, or without it when the options' point
// double-click setting is 4, is the point popup's 数値入力 for that point: the dialog
// opens with its coordinates and what is typed there moves it, as one undo step; with
// the point table shown, the table's cell editor opens on the point's row instead.
TEST(EditPaths, ADoubleClickOnAPointOpensItsNumericInput)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    EditShell s;
    ASSERT_TRUE(s.OpenGlyph());
    CKanvelView& view = s.View();
    CKanvelDoc& doc = s.font->Doc();
    struct Case {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        int32_t pointMode;
    };
    const Case cases[] = {
        {"Ctrl double click", Qt::ControlModifier, 1},
        {"double click in mode 4", Qt::NoModifier, 4},
    };
    const size_t target = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.m_prefs.nPointDblClkMode = c.pointMode;
        const std::vector<CGlyphPoint> before = view.CurrentChar().m_arrPoints;
        ASSERT_GT(before.size(), target);
        const int32_t undoBefore = view.ViewData().m_nUndoPos;
        QString title;
        int shownX = 0, shownY = 0;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            auto* x = dialog->findChild<QLineEdit*>(QStringLiteral("1068"));
            auto* y = dialog->findChild<QLineEdit*>(QStringLiteral("1069"));
            if (x && y) {
                shownX = x->text().toInt();
                shownY = y->text().toInt();
                x->setText(QString::number(before[target].x + 11));
            }
            dialog->accept();
        });
        const QPointF device = view.Mapping().FontToDevice(before[target].x, before[target].y);
        QMouseEvent event(QEvent::MouseButtonDblClick, device, view.viewport()->mapToGlobal(device), Qt::LeftButton,
                          Qt::LeftButton, c.modifiers);
        QApplication::sendEvent(view.viewport(), &event);
        QCoreApplication::processEvents();
        EXPECT_EQ(title, QStringLiteral("数値入力"));
        EXPECT_EQ(shownX, before[target].x);
        EXPECT_EQ(shownY, before[target].y);
        const std::vector<CGlyphPoint>& after = view.CurrentChar().m_arrPoints;
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[target].x, before[target].x + 11);
        EXPECT_EQ(after[target].y, before[target].y);
        EXPECT_EQ(view.ViewData().m_nUndoPos, undoBefore + 1);
        EXPECT_TRUE(doc.IsModified());
    }

    // With the point table shown, its editor opens on the point's row.
    ASSERT_TRUE(CommandRouter().Execute(kViewPointTable));
    CChildFrame* child = s.Active();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->IsGridShown());
    doc.m_prefs.nPointDblClkMode = 1;
    const CGlyphPoint& p = view.CurrentChar().m_arrPoints[target];
    const QPointF device = view.Mapping().FontToDevice(p.x, p.y);
    QMouseEvent event(QEvent::MouseButtonDblClick, device, view.viewport()->mapToGlobal(device), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(view.viewport(), &event);
    EXPECT_TRUE(child->IsGridCellEditing());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(EditPaths, TheMirrorAndCentringKeysActOnTheSelection)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    EditShell s;
    ASSERT_TRUE(s.OpenGlyph());
    s.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.frame));
    CKanvelView& view = s.View();
    view.setFocus();
    // Off centre, so that centring has something to do, and all of it selected.
    for (CGlyphPoint& p : view.CurrentChar().m_arrPoints) {
        p.x = int16_t(p.x + 37);
        p.y = int16_t(p.y + 23);
    }
    ASSERT_TRUE(CommandRouter().Execute(kEditSelectAll));
    view.PushUndoSnapshot(view.CurrentChar());
    const std::vector<CGlyphPoint> before = view.CurrentChar().m_arrPoints;

    const std::pair<int, Qt::Key> keys[] = {
        {kMirrorLeftRight, Qt::Key_V},
        {kMirrorTopBottom, Qt::Key_W},
        {kCenterHorizontally, Qt::Key_X},
        {kCenterVertically, Qt::Key_Y},
    };
    for (const auto& [id, key] : keys) {
        SCOPED_TRACE(id);
        s.app.Commands().UpdateActions();
        const int32_t undoBefore = view.ViewData().m_nUndoPos;
        QTest::keyClick(&view, key, Qt::ControlModifier | Qt::ShiftModifier);
        const std::vector<CGlyphPoint> byKey = view.CurrentChar().m_arrPoints;
        EXPECT_NE(byKey, before);
        EXPECT_EQ(view.ViewData().m_nUndoPos, undoBefore + 1);
        EXPECT_EQ(view.ViewData().m_arrUndo.size(), size_t(undoBefore) + 2);
        // The key did what the command does.
        ASSERT_TRUE(CommandRouter().Execute(kEditUndo));
        ASSERT_EQ(view.CurrentChar().m_arrPoints, before);
        ASSERT_TRUE(CommandRouter().Execute(id));
        EXPECT_EQ(view.CurrentChar().m_arrPoints, byKey);
        ASSERT_TRUE(CommandRouter().Execute(kEditUndo));
        ASSERT_EQ(view.CurrentChar().m_arrPoints, before);
    }

    // Left-right mirroring about the transform centre, as its key gives it.
    const int32_t cx = view.ViewData().m_nTransformCenterX;
    s.app.Commands().UpdateActions();
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    std::vector<std::pair<int, int>> mirrored, got;
    for (const CGlyphPoint& p : before)
        mirrored.emplace_back(int16_t(2 * cx - p.x), p.y);
    for (const CGlyphPoint& p : view.CurrentChar().m_arrPoints)
        got.emplace_back(p.x, p.y);
    std::sort(mirrored.begin(), mirrored.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, mirrored);
}

TEST(EditPaths, TheEditCommandsHaveTheirStatusTexts)
{
    const std::pair<int, const char*> texts[] = {
        {57642, "すべての制御点を選択\nすべて選択"},
        {32834, "選択を解除\n選択解除"},
        {32793, "選択されている制御点を削除\n削除"},
        {57643, "直前に行った動作を元に戻す\n元に戻す"},
        {57644, "直前に行った動作をやり直す\nやり直し"},
        {32808, "この点を削除"},
    };
    for (const auto& [id, text] : texts)
        EXPECT_EQ(KvLoadString(id), QString::fromUtf8(text)) << id;
}

TEST(EditPaths, TheCharacterTablesHelpOpensTheHelp)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    // Beside the test program there is no manual, so the help says it cannot start:
    // that message shows the request reached the program's help.
    if (!FindHelpFile(KvPluginList::ProgramFolder()).isEmpty())
        GTEST_SKIP() << "a manual lies beside the test program";
    EditShell s;
    ASSERT_NE(s.OpenIpag(), nullptr);
    ASSERT_TRUE(CommandRouter().Execute(kViewCharTable));
    CCharTableWnd* table = s.frame->CharTableWnd();
    ASSERT_NE(table, nullptr);
    auto* menuButton = table->findChild<QToolButton*>(QStringLiteral("1371"));
    ASSERT_NE(menuButton, nullptr);

    // The window menu opens from its button; ヘルプ, its last item, is chosen.
    bool offered = false;
    QTimer::singleShot(0, [&offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* help = menu->actions().back();
        EXPECT_EQ(help->objectName(), QStringLiteral("57670"));
        offered = help->isEnabled();
        if (!offered) {
            menu->close();
            return;
        }
        menu->setActiveAction(help);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    menuButton->click();
    EXPECT_TRUE(offered);
    ASSERT_EQ(s.host.m_messages.size(), 1u);
    EXPECT_EQ(s.host.m_messages.front().text, QStringLiteral("ヘルプを起動できませんでした。\n原因：ヘルプのファイルがインストールされていません。"));
}
