// The keys of each window's menu in the real main frame: every accelerator the menu
// shows runs its own command and no other, also where another window's menu (still
// live on a tool bar button) or the child window's own menu uses the same key.

#include "shellfixture.h"

#include "bitmap/fontbitmapdoc.h"
#include "bitmap/monoraster.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "platform/bytefile.h"
#include "shell/childframebmp.h"
#include "shell/outlinewindows.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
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
