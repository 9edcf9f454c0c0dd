// The status bar's prompts: every command of every window kind's menus says in the
// status bar what it does while the pointer is on it, as the menus' prompts are read
// from the string table.

#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "shell/mainframe.h"
#include "shell/mainmenus.h"
#include "shell/myapp.h"

#include "shellfixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the status bar shows while the pointer is on each command of the menu bar's
// menus, submenus included: "menu > item" and the text.
std::vector<std::pair<QString, QString>> PromptsOnHover(QMenuBar* bar, QStatusBar* status)
{
    std::vector<std::pair<QString, QString>> shown;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString item = path + QStringLiteral(" > ") + action->text();
            if (action->menu()) {
                walk(action->menu(), item);
                continue;
            }
            status->clearMessage();
            // What a menu does as the pointer comes onto an item: the prompt goes to the
            // widget that opened the menu, the menu bar, and on to the window.
            action->showStatusText(bar);
            shown.emplace_back(item + QStringLiteral(" (") + action->data().toString() + u')', status->currentMessage());
        }
    };
    for (QAction* top : bar->actions()) {
        if (top->menu())
            walk(top->menu(), top->text());
    }
    return shown;
}

} // namespace

TEST(StatusPrompts, EveryCommandOfEveryWindowKindsMenusShowsAPromptOnHover)
{
    shelltest::Shell s;
    QStringList silent;
    int commands = 0;
    for (const int kind : {kMenuMainFrame, kMenuOutline, kMenuBitmap, kMenuEmbeddedBitmap}) {
        BuildMenuBar(s.frame->menuBar(), MainMenu(kind), s.app.Commands());
        for (const auto& [item, prompt] : PromptsOnHover(s.frame->menuBar(), s.frame->statusBar())) {
            ++commands;
            if (prompt.trimmed().isEmpty())
                silent << QString::number(kind) + u' ' + item;
        }
    }
    EXPECT_GT(commands, 200);
    EXPECT_TRUE(silent.isEmpty()) << silent.join(u'\n').toStdString();
}

// The picture windows share the edit commands of the outline window, but selecting all
// or deleting there is about the picture's dots, not control points; back in the
// outline window the commands speak of control points again.
TEST(StatusPrompts, ThePictureWindowsSpeakOfThePictureNotOfControlPoints)
{
    shelltest::Shell s;
    const auto promptOf = [&](int kind, int id) {
        BuildMenuBar(s.frame->menuBar(), MainMenu(kind), s.app.Commands());
        s.frame->statusBar()->clearMessage();
        s.app.Commands().FindAction(id)->showStatusText(s.frame->menuBar());
        return s.frame->statusBar()->currentMessage();
    };
    struct Case {
        int kind;
        int id;
        const char* prompt;
    } cases[] = {
        {kMenuOutline, kvcmd::kEditSelectAll, "すべての制御点を選択"},
        {kMenuBitmap, kvcmd::kEditSelectAll, "画像全体を選択"},
        {kMenuBitmap, kvcmd::kEditDelete, "画像の選択範囲をクリア"},
        {kMenuEmbeddedBitmap, kvcmd::kEditSelectAll, "ビットマップ全体を選択"},
        {kMenuEmbeddedBitmap, kvcmd::kEditDelete, "選択されているドットを削除"},
        {kMenuOutline, kvcmd::kEditSelectAll, "すべての制御点を選択"},
        {kMenuOutline, kvcmd::kEditDelete, "選択されている制御点を削除"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(promptOf(c.kind, c.id), QString::fromUtf8(c.prompt)) << c.kind << " " << c.id;
}
