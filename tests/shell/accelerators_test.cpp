// The keys of each window's menu in the real main frame: every accelerator the menu
// shows runs its own command and no other, also where another window's menu (still
// live on a tool bar button) or the child window's own menu uses the same key. The
// windows with keys of their own (the glyph preview's table, the character table's
// keys) reach their own handlers and none of the main frame's commands.

#include "shellfixture.h"

#include "bitmap/fontbitmapdoc.h"
#include "bitmap/monoraster.h"
#include "chartable/chartablewnd.h"
#include "chartable/glyphpreviewwnd.h"
#include "document/kanveldoc.h"
#include "document/toolwindows.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "platform/bytefile.h"
#include "platform/settingsstore.h"
#include "shell/chartablehost.h"
#include "shell/childframebmp.h"
#include "shell/childframeembbmp.h"
#include "shell/outlinewindows.h"
#include "shell/previewwndhost.h"
#include "require.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>

namespace {

QString WritePicture(const QString& dir)
{
    CDib dib(40, 30, 24);
    std::memset(dib.Bits(), 0xFF, dib.ImageSize());
    MemoryFile file;
    EXPECT_TRUE(dib.WriteBmp(file));
    const QString path = dir + QStringLiteral("/keys.bmp");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(file.Detach());
    return path;
}

void CollectMenuActions(const QList<QAction*>& actions, std::vector<QAction*>& out)
{
    for (QAction* a : actions) {
        if (QMenu* menu = a->menu())
            CollectMenuActions(menu->actions(), out);
        else if (!a->isSeparator())
            out.push_back(a);
    }
}

// Presses each key of the menu bar's commands in the active child window and checks
// that exactly that command's action fired. The commands themselves do not run: the
// registry's connection is cut, so that a key's dialog or file does not get in the way
// of the next key; what fires is what would have run. Returns the keys pressed.
int PressEveryAccelerator(shelltest::Shell& shell, const QString& window)
{
    KvCommandRegistry& registry = shell.app.Commands();
    registry.UpdateActions();
    std::vector<int> fired;
    const QList<QAction*> all = registry.findChildren<QAction*>();
    std::vector<QMetaObject::Connection> spies;
    for (QAction* a : all) {
        QObject::disconnect(a, &QAction::triggered, &registry, nullptr);
        spies.push_back(QObject::connect(a, &QAction::triggered, [&fired, a] { fired.push_back(a->data().toInt()); }));
    }
    std::vector<QAction*> items;
    CollectMenuActions(shell.frame->menuBar()->actions(), items);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : shell.frame;
    int pressed = 0;
    for (QAction* item : items) {
        const int id = item->data().toInt();
        for (const QKeySequence& key : item->shortcuts()) {
            SCOPED_TRACE(QStringLiteral("%1: %2 %3").arg(window, item->text(), key.toString()).toStdString());
            fired.clear();
            QTest::keySequence(target, key);
            QApplication::processEvents();
            ++pressed;
            if (item->isEnabled())
                EXPECT_EQ(fired, std::vector<int>{id});
            else
                EXPECT_TRUE(fired.empty());   // a disabled command's key is not another's
        }
    }
    for (const auto& c : spies)
        QObject::disconnect(c);
    return pressed;
}

// Records every main-frame command that fires while it lives, without running it.
struct MainCommandSpy {
    explicit MainCommandSpy(KvCommandRegistry& registry)
    {
        for (QAction* a : registry.findChildren<QAction*>()) {
            QObject::disconnect(a, &QAction::triggered, &registry, nullptr);
            spies.push_back(QObject::connect(a, &QAction::triggered, [this, a] { fired.push_back(a->data().toInt()); }));
        }
    }
    ~MainCommandSpy()
    {
        for (const auto& c : spies)
            QObject::disconnect(c);
    }
    std::vector<int> fired;
    std::vector<QMetaObject::Connection> spies;
};

const QString kKeysBitmapFontPath = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");

}   // namespace

TEST(Accelerators, EveryKeyOfEachWindowsMenuRunsItsOwnCommand)
{
    shelltest::Shell shell;
    shell.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.frame));
    ASSERT_NE(shell.OpenIpag(), nullptr);
    shell.Settle();

    // The outline window's table: 外字の作成 has its key.
    ASSERT_NE(shell.app.Commands().FindAction(kvcmd::kFileGaiji), nullptr);
    EXPECT_EQ(shell.app.Commands().FindAction(kvcmd::kFileGaiji)->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    EXPECT_GT(PressEveryAccelerator(shell, QStringLiteral("outline")), 20);

    // The picture's window: its Ctrl+O and Ctrl+W are its own, not 開く's nor the
    // child window menu's.
    KvDocTemplate* images = shell.app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
        131, QStringLiteral("\n\n\n\n.BMP\nKanvel.BmpDocument\nKanvel BmpDocument"),
        [] { return std::make_unique<CFontBitmapDoc>(); }));
    InstallBitmapFrameFactory(*images, shell.frame->MdiClient());
    ASSERT_NE(shell.frame->OpenImageDocument(WritePicture(testenv::MakeTempDir(QStringLiteral("keys")))), nullptr);
    shell.Settle();
    EXPECT_EQ(shell.app.Commands().FindAction(kvbmpcmd::kOpenBitmapFile)->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_TRUE(shell.app.Commands().FindAction(kvcmd::kFileOpen)->shortcuts().isEmpty());
    EXPECT_GT(PressEveryAccelerator(shell, QStringLiteral("image")), 10);

    // Back in the outline window 開く takes its key back.
    QMdiSubWindow* image = shell.frame->MdiClient()->activeSubWindow();
    auto* bmp = image ? qobject_cast<CChildFrameBmp*>(image->widget()) : nullptr;
    ASSERT_NE(bmp, nullptr);
    QTest::mouseClick(bmp->ImportButton(kvbmpcmd::kImportCancel), Qt::LeftButton);
    shell.Settle();
    EXPECT_EQ(shell.app.Commands().FindAction(kvcmd::kFileOpen)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
}

TEST(Accelerators, EveryKeyOfTheEmbeddedBitmapWindowsMenuRunsItsOwnCommand)
{
    KV_REQUIRE(QFileInfo::exists(kKeysBitmapFontPath)) << kKeysBitmapFontPath.toStdString() << " is not installed";
    shelltest::Shell shell;
    shell.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.frame));
    KvDocTemplate* bitmaps = shell.app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
        kTemplateEmbeddedBitmap, QString(), [] { return std::make_unique<KvEmbeddedBitmapDocument>(); }));
    const CChildFrame::EmbeddedBitmapOpener previous = CChildFrame::EmbeddedBitmapWindowKind().Get();
    InstallEmbeddedBitmapFrameFactory(*bitmaps, shell.frame->MdiClient());
    const QString copy = testenv::MakeTempDir(QStringLiteral("keys")) + QStringLiteral("/font.ttc");
    ASSERT_TRUE(QFile::copy(kKeysBitmapFontPath, copy));
    shell.host.m_memberAnswers.push_back(0);
    auto* font = dynamic_cast<KvFontDocument*>(shell.tmpl->OpenDocumentFile(copy));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, {0x6F22, 0, kCodeTypeUnicode, false}));
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewBitmapFontWindow));
    shell.Settle();
    QMdiSubWindow* sub = shell.frame->MdiClient()->activeSubWindow();
    auto* window = sub ? qobject_cast<CChildFrameEmbeddedBitmap*>(sub->widget()) : nullptr;
    ASSERT_NE(window, nullptr);
    // With a selection the edit keys are live, and each still runs only its own command.
    window->GetEditView()->setFocus();
    window->Editor().SelectAll();
    EXPECT_EQ(shell.app.Commands().FindAction(kvcmd::kEditSelectAll)->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    EXPECT_GE(PressEveryAccelerator(shell, QStringLiteral("embedded bitmap")), 8);

    shell.app.DocManager().CloseAllDocuments();
    shell.Settle();
    CChildFrame::EmbeddedBitmapWindowKind().Install(previous);
}

TEST(Accelerators, TheGlyphPreviewsKeysReachItsOwnHandlersAndNoMainCommand)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    QFile::remove(CGlyphPreviewView::DefaultFilePath());
    const KvToolWindowKinds before = ToolWindowKinds().Get();
    {
        shelltest::Shell shell;
        InstallPreviewWindowKind(shell.frame);
        KvFontDocument* font = shell.OpenIpag();
        ASSERT_NE(font, nullptr);
        font->Doc().m_bInstalledFont = 1;   // its own installed file: nothing to install for the preview
        ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewPreview));
        auto* host = dynamic_cast<KvPreviewWindow*>(font->Doc().m_pPreviewWnd.get());
        ASSERT_NE(host, nullptr);
        CGlyphPreviewWnd* wnd = host->Window();
        ASSERT_NE(wnd, nullptr);
        wnd->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(wnd));
        CGlyphPreviewView* view = wnd->View();
        view->setFocus();

        // Each key of the window's table from the same start: the four default frames,
        // the first selected and copied. What the handler leaves tells it ran.
        struct Key {
            int id;
            QKeySequence key;
            size_t frames;      // after the key
            int selected;
        };
        const Key keys[] = {
            {kvprevcmd::kCut, QKeySequence(QStringLiteral("Ctrl+X")), 3, 0},
            {kvprevcmd::kCopy, QKeySequence(QStringLiteral("Ctrl+C")), 4, 1},
            {kvprevcmd::kPaste, QKeySequence(QStringLiteral("Ctrl+V")), 5, 1},
            {kvprevcmd::kDelete, QKeySequence(Qt::Key_Delete), 3, 0},
            {kvprevcmd::kSelectAll, QKeySequence(QStringLiteral("Ctrl+A")), 4, 4},
            {kvprevcmd::kDeselectAll, QKeySequence(QStringLiteral("Ctrl+D")), 4, 0},
        };
        // The table is the window's whole key table.
        int withKeys = 0;
        for (QAction* a : wnd->findChildren<QAction*>())
            withKeys += a->shortcuts().isEmpty() ? 0 : 1;
        EXPECT_EQ(withKeys, int(std::size(keys)));

        MainCommandSpy main(shell.app.Commands());
        std::vector<int> fired;
        std::vector<QMetaObject::Connection> spies;
        for (QAction* a : wnd->findChildren<QAction*>())
            spies.push_back(QObject::connect(a, &QAction::triggered, [&fired, a] { fired.push_back(a->objectName().toInt()); }));
        for (const Key& k : keys) {
            SCOPED_TRACE(k.key.toString().toStdString());
            view->MakeDefaultFrames();
            ASSERT_EQ(view->Frames().size(), 4u);
            view->Frames()[0]->m_bSelected = true;
            view->CopyWaku();
            wnd->UpdateCommands();
            EXPECT_EQ(wnd->Action(k.id)->shortcut(), k.key);
            ASSERT_TRUE(wnd->Action(k.id)->isEnabled());
            fired.clear();
            QTest::keySequence(view, k.key);
            QApplication::processEvents();
            EXPECT_EQ(fired, std::vector<int>{k.id});
            EXPECT_EQ(view->Frames().size(), k.frames);
            EXPECT_EQ(view->SelectedCount(), k.selected);
        }
        EXPECT_TRUE(main.fired.empty());
        for (const auto& c : spies)
            QObject::disconnect(c);
        font->Doc().m_pPreviewWnd.reset();
        shell.Settle();
    }
    ToolWindowKinds().Install(before);
}

TEST(Accelerators, TheCharacterTablesKeysScrollItAndMFollowsTheEditWindow)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
    RegDeleteSection(QStringLiteral("CharTableWnd"));
    shelltest::Shell shell;
    KvFontDocument* font = shell.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, false, {0x4E00, 0, kCodeTypeUnicode, false}));
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kViewCharTable));
    CCharTableWnd* table = CurrentCharTable();
    ASSERT_NE(table, nullptr);
    table->resize(600, 400);
    shell.Settle();
    QWidget* grid = table->findChild<QWidget*>(QStringLiteral("grid"));
    ASSERT_NE(grid, nullptr);
    const int visible = table->VisibleRows();
    ASSERT_GT(visible, 1);
    const int last = table->Layout().Rows() - visible;
    ASSERT_GT(last, 2 * visible);
    int asked = 0;
    const auto activeChar = table->activeViewChar;
    table->activeViewChar = [&asked, activeChar](uint32_t& code, int32_t& kind) {
        ++asked;
        return activeChar(code, kind);
    };

    MainCommandSpy main(shell.app.Commands());
    // Each key of the table with the first row it leaves, from the row before it.
    const std::pair<Qt::Key, std::function<int(int)>> keys[] = {
        {Qt::Key_Home, [](int) { return 0; }},
        {Qt::Key_Down, [](int row) { return row + 1; }},
        {Qt::Key_PageDown, [visible](int row) { return row + visible; }},
        {Qt::Key_Up, [](int row) { return row - 1; }},
        {Qt::Key_PageUp, [visible](int row) { return std::max(0, row - visible); }},
        {Qt::Key_End, [last](int) { return last; }},
    };
    for (const auto& [key, expected] : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        const int before = table->FirstRow();
        QTest::keyClick(grid, key);
        EXPECT_EQ(table->FirstRow(), expected(before));
    }
    // M asks the active edit window for its character and scrolls back to it, as
    // choosing 一 in the table would (it is far from the table's end).
    table->SelectChar(0x4E00, kCodeTypeUnicode);
    const int shown = table->FirstRow();
    ASSERT_LT(shown, last);
    QTest::keyClick(grid, Qt::Key_End);
    QTest::keyClick(grid, Qt::Key_M);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(table->FirstRow(), shown);
    EXPECT_TRUE(main.fired.empty());
}
